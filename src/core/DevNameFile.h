#pragma once
// The device-name file: an INI text with the software name in [SYSTEM] and,
// per device type code, a section named by the code in two upper-case
// hexadecimal digits holding DISPLAY and NAME. A type counts as present only
// when its section has NAME.
#include "core/IniText.h"

#include <optional>
#include <string>
#include <vector>

namespace vek {

inline constexpr const char* kDefaultSoftwareName = "VEK";

struct DevNameRow {
    std::string id;       // "04", "8A"
    std::string display;  // "1" when shown
    std::string name;
    friend bool operator==(const DevNameRow&, const DevNameRow&) = default;
};

struct DevNames {
    std::string softwareName;
    std::vector<DevNameRow> rows;  // ascending codes 00..FE
};

// "%2.2X" of the code.
std::string DevNameSectionOf(int code);

DevNames ReadDevNames(const IniText& ini);
// Writes the software name and each row's DISPLAY and NAME; other keys stay.
// A row without an id names no section and is left out.
void WriteDevNames(IniText& ini, const std::string& softwareName, const std::vector<DevNameRow>& rows);

// The files: a missing file reads as an empty one; one that is there but
// could not be read (too large, no regular file, no access) gives nullopt,
// so that a save never replaces what it could not read. Writing keeps the
// keys already in the file and replaces it whole; false when the file could
// not be written.
std::optional<IniText> LoadIniFile(const std::string& path);
bool SaveIniFile(const std::string& path, const IniText& ini);

}  // namespace vek
