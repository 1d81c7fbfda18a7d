/*
 * Strips the echoed request from the front of a unit's reply and hands at most maxData of the
 * bytes behind it to DecodeItemList.
 */
#include "core/ItemListReply.h"

#include <algorithm>

namespace vek {

std::optional<std::vector<std::vector<std::uint8_t>>> DecodeItemListReply(std::span<const std::uint8_t> reply,
                                                                          std::span<const std::uint8_t> request,
                                                                          const ItemListLayout& layout,
                                                                          std::size_t maxData)
{
    // The size test must precede std::equal, which reads request.size() bytes of the reply.
    if (request.empty() || reply.size() < request.size() ||
        !std::equal(request.begin(), request.end(), reply.begin()))
        return std::nullopt;
    const auto data = reply.subspan(request.size());
    return DecodeItemList(data.first(std::min(data.size(), maxData)), layout);
}

}  // namespace vek
