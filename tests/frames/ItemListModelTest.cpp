/*
 * Loads, edits and encodes again a counted list of fixed-stride items through a Qt table model,
 * and checks which input it refuses. Both tests start from the same two-column layout, fill it
 * with Load and look at the result through the model calls or Encode. Refused data comes back as
 * false, while a layout that cannot work throws from the constructor.
 */
#include "frames/ItemListModel.h"

#include <gtest/gtest.h>

using namespace vek;

namespace {

using Bytes = std::vector<std::uint8_t>;

// PID map items of 4 bytes: old PID, new PID, both big-endian.
ItemListModel PidMap()
{
    // Byte 0 holds the count and items start at byte 1, so item n begins at 1 + 4n. Column offsets
    // count from the start of their item.
    return ItemListModel({.count = {.offset = 0, .width = 1}, .firstItem = 1, .stride = 4, .maxItems = 2},
                         {{"Old PID", {.offset = 0, .width = 2, .order = ByteOrder::BigEndian}, ItemColumn::Hex},
                          {"New PID", {.offset = 2, .width = 2, .order = ByteOrder::BigEndian}, ItemColumn::Decimal}});
}

}  // namespace

TEST(ItemListModel, ShowsEditsAndEncodesTheItems)
{
    ItemListModel model = PidMap();
    // One item: 0x0100 shows as the four digits "0100", 0x0200 in decimal as 512.
    const Bytes reply{1, 0x01, 0x00, 0x02, 0x00};
    ASSERT_TRUE(model.Load(reply));
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Old PID");
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "0100");
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "512");

    EXPECT_TRUE(model.setData(model.index(0, 0), "0x1FFE"));
    EXPECT_FALSE(model.setData(model.index(0, 1), "70000")) << "beyond 16 bits";
    EXPECT_FALSE(model.setData(model.index(0, 1), "12a"));
    EXPECT_TRUE(model.Append({0x00, 0x20, 0x00, 0x21}));
    EXPECT_FALSE(model.Append({0x00, 0x22, 0x00, 0x23})) << "the list holds two";
    EXPECT_FALSE(model.Append({0x00})) << "not one stride";
    // The count byte follows the rows. The refused "70000" and "12a" left the new PID at 0x0200.
    EXPECT_EQ(model.Encode(), (Bytes{2, 0x1F, 0xFE, 0x02, 0x00, 0x00, 0x20, 0x00, 0x21}));

    model.Remove(0);
    EXPECT_EQ(model.Encode(), (Bytes{1, 0x00, 0x20, 0x00, 0x21}));
}

TEST(ItemListModel, ARefusedListLeavesTheModelAsItWas)
{
    ItemListModel model = PidMap();
    ASSERT_TRUE(model.Load(Bytes{1, 0x01, 0x00, 0x02, 0x00}));
    EXPECT_FALSE(model.Load(Bytes{2, 0x01, 0x00, 0x02, 0x00})) << "claims more than it carries";
    // All twelve item bytes are there, so only the limit of two items can refuse this list.
    EXPECT_FALSE(model.Load(Bytes{3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})) << "more than the list holds";
    EXPECT_EQ(model.rowCount(), 1);
    // Offset 1 plus width 2 ends at 3, beyond the stride of 2.
    EXPECT_THROW(ItemListModel({.count = {.offset = 0, .width = 1}, .firstItem = 1, .stride = 2, .maxItems = 2},
                               {{"PID", {.offset = 1, .width = 2}, ItemColumn::Hex}}),
                 std::invalid_argument);
    EXPECT_THROW(ItemListModel({.count = {.offset = 0, .width = 1}, .firstItem = 1, .stride = 2, .maxItems = 256},
                               {{"PID", {.offset = 0, .width = 2}, ItemColumn::Hex}}),
                 std::invalid_argument)
        << "a count byte cannot announce 256 items";
}
