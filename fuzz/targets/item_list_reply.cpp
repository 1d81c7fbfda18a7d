// Replies that carry one channel's item list. Rules: a list comes only from a
// reply that echoes the request; it never holds more items than the list
// takes or than the bytes read behind the echo carry in full.
#include "FuzzSupport.h"
#include "core/ItemListReply.h"

#include <algorithm>
#include <vector>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const std::vector<std::uint8_t> request{0x47, 0x85, 0x13, static_cast<std::uint8_t>(in.u8() % 9)};
    ItemListLayout layout{.count = {.offset = 0, .width = 1u + in.u8() % 2u}};
    layout.firstItem = layout.count.width;
    layout.stride = 1u + in.u8() % 8u;
    layout.maxItems = in.u8();
    const std::size_t maxData = in.u16();
    const auto reply = in.rest();

    const auto items = DecodeItemListReply(reply, request, layout, maxData);
    if (!items)
        return 0;
    FUZZ_CHECK(reply.size() >= request.size());
    FUZZ_CHECK(std::equal(request.begin(), request.end(), reply.begin()));
    FUZZ_CHECK(items->size() <= layout.maxItems);
    const std::size_t carried = std::min(reply.size() - request.size(), maxData);
    FUZZ_CHECK(items->empty() || layout.firstItem + items->size() * layout.stride <= carried);
    for (const auto& item : *items)
        FUZZ_CHECK(item.size() == layout.stride);
    return 0;
}
