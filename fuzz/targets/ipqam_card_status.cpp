// The status replies of an IPQAM card: the QAM status of twelve channels and
// the input status records. Rules: no more records than the payload carries
// in full or the table holds, each one read from its own bytes big-endian;
// a chunked table is taken only when every chunk is whole.
#include "FuzzSupport.h"
#include "core/BlockLayout.h"
#include "devices/ipqam/CardStatus.h"

#include <vector>

using namespace vek;

namespace {
std::uint32_t WordAt(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
}
}  // namespace

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const std::size_t recordSize = (in.u8() & 1) ? 28 : 24;
    const std::size_t maxRows = in.u8();
    const std::size_t chunk = 1 + in.u8() % 32;
    const auto payload = in.rest();

    const std::vector<QamChannelStatus> channels = DecodeQamStatus(payload);
    FUZZ_CHECK(channels.size() == std::min<std::size_t>(payload.size() / 16, 12));
    for (std::size_t n = 0; n < channels.size(); ++n) {
        FUZZ_CHECK(channels[n].frequencyKhz == WordAt(payload, 16 * n));
        FUZZ_CHECK(channels[n].effectiveRateKbps == WordAt(payload, 16 * n + 8));
    }

    const std::vector<IpInputStatus> inputs = DecodeInputStatus(payload, recordSize, maxRows);
    FUZZ_CHECK(inputs.size() == std::min(payload.size() / recordSize, maxRows));
    for (std::size_t n = 0; n < inputs.size(); ++n) {
        FUZZ_CHECK(inputs[n].totalRateKbps == WordAt(payload, recordSize * n + 20));
        FUZZ_CHECK(inputs[n].jitterUs == (recordSize == 28 ? WordAt(payload, recordSize * n + 24) : 0));
    }

    // The payload cut into replies of a 2-byte echo and up to chunk bytes each.
    std::vector<std::vector<std::uint8_t>> replies;
    bool whole = true;
    for (std::size_t at = 0; at < payload.size(); at += 2 + chunk) {
        const auto piece = payload.subspan(at, std::min(2 + chunk, payload.size() - at));
        replies.emplace_back(piece.begin(), piece.end());
        whole = whole && piece.size() == 2 + chunk;
    }
    const auto table = JoinChunks(replies, 2, chunk);
    FUZZ_CHECK(table.has_value() == whole);
    if (table)
        FUZZ_CHECK(table->size() == replies.size() * chunk);
    return 0;
}
