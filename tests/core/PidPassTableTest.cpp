/*
 * Checks how PID pass items move between entries, per-channel lists and bytes. A list packs to
 * four bytes an item, both PIDs high byte first, or to five with the selector in front; replies
 * carry a count byte before the items, which packing leaves out. CollectPidPassItems sorts entries
 * into the slots of a table by input channel. The ISDB form skips the lists and carries one entry
 * in eight bytes.
 */
#include "core/PidPassTable.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <vector>

using namespace vek;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Braced items are selector, old PID, new PID. The index is not checked, so pass no more items
// than the list holds.
PidPassList ListOf(std::initializer_list<PidPassItem> items)
{
    PidPassList list;
    for (const PidPassItem& item : items)
        list.items[list.count++] = item;
    return list;
}

}  // namespace

TEST(PidPassList, FourByteItemsCarryFullPidsAndKeepTheSelectors)
{
    PidPassList list;
    // The selectors survive only if unpacking writes the PIDs alone instead of replacing whole
    // items.
    list.items[0].outputSelector = 2;
    list.items[1].outputSelector = 3;
    const Bytes reply = {2, 0x1F, 0xFF, 0xFF, 0xFE, 0x00, 0x20, 0x01, 0x00};
    EXPECT_EQ(UnpackPidPassList4(reply, list), ParseResult::Complete);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.items[0].oldPid, 0x1FFF);
    EXPECT_EQ(list.items[0].newPid, 0xFFFE);
    EXPECT_EQ(list.items[1].oldPid, 0x0020);
    EXPECT_EQ(list.items[1].newPid, 0x0100);
    EXPECT_EQ(list.items[0].outputSelector, 2) << "the 4-byte form has no selector";
    EXPECT_EQ(list.items[1].outputSelector, 3);

    std::array<std::uint8_t, 16> out{};
    ASSERT_EQ(PackPidPassList4(out, list), 8);
    EXPECT_TRUE(std::equal(reply.begin() + 1, reply.end(), out.begin()));
}

TEST(PidPassList, FiveByteItemsRoundTrip)
{
    const PidPassList list = ListOf({{1, 0x0100, 0x0200}, {3, 0xFFFF, 0x0001}});
    std::array<std::uint8_t, 10> out{};
    ASSERT_EQ(PackPidPassList5(out, list), 10);
    EXPECT_EQ(Bytes(out.begin(), out.end()), (Bytes{1, 0x01, 0x00, 0x02, 0x00, 3, 0xFF, 0xFF, 0x00, 0x01}));

    Bytes wire = {2};
    wire.insert(wire.end(), out.begin(), out.end());
    PidPassList back;
    EXPECT_EQ(UnpackPidPassList5(wire, back), ParseResult::Complete);
    ASSERT_EQ(back.count, 2);
    EXPECT_EQ(back.items[1].outputSelector, 3);
    EXPECT_EQ(back.items[1].oldPid, 0xFFFF);
}

TEST(PidPassList, RepliesAreBoundedByTheListAndByTheBytes)
{
    struct Case {
        const char* what;
        Bytes reply;
        ParseResult result;
        int count;
    };
    // 70 items are more than the list holds but fewer than the 200 announced. The list is full
    // before the bytes run out, so the result is Clamped and not Truncated.
    Bytes tooMany = {200};
    for (int i = 0; i < 70; ++i)
        tooMany.insert(tooMany.end(), {0x00, std::uint8_t(i), 0x00, 0x01});
    const Case cases[] = {
        {"empty reply", {}, ParseResult::Truncated, 0},
        {"count only", {0}, ParseResult::Complete, 0},
        {"announces two, carries one and a half", {2, 0, 1, 0, 2, 0, 3}, ParseResult::Truncated, 1},
        {"announces 200, carries 70", tooMany, ParseResult::Clamped, kMaxPidPassItems},
    };
    for (const Case& c : cases) {
        PidPassList list;
        // A stale count must be overwritten, even by an empty reply.
        list.count = 9;
        EXPECT_EQ(UnpackPidPassList4(c.reply, list), c.result) << c.what;
        EXPECT_EQ(list.count, c.count) << c.what;
    }
}

TEST(PidPassList, PackRefusesWhatDoesNotFit)
{
    PidPassList list = ListOf({{0, 1, 2}, {0, 3, 4}});
    std::array<std::uint8_t, 7> small{};
    EXPECT_EQ(PackPidPassList4(small, list), -1);
    list.count = 65;
    // 65 items would take 260 bytes, so it is the count that is refused here, not the space.
    std::array<std::uint8_t, 400> big{};
    EXPECT_EQ(PackPidPassList4(big, list), -1);
    list.count = -1;
    EXPECT_EQ(PackPidPassList5(big, list), -1);
}

TEST(PidPassList, EntriesAndItemsCarryChannelSelectorAndPids)
{
    TTransparentTransmitEntry entry;
    entry.inputChannel = 3;
    entry.outputChoice = 0x102;
    entry.oldPid = 0x1FFF;
    entry.newPid = 0x2000;
    const PidPassItem item = PidPassItemOf(entry);
    EXPECT_EQ(item.outputSelector, 0x02) << "the low byte of the choice";
    // An item has no channel, so the caller names it: 5 comes from the argument, not from the
    // entry's 3.
    const TTransparentTransmitEntry back = PidPassEntryOf(5, item);
    EXPECT_EQ(back.inputChannel, 5);
    EXPECT_EQ(back.outputChoice, 2);
    EXPECT_EQ(back.oldPid, 0x1FFF);
    EXPECT_EQ(back.newPid, 0x2000);
}

TEST(PidPassList, IsdbEntriesTravelAsEightLittleEndianBytes)
{
    TTransparentTransmitEntry entry;
    entry.inputChannel = 12;
    entry.outputLayer = 4;
    entry.outputChoice = 1;
    entry.oldPid = 0x1234;
    entry.newPid = 0x0100;
    const auto bytes = PackIsdbPidPassItem(entry);
    // Channel 12 and layer 4 travel counted from zero, as 11 and 3. The PIDs go low byte first,
    // unlike in the lists above.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), (Bytes{11, 3, 1, 0, 0x34, 0x12, 0x00, 0x01}));
    const auto back = UnpackIsdbPidPassItem(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->inputChannel, 12);
    EXPECT_EQ(back->outputLayer, 4);
    EXPECT_EQ(back->outputChoice, 1);
    EXPECT_EQ(back->oldPid, 0x1234);
    EXPECT_FALSE(UnpackIsdbPidPassItem(std::span(bytes).first(7)));
}

TEST(PidPassTableCollect, RowsGoToTheirChannelsInListOrder)
{
    PidPassTable table(9);
    table.Slot(2).count = 5;  // left from an earlier Set
    TTransparentTransmitEntry a{.inputChannel = 2, .outputChoice = 1, .oldPid = 0x100, .newPid = 0x200};
    TTransparentTransmitEntry b{.inputChannel = 4, .outputChoice = 1, .oldPid = 0x101, .newPid = 0x201};
    TTransparentTransmitEntry c{.inputChannel = 2, .outputChoice = 1, .oldPid = 0x102, .newPid = 0x202};
    // An empty result means no refusal. Slot 2 goes from the stale 5 to 2, so collecting counts
    // from zero and does not append.
    EXPECT_FALSE(CollectPidPassItems({&a, &b, &c}, table));
    ASSERT_EQ(table.Slot(2).count, 2);
    EXPECT_EQ(table.Slot(2).items[0].oldPid, 0x100);
    EXPECT_EQ(table.Slot(2).items[1].oldPid, 0x102);
    EXPECT_EQ(table.Slot(4).count, 1);
    EXPECT_EQ(table.Slot(1).count, 0);
}

TEST(PidPassTableCollect, RefusesChannelsWithoutAListAndAFullList)
{
    PidPassTable table(9);
    // A table of 9 has slots 0 to 8.
    TTransparentTransmitEntry outside{.inputChannel = 9};
    EXPECT_TRUE(CollectPidPassItems({&outside}, table));

    // The vector is complete before addresses are taken, as growing it later would leave the row
    // pointers dangling.
    std::vector<TTransparentTransmitEntry> many(65, TTransparentTransmitEntry{.inputChannel = 1});
    std::vector<TTransparentTransmitEntry*> rows;
    for (auto& e : many)
        rows.push_back(&e);
    const auto refusal = CollectPidPassItems(rows, table);
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find("64"), std::string::npos);
    EXPECT_EQ(table.Slot(1).count, 64) << "never past the list";

    EXPECT_THROW(table.Slot(9), std::out_of_range);
    EXPECT_THROW(table.Slot(-1), std::out_of_range);
}
