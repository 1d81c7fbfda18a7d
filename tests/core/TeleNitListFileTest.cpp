// The teletext multiplexer's NIT list file: rows and texts read back, and a
// file that is not one, or a list that does not fit, is refused whole.
#include "core/TeleNitListFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace vek;

namespace {

using TeleNitBytes = std::vector<std::uint8_t>;

TeleNitList TwoRowList()
{
    TeleNitList list;
    list.rows = {{"12", {"1", "474", "6.875", "64QAM"}}, {"3", {"1", "100", "6.9", "256QAM"}}};
    list.networkId = "7";
    list.name = "Cable";
    list.privateOn = true;
    list.privateData = "0102";
    list.privateTag = "5A";
    return list;
}

TEST(TeleNitListFile, ListAndTextsReadBackFromTheirOffsets)
{
    const auto file = EncodeTeleNitListFile(TwoRowList());
    ASSERT_TRUE(file);
    ASSERT_EQ(file->size(), 4368u);
    const std::size_t content = 26 + 24;  // "12d1\r\n474\r\n6.875\r\n64QAM\r\nd" and the second row
    EXPECT_EQ((*file)[12], content + 1);
    EXPECT_EQ((*file)[13], '1');
    EXPECT_EQ((*file)[13 + content], 'r');
    EXPECT_EQ((*file)[4108], '7');
    EXPECT_EQ(std::string(file->begin() + 4172, file->begin() + 4177), "Cable");
    EXPECT_EQ((*file)[4236], 1);
    EXPECT_EQ(std::string(file->begin() + 4237, file->begin() + 4241), "0102");
    EXPECT_EQ(std::string(file->begin() + 4301, file->begin() + 4303), "5A");
    EXPECT_EQ(DecodeTeleNitListFile(*file, 4), TwoRowList()) << "a two-digit first TS id reads back";
}

TEST(TeleNitListFile, DamagedFilesAreRefused)
{
    const TeleNitBytes good = *EncodeTeleNitListFile(TwoRowList());
    struct Damage {
        const char* what;
        std::function<void(TeleNitBytes&)> apply;
    };
    const Damage damages[] = {
        {"short file", [](TeleNitBytes& f) { f.pop_back(); }},
        {"long file", [](TeleNitBytes& f) { f.push_back(0); }},
        {"no end mark", [](TeleNitBytes& f) { std::fill(f.begin() + 13 + 50, f.begin() + 4108, 'x'); }},
        // Without its bound the reader would take the end mark from the Net_ID field.
        {"records past 4107",
         [](TeleNitBytes& f) {
             std::fill(f.begin() + 13, f.begin() + 4108, 'x');
             f[4108] = 'd';
             f[4109] = 'd';
             f[4110] = 'r';
         }},
        {"line without LF", [](TeleNitBytes& f) { f[13 + 5] = 'x'; }},
        {"text without its zero byte", [](TeleNitBytes& f) { std::fill(f.begin() + 4172, f.begin() + 4236, 'N'); }},
        {"all zero", [](TeleNitBytes& f) { std::fill(f.begin(), f.end(), 0); }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        TeleNitBytes damaged = good;
        d.apply(damaged);
        EXPECT_FALSE(DecodeTeleNitListFile(damaged, 4));
    }
    EXPECT_FALSE(DecodeTeleNitListFile(good, 3)) << "rows of another shape";
}

TEST(TeleNitListFile, WhatDoesNotFitIsRefusedNotCut)
{
    // 4,095 bytes hold the records and the end mark: 163 rows of 25 bytes fit, 164 do not.
    const NitListRecord row{"1", {"1", "474", "6.875", "64QAM"}};
    TeleNitList list;
    list.rows.assign(163, row);
    EXPECT_TRUE(EncodeTeleNitListFile(list));
    list.rows.push_back(row);
    EXPECT_FALSE(EncodeTeleNitListFile(list));

    TeleNitList text = TwoRowList();
    text.privateData = std::string(63, 'A');
    EXPECT_TRUE(EncodeTeleNitListFile(text));
    text.privateData = std::string(64, 'A');  // the edit takes 128 characters
    EXPECT_FALSE(EncodeTeleNitListFile(text));
}

}  // namespace
