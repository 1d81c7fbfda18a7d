/*
 * Checks the text parsers behind the equipment dialogs without any widgets. Tables pair an input
 * with the expected value or error, and an empty optional stands for refused input. They cover
 * IPv4 text and its messages, SMC addresses, ports, the type code of an identity reply and the
 * cutting of UTF-8 text. The functions are called directly, so no case depends on another.
 */
#include "shell/tree/EquipmentInput.h"

#include <gtest/gtest.h>

using namespace vek;

TEST(CheckIpv4Text, ReportsTheFirstFaultyFieldAndReducesTheText)
{
    using E = Ipv4TextError;
    struct Case {
        const char* text;
        E error;
        const char* reduced;  // nullptr: the text is not put back
    };
    // A wrong number of fields, or a dot at either end, is refused before any text is handed back.
    // With four fields in place the reduced text is returned even if one is faulty, as in 1..2.3.
    // When two fields are too large, the first decides the error.
    const Case cases[] = {
        {"192.168.1.20", E::None, "192.168.1.20"},
        {"010.001.1.1", E::None, "010.001.1.1"},    // leading zeros stay as typed
        {"1 2.3.4.5", E::None, "12.3.4.5"},          // a pasted blank goes
        {"255.255.255.255", E::None, "255.255.255.255"},
        {"192.168.1.256", E::Malformed, "192.168.1.256"},
        {"1.1.256.1", E::Malformed, "1.1.256.1"},
        {"256.1.1.1", E::FirstAbove255, "256.1.1.1"},
        {"1.256.1.1", E::SecondAbove255, "1.256.1.1"},
        {"256.256.1.1", E::FirstAbove255, "256.256.1.1"},
        {"1.2.3", E::Malformed, nullptr},
        {"1.2.3.4.5", E::Malformed, nullptr},
        {".1.2.3", E::Malformed, nullptr},
        {"1.2.3.", E::Malformed, nullptr},
        {"", E::Malformed, nullptr},
        {"1..2.3", E::Malformed, "1..2.3"},          // an empty field
        {"1.2.3.0004", E::Malformed, "1.2.3.0004"},  // four digits
        {"a1.2.3.4", E::None, "1.2.3.4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Ipv4TextCheck check = CheckIpv4Text(c.text);
        EXPECT_EQ(check.error, c.error);
        if (c.reduced) {
            // Stops before an empty optional is dereferenced on the next line.
            ASSERT_TRUE(check.reduced);
            EXPECT_EQ(*check.reduced, c.reduced);
        } else {
            EXPECT_FALSE(check.reduced);
        }
    }
}

TEST(CheckIpv4Text, MessagesNameTheField)
{
    EXPECT_EQ(Ipv4ErrorMessage(Ipv4TextError::FirstAbove255), "IP  <256");
    EXPECT_EQ(Ipv4ErrorMessage(Ipv4TextError::SecondAbove255), "IP <256");
    EXPECT_EQ(Ipv4ErrorMessage(Ipv4TextError::Malformed), "IP Address Error");
    EXPECT_EQ(Ipv4ErrorMessage(Ipv4TextError::None), "");
}

TEST(EquipmentNumbers, SmcAddressPortAndIdentityType)
{
    // The value counts, not the length: many leading zeros still give 12, and a trailing line end
    // is dropped. Twenty nines exceed even 64 bits and must be refused, not wrapped into range.
    const std::pair<const char*, std::optional<int>> smc[] = {
        {"1", 1}, {"255", 255}, {"007\r\n", 7}, {"0000000000000000000012", 12},
        {"0", std::nullopt}, {"256", std::nullopt}, {"", std::nullopt}, {"1.2", std::nullopt},
        {"\r\n", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const auto& [text, value] : smc)
        EXPECT_EQ(ParseSmcAddress(text), value) << text;

    // Stored as typed while it fits the record; a longer one as the plain number.
    EXPECT_EQ(StoredSmcAddress("007\r\n", 18), "007");
    EXPECT_EQ(StoredSmcAddress("0000000000000000000012", 18), "12");

    // Both ends, 0 and 65535, are valid. The last entry is too large for a 32-bit int, so it also
    // tests overflow.
    const std::pair<const char*, std::optional<int>> ports[] = {
        {"2007", 2007}, {"0", 0}, {"65535", 65535}, {"000080", 80},
        {"65536", std::nullopt}, {"", std::nullopt}, {"-1", std::nullopt}, {"20 07", std::nullopt},
        {"1e3", std::nullopt}, {"99999999999", std::nullopt},
    };
    for (const auto& [text, value] : ports)
        EXPECT_EQ(ParsePortText(text), value) << text;

    EXPECT_EQ(MapIdentityType(0x48), 13);
    // The code sits in the high byte with a zero low byte, so the two are swapped; 0x90 already in
    // the low byte stays as it is.
    EXPECT_EQ(MapIdentityType(0x9000), 0x90);
    EXPECT_EQ(MapIdentityType(0x90), 0x90);
    EXPECT_EQ(MapIdentityType(0x4A), 0x4A);
}

TEST(EquipmentNumbers, CutUtf8NeverSplitsACharacter)
{
    const std::string chinese = "设备";  // two 3-byte characters
    EXPECT_EQ(CutUtf8(chinese, 6), chinese);
    // Five bytes would end two bytes into the second character, so the cut moves back to 3. A
    // limit of 2 holds no whole character and gives an empty string.
    EXPECT_EQ(CutUtf8(chinese, 5), "设");
    EXPECT_EQ(CutUtf8(chinese, 3), "设");
    EXPECT_EQ(CutUtf8(chinese, 2), "");
    EXPECT_EQ(CutUtf8("abc", 2), "ab");
}
