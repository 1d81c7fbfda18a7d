// The ISDB-T remultiplexer's SFN, date/time, time-zone and PID pass replies.
// Rules: nothing is taken from a reply shorter than what is read; a site count
// never exceeds 32; a decoded date exists and encodes back to the bytes it came
// from; a zone encodes back to its country and polarity-and-seconds whenever
// the seconds are whole minutes.
#include "FuzzSupport.h"
#include "core/IsdbMuxReplies.h"

#include <algorithm>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    size = std::min<std::size_t>(size, 1 << 16);
    const ReplyBytes reply(data, size);

    if (const auto common = DecodeSfnCommonReply(reply))
        FUZZ_CHECK(size >= 13 && std::equal(common->begin(), common->end(), data + 5));
    if (const auto site = DecodeSfnSiteReply(reply)) {
        FUZZ_CHECK(size >= 25);
        FUZZ_CHECK(site->count >= 0 && site->count <= kSfnMaxSites);
        FUZZ_CHECK(std::equal(site->record.begin(), site->record.end(), data + 13));
    }

    if (const auto t = DecodeIsdbDateTime(reply)) {
        FUZZ_CHECK(size >= 8);
        const auto bytes = EncodeIsdbDateTime(*t);
        FUZZ_CHECK(DecodeIsdbDateTime(bytes) == t);
        for (std::size_t k : {0u, 1u, 2u, 3u, 5u, 6u})
            FUZZ_CHECK(bytes[k] == data[k]);
    }

    if (const auto zone = DecodeIsdbTimeZone(reply)) {
        FUZZ_CHECK(size >= 8);
        const auto bytes = EncodeIsdbTimeZone(*zone);
        FUZZ_CHECK(std::equal(bytes.begin(), bytes.begin() + 3, data));
        const int seconds = data[4] | data[5] << 8;
        if (seconds % 60 == 0 && (seconds != 0 || data[3] != 0))
            FUZZ_CHECK(bytes[3] == (data[3] != 0 ? 1 : 0) && bytes[4] == data[4] && bytes[5] == data[5]);
    }

    if (const auto item = DecodePidPassItemReply(reply))
        FUZZ_CHECK(size >= 16 && std::equal(item->begin(), item->end(), data + 8));
    return 0;
}
