#pragma once
// Multi-datagram replies of the multiplexer units. The first datagram marks
// a reply of several with 1 in its flag byte; every datagram carries the
// fragment layout behind a head of headKept bytes: 0x01, its number from 1,
// the number of datagrams, then its payload. The joined reply is datagram
// 1's head followed by the payloads in the order of their numbers, whatever
// order they came in; a number that comes again is dropped. Units differ
// only in the offsets, which the layout gives:
//
//   MultiDatagramLayout fourOutput;                         // flag 6, count 10, payload 11, head 8
//   MultiDatagramLayout tuner{.flagOffset = 7, .countOffset = 11, .payloadOffset = 12, .headKept = 9};
//   auto reply = ReadMultiDatagram(ip, port, request, fourOutput, 65536, timeoutMs);
//   if (reply && reply->complete) parse(reply->bytes);
//
// Replies without a flag byte (flagged = false) keep no head and carry no
// number: the first datagram's count byte alone tells how many come, and
// every datagram, the first included, carries payload; a count of 0 is a
// complete, empty reply. Their payloads join in arrival order; a datagram
// that comes again as it was is dropped, and a run whose lengths show it
// out of order (one before the last shorter than the first, or the last
// longer) is refused. Two datagrams of the same length may have come
// swapped unseen: the read then asks once more and takes the run only
// when the second read brings the same bytes.
//
//   auto list = ReadMultiDatagram(ip, port, {0x47, 0x70, 0x02}, kCountInByte5Run, 256 * 46, 500);
//
// Every datagram adds only the payload it carries (at most payloadSize
// bytes; a numbered one carrying more is refused), and the joined reply never
// grows past the caller's capacity: a reply that would is refused whole.
#include "core/ByteCursor.h"
#include "core/Transfers.h"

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
    // Largest datagram taken after the first (without a flag, the first too).
    std::size_t maxDatagram = 1024;
    bool flagged = true;
};

// Program list runs: datagrams of up to 1006 bytes, the count in byte 5 of
// the first, data from byte 6 of each.
inline constexpr MultiDatagramLayout kCountInByte5Run{
    .countOffset = 5, .payloadOffset = 6, .headKept = 0, .payloadSize = 1000, .maxDatagram = 1006, .flagged = false};

class MultiDatagramJoin {
public:
    enum class Step { NeedMore, Complete, Refused };

    MultiDatagramJoin(MultiDatagramLayout layout, std::size_t capacity);

    // Takes the next datagram. A first datagram without the flag is the whole
    // reply, as received. Refused: the reply would pass the capacity, a
    // datagram after the first is longer than maxDatagram, a number or count
    // is out of range, a datagram but the last carries less than a whole
    // payload, or the first announces no datagram at all. Without a flag
    // byte the first is refused when it is too short for its count, longer
    // than maxDatagram or carries no payload, and a count of 0 completes an
    // empty reply (Expected() 0). Joined() is the reply once complete.
    Step Offer(ReplyBytes datagram);
    const std::vector<std::uint8_t>& Joined() const { return joined_; }
    bool Complete() const { return complete_; }
    int Expected() const { return expected_; }
    // Datagrams taken so far, repeats not counted.
    int Received() const { return received_; }
    // Whether the place of each datagram taken is known: by its number, or,
    // without numbers, by its length (no two of them as long as each other).
    bool OrderKnown() const { return layout_.flagged || likeFirst_ < 2; }

private:
    Step Refuse();
    Step OfferFlagged(ReplyBytes datagram);
    Step OfferFirstCounted(ReplyBytes datagram);
    Step OfferLaterCounted(ReplyBytes datagram);
    Step AddCounted(ReplyBytes datagram);

    MultiDatagramLayout layout_;
    std::size_t capacity_;
    std::optional<FragmentAssembler> fragments_;
    // Runs without numbers: the datagrams taken, to know one that comes again.
    std::vector<std::vector<std::uint8_t>> taken_;
    std::size_t firstPayload_ = 0;
    int likeFirst_ = 0;  // datagrams carrying as much as the first
    std::vector<std::uint8_t> joined_;
    int expected_ = 0;
    int received_ = 0;
    int offered_ = 0;
    bool complete_ = false;
    bool refused_ = false;
};

struct MultiDatagramReply {
    std::vector<std::uint8_t> bytes;
    // False when a timeout ended the reply before its last datagram; bytes
    // are then empty: a part of a reply is none of it.
    bool complete = false;
};

// Sends the request to (ip, port) on a fresh socket and joins the reply,
// each datagram awaited for timeoutMs. Nothing when no datagram came or the
// reply was refused. A run without numbers whose order is not known is read
// twice and is nothing unless both reads bring the same bytes; the second
// read's reply, when it is not whole, is the reply.
std::optional<MultiDatagramReply> ReadMultiDatagram(const std::string& ip, int port,
                                                    const std::vector<std::uint8_t>& request,
                                                    const MultiDatagramLayout& layout, std::size_t capacity,
                                                    int timeoutMs);

}  // namespace vek
