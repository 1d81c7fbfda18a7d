/*
 * Checks how a QAM unit's program list is decoded from a reply, and how the lists of program
 * indices held back per entry are decoded, encoded and rebuilt from marks. The replies are built
 * by hand so that their counts and lengths can contradict the bytes really there. Decoding and
 * encoding answer with an empty optional when the bytes or lists can't be represented, while
 * rebuilding an entry leaves that refusal to the encoding.
 */
#include "core/QamInputPrograms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vek;

namespace {

// Puts a 5-byte head before 16-byte records, each a length byte and 15 name bytes. Count and
// length are written as given, never checked against the data, so a case can lie about either. A
// name may have at most 15 characters, or the copy runs past its record. The 'z' filler shows up
// when a decoder reads beyond the real name.
std::vector<std::uint8_t> ProgramReply(int count, std::vector<std::pair<int, std::string>> records)
{
    std::vector<std::uint8_t> reply{0x47, 0x88, 0x18, 1, static_cast<std::uint8_t>(count)};
    for (const auto& [length, name] : records) {
        std::vector<std::uint8_t> record(16, 'z');
        record[0] = static_cast<std::uint8_t>(length);
        std::copy(name.begin(), name.end(), record.begin() + 1);
        reply.insert(reply.end(), record.begin(), record.end());
    }
    return reply;
}

}  // namespace

TEST(QamProgramList, CountsAndNamesAreBoundedByTheReply)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> reply;
        std::optional<std::vector<std::string>> expected;
    };
    // With the 5-byte head, 64 records make 1029 bytes, past 1024, where 63 make 1013. The count
    // of 255 is therefore cut by the program limit.
    std::vector<std::pair<int, std::string>> full;
    for (int i = 0; i < 64; ++i)
        full.emplace_back(1, "p");
    // A missing count byte gives no list at all, while a count of 0 gives an empty one, and
    // callers can tell the two apart.
    const Case cases[] = {
        {"two records", ProgramReply(2, {{3, "BTV"}, {4, "News"}}), std::vector<std::string>{"BTV", "News"}},
        {"count beyond the records", ProgramReply(9, {{3, "BTV"}}), std::vector<std::string>{"BTV"}},
        {"name length 200 cut to 15", ProgramReply(1, {{200, "A"}}), std::vector<std::string>{"A" + std::string(14, 'z')}},
        {"no count byte", {0x47, 0x88, 0x18, 1}, std::nullopt},
        {"zero programs", ProgramReply(0, {}), std::vector<std::string>{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeQamProgramList(c.reply), c.expected) << c.what;
    EXPECT_EQ(DecodeQamProgramList(ProgramReply(255, full))->size(), kQamMaxPrograms) << "63 fill 1024 bytes";
}

TEST(QamUnselected, EntriesRoundTripAndACutEntryIsNoList)
{
    // An entry is its number, a count and that many indices: entry 0 holds 1 and 4, entry 1 none,
    // entry 2 holds 7, entry 3 none. Empty entries are still written.
    const std::vector<std::uint8_t> lists{0, 2, 1, 4, 1, 0, 2, 1, 7, 3, 0};
    const auto decoded = DecodeQamUnselected(lists);
    ASSERT_TRUE(decoded);
    EXPECT_EQ((*decoded)[0], (std::vector<std::uint8_t>{1, 4}));
    EXPECT_EQ((*decoded)[2], (std::vector<std::uint8_t>{7}));
    EXPECT_EQ(EncodeQamUnselected(*decoded), lists);

    // In the first, entry 2 claims 5 indices with only 3 bytes left.
    const std::vector<std::uint8_t> refused[] = {
        {0, 2, 1, 4, 1, 0, 2, 5, 7, 3, 0},  // a count beyond the bytes
        {0, 0, 1, 0, 2, 0},                 // three entries
        {1, 0, 0, 0, 2, 0, 3, 0},           // out of order
    };
    for (const auto& lists : refused)
        EXPECT_FALSE(DecodeQamUnselected(lists));
}

TEST(QamUnselected, AnEntryOfMoreIndicesThanItsCountTellsIsNoList)
{
    QamUnselected lists;
    lists[2].assign(255, 9);
    const auto fits = EncodeQamUnselected(lists);
    ASSERT_TRUE(fits);
    // Four entries cost 2 bytes each for number and count, plus 255 indices, 263 in all. Two empty
    // entries come first, so entry 2 has its number at byte 4 and its count at byte 5.
    EXPECT_EQ(fits->size(), 4 * 2 + 255u);
    EXPECT_EQ((*fits)[5], 255);
    lists[2].push_back(9);
    EXPECT_FALSE(EncodeQamUnselected(lists)) << "a count of 256 cut to 0 would pass every program";
}

TEST(QamUnselected, AnEntryGoesBackAsReadWhileTheMarksSayWhatItSays)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> read;
        std::vector<bool> passes;  // the shown programs' marks
        std::vector<std::uint8_t> sent;
    };
    // An entry whose marks agree with it goes back byte for byte. Otherwise it is rebuilt: the
    // shown programs without a mark once each in ascending order, then the indices past the shown
    // list as they were read. So {2, 9, 0} with only program 0 unmarked becomes {0, 9}.
    const Case cases[] = {
        {"as listed", {1}, {true, false, true}, {1}},
        {"nothing held back", {}, {true, true}, {}},
        {"repeats, order and programs past the list kept", {7, 2, 2, 0, 9}, {false, true, false}, {7, 2, 2, 0, 9}},
        {"three for two", {0, 1, 1}, {false, false}, {0, 1, 1}},
        {"no list shown", {4, 5}, {}, {4, 5}},
        {"one taken off", {1, 7}, {false, false, true}, {0, 1, 7}},
        {"one let through", {7, 1, 7}, {true, true, true}, {7, 7}},
        {"changed, unordered", {2, 9, 0}, {false, true, true}, {0, 9}},
        {"three for two, one let through", {0, 1, 1}, {true, false}, {1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QamEntryFromMarks(c.read, c.passes), c.sent) << c.what;

    // Program 0 is unmarked but not in the entry, so it is added before the 255 nines.
    std::vector<std::uint8_t> full(255, 9);
    EXPECT_EQ(QamEntryFromMarks(full, {false}).size(), 256u) << "left to the encoding to refuse";
}
