// Names in the DVB character tables: read, shown, written back, and judged
// against biTStream's choice of table with the C library's converters.
#include "core/DvbText.h"

#include "support/IndependentDvbText.h"

#include <gtest/gtest.h>

using namespace vek;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = DvbCharTable::Kind;

// The bytes of a literal, NULs included.
template <std::size_t N>
Bytes Of(const char (&s)[N])
{
    // N counts the NUL that ends every literal, so one byte is dropped, while zeros written inside
    // stay: "\x10\x00" gives two bytes.
    return Bytes(s, s + N - 1);
}
// Takes the first part by value, so a selector can be joined to many bytes in a loop and stay
// unchanged.
Bytes Join(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::optional<std::string> Independent(const Bytes& bytes) { return test::IndependentDvbText(bytes); }

}  // namespace

// Each case checks the table chosen, the strict reading from Text, the display form from Shown,
// and whether an edit is accepted. Text gives nothing as soon as one part of the name cannot be
// read.
TEST(DvbText, ReadsTheTableItsFirstBytesSelect)
{
    struct Case {
        const char* what;
        Bytes bytes;
        std::optional<Kind> kind;  // nothing: the selector is refused
        // The ISO 8859 part, or 0 for other kinds. It is not the selector byte: a one-byte
        // selector means four more, so 0x01 is part 5, 0x05 part 9 and 0x0B part 15.
        int part;
        // Nothing means unreadable, which differs from the empty text of an empty name or a lone
        // selector.
        std::optional<std::string> text;
    };
    // Literals are split where a hex escape is followed by another hex digit, as in "\xC2" "e";
    // joined, the escape would swallow the e.
    const Case cases[] = {
        {"default table, a diacritic before its letter", Of("Caf\xC2" "e"), Kind::Latin6937, 0, "Café"},
        {"default table, euro sign and a letter the diacritic makes none with", Of("\xA4 \xC2q"), Kind::Latin6937, 0,
         "€ q\u0301"},
        {"default table, a diacritic with no letter after it", Of("Caf\xC2"), Kind::Latin6937, 0, std::nullopt},
        {"default table, an empty place", Of("\xA6"), Kind::Latin6937, 0, std::nullopt},
        {"empty", {}, Kind::Latin6937, 0, ""},
        {"ISO 8859-5 Cyrillic", Of("\x01\xBC\xDE\xE1\xDA\xD2\xD0"), Kind::Iso8859, 5, "Москва"},
        {"ISO 8859-15 by its one byte", Of("\x0B\xA4\xBD"), Kind::Iso8859, 15, "€œ"},
        {"ISO 8859-2 by 0x10", Of("\x10\x00\x02\xA3\xF3" "d\xBC"), Kind::Iso8859, 2, "Łódź"},
        {"a selector alone", Of("\x05"), Kind::Iso8859, 9, ""},
        {"ISO 8859-3 empty place", Of("\x10\x00\x03\xA5"), Kind::Iso8859, 3, std::nullopt},
        {"UCS-2", Of("\x11\x04\x1C\x04\x38\x04\x40"), Kind::Ucs2, 0, "Мир"},
        {"UCS-2 of an odd length", Of("\x11\x04\x1C\x04"), Kind::Ucs2, 0, std::nullopt},
        {"UCS-2 surrogate", Of("\x11\xD8\x00"), Kind::Ucs2, 0, std::nullopt},
        {"Big5 subset of UCS-2", Of("\x14\x4E\x2D"), Kind::Big5Subset, 0, "中"},
        {"UTF-8", Join({0x15}, Of("Zürich")), Kind::Utf8, 0, "Zürich"},
        {"UTF-8 overlong", Of("\x15\xC0\xAF"), Kind::Utf8, 0, std::nullopt},
        {"UTF-8 cut short", Of("\x15\xE2\x82"), Kind::Utf8, 0, std::nullopt},
        {"0x10 cut short", Of("\x10\x00"), std::nullopt, 0, std::nullopt},
        {"0x10 with a second byte", Of("\x10\x01\x05"), std::nullopt, 0, std::nullopt},
        {"0x10 part 12", Of("\x10\x00\x0C" "A"), std::nullopt, 0, std::nullopt},
        {"0x10 part 16", Of("\x10\x00\x10" "A"), std::nullopt, 0, std::nullopt},
        {"0x08, where part 12 would be", Of("\x08" "A"), std::nullopt, 0, std::nullopt},
        {"reserved 0x0C", Of("\x0C" "A"), std::nullopt, 0, std::nullopt},
        {"reserved 0x00", Of("\0A"), std::nullopt, 0, std::nullopt},
        {"GB 2312, not read here", Of("\x13\xD6\xD0"), std::nullopt, 0, std::nullopt},
        {"encoding_type_id", Of("\x1F\x01" "A"), std::nullopt, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DvbText text(c.bytes);
        // The original bytes are kept even when the selector is refused or the text cannot be
        // read.
        EXPECT_EQ(text.Bytes(), c.bytes);
        // An assertion that stops the test, because the table is dereferenced below.
        ASSERT_EQ(text.Table().has_value(), c.kind.has_value());
        if (c.kind) {
            EXPECT_EQ(text.Table()->kind, *c.kind);
            EXPECT_EQ(text.Table()->part, c.part);
        }
        EXPECT_EQ(text.Text(), c.text);
        if (c.text) {
            EXPECT_EQ(text.Shown(), *c.text);
            // The Big5 subset is read but not written, so it has no round trip to check.
            if (c.kind != Kind::Big5Subset) {
                // Writing must restore the selector as well as the text. For "\xA4 \xC2q" the
                // combining mark, which follows q in Unicode, has to go back in front of it.
                const auto back = text.WithText(*c.text);
                ASSERT_TRUE(back.has_value());
                EXPECT_EQ(back->Bytes(), c.bytes) << "a text read and written again keeps its bytes";
            }
        } else {
            EXPECT_FALSE(text.WithText("A").has_value()) << "a text not read takes no edit";
        }
    }
}

TEST(DvbText, ShowsWhatItCannotReadAsReplacementCharacters)
{
    // A bad byte costs one replacement character and reading goes on after it, so the c survives.
    EXPECT_EQ(DvbText(Of("\x15" "ab\xFF" "c")).Shown(), "ab\uFFFDc");
    EXPECT_EQ(DvbText(Of("Caf\xC2")).Shown(), "Caf\uFFFD");
    // With a refused selector the first byte gets no mark here: 13 D6 D0 shows two replacement
    // characters, and 10 00 below shows one.
    EXPECT_EQ(DvbText(Of("\x13\xD6\xD0")).Shown(), "\uFFFD\uFFFD");
    EXPECT_EQ(DvbText(Of("\x10\x00")).Shown(), "\uFFFD");
}

TEST(DvbText, AnEditIsWrittenInTheTableTheTextCameIn)
{
    struct Case {
        const char* what;
        Bytes name;
        std::string typed;
        std::optional<Bytes> written;  // nothing: refused
    };
    // The selector comes from the old name and stays in its form: 0x10 0x00 0x05 is not shortened
    // to 0x01, though both pick part 5. In the default table é becomes C2 and then e, whether
    // typed precomposed or as two characters. A typed leading 0x05 is refused because it would be
    // read back as the selector of part 9.
    const Case cases[] = {
        {"default table, precomposed letters", Of("Metro"), "Tél€", Of("T\xC2" "el\xA4")},
        {"default table, a letter and its combining mark", Of("Metro"), "Te\u0301l", Of("T\xC2" "el")},
        {"default table has no Cyrillic", Of("Metro"), "Мир", std::nullopt},
        {"default table, a leading control code would be a selector", Of("Metro"), "\x05" "A", std::nullopt},
        {"ISO 8859-5", Of("\x01\xBC"), "Мир", Of("\x01\xBC\xD8\xE0")},
        {"ISO 8859-5 has no é", Of("\x01\xBC"), "Mé", std::nullopt},
        {"0x10 selector kept", Of("\x10\x00\x05\xBC"), "Мир", Of("\x10\x00\x05\xBC\xD8\xE0")},
        {"UCS-2", Of("\x11"), "Aé", Of("\x11\x00" "A\x00\xE9")},
        {"UCS-2 holds no character beyond its plane", Of("\x11"), "A\U0001F600", std::nullopt},
        {"UTF-8", Of("\x15"), "Zürich", Join({0x15}, Of("Zürich"))},
        {"not UTF-8 typed", Of("\x15"), "\xC0\xAF", std::nullopt},
        {"the Big5 subset is not written here", Of("\x14\x4E\x2D"), "A", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto written = DvbText(c.name).WithText(c.typed);
        // Both sides must agree on refusal before either is dereferenced.
        ASSERT_EQ(written.has_value(), c.written.has_value());
        if (written) {
            EXPECT_EQ(written->Bytes(), *c.written);
        }
    }
}

// Every character of every one-byte table, under each selector that picks
// it, reads as the independent reading gives it.
TEST(DvbText, OneByteTablesReadAsAnIndependentReaderReadsThem)
{
    // 14 three-byte selectors, 10 one-byte selectors and the empty one give 25 in all. Part 12 is
    // left out in both forms, as 0x08 would stand for it.
    std::vector<Bytes> selectors;
    for (std::uint8_t part = 1; part <= 15; ++part)
        if (part != 12)
            selectors.push_back({0x10, 0x00, part});
    for (std::uint8_t b = 0x01; b <= 0x0B; ++b)
        if (b != 0x08)
            selectors.push_back({b});
    selectors.push_back({});  // the default table
    for (const Bytes& selector : selectors) {
        for (int b = 0xA0; b <= 0xFF; ++b) {
            // The x after the byte shows that the byte is read by itself and does not take the
            // next one with it.
            const Bytes bytes = Join(selector, {std::uint8_t(b), 'x'});
            const DvbText text(bytes);
            SCOPED_TRACE(testing::Message() << "selector " << (selector.empty() ? -1 : selector.back()) << " byte "
                                            << std::hex << b);
            if (selector.empty() && b >= 0xC1 && b <= 0xCF)
                continue;  // diacritics: below, with the letters they go on
            // The euro sign is where DVB departs from the table the independent reader goes by, so
            // the expected text is written out here.
            if (selector.empty() && b == 0xA4) {
                EXPECT_EQ(text.Text(), "€x") << "DVB's default table adds the euro sign";
                continue;
            }
            // Compares optionals: where one reader finds an empty place, the other must refuse the
            // byte too.
            EXPECT_EQ(text.Text(), Independent(bytes));
        }
    }
}

// A diacritic with each letter: the letter it makes where the independent
// reader knows one, else the letter and the combining mark.
TEST(DvbText, DiacriticsMakeTheLettersAnIndependentReaderMakes)
{
    // 15 diacritics with 52 letters make 780 pairs.
    for (int diacritic = 0xC1; diacritic <= 0xCF; ++diacritic) {
        for (char letter : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) {
            const Bytes bytes = {std::uint8_t(diacritic), std::uint8_t(letter)};
            SCOPED_TRACE(testing::Message() << std::hex << diacritic << " " << letter);
            const auto independent = Independent(bytes);
            const DvbText text(bytes);
            // A letter with its diacritic takes at least two bytes in UTF-8, so a size of 1 means
            // that the independent reader did not make one and cannot serve as the measure.
            if (independent && independent->size() > 1) {
                EXPECT_EQ(text.Text(), independent);
            } else if (text.Text()) {
                // A plain ASCII letter in front shows that the pair was left as letter and mark; a
                // precomposed letter would begin with a UTF-8 lead byte.
                EXPECT_EQ(text.Text()->front(), letter) << "no letter made of it";
            }
        }
    }
}
