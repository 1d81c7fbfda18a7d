#pragma once
// A unit's reply that carries one item list: the echo of the request, then
// the count and the items (frames/ItemListBinding.h sends the requests).
//
//   const Bytes request{0x47, 0x85, 0x13, 0x02};
//   if (auto items = DecodeItemListReply(reply, request, layout, 1024)) ...
#include "core/BlockLayout.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vek {

// The items behind the echo, of which at most maxData bytes are read.
// nullopt when the reply does not echo the request, lacks the count, or
// ends before the items it announces: a list is taken whole or not at all.
std::optional<std::vector<std::vector<std::uint8_t>>> DecodeItemListReply(std::span<const std::uint8_t> reply,
                                                                          std::span<const std::uint8_t> request,
                                                                          const ItemListLayout& layout,
                                                                          std::size_t maxData);

}  // namespace vek
