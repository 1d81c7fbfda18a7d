// The tuner-to-IP gateway's status, read from its block. Rules: only a whole
// block gives a status; a lock or an overflow is exactly flag byte 1; the
// levels are the bytes of their channel.
#include "FuzzSupport.h"
#include "devices/mux/TunerGatewayBlock.h"

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const auto block = in.rest();
    const auto status = DecodeTunerGatewayStatus(block);
    FUZZ_CHECK(status.has_value() == (block.size() >= kTunerGatewayBlockSize));
    if (!status)
        return 0;
    for (std::size_t c = 0; c < kTunerGatewayChannels; ++c) {
        FUZZ_CHECK(status->locked[c] == (block[308 + c] == 1));
        FUZZ_CHECK(status->overflow[c] == (block[349 + c] == 1));
        FUZZ_CHECK(status->levels[c].strength == block[316 + 4 * c]);
        FUZZ_CHECK(status->levels[c].quality == block[317 + 4 * c]);
    }
    TunerRecord record = DecodeTunerRecord(block.subspan(16, 16));
    std::uint8_t back[16] = {};
    EncodeTunerRecord(record, back);
    FUZZ_CHECK(std::equal(back, back + 16, block.begin() + 16));
    return 0;
}
