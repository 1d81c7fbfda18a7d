/*
 * Moves device names between an INI text and a list of rows, and that text between memory and
 * disk. To edit a file, load it, apply WriteDevNames to the loaded text and save that same text,
 * so that foreign keys survive.
 */
#include "core/DevNameFile.h"

#include "core/AtomicFile.h"

#include <cstdio>

namespace vek {

namespace {

constexpr const char* kSystemSection = "SYSTEM";
constexpr std::size_t kMaxIniFileSize = 16 * 1024 * 1024;

}  // namespace

std::string DevNameSectionOf(int code)
{
    char text[8];
    // Only the low byte counts: 0x18A gives "8A".
    std::snprintf(text, sizeof text, "%2.2X", unsigned(code) & 0xFF);
    return text;
}

DevNames ReadDevNames(const IniText& ini)
{
    DevNames names{ini.Value(kSystemSection, "SOFTWARENAME", kDefaultSoftwareName), {}};
    // Code 255 is left out, so a section FF is never listed.
    for (int code = 0; code <= 254; ++code) {
        const std::string section = DevNameSectionOf(code);
        // A section with NAME but no DISPLAY counts as shown.
        if (const auto name = ini.Value(section, "NAME"))
            names.rows.push_back({section, ini.Value(section, "DISPLAY", "1"), *name});
    }
    return names;
}

void WriteDevNames(IniText& ini, const std::string& softwareName, const std::vector<DevNameRow>& rows)
{
    ini.SetValue(kSystemSection, "SOFTWARENAME", softwareName);
    // Sections of devices absent from rows are not removed, so a later read still lists them.
    for (const DevNameRow& row : rows) {
        if (row.id.empty())
            continue;
        ini.SetValue(row.id, "DISPLAY", row.display);
        ini.SetValue(row.id, "NAME", row.name);
    }
}

std::optional<IniText> LoadIniFile(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    const FileRead read = ReadRegularFile(path, kMaxIniFileSize, bytes);
    // Lets a first save start from nothing, while other failures stop the caller.
    if (read == FileRead::Missing)
        return IniText{};
    if (read != FileRead::Read)
        return std::nullopt;
    return IniText::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool SaveIniFile(const std::string& path, const IniText& ini)
{
    const std::string text = ini.Serialize();
    return WriteFileReplacing(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

}  // namespace vek
