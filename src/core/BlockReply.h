#pragma once
// Where the parameter block lies in a unit's reply to a block read: behind a
// header whose first bytes repeat the request, and either at least whole or
// in one of the reply lengths a unit of that kind sends.
//
//   BlockReplyShape shape{.header = 3, .echo = 3, .blockSize = 520, .replySizes = {523, 283}};
//   if (auto block = DecodeBlockReply(reply, request, shape)) ...  // 520 or 280 bytes
#include "core/ByteCursor.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace vek {

struct BlockReplyShape {
    std::size_t header = 0;     // reply bytes before the block
    std::size_t echo = 0;       // leading request bytes the reply repeats (at most header)
    std::size_t blockSize = 0;
    // Reply lengths taken, header included; each carries the block's first
    // length - header bytes. Empty: the header and at least the whole block.
    std::vector<std::size_t> replySizes{};
};

// True when every accepted length carries part of a block of blockSize and
// the echo lies inside the header.
bool IsSoundShape(const BlockReplyShape& shape);

// The block a reply carries: blockSize bytes, or fewer for an accepted
// shorter length; nullopt for a reply that does not echo the request, is of
// no accepted length, or (no lengths given) stops before the block's end.
// Never more bytes than the reply has: nothing is made up.
std::optional<ReplyBytes> DecodeBlockReply(ReplyBytes reply, ReplyBytes request, const BlockReplyShape& shape);

}  // namespace vek
