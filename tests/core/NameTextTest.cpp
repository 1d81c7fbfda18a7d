// Typed names as the bytes of their fields, judged by an independent reader.
#include "core/NameText.h"

#include "support/IndependentDvbText.h"

#include <gtest/gtest.h>

using namespace vek;

namespace {

using Bytes = std::vector<std::uint8_t>;  // NOLINT

// Repeats whole UTF-8 strings, not bytes: 254 copies of a Cyrillic letter are 508 typed bytes but
// 254 bytes once encoded in a one-byte table. A count of zero or less gives an empty string.
std::string Times(std::string_view s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

}  // namespace

TEST(NameText, DvbNamesReadBackAsTypedOrAreRefused)
{
    struct Case {
        const char* what;
        std::string typed;
        std::size_t limit;
        // The bytes the name had before the edit; empty means there is no earlier table to keep
        // to.
        Bytes asRead;
        NameRefusal refusal;
        std::optional<std::uint8_t> firstByte;  // the table the edit went in
    };
    // The limit counts encoded bytes, the table selector included. 254 Cyrillic letters plus the
    // selector make 255 and fit, while one more letter makes 256. Ten Chinese characters take
    // three bytes each in UTF-8, so with the selector they need 31. An edited name stays in the
    // table it was read in, even where another table could hold the new text: the Chinese
    // character is refused because the name came in table 0x01.
    const Case cases[] = {
        {"latin", "Télé Sud", 255, {}, NameRefusal::None, std::uint8_t('T')},
        {"cyrillic", "Москва ТВ", 255, {}, NameRefusal::None, 0x01},
        {"greek", "Αθήνα", 255, {}, NameRefusal::None, 0x03},
        {"chinese", "中央电视台", 255, {}, NameRefusal::None, 0x15},
        {"empty", "", 255, {}, NameRefusal::None, std::nullopt},
        {"cyrillic at the limit", Times("Ж", 254), 255, {}, NameRefusal::None, 0x01},
        {"cyrillic one over", Times("Ж", 255), 255, {}, NameRefusal::Length, std::nullopt},
        {"chinese at the limit", Times("中", 10), 31, {}, NameRefusal::None, 0x15},
        {"chinese one over", Times("中", 10), 30, {}, NameRefusal::Length, std::nullopt},
        {"edit kept in the table read", "AБ", 255, {0x01, 0xB0}, NameRefusal::None, 0x01},
        {"edit the read table cannot hold", "A中", 255, {0x01, 0xB0}, NameRefusal::Character, std::nullopt},
        {"edit of a name read in a table not known", "Sport", 255, {0x12, 0x41}, NameRefusal::Character, std::nullopt},
        {"edit over the limit in the read table", "ЖЖЖ", 3, {0x01, 0xB0}, NameRefusal::Length, std::nullopt},
        {"not UTF-8", "\xFF", 255, {}, NameRefusal::Character, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EncodedName name = EncodeDvbName(c.typed, c.limit, c.asRead);
        ASSERT_EQ(name.refusal, c.refusal);
        if (!name.ok()) {
            // A refusal must leave no partial bytes that a caller could store by mistake. The
            // remaining checks only make sense for an accepted name.
            EXPECT_TRUE(name.bytes.empty());
            continue;
        }
        EXPECT_LE(name.bytes.size(), c.limit);
        if (c.firstByte) {
            EXPECT_EQ(name.bytes.at(0), *c.firstByte);
        }
        // The separate reader catches a mistake that the encoder and ShownDvbName share, which the
        // next check alone would pass.
        EXPECT_EQ(test::IndependentDvbText(name.bytes), c.typed);
        EXPECT_EQ(ShownDvbName(name.bytes), c.typed);
    }
}

TEST(NameText, AnUnchangedDvbNameGoesBackAsRead)
{
    // UTF-8 where the default table would hold it, and bytes no table here reads.
    for (const Bytes& read : {Bytes{0x15, 'A', 'B'}, Bytes{0x10, 0x00, 0x01, 'x'}, Bytes{0x13, 0xD6, 0xD0}}) {
        // Typing back exactly what is shown must return the old bytes and not a new encoding. "AB"
        // encoded afresh would need no UTF-8 selector, so the 0x15 would be lost and the stored
        // name would change without an edit.
        const EncodedName name = EncodeDvbName(ShownDvbName(read), 255, read);
        ASSERT_TRUE(name.ok());
        EXPECT_EQ(name.bytes, read);
    }
}

// How much of a zero-padded field a listed name fills: up to its last byte
// that is not padding, in every table, zeros inside kept; a two-byte
// character ends whole, and the odd last byte of a two-byte name that fills
// the field stays.
TEST(NameText, ADvbNameFillsItsFieldUpToItsEnd)
{
    struct Case {
        const char* what;
        Bytes field;
        std::size_t extent;
    };
    // Cutting at the last nonzero byte is not enough for two-byte tables. In 11 4D 00 00 00 that
    // byte is at index 1, which suggests 2, but the character ends with its low zero byte, so the
    // extent is 3. The three-byte selector of a part-numbered table counts as well: 10 00 09 with
    // only padding after it gives 3.
    const Case cases[] = {
        {"latin, padded", {'N', 'e', 'w', 's', 0, 0}, 4},
        {"a part-numbered table", {0x10, 0x00, 0x09, 'H', 0, 0}, 4},
        {"two-byte characters, padded", {0x11, 0x00, 0x4D, 0x00, 0x54, 0, 0, 0}, 5},
        {"two-byte characters filling the field", {0x11, 0x00, 0x4D, 0x00, 0x54}, 5},
        {"an odd last byte filling the field", {0x11, 0x00, 0x4D, 0x54}, 4},
        {"an odd last byte in another two-byte table", {0x14, 0x4D}, 2},
        {"an odd zero byte at the end is padding", {0x11, 0x00, 0x4D, 0x00}, 3},
        {"a part-numbered table, a zero after its first character", {0x10, 0x00, 0x05, 'A', 0, 'B', 0, 0}, 6},
        {"a part-numbered table, its selector alone", {0x10, 0x00, 0x09, 0, 0}, 3},
        {"a one-byte table, a zero after its first character", {0x05, 'A', 0, 'B', 0}, 4},
        {"two-byte characters, a zero character inside", {0x11, 0x00, 0x4D, 0x00, 0x00, 0x00, 0x54, 0, 0}, 7},
        {"a two-byte character whose low byte is zero", {0x11, 0x4D, 0x00, 0, 0}, 3},
        {"latin, a zero after its first characters", {'A', 0, 'B', 0, 0}, 3},
        {"latin filling the field, zeros inside", {'A', 0, 0, 'B'}, 4},
        {"a zero first byte before text", {0, 'A', 0}, 2},
        {"an empty field", {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DvbNameExtent(c.field), c.extent);
    }
}

TEST(NameText, RecordNamesAreOneByteACharacterOrRefused)
{
    struct Case {
        std::string typed;
        std::size_t limit;
        NameRefusal refusal;
    };
    // The limit applies to the record's bytes, not to the typed UTF-8: 32 accented letters are 64
    // bytes as typed and still fit in 32. Letters outside the one-byte set are refused instead of
    // being replaced.
    const Case cases[] = {
        {"Télé Sud", 32, NameRefusal::None},   {"Новости", 32, NameRefusal::Character},
        {"Αθήνα", 32, NameRefusal::Character}, {"中央", 32, NameRefusal::Character},
        {Times("é", 32), 32, NameRefusal::None}, {Times("a", 33), 32, NameRefusal::Length},
        {"", 32, NameRefusal::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const EncodedName name = EncodeRecordName(c.typed, c.limit);
        ASSERT_EQ(name.refusal, c.refusal);
        if (name.ok()) {
            EXPECT_LE(name.bytes.size(), c.limit);
            EXPECT_EQ(ShownRecordName(name.bytes), c.typed);
        }
    }
}
