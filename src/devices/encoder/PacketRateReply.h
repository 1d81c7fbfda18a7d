#pragma once
// The output monitor reply of the multiplexing 4-channel encoders (47 t 03):
// byte 3 the program count, bytes 4-5 the packets per second, big-endian.
#include "core/ByteCursor.h"

#include <cstdint>
#include <optional>

namespace vek {

struct OutputSample {
    int programs = 0;
    int kbps = 0;
};

// nullopt unless the reply echoes the request's three bytes and carries the
// rate; kbit/s = packets x 188 x 8 / 1000.
std::optional<OutputSample> DecodePacketRateReply(ReplyBytes reply, std::uint8_t type);

// The new 4-in-1 encoder's reply to 47 57 10: the same fields, no echo
// checked; nullopt before the rate's last byte.
std::optional<OutputSample> DecodeNew4In1MonitorReply(ReplyBytes reply);

}  // namespace vek
