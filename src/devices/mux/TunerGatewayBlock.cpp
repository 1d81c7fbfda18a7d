/*
 * Describes how the gateway's block is read and written, and picks each channel's lock, overflow
 * and level bytes out of a received block.
 */
#include "devices/mux/TunerGatewayBlock.h"

namespace vek {

BlockExchange TunerGatewayExchange()
{
    return {.getRequest = {0x47, kTunerGatewayType, 0x03},
            .setHeader = {0x47, kTunerGatewayType, 0x04},
            .blockSize = kTunerGatewayBlockSize,
            .getPort = BlockExchange::Port::Frame,
            .setPort = BlockExchange::Port::Frame,
            .getTimeoutMs = 500,
            .setTimeoutMs = 500};
}

std::optional<TunerGatewayStatus> DecodeTunerGatewayStatus(ReplyBytes bytes)
{
    // This one check covers the fixed offsets below, the highest being 349 + 7 = 356.
    if (bytes.size() < kTunerGatewayBlockSize)
        return std::nullopt;
    TunerGatewayStatus status;
    // Levels take four bytes per channel: for c = 2, strength is byte 324 and quality 325.
    for (std::size_t c = 0; c < kTunerGatewayChannels; ++c) {
        status.locked[c] = bytes[308 + c] == 1;
        status.overflow[c] = bytes[349 + c] == 1;
        status.levels[c].strength = bytes[316 + 4 * c];
        status.levels[c].quality = bytes[317 + 4 * c];
        status.levels[c].spare = {bytes[318 + 4 * c], bytes[319 + 4 * c]};
    }
    return status;
}

}  // namespace vek
