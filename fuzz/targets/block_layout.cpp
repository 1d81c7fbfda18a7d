// Fields and item lists of parameter blocks. Rules: a field reads only when
// it lies inside the block, and writing back what was read changes nothing;
// an item list never yields more items than the list holds or the bytes
// carry, and encoding the items read gives their bytes back.
#include "FuzzSupport.h"
#include "core/BlockLayout.h"

#include <algorithm>
#include <vector>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    FieldLayout field;
    field.offset = in.u8();
    field.width = in.u8() % 6;
    field.order = (in.u8() & 1) ? ByteOrder::BigEndian : ByteOrder::LittleEndian;
    field.isSigned = in.u8() & 1;
    field.mask = (in.u8() & 1) ? in.u8() : 0;
    // The items start behind the count, as in every list a unit sends.
    ItemListLayout list{.count = {.offset = in.u8() % 8u, .width = 1u + in.u8() % 2u}};
    list.firstItem = list.count.offset + list.count.width + in.u8() % 4u;
    list.stride = 1u + in.u8() % 8u;
    list.maxItems = in.u8();
    const auto rest = in.rest();
    std::vector<std::uint8_t> block(rest.begin(), rest.end());

    const auto value = ReadField(block, field);
    FUZZ_CHECK(value.has_value() == (IsNumberLayout(field) && FitsBlock(field.offset, field.width, block.size())));
    if (value) {
        FUZZ_CHECK(*value >= FieldMin(field) && *value <= FieldMax(field));
        std::vector<std::uint8_t> copy = block;
        FUZZ_CHECK(WriteField(copy, field, *value));
        FUZZ_CHECK(copy == block);
    }

    const auto items = DecodeItemList(block, list);
    if (items) {
        FUZZ_CHECK(items->size() <= list.maxItems);
        FUZZ_CHECK(items->empty() || list.firstItem + items->size() * list.stride <= block.size());
        std::vector<std::uint8_t> out(ItemListSize(list, items->size()), 0);
        FUZZ_CHECK(EncodeItemList(out, list, *items));
        FUZZ_CHECK(DecodeItemList(out, list) == items);
    }
    return 0;
}
