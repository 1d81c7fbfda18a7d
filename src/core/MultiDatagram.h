#pragma once
// Multi-datagram replies of the multiplexer units. The first datagram marks
// a reply of several with 1 in its flag byte and gives their number in its
// count byte; every datagram carries payload from a fixed offset. The joined
// reply is the first datagram's head followed by the payloads in arrival
// order. Units differ only in the offsets, which the layout gives:
//
//   MultiDatagramLayout fourOutput;                         // flag 6, count 10, payload 11, head 8
//   MultiDatagramLayout tuner{.flagOffset = 7, .countOffset = 11, .payloadOffset = 12, .headKept = 9};
//   auto reply = ReadMultiDatagram(ip, port, request, fourOutput, 65536, timeoutMs);
//   if (reply && reply->complete) parse(reply->bytes);
//
// Every datagram adds only the payload it carries (at most payloadSize
// bytes), and the joined reply never grows past the caller's capacity: a
// reply that would is refused whole.
#include "core/ByteCursor.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vek {

struct MultiDatagramLayout {
    std::size_t flagOffset = 6;
    std::size_t countOffset = 10;
    std::size_t payloadOffset = 11;
    std::size_t headKept = 8;
    std::size_t payloadSize = 1000;
    // Largest datagram taken after the first.
    std::size_t maxDatagram = 1024;
};

class MultiDatagramJoin {
public:
    enum class Step { NeedMore, Complete, Refused };

    MultiDatagramJoin(MultiDatagramLayout layout, std::size_t capacity);

    // Takes the next datagram. A first datagram without the flag is the whole
    // reply, as received. Refused: the reply would pass the capacity, a
    // datagram after the first is longer than maxDatagram or carries no
    // payload, or the first announces no datagram at all.
    Step Offer(ReplyBytes datagram);
    const std::vector<std::uint8_t>& Joined() const { return joined_; }
    bool Complete() const { return complete_; }
    int Expected() const { return expected_; }
    int Received() const { return received_; }

private:
    Step AddPayload(ReplyBytes datagram);

    MultiDatagramLayout layout_;
    std::size_t capacity_;
    std::vector<std::uint8_t> joined_;
    int expected_ = 0;
    int received_ = 0;
    bool complete_ = false;
};

struct MultiDatagramReply {
    std::vector<std::uint8_t> bytes;
    // False when a timeout ended the reply before its last datagram.
    bool complete = false;
};

// Sends the request to (ip, port) on a fresh socket and joins the reply,
// each datagram awaited for timeoutMs. Nothing when no datagram came or the
// reply was refused.
std::optional<MultiDatagramReply> ReadMultiDatagram(const std::string& ip, int port,
                                                    const std::vector<std::uint8_t>& request,
                                                    const MultiDatagramLayout& layout, std::size_t capacity,
                                                    int timeoutMs);

}  // namespace vek
