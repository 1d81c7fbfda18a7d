#pragma once
// The teletext multiplexer's backup program table (47 43 19): a 32-bit count,
// least significant byte first, then 4-byte entries {source port, source
// program sequence, backup port, backup program sequence}; room for 256.
//
//   auto entries = DecodeItemList(reply.subspan(4), kBackupTableLayout);  // nullopt: refused whole
#include "core/BlockLayout.h"

namespace vek {

inline constexpr ItemListLayout kBackupTableLayout{
    .count = {.offset = 0, .width = 4, .order = ByteOrder::LittleEndian}, .firstItem = 4, .stride = 4, .maxItems = 256};
// The table's bytes in the set datagram, whatever the count.
inline constexpr std::size_t kBackupTableBytes = 4 + 256 * 4;

}  // namespace vek
