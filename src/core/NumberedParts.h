#pragma once
// A reply a unit gives one part per request, each datagram echoing the
// request's first bytes and then carrying, behind one byte of its own, its
// part number (1 to count), the count and its data:
//
//   47 44 09 | 00 | number | count | data...
//
// Each number is taken once and in its place, whatever order the parts come
// in; a part that comes again (a repeat on the network, or the unit
// answering twice) is dropped, never taken as the next one.
//
//   NumberedParts parts({0x47, 0x44, 0x09}, 64 * 1000);
//   while (parts.Offer(Received(reply, n)) == NumberedParts::Step::NeedMore) ...
//   if (parts.Whole()) use(parts.Joined());
#include "core/ByteCursor.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vek {

class NumberedParts {
public:
    enum class Step { NeedMore, Repeat, Complete, Refused };

    // echo: the bytes every datagram begins with; capacity: the most data
    // the joined parts may hold.
    NumberedParts(std::vector<std::uint8_t> echo, std::size_t capacity);

    // Takes the next datagram. Repeat: a number already taken (dropped).
    // Refused, and refused from then on: a datagram without the echo or
    // without data behind its head, a count of 0, a number of 0 or beyond the
    // count, a count other than the first part's, data past the capacity,
    // or more than twice count datagrams without the whole reply.
    Step Offer(ReplyBytes datagram);
    bool Whole() const { return count_ > 0 && taken_ == count_; }
    // Every part's data in the order of their numbers once whole; empty before.
    std::vector<std::uint8_t> Joined() const;
    int Count() const { return count_ < 0 ? 0 : count_; }

    static constexpr std::size_t kNumberAt = 4;
    static constexpr std::size_t kCountAt = 5;
    static constexpr std::size_t kDataAt = 6;

private:
    Step Refuse();

    std::vector<std::uint8_t> echo_;
    std::size_t capacity_;
    std::vector<std::vector<std::uint8_t>> parts_;
    std::vector<bool> arrived_;
    std::size_t held_ = 0;
    int count_ = 0;  // -1 once refused
    int taken_ = 0;
    int offered_ = 0;
};

}  // namespace vek
