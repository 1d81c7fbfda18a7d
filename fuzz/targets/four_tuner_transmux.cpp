// The four-tuner transmux's status block and bitrate reply. Rules: only a
// whole block gives a status, each lamp from its own byte or bit; a bitrate
// needs the echo and all five bytes behind it.
#include "FuzzSupport.h"
#include "core/FourTunerTransMux.h"

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const auto bytes = in.rest();
    const auto status = DecodeFourTunerStatus(bytes);
    FUZZ_CHECK(status.has_value() == (bytes.size() >= kFourTunerBlockSize));
    if (status) {
        for (std::size_t c = 0; c < kFourTunerChannels; ++c) {
            FUZZ_CHECK(status->inputLocked[c] == (((bytes[104] >> c) & 1) != 0));
            FUZZ_CHECK(status->tsLocked[c] == (bytes[112 + c] != 0));
            FUZZ_CHECK(status->overflow[c] == (bytes[116 + c] != 0));
            FUZZ_CHECK(status->levels[c].strength == bytes[72 + 4 * c]);
            FUZZ_CHECK(status->levels[c].quality == bytes[73 + 4 * c]);
        }
    }
    const auto rate = DecodeFourTunerBitrateReply(bytes, 0x4E);
    const bool echoed = bytes.size() >= 3 && bytes[0] == 0x47 && bytes[1] == 0x4E && bytes[2] == 0x10;
    FUZZ_CHECK(rate.has_value() == (echoed && bytes.size() >= 8));
    if (rate) {
        FUZZ_CHECK(rate->programs == bytes[3]);
        FUZZ_CHECK(rate->kbps == std::uint32_t(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | std::uint32_t(bytes[7]) << 24));
    }
    return 0;
}
