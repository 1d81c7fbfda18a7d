/*
 * Translates numeric alarm codes into English texts through one constant table, which can be
 * searched by code or handed out whole.
 */
#include "core/AlarmTable.h"

namespace vek {

namespace {

constexpr AlarmTextRow kAlarmTable[] = {
    {0, "OK"},
    {1, "0 Bit Rate"},
    {2, "TS Overflow"},
    {3, "No Video Input"},
    {4, "Channel 1 No Video Input"},
    {5, "Channel 2 No Video Input"},
    {6, "Channel 3 No Video Input"},
    {7, "Channel 4 No Video Input"},
    {8, "Save Failed"},
    {9, "All Channels Unused"},
    {10, "Channel 1 ECMG Connection Failed"},
    {11, "Channel 2 ECMG Connection Failed"},
    {12, "Channel 1 EMMG Unconnected"},
    {13, "Channel 2 EMMG Unconnected"},
    {14, "saving data"},
    {15, "parsing input signal"},
    {17, "Channel 1 Out of sync"},
    {24, "Channel 8 Out of sync"},
    {48, "Channel 32 Out of sync"},
    {0x91, "No Input TS"},
    {0x92, "No Reference Clock"},
    {0x93, "RF LO Lock"},
    {0x94, "Device Internal Error"},
    {0xA0, "check encryption failed"},
    {0x101, "A Output 0 Bit Rate"},
    {0x102, "B Output 0 Bit Rate"},
    {0x103, "A Output EIT Lose"},
    {0x104, "B Output EIT Lose"},
    {0x105, "DEV79 CRC error"},
};

}  // namespace

// The span views static storage, so it stays valid for the whole run and the caller frees nothing.
std::span<const AlarmTextRow> AlarmTable() { return kAlarmTable; }

std::optional<std::string> GetAlarmText(std::int32_t code)
{
    // The codes have gaps (15 is followed by 17, 48 by 0x91), so each row's code is compared and
    // never used as an index.
    for (const auto& row : kAlarmTable)
        if (row.code == code)
            return std::string(row.text);
    return std::nullopt;
}

}  // namespace vek
