/*
 * Keeps the device types' names by code and builds the list of types offered for selection.
 * LoadDevTypeList filters the built-in codes by the enabled set and copies each name out of the
 * locked table at that moment. The names must therefore be loaded first, or the entries hold
 * fallback names. The enabled set and the list have no lock of their own.
 */
#include "core/DeviceTypeNames.h"

#include "core/DebugLog.h"
#include "core/Resources.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

namespace vek {

namespace {

// The monitor thread asks for names too, so the table takes a lock.
class NameTable {
public:
    void load()
    {
        std::lock_guard lock(mutex_);
        // Held under one lock, so no reader meets a half-filled table.
        for (int code = 0; code < kDeviceTypeCodeCount; ++code)
            names_[code] = LoadResText(kResDeviceTypeNameBase + code);
    }

    void release()
    {
        std::lock_guard lock(mutex_);
        names_ = {};
    }

    std::string name(int code)
    {
        if (!isCode(code))
            return Fallback(code);
        std::lock_guard lock(mutex_);
        std::string& stored = names_[code];
        // The fallback is stored, so raw returns it too until the next load or release.
        if (stored.empty())
            stored = Fallback(code);
        return stored;
    }

    std::string raw(int code)
    {
        if (!isCode(code))
            return std::string();
        std::lock_guard lock(mutex_);
        return names_[code];
    }

private:
    static bool isCode(int code) { return code >= 0 && code < kDeviceTypeCodeCount; }

    static std::string Fallback(int code)
    {
        // Fits the longest case, D and eight digits: 10 gives D0A, -1 gives DFFFFFFFF.
        char text[16];
        std::snprintf(text, sizeof text, "D%2.2X", static_cast<unsigned>(code));
        return text;
    }

    std::mutex mutex_;
    std::array<std::string, kDeviceTypeCodeCount> names_;
};

NameTable& Names()
{
    static NameTable table;
    return table;
}

struct DevTypeEntry {
    std::string name;
    int code;
};

// The enabled set starts as the built-in list, so the test is meaningful even
// before LoadDevTypeList copies it again.
struct DevTypeState {
    std::vector<std::uint8_t> enabled = LoadSoftSet();
    std::vector<DevTypeEntry> entries;
};

DevTypeState& DevTypes()
{
    static DevTypeState state;
    return state;
}

// First-generation types the equipment dialogs offer, in list order.
constexpr int kFirstGenerationTypes[] = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15, 16, 17};

bool ValidIndex(int index, const char* caller)
{
    const bool valid = index >= 0 && index < GetDevCount();
    assert(valid && "Index<GetDevCount()");
    // Reached only where assert is compiled out; the callers then return an empty name or -1.
    if (!valid)
        DebugLog(std::string(caller) + ": index " + std::to_string(index) + " beyond the device-type list");
    return valid;
}

}  // namespace

void LoadDeviceTypeNames() { Names().load(); }
void ReleaseDeviceTypeNames() { Names().release(); }

std::string DeviceTypeName(int code) { return Names().name(code); }
std::string GetDevTypeName(int code) { return DeviceTypeName(code); }
std::string DeviceTypeNameRaw(int code) { return Names().raw(code); }

bool IsDevTypeEnabled(int code)
{
    const auto& enabled = DevTypes().enabled;
    if (enabled.empty())
        return false;
    // A set that opens with the end mark enables every type, while an empty vector enables none.
    if (enabled.front() == kSoftSetEnd)
        return true;
    // Codes behind the mark do not count; without a mark the whole set is searched.
    const auto end = std::find(enabled.begin(), enabled.end(), kSoftSetEnd);
    return std::find(enabled.begin(), end, code) != end;
}

void LoadDevTypeList()
{
    // Must precede the loop, which tests each code against this set.
    DevTypes().enabled = LoadSoftSet();
    DevTypes().entries.clear();
    for (int code : kFirstGenerationTypes)
        AddDevTypeIfEnabled(code);
}

void AddDevTypeIfEnabled(int code)
{
    if (IsDevTypeEnabled(code))
        AddDevType({}, code);
}

void AddDevType(std::string_view /*text*/, int code)
{
    // The name is a copy, so releasing the table later leaves the entry intact.
    DevTypes().entries.push_back({DeviceTypeName(code), code});
}

void FreeDevTypeList()
{
    DevTypes().entries.clear();
    DevTypes().entries.shrink_to_fit();
}

int GetDevCount() { return static_cast<int>(DevTypes().entries.size()); }

// index is a list position, not a code: with all types enabled, index 6 is code 8, as 7 is not
// offered.
std::string GetDevName(int index)
{
    return ValidIndex(index, "GetDevName") ? DevTypes().entries[index].name : std::string();
}

int GetDevType(int index)
{
    return ValidIndex(index, "GetDevType") ? DevTypes().entries[index].code : -1;
}

}  // namespace vek
