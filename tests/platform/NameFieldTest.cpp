#include "platform/NameField.h"

#include "platform/Convert.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vek {
namespace {

struct FixedDvbCase {
    const char* what;
    std::vector<std::uint8_t> name;  // as the unit gave it, zero-padded after
    const char* shown;               // UTF-8
};

class FixedDvbFieldTest : public ::testing::TestWithParam<FixedDvbCase> {};

// A name in a fixed, zero-padded field shows whole, and set back untouched
// goes out byte for byte, whatever table it came in.
TEST_P(FixedDvbFieldTest, UnchangedNameShowsWholeAndGoesBackAsRead)
{
    const FixedDvbCase& c = GetParam();
    std::array<std::uint8_t, 21> field{};
    std::copy(c.name.begin(), c.name.end(), field.begin());
    const auto asRead = field;

    const QString shown = DvbFieldShown(field.data(), field.size());
    EXPECT_EQ(shown, QString::fromUtf8(c.shown));

    SetDvbField(field.data(), field.size(), shown, QStringLiteral("service name"), 20);
    EXPECT_EQ(field, asRead);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, FixedDvbFieldTest,
    ::testing::Values(
        FixedDvbCase{"default table", {'N', 'e', 'w', 's'}, "News"},
        FixedDvbCase{"8859-5 by one byte", {0x01, 0xBD, 0xDE, 0xD2}, "Нов"},
        FixedDvbCase{"8859-5 by three bytes", {0x10, 0x00, 0x05, 0xBD, 0xDE, 0xD2}, "Нов"},
        FixedDvbCase{"UCS-2", {0x11, 0x04, 0x1D, 0x00, 0x41}, "НA"}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

struct RecordCase {
    const char* what;
    std::vector<std::uint8_t> read;  // the field as the unit gave it, zero-padded after
    const char* typed;               // UTF-8; nullptr: the text the field shows, untouched
    std::vector<std::uint8_t> sent;  // empty: refused, the field as read
};

// A record name set back untouched goes out byte for byte, even with a NUL
// inside it; a typed one goes out as typed, one byte a character.
TEST(FixedRecordField, AnUntouchedNameGoesBackAsReadATypedOneAsTyped)
{
    const RecordCase cases[] = {
        {"untouched, bytes behind a NUL", {0x10, 0x00, 0x05, 0xBD, 0xDE}, nullptr, {0x10, 0x00, 0x05, 0xBD, 0xDE}},
        {"typed over it", {0x10, 0x00, 0x05, 0xBD, 0xDE}, "TV", {'T', 'V'}},
        {"untouched, longer than may be typed", {'A', 'B', 'C', 'D', 'E', 'F', 'G'}, nullptr, {}},
        {"a character the field cannot hold", {'A'}, "Нов", {}},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<std::uint8_t, 8> field{};
        std::copy(c.read.begin(), c.read.end(), field.begin());
        const auto asRead = field;
        const QString typed = c.typed ? QString::fromUtf8(c.typed) : RecordNameShown(field);
        std::array<std::uint8_t, 8> expected = asRead;
        if (!c.sent.empty()) {
            expected.fill(0);
            std::copy(c.sent.begin(), c.sent.end(), expected.begin());
        }
        bool refused = false;
        try {
            SetRecordField(field.data(), field.size(), typed, QStringLiteral("TS Name"), 6);
        } catch (const ConvertError&) {
            refused = true;
        }
        EXPECT_EQ(refused, c.sent.empty());
        EXPECT_EQ(field, expected);
    }
}

}  // namespace
}  // namespace vek
