/*
 * Checks the scrambler configuration file: a 4-byte magic, then records that each follow a 4-byte
 * little-endian length. Parsing accepts the whole file or nothing, so damage behind good records
 * doesn't yield a partial list. A last test turns a reply read from a unit into the request that
 * writes it back.
 */
#include "core/ScramblerConfigFile.h"

#include <gtest/gtest.h>

using namespace vek;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes ScramblerFileOf(std::initializer_list<int> bytes)
{
    Bytes out;
    for (int b : bytes)
        out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

}  // namespace

TEST(ScramblerConfigFile, RecordsRoundTripBehindTheMagic)
{
    // The last record is exactly at the limit, which is still allowed.
    const std::vector<ScramblerFileRecord> records = {Bytes{0x47, 0x40, 0x04, 1, 2, 3}, Bytes(1006, 0xFF),
                                                      Bytes(kScramblerFileRecordLimit, 0x11)};
    const Bytes image = BuildScramblerFile(records);
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 8), ScramblerFileOf({0x02, 0x86, 0x84, 0x68, 6, 0, 0, 0}));
    const auto back = ParseScramblerFile(image);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, records);

    // A file of the magic alone is valid and has no records, whereas a record of length 0 is
    // refused.
    const auto none = ParseScramblerFile(BuildScramblerFile({}));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST(ScramblerConfigFile, ADamagedFileIsRefusedWhole)
{
    const Bytes good = BuildScramblerFile(std::vector<ScramblerFileRecord>{Bytes{0x47, 0x40, 0x04, 9}});
    Bytes cut = good;
    cut.pop_back();
    Bytes trailing = good;
    // Two bytes of a length that needs four.
    trailing.insert(trailing.end(), {5, 0});
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"another magic", ScramblerFileOf({0x02, 0x86, 0x84, 0x69, 1, 0, 0, 0, 0x47})},
        {"shorter than the magic", ScramblerFileOf({0x02, 0x86, 0x84})},
        {"a record over 1024 bytes", [] {
             // The length 01 04 00 00 is 1025, and that many bytes really follow, so only the
             // record limit can refuse it.
             Bytes f = ScramblerFileOf({0x02, 0x86, 0x84, 0x68, 0x01, 0x04, 0, 0});
             f.resize(f.size() + 1025, 0x47);
             return f;
         }()},
        {"an empty record", ScramblerFileOf({0x02, 0x86, 0x84, 0x68, 0, 0, 0, 0})},
        {"the end inside a record", cut},
        {"the end inside a length", trailing},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ParseScramblerFile(c.file)) << c.what;
}

TEST(ScramblerConfigFile, AReadReplyBecomesItsWrite)
{
    // Only the third byte, the command, changes; the rest is sent back as it was read.
    EXPECT_EQ(ScramblerWriteOf(ScramblerFileOf({0x47, 0x40, 0x05, 0, 1, 2, 0xAA}), 0x06),
              ScramblerFileOf({0x47, 0x40, 0x06, 0, 1, 2, 0xAA}));
}
