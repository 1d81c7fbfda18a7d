/*
 * Cuts the parameter block out of a reply once the shape is sound, the echo matches and the length
 * is acceptable; the result is a view into the caller's reply, so it must not outlive that buffer.
 */
#include "core/BlockReply.h"

#include <algorithm>

namespace vek {

bool IsSoundShape(const BlockReplyShape& shape)
{
    if (shape.blockSize == 0 || shape.echo > shape.header)
        return false;
    // Testing n > header first keeps the unsigned subtraction from wrapping; header 3 with
    // blockSize 520 admits lengths 4 to 523.
    return std::all_of(shape.replySizes.begin(), shape.replySizes.end(), [&](std::size_t n) {
        return n > shape.header && n - shape.header <= shape.blockSize;
    });
}

std::optional<ReplyBytes> DecodeBlockReply(ReplyBytes reply, ReplyBytes request, const BlockReplyShape& shape)
{
    if (!IsSoundShape(shape) || request.size() < shape.echo || reply.size() < shape.header ||
        !std::equal(request.begin(), request.begin() + static_cast<std::ptrdiff_t>(shape.echo), reply.begin()))
        return std::nullopt;
    if (shape.replySizes.empty()) {
        if (reply.size() - shape.header < shape.blockSize)
            return std::nullopt;
        return reply.subspan(shape.header, shape.blockSize);
    }
    if (std::find(shape.replySizes.begin(), shape.replySizes.end(), reply.size()) == shape.replySizes.end())
        return std::nullopt;
    return reply.subspan(shape.header);
}

}  // namespace vek
