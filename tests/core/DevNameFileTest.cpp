/*
 * Checks how device names are stored in INI text, with one section per two-digit hexadecimal type
 * and a SYSTEM section for the software name. WriteDevNames merges rows into an IniText and
 * ReadDevNames extracts them again. Most cases stay in memory; the last test takes the same data
 * through a file.
 */
#include "core/DevNameFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace vek;

namespace {

using Rows = std::vector<DevNameRow>;

DevNames Load(std::string_view text) { return ReadDevNames(IniText::Parse(text)); }

}  // namespace

TEST(DevNameFile, SavedRowsReadBackTheLastOneIncluded)
{
    const Rows rows = {{"04", "1", "QM-140"}, {"47", "0", "Mux"}, {"8A", "1", "IPQAM"}};
    IniText ini;
    WriteDevNames(ini, "Head End", rows);
    // Going through the serialized text proves that the last row survives writing and parsing, not
    // just the merge.
    const DevNames names = Load(ini.Serialize());
    EXPECT_EQ(names.softwareName, "Head End");
    EXPECT_EQ(names.rows, rows);
}

TEST(DevNameFile, MissingKeysAndWrongSectionNames)
{
    struct Case {
        const char* what;
        const char* text;
        const char* software;
        Rows rows;
    };
    // A section yields a row only if it has a NAME key, even an empty one; a missing DISPLAY reads
    // as 1 and a missing software name as VEK.
    const Case cases[] = {
        {"no SOFTWARENAME", "[04]\nNAME=A\n", "VEK", {{"04", "1", "A"}}},
        {"section names are two digits", "[5]\nNAME=five\n[05]\nNAME=zero five\n", "VEK", {{"05", "1", "zero five"}}},
        {"DISPLAY without NAME", "[SYSTEM]\nSOFTWARENAME=X\n[06]\nDISPLAY=0\n", "X", {}},
        {"NAME without DISPLAY", "[06]\nNAME=B\n", "VEK", {{"06", "1", "B"}}},
        {"lower-case names and CR LF", "[system]\r\nsoftwarename=Y\r\n[0a]\r\nname = C \r\ndisplay=0\r\n", "Y",
         {{"0A", "0", "C"}}},
        {"FF is not a type", "[FF]\nNAME=D\n[FE]\nNAME=E\n", "VEK", {{"FE", "1", "E"}}},
        {"empty name counts", "[10]\nNAME=\n", "VEK", {{"10", "1", ""}}},
        {"garbage", "=\n[\n]]\nNAME\n", "VEK", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DevNames names = Load(c.text);
        EXPECT_EQ(names.softwareName, c.software);
        EXPECT_EQ(names.rows, c.rows);
    }
}

TEST(DevNameFile, SavingKeepsKeysTheGridDoesNotName)
{
    IniText ini = IniText::Parse("; made by hand\n[SYSTEM]\nSOFTWARENAME=Old\nLANG=9\n[04]\nNAME=Old\nCOLOR=red\n");
    // A line break inside a name would split the INI line, so it is written as a blank. The row
    // without an id is not written.
    WriteDevNames(ini, "New", {{"04", "1", "New\nName"}, {"", "1", "no id"}});
    const std::string text = ini.Serialize();
    // Known keys change in place, DISPLAY is added at the end of its section, and the LF endings
    // come out as CR LF.
    EXPECT_EQ(text, "; made by hand\r\n[SYSTEM]\r\nSOFTWARENAME=New\r\nLANG=9\r\n[04]\r\nNAME=New Name\r\nCOLOR=red\r\n"
                    "DISPLAY=1\r\n");
}

TEST(DevNameFile, FileRoundTripAndUnwritablePath)
{
    const auto dir = std::filesystem::temp_directory_path() / "vek_devname_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "names.ini").string();
    // A file that does not exist still loads with a value, and reading it gives the defaults.
    EXPECT_EQ(ReadDevNames(LoadIniFile(path).value()).softwareName, "VEK");  // missing file

    IniText ini;
    WriteDevNames(ini, "S", {{"47", "1", "Mux"}});
    ASSERT_TRUE(SaveIniFile(path, ini));
    EXPECT_EQ(ReadDevNames(LoadIniFile(path).value()).rows, (Rows{{"47", "1", "Mux"}}));
    // Saving does not create the missing directory, so it reports failure.
    EXPECT_FALSE(SaveIniFile((dir / "missing" / "x.ini").string(), ini));
    std::filesystem::remove_all(dir);
}
