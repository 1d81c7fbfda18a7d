// Where a parameter block lies in a reply. Rules: a block is found only
// behind a header that repeats the request, it is a part of the reply and
// never longer than the block, and it is whole unless the reply has one of
// the lengths the exchange accepts.
#include "FuzzSupport.h"
#include "core/BlockReply.h"

#include <algorithm>
#include <vector>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    BlockReplyShape shape;
    shape.header = in.u8() % 8u;
    shape.echo = in.u8() % 8u;
    shape.blockSize = in.u16() % 1200u;
    const std::size_t lengths = in.u8() % 3u;
    for (std::size_t i = 0; i < lengths; ++i)
        shape.replySizes.push_back(in.u16() % 1300u);
    const std::size_t requestLen = in.u8() % 8u;
    std::vector<std::uint8_t> request;
    for (std::size_t i = 0; i < requestLen; ++i)
        request.push_back(in.u8());
    const auto reply = in.rest();

    const auto block = DecodeBlockReply(reply, request, shape);
    if (!block)
        return 0;
    FUZZ_CHECK(IsSoundShape(shape));
    FUZZ_CHECK(shape.echo <= request.size());
    FUZZ_CHECK(std::equal(request.begin(), request.begin() + static_cast<std::ptrdiff_t>(shape.echo), reply.begin()));
    FUZZ_CHECK(block->data() == reply.data() + shape.header);
    FUZZ_CHECK(!block->empty() && block->size() <= shape.blockSize);
    FUZZ_CHECK(shape.header + block->size() <= reply.size());
    const bool acceptedLength =
        std::find(shape.replySizes.begin(), shape.replySizes.end(), reply.size()) != shape.replySizes.end();
    FUZZ_CHECK(shape.replySizes.empty() ? block->size() == shape.blockSize : acceptedLength);
    return 0;
}
