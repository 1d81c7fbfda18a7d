// The IPQAM remux page's replies: the program record (both layouts), the
// program's PID list (47 t 99), the PID pass entries (47 t 10) and the
// output parameter block. Rules: a decoded record encodes back to the bytes
// received whenever they are a whole record whose stream count fits, and
// re-decodes to itself in any case; a PID list holds at most 256 values and
// only values the reply carries; PID pass entries never outnumber the count
// byte or the bytes behind it; parameters survive an encode and decode, and
// every field up to the IP switch goes back as received.
#include "FuzzSupport.h"
#include "core/MuxProgramRecord.h"
#include "devices/ipqam/RemuxReplies.h"

#include <algorithm>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    size = std::min<std::size_t>(size, 1 << 16);
    const ReplyBytes reply(data, size);

    for (MuxRecordLayout layout : {MuxRecordLayout::A, MuxRecordLayout::B}) {
        const MuxProgramRecord r = DecodeMuxProgramRecord(reply, layout);
        FUZZ_CHECK(r.streamCount <= kMuxMaxStreams);
        const auto encoded = EncodeMuxProgramRecord(r, layout);
        // The mark tells of the reading; the record's fields go back as read.
        MuxProgramRecord unmarked = r;
        unmarked.listedBeyond = 0;
        FUZZ_CHECK(DecodeMuxProgramRecord(encoded, layout) == unmarked);
        const bool countFits = size >= 88 && LoadUInt(data + 84, 4, ByteOrder::BigEndian) <= kMuxMaxStreams;
        if (size >= kMuxRecordSize && countFits)
            FUZZ_CHECK(std::equal(encoded.begin(), encoded.end(), data));
    }

    const auto pids = DecodeProgramListReply(reply);
    FUZZ_CHECK(pids.size() <= kMaxProgramListValues);
    FUZZ_CHECK(pids.empty() || 10 + 4 * pids.size() <= size);

    const auto entries = DecodeTransparentReply(reply);
    FUZZ_CHECK(entries.empty() || (size > 6 && entries.size() <= data[6] && 7 + 4 * entries.size() <= size));

    const OutputParams params = DecodeOutputParams(reply);
    const auto paramsBack = EncodeOutputParams(params);
    FUZZ_CHECK(DecodeOutputParams(paramsBack) == params);
    constexpr std::size_t kThroughIpSwitch = 23;
    if (size >= kThroughIpSwitch)
        FUZZ_CHECK(std::equal(paramsBack.begin(), paramsBack.begin() + kThroughIpSwitch, data));
    return 0;
}
