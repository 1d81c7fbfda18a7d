/*
 * Checks the message catalog in Chinese, in English and under codes that are neither, along with
 * the numbered runs, the device class names and the version text. The current language and the
 * resource overrides are shared by the whole process, so each test selects the language it needs
 * and the fixture puts both back afterwards. The helpers gather the texts of one language so that
 * the two sets can be compared entry by entry.
 */
#include "core/MessageCatalog.h"

#include "core/Resources.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <vector>

using namespace vek;

namespace {

class MessageCatalogTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The overrides go first because SetLanguage loads the device class names from the
        // resources in force at that moment; the other way round, an overridden name would stay in
        // the catalog for the next test.
        SetResourceOverrides(nullptr);
        SetLanguage(kLanguageEnglish);
    }
};

std::vector<std::string> AllTexts(int language)
{
    SetLanguage(language);
    std::vector<std::string> texts;
    // The texts are copied, so the list does not depend on the catalog once another language is
    // set. The language chosen here stays selected on return.
    for (std::size_t i = 0; i < kMsgCount; ++i)
        texts.push_back(Msg(static_cast<MsgId>(i)));
    return texts;
}

// The printf conversions of a text, in order ("%%" is no conversion).
std::vector<std::string> Conversions(const std::string& text)
{
    static const std::regex conversion(R"(%[-+ #0]*[0-9]*(\.[0-9]+)?[hlLqjzt]*[diouxXeEfgGcsp])");
    std::vector<std::string> found;
    // Without this step, "50%% done" would yield a false "% d", since a space is a valid flag. The
    // result needs a name of its own because the regex iterators point into it.
    const std::string plain = std::regex_replace(text, std::regex("%%"), "");
    for (auto it = std::sregex_iterator(plain.begin(), plain.end(), conversion); it != std::sregex_iterator(); ++it)
        found.push_back(it->str());
    return found;
}

// The bytes are taken as unsigned char, since a signed char would be negative here and never reach
// 0xE4. Continuation bytes lie in 0x80..0xBF, so they cannot be mistaken for a lead byte.
bool HasChineseCharacter(const std::string& text)
{
    // CJK unified ideographs U+4E00..U+9FFF are three UTF-8 bytes led by 0xE4..0xE9.
    for (unsigned char c : text)
        if (c >= 0xE4 && c <= 0xE9)
            return true;
    return false;
}

}  // namespace

TEST_F(MessageCatalogTest, LanguageCodeChoosesTheText)
{
    struct Case {
        int language;
        const char* cancel;
        const char* cat;
        const char* formatted;
    };
    // A code that is neither language is still reported by CurrentLanguage, but its texts are
    // empty, formatted ones included.
    const Case cases[] = {
        {kLanguageChinese, "取消", "CAT段", "节目号: 0x00FF"},
        {kLanguageEnglish, "Cancel", "CAT", "Prg Num: 0x00FF"},
        {0, "", "", ""},
        {7, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        SetLanguage(c.language);
        EXPECT_EQ(CurrentLanguage(), c.language);
        EXPECT_EQ(PickText("中文", "English"),
                  c.language == kLanguageChinese ? "中文" : c.language == kLanguageEnglish ? "English" : "");
        EXPECT_EQ(Msg(MsgId::Cancel), c.cancel);
        EXPECT_EQ(Msg(MsgId::Cat), c.cat);
        EXPECT_EQ(FormatMsg(MsgId::FmtPrgNum, 0xFF), c.formatted);
    }
}

TEST_F(MessageCatalogTest, SetLanguageKeepsThePreviousCode)
{
    SetLanguage(kLanguageChinese);
    SetLanguage(kLanguageEnglish);
    EXPECT_EQ(PreviousLanguage(), kLanguageChinese);
    EXPECT_EQ(CurrentLanguage(), kLanguageEnglish);
}

TEST_F(MessageCatalogTest, TextHandedOutStaysValidAcrossARefill)
{
    SetLanguage(kLanguageEnglish);
    // This has to be a reference: a copy would stay "OK" whatever the refill did to the catalog's
    // own string.
    const std::string& ok = Msg(MsgId::Ok);
    SetLanguage(kLanguageChinese);
    EXPECT_EQ(ok, "OK");
    EXPECT_EQ(Msg(MsgId::Ok), "确定");
}

TEST_F(MessageCatalogTest, NumberedRuns)
{
    struct Case {
        MsgRun run;
        int number;
        const char* english;
        const char* chinese;
    };
    // Numbers count from 1, and one outside its run gives an empty text instead of a neighbouring
    // message: Channel stops at 4 and Ch at 24.
    const Case cases[] = {
        {MsgRun::Channel, 1, "Channel 1", "通道1"},
        {MsgRun::Channel, 4, "Channel 4", "通道4"},
        {MsgRun::Channel, 5, "", ""},
        {MsgRun::Ch, 1, "CH1", "通道1"},
        {MsgRun::Ch, 9, "CH9", "通道9"},
        {MsgRun::Ch, 10, "CH10", "通道10"},
        {MsgRun::Ch, 24, "CH24", "通道24"},
        {MsgRun::Ch, 0, "", ""},
        {MsgRun::Ch, 25, "", ""},
        {MsgRun::Ch, -1, "", ""},
        {MsgRun::EncodeChannel, 1, "Encode Channel1", "编码通道1"},
        {MsgRun::EncodeChannel, 4, "Encode Channel4", "编码通道4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.run)) + "/" + std::to_string(c.number));
        SetLanguage(kLanguageEnglish);
        EXPECT_EQ(Msg(c.run, c.number), c.english);
        SetLanguage(kLanguageChinese);
        EXPECT_EQ(Msg(c.run, c.number), c.chinese);
    }
}

TEST_F(MessageCatalogTest, EveryEntryHasBothTextsAndMatchingFormats)
{
    // Technical terms that read the same in Chinese.
    const std::set<MsgId> sameInBoth = {MsgId::Mbps, MsgId::PcrPid, MsgId::PcrPidHex,
                                        MsgId::PmtPid, MsgId::PmtPidHex, MsgId::Asi, MsgId::Kbps,
                                        MsgId::Vek, MsgId::PidPassEditNoRow};
    const auto english = AllTexts(kLanguageEnglish);
    const auto chinese = AllTexts(kLanguageChinese);
    for (std::size_t i = 0; i < kMsgCount; ++i) {
        SCOPED_TRACE(english[i]);
        EXPECT_FALSE(english[i].empty());
        EXPECT_FALSE(chinese[i].empty());
        // The listed terms are excused from this check alone; they still need both texts and equal
        // conversions.
        if (!sameInBoth.count(static_cast<MsgId>(i))) {
            EXPECT_TRUE(HasChineseCharacter(chinese[i])) << chinese[i];
        }
        // A caller passes the same arguments whichever language is set, so the conversions must
        // agree in kind and order. A translation that swapped "%s" and "%d" would read them with
        // the wrong types.
        EXPECT_EQ(Conversions(chinese[i]), Conversions(english[i]));
    }
}

TEST_F(MessageCatalogTest, SectionTablesEndInTheWordForSection)
{
    SetLanguage(kLanguageChinese);
    for (MsgId id : {MsgId::Cat, MsgId::Pmt})
        EXPECT_TRUE(Msg(id).ends_with("段")) << Msg(id);
}

TEST_F(MessageCatalogTest, DeviceClassNamesComeFromResourcesInEitherLanguage)
{
    struct Case {
        DeviceClass cls;
        const char* name;
    };
    // The double space and the trailing space belong to the names. Language 0, which leaves
    // messages empty, still has to give these names.
    const Case cases[] = {
        {DeviceClass::Encoder, "Encoder"},
        {DeviceClass::QamModulator, "QAM  Modulator"},
        {DeviceClass::E1Adapter, "E1 Adapter "},
        {DeviceClass::AddFreqPoint, "AddFreqPoint"},
    };
    for (int language : {kLanguageEnglish, kLanguageChinese, 0}) {
        SetLanguage(language);
        for (const auto& c : cases)
            EXPECT_EQ(DeviceClassName(c.cls), c.name) << language;
    }

    ReleaseDeviceClassNames();
    EXPECT_EQ(DeviceClassName(DeviceClass::Encoder), "");

    // A refill loads the names again, from the resources as they are now.
    auto overrides = std::make_shared<ResourceOverrides>();
    // One entry is replaced; Encoder, which has no override, must still come from the built-in
    // resources.
    overrides->texts[ResourceIdOf(DeviceClass::IpGateway)] = "Gateway X";
    SetResourceOverrides(overrides);
    SetLanguage(kLanguageEnglish);
    EXPECT_EQ(DeviceClassName(DeviceClass::IpGateway), "Gateway X");
    EXPECT_EQ(DeviceClassName(DeviceClass::Encoder), "Encoder");
}

TEST_F(MessageCatalogTest, VersionTextFromTheProgramVersion)
{
    SetLanguage(kLanguageEnglish);
    EXPECT_EQ(VersionText(), std::to_string(VEK_VERSION_MAJOR) + "." + std::to_string(VEK_VERSION_MINOR) + "." +
                                 std::to_string(VEK_VERSION_PATCH));
}
