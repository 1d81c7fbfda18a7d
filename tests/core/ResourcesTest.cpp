/*
 * Checks the lookup of built-in texts by id and of the soft set, and how a set of overrides takes
 * precedence over both. The overrides are process-wide: once installed they apply to later loads
 * until they are replaced or reset with null. Limits are applied to what is loaded, so an
 * oversized override is cut and not refused.
 */
#include "core/Resources.h"

#include <gtest/gtest.h>

using namespace vek;

namespace {

class ResourcesTest : public ::testing::Test {
protected:
    // Puts the built-in texts back even after a failed assertion, so no test sees another's
    // overrides.
    void TearDown() override { SetResourceOverrides(nullptr); }
};

}  // namespace

TEST_F(ResourcesTest, BuiltInStringTable)
{
    struct Case {
        int id;
        const char* text;
    };
    // Device type texts are found at a base id plus the type code. Codes without a name give
    // "Unknown", but ids outside the table give an empty text, and so does base + 0xFF.
    const Case cases[] = {
        {kResAppTitle, "Network Management Software"},
        {kResCustomer, "Customer"},
        {116, "Ip Gateway"},
        {119, "E1 Adapter "},
        {kResDeviceTypeNameBase + 0x01, "QM-130 MPEG-2 Encoder"},
        {kResDeviceTypeNameBase + 0x47, "QM-121 Two Sparate Output Multiplexer"},
        {kResDeviceTypeNameBase + 0x64, "Freq Point"},
        {kResDeviceTypeNameBase + 0xA2, "QM-196K"},
        {kResDeviceTypeNameBase + 0x00, "Unknown"},
        {kResDeviceTypeNameBase + 0x63, "Unknown"},
        {kResDeviceTypeNameBase + 0xFE, "Unknown"},
        {kResDeviceTypeNameBase + 0xFF, ""},  // 255 is no type code
        {101, ""},
        {125, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadResText(c.id), c.text) << c.id;
}

TEST_F(ResourcesTest, OverridesReplaceTextsAndAreCutAtTheLimit)
{
    auto overrides = std::make_shared<ResourceOverrides>();
    overrides->texts[kResCustomer] = "Other";
    // An empty override still counts as one and hides the built-in name.
    overrides->texts[kResDeviceTypeNameBase + 0x7B] = "";
    overrides->texts[200] = std::string(kResTextMaxChars, 'a') + "bc";
    // The limit counts characters, not bytes: the first Chinese character takes the last place and
    // stays whole, though it needs several bytes in UTF-8, and the second is dropped.
    overrides->texts[201] = std::string(kResTextMaxChars - 1, 'a') + "中文";
    SetResourceOverrides(overrides);

    EXPECT_EQ(LoadResText(kResCustomer), "Other");
    EXPECT_EQ(LoadResText(kResDeviceTypeNameBase + 0x7B), "");
    EXPECT_EQ(LoadResText(kResAppTitle), "Network Management Software");
    EXPECT_EQ(LoadResText(200), std::string(kResTextMaxChars, 'a'));
    EXPECT_EQ(LoadResText(201), std::string(kResTextMaxChars - 1, 'a') + "中");

    SetResourceOverrides(nullptr);
    EXPECT_EQ(LoadResText(kResCustomer), "Customer");
}

TEST_F(ResourcesTest, SoftSet)
{
    EXPECT_EQ(LoadSoftSet(), (std::vector<std::uint8_t>{0xFF, 0xFF}));

    auto overrides = std::make_shared<ResourceOverrides>();
    overrides->softSet = std::vector<std::uint8_t>(300, 0x01);
    SetResourceOverrides(overrides);
    EXPECT_EQ(LoadSoftSet().size(), kSoftSetMaxBytes);
}
