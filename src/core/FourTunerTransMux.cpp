/*
 * Unpacks the four-tuner transmux's input block and its bitrate reply into plain structs. Both
 * decoders check the length before they read a byte and give nothing rather than a partly filled
 * result.
 */
#include "core/FourTunerTransMux.h"

namespace vek {

std::optional<FourTunerStatus> DecodeFourTunerStatus(ReplyBytes bytes)
{
    if (bytes.size() < kFourTunerBlockSize)
        return std::nullopt;
    FourTunerStatus status;
    for (std::size_t c = 0; c < kFourTunerChannels; ++c) {
        status.inputLocked[c] = ((bytes[kFourTunerLockBitsAt] >> c) & 1) != 0;
        status.tsLocked[c] = bytes[kFourTunerTsLockedAt + c] != 0;
        status.overflow[c] = bytes[kFourTunerOverflowAt + c] != 0;
        // Each input has four bytes here, of which the first two are read: the third input (c = 2)
        // uses bytes 80 and 81.
        status.levels[c].strength = bytes[kFourTunerLevelsAt + 4 * c];
        status.levels[c].quality = bytes[kFourTunerLevelsAt + 4 * c + 1];
    }
    return status;
}

std::optional<FourTunerBitrate> DecodeFourTunerBitrateReply(ReplyBytes reply, std::uint8_t type)
{
    constexpr std::size_t kEcho = 3;
    if (reply.size() < kEcho + 5 || reply[0] != 0x47 || reply[1] != type || reply[2] != 0x10)
        return std::nullopt;
    ByteReader in(reply.subspan(kEcho));
    FourTunerBitrate rate;
    rate.programs = in.u8();
    rate.kbps = in.u32le();
    return rate;
}

}  // namespace vek
