/*
 * Checks lists of fixed-size items that are read from a unit channel by channel and written back
 * whole. Get sends the request with the channel byte and stores the items only if the reply echoes
 * both and holds a complete list. Set writes only to a channel already read from the unit now
 * addressed, and takes the new items over once the echo arrives. A fake device plays the unit and
 * records what it receives.
 */
#include "frames/ItemListBinding.h"

#include "support/FakeDevice.h"
#include "support/TestWaits.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace vek;
using namespace vek::test;

namespace {

const Bytes kListGet{0x47, 0x99, 0x13};
const Bytes kListSet{0x47, 0x99, 0x12};
using ListItems = ItemListBinding::Items;

// PID pass lists of channels 1 to 4: a count byte, then at most two 4-byte items.
ListExchange TwoPidLists()
{
    // Offsets count from behind the channel byte, so in a whole message the count is the fifth
    // byte and the items start at the sixth. Two items of 4 bytes make the longest list 9 bytes
    // with its count.
    return {.getRequest = kListGet,
            .setHeader = kListSet,
            .layout = {.count = {.offset = 0, .width = 1}, .firstItem = 1, .stride = 4, .maxItems = 2},
            .firstChannel = 1,
            .lastChannel = 4,
            .port = BlockExchange::Port::Frame,
            .replyData = 16,
            .getTimeoutMs = kAnsweredWaitMs,
            .setTimeoutMs = kAnsweredWaitMs};
}

// The address needs the device's port and the binding needs the address, so the members must stay
// in this order.
struct ListUnit {
    FakeDevice device;
    FixedUnitAddress address{device.ip(), device.port()};
    ItemListBinding lists{address, TwoPidLists()};
};

}  // namespace

// A count of 2 needs 8 bytes, so the five of the cut-short reply are refused. A count of 3 is
// refused even though all 12 bytes are there, because the list holds two items.
TEST(ItemListBinding, AChannelIsReadOnlyFromAWholeEchoedList)
{
    struct Case {
        const char* what;
        Bytes reply;
        std::optional<ListItems> items;  // nullopt: refused, the channel stays unread
    } const cases[] = {
        {"one item", {0x47, 0x99, 0x13, 0x02, 0x01, 0x1F, 0xFF, 0x01, 0x00}, ListItems{{0x1F, 0xFF, 0x01, 0x00}}},
        {"an empty list", {0x47, 0x99, 0x13, 0x02, 0x00}, ListItems{}},
        {"bytes behind the items", {0x47, 0x99, 0x13, 0x02, 0x01, 0, 1, 0, 2, 0xEE}, ListItems{{0, 1, 0, 2}}},
        {"cut short", {0x47, 0x99, 0x13, 0x02, 0x02, 0x1F, 0xFF, 0x01, 0x00, 0x00}, std::nullopt},
        {"no count", {0x47, 0x99, 0x13, 0x02}, std::nullopt},
        {"another channel's echo", {0x47, 0x99, 0x13, 0x03, 0x00}, std::nullopt},
        {"more than the list holds", {0x47, 0x99, 0x13, 0x02, 0x03, 0, 1, 0, 1, 0, 2, 0, 2, 0, 3, 0, 3}, std::nullopt},
    };
    for (const Case& c : cases) {
        // A new unit for each case, so no channel counts as read because of an earlier reply.
        ListUnit unit;
        unit.device.replyTo({0x47, 0x99, 0x13, 0x02}, c.reply);
        EXPECT_EQ(unit.lists.Get(2), c.items.has_value()) << c.what;
        EXPECT_EQ(unit.lists.IsRead(2), c.items.has_value()) << c.what;
        EXPECT_EQ(unit.lists.ItemsOf(2), c.items.value_or(ListItems{})) << c.what;
        // No answer to the write is set up, so the test compares only whether the result is
        // NotRead.
        const auto sent = unit.lists.Set(2, {});
        EXPECT_EQ(sent == ItemListBinding::SetResult::NotRead, !c.items) << c.what;
    }
}

TEST(ItemListBinding, SetSendsOnlyListsReadFromThisUnitSinceTheLastClear)
{
    ListUnit unit;
    unit.device.replyTo(kListGet, {0x47, 0x99, 0x13, 0x01, 0x00});
    // Five bytes are the 3-byte header, the channel and the count, which is the part of a write
    // the unit has to echo.
    unit.device.onPrefix(kListSet, FakeDevice::EchoHead(5));
    EXPECT_EQ(unit.lists.Set(1, {}), ItemListBinding::SetResult::NotRead) << "nothing read yet";
    ASSERT_TRUE(unit.lists.Get(1));
    EXPECT_EQ(unit.lists.Unread(1, 4), (std::vector<int>{2, 3, 4}));

    const ListItems two{{0x1F, 0xFF, 0x01, 0x00}, {0x00, 0x20, 0xFF, 0xFF}};
    EXPECT_EQ(unit.lists.Set(1, two), ItemListBinding::SetResult::Sent);
    // Header, channel 1, count 2, then both items in order with nothing between them.
    EXPECT_EQ(unit.device.received().back().bytes,
              (Bytes{0x47, 0x99, 0x12, 0x01, 0x02, 0x1F, 0xFF, 0x01, 0x00, 0x00, 0x20, 0xFF, 0xFF}));
    EXPECT_EQ(unit.lists.ItemsOf(1), two) << "what was sent is what the unit holds";

    // Taken before the calls that must not send, so an unchanged count shows that they were
    // stopped before reaching the device.
    const std::size_t before = unit.device.receivedCount();
    EXPECT_EQ(unit.lists.Set(1, ListItems(3, Bytes(4, 0))), ItemListBinding::SetResult::Refused) << "beyond the list";
    EXPECT_EQ(unit.lists.Set(1, {Bytes{1, 2, 3}}), ItemListBinding::SetResult::Refused) << "not one stride";
    EXPECT_EQ(unit.lists.Set(2, {}), ItemListBinding::SetResult::NotRead);
    EXPECT_EQ(unit.lists.Set(9, {}), ItemListBinding::SetResult::NotRead) << "no such channel";
    EXPECT_EQ(unit.device.receivedCount(), before);

    unit.address.Set(unit.device.ip(), unit.device.port() + 1);
    EXPECT_EQ(unit.lists.Set(1, {}), ItemListBinding::SetResult::NotRead) << "read from another port";
    // Going back to the first port makes the channel read again: a change of address hides the
    // list but does not drop it, while Clear does.
    unit.address.Set(unit.device.ip(), unit.device.port());
    EXPECT_TRUE(unit.lists.IsRead(1));
    unit.lists.Clear();
    EXPECT_EQ(unit.lists.Set(1, {}), ItemListBinding::SetResult::NotRead) << "cleared";
    EXPECT_EQ(unit.device.receivedCount(), before);
}

// The echo ends after the channel, one byte short. The unit may not have taken the list, so the
// empty one from the last read is kept and the item just sent is not.
TEST(ItemListBinding, AWriteWithoutItsEchoIsNoReply)
{
    ListUnit unit;
    unit.device.replyTo(kListGet, {0x47, 0x99, 0x13, 0x01, 0x00});
    unit.device.replyTo(kListSet, {0x47, 0x99, 0x12, 0x01});  // the count byte is missing from the echo
    ASSERT_TRUE(unit.lists.Get(1));
    EXPECT_EQ(unit.lists.Set(1, {Bytes{0, 1, 0, 2}}), ItemListBinding::SetResult::NoReply);
    EXPECT_TRUE(unit.lists.ItemsOf(1).empty()) << "the last read stays";
}

TEST(ItemListBinding, LayoutsAndChannelsThatCannotTravelAreRefused)
{
    FixedUnitAddress unit;
    // Each exchange starts from the valid one and breaks a single thing, so the throw can only
    // come from that.
    ListExchange beyondCount = TwoPidLists();
    beyondCount.layout.maxItems = 256;  // a count byte holds 255
    EXPECT_THROW(ItemListBinding(unit, beyondCount), std::invalid_argument);
    ListExchange wideChannels = TwoPidLists();
    // The channel travels as one byte, so 255 is the highest that fits.
    wideChannels.lastChannel = 256;
    EXPECT_THROW(ItemListBinding(unit, wideChannels), std::invalid_argument);
    ListExchange noRequest = TwoPidLists();
    noRequest.getRequest.clear();
    EXPECT_THROW(ItemListBinding(unit, noRequest), std::invalid_argument);
}
