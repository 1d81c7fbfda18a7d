/*
 * Checks device type names, the set of enabled types and the device list built from both. A test
 * that needs other data hands overrides to the fixture's Use, runs the matching loader so that the
 * data is taken up, and then reads the result through the lookup functions. Names, enabled set and
 * list belong to the whole process and not to an object, so TearDown has to put them back before
 * the next test runs.
 */
#include "core/DeviceTypeNames.h"

#include "core/Resources.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vek;

namespace {

class DeviceTypeNamesTest : public ::testing::Test {
protected:
    // Loads the names only; a test that reads the list calls LoadDevTypeList itself, after any
    // override it installs.
    void SetUp() override { LoadDeviceTypeNames(); }
    // The override is removed first because both loads read the resources then in force; in the
    // other order the next test would start with this test's names and list.
    void TearDown() override
    {
        SetResourceOverrides(nullptr);
        LoadDeviceTypeNames();
        LoadDevTypeList();
    }

    // Installs the overrides but loads nothing. Each caller follows it with the loader whose data
    // it changed.
    static void Use(ResourceOverrides overrides)
    {
        SetResourceOverrides(std::make_shared<ResourceOverrides>(std::move(overrides)));
    }

    // Walks the list by index, so a comparison with the result also checks order and duplicates.
    static std::vector<int> ListedCodes()
    {
        std::vector<int> codes;
        for (int i = 0; i < GetDevCount(); ++i)
            codes.push_back(GetDevType(i));
        return codes;
    }
};

}  // namespace

TEST_F(DeviceTypeNamesTest, NamesOfCodes)
{
    struct Case {
        int code;
        const char* name;
    };
    const Case cases[] = {
        {0x01, "QM-130 MPEG-2 Encoder"},
        {0x0D, "QM-131S/QM-136S 4in1 MPEG-2 Encoder(Super)"},
        {0x4F, "QM-244A 8 IP MUX-Scrambling and Modulation Module"},
        {0x64, "Freq Point"},
        {0x74, "Unname"},
        {0x94, "QM-611/QM-611A ATSC-T Modulator"},
        {0x00, "Unknown"},
        {0x07, "Unknown"},
        {0x19, "Unknown"},
        {0x3F, "Unknown"},
        {0x63, "Unknown"},
        {0x84, "Unknown"},
        {0xA1, "Unknown"},
        {0xFE, "Unknown"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceTypeName(c.code), c.name) << c.code;
        EXPECT_EQ(GetDevTypeName(c.code), c.name) << c.code;
        // The raw lookup gives "Unknown" too, so that text is an entry stored in the table, unlike
        // the "D7B" form made up for an empty name.
        EXPECT_EQ(DeviceTypeNameRaw(c.code), c.name) << c.code;
    }
}

TEST_F(DeviceTypeNamesTest, EmptyNameFallsBackOnceAndKeepsTheFallback)
{
    struct Case {
        int code;
        const char* fallback;
    };
    // The fallback is "D" and the code as at least two uppercase hex digits: 0x0A gives "D0A".
    const Case cases[] = {{0x7B, "D7B"}, {0x0A, "D0A"}, {0x00, "D00"}};
    ResourceOverrides overrides;
    for (const auto& c : cases)
        overrides.texts[kResDeviceTypeNameBase + c.code] = "";
    Use(overrides);
    LoadDeviceTypeNames();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // This has to come before the lookups below: DeviceTypeName writes its fallback into the
        // table, after which the raw entry is no longer empty.
        EXPECT_EQ(DeviceTypeNameRaw(c.code), "");
        EXPECT_EQ(DeviceTypeName(c.code), c.fallback);
        EXPECT_EQ(GetDevTypeName(c.code), c.fallback);
        EXPECT_EQ(DeviceTypeNameRaw(c.code), c.fallback);
    }
}

TEST_F(DeviceTypeNamesTest, CodesOutsideTheTable)
{
    struct Case {
        int code;
        const char* name;
    };
    // 0xFE is still inside the table, 0xFF is not. Such codes get a fallback made on each call,
    // and 0x100 shows that a third digit is kept.
    const Case cases[] = {{0xFF, "DFF"}, {0x100, "D100"}};
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceTypeName(c.code), c.name);
        EXPECT_EQ(DeviceTypeNameRaw(c.code), "");  // nothing stored
    }
}

TEST_F(DeviceTypeNamesTest, SoftSetDecidesEnabledTypesAndTheList)
{
    struct Case {
        const char* label;
        std::vector<std::uint8_t> softSet;
        std::vector<int> enabled;
        std::vector<int> disabled;
        std::vector<int> listed;
    };
    // The codes a load can list: 1 to 17 without 7 and 14. Others, such as 0x4A, may be enabled
    // and still do not appear.
    const std::vector<int> allFirstGeneration = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15, 16, 17};
    // Codes count up to the first 0xFF or the end of the data. An 0xFF in first place enables
    // everything, while no bytes at all enable nothing. 0x101 must stay disabled although its low
    // byte is the enabled code 1.
    const Case cases[] = {
        {"every type", {0xFF, 0xFF}, {0, 1, 7, 0x4A, 0xFE}, {}, allFirstGeneration},
        {"lone end mark", {0xFF}, {1, 0x4A}, {}, allFirstGeneration},
        {"codes 1 and 12", {0x01, 0x0C, 0xFF}, {1, 12}, {0, 2, 0x4A, 0xFF, -1, 0x101}, {1, 12}},
        {"code after the end", {0x01, 0xFF, 0x0C}, {1}, {12}, {1}},
        {"no end mark", {0x01, 0x0C}, {1, 12}, {2, 0x4A}, {1, 12}},
        {"empty", {}, {}, {1, 0x4A}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ResourceOverrides overrides;
        overrides.softSet = c.softSet;
        Use(overrides);
        LoadDevTypeList();
        for (int code : c.enabled)
            EXPECT_TRUE(IsDevTypeEnabled(code)) << code;
        for (int code : c.disabled)
            EXPECT_FALSE(IsDevTypeEnabled(code)) << code;
        EXPECT_EQ(ListedCodes(), c.listed);
    }
}

TEST_F(DeviceTypeNamesTest, ListEntriesCarryTheTableNames)
{
    LoadDevTypeList();
    ASSERT_EQ(GetDevCount(), 15);
    EXPECT_EQ(GetDevName(0), "QM-130 MPEG-2 Encoder");
    EXPECT_EQ(GetDevType(0), 1);
    // Index and code drift apart where codes are skipped: index 12 holds code 15, and index 14
    // holds code 17.
    EXPECT_EQ(GetDevName(12), "Splitter ASI");
    EXPECT_EQ(GetDevType(14), 17);
    EXPECT_EQ(GetDevName(14), "QM-161 4 Channels E1 Bidirectional Adapter");
}

TEST_F(DeviceTypeNamesTest, AddDevTypeSkipsTheEnabledTestAndIgnoresTheText)
{
    ResourceOverrides overrides;
    overrides.softSet = std::vector<std::uint8_t>{0x01, 0xFF};
    Use(overrides);
    LoadDevTypeList();

    // 0x4A is not in the soft set, so this call leaves the list at its single entry; AddDevType
    // below appends the same code without asking.
    AddDevTypeIfEnabled(0x4A);
    EXPECT_EQ(GetDevCount(), 1);
    AddDevType("IP QAM", 0x4A);
    ASSERT_EQ(GetDevCount(), 2);
    EXPECT_EQ(GetDevName(1), "QM-243A IP Multiplexer Scrambler Modulator");
    EXPECT_EQ(GetDevType(1), 0x4A);

    FreeDevTypeList();
    EXPECT_EQ(GetDevCount(), 0);
}

TEST_F(DeviceTypeNamesTest, IndexBeyondTheListIsAProgrammingError)
{
    LoadDevTypeList();
    const int count = GetDevCount();
    // Death is expected only in builds with assertions; with NDEBUG the macro merely runs the
    // statement, and the fallback values are checked below.
    EXPECT_DEBUG_DEATH(GetDevName(count), "Index<GetDevCount");
    EXPECT_DEBUG_DEATH(GetDevType(-1), "Index<GetDevCount");
#ifdef NDEBUG
    EXPECT_EQ(GetDevName(count), "");
    EXPECT_EQ(GetDevType(count), -1);
#endif
}
