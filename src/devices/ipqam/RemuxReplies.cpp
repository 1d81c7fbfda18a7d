/*
 * Turns reply bytes into program lists, PID pairs and output parameters, and parameters back into
 * their 24-byte block, all big-endian. The list decoders cut the count stated in the reply down to
 * what the reply carries, so a short one gives fewer entries.
 */
#include "devices/ipqam/RemuxReplies.h"

#include <algorithm>

namespace vek {

std::vector<std::uint32_t> DecodeProgramListReply(ReplyBytes reply)
{
    ByteReader in(reply);
    in.skip(6);
    const std::uint32_t count = in.u32be();
    std::vector<std::uint32_t> values;
    if (!in.ok())
        return values;
    // A count of 300 in a reply of 1010 bytes leaves 1000 bytes behind the count, so min(300, 256,
    // 250) gives 250 values.
    const std::size_t n = std::min<std::size_t>({count, kMaxProgramListValues, in.remaining() / 4});
    for (std::size_t i = 0; i < n; ++i)
        values.push_back(in.u32be());
    return values;
}

std::vector<TransparentPid> DecodeTransparentReply(ReplyBytes reply)
{
    std::vector<TransparentPid> entries;
    if (reply.size() <= 6)
        return entries;
    ByteReader in(reply);
    in.skip(6);
    const std::size_t count = in.u8();
    const std::size_t n = std::min(count, in.remaining() / 4);
    for (std::size_t i = 0; i < n; ++i) {
        TransparentPid e;
        e.oldPid = in.u16be();
        e.newPid = in.u16be();
        entries.push_back(e);
    }
    return entries;
}

OutputParams DecodeOutputParams(ReplyBytes block)
{
    std::array<std::uint8_t, kOutputParamsSize> full{};
    // A short block leaves zeros in the fields it does not reach; a longer one is cut.
    std::copy_n(block.begin(), std::min(block.size(), full.size()), full.begin());
    ByteReader in(full.data(), full.size());
    OutputParams p;
    p.tsId = in.u32be();
    p.originalNetworkId = in.u32be();
    p.sdt = in.u32be();
    p.nit = in.u32be();
    p.ip = in.u32be();
    p.port = in.u16be();
    p.ipEnable = in.u8();
    return p;
}

std::array<std::uint8_t, kOutputParamsSize> EncodeOutputParams(const OutputParams& p)
{
    std::array<std::uint8_t, kOutputParamsSize> out{};
    ByteWriter w(out.data(), out.size());
    w.u32be(p.tsId);
    w.u32be(p.originalNetworkId);
    w.u32be(p.sdt);
    w.u32be(p.nit);
    w.u32be(p.ip);
    w.u16be(p.port);
    w.u8(p.ipEnable);
    // The fields take 5 * 4 + 2 + 1 = 23 bytes; this one fills the block.
    w.u8(0);
    return out;
}

}  // namespace vek
