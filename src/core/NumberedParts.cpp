/*
 * Reassembles a reply from numbered datagrams. Offer checks each datagram; the first valid one
 * fixes the count and sizes the slots, and later ones fill the slot of their number until Whole
 * holds. Joined then concatenates the slots. A failed check goes through Refuse, which leaves the
 * object refusing for good.
 */
#include "core/NumberedParts.h"

#include <algorithm>

namespace vek {

NumberedParts::NumberedParts(std::vector<std::uint8_t> echo, std::size_t capacity)
    : echo_(std::move(echo)), capacity_(capacity)
{
}

NumberedParts::Step NumberedParts::Refuse()
{
    count_ = -1;
    parts_.clear();
    arrived_.clear();
    held_ = 0;
    taken_ = 0;
    return Step::Refused;
}

NumberedParts::Step NumberedParts::Offer(ReplyBytes datagram)
{
    if (count_ < 0)
        return Step::Refused;
    if (Whole())
        return Step::Complete;
    // A size above kDataAt also guarantees that the number and count bytes exist before they are
    // read.
    if (datagram.size() <= std::max(kDataAt, echo_.size()) ||
        !std::equal(echo_.begin(), echo_.end(), datagram.begin()))
        return Refuse();
    const int number = datagram[kNumberAt];
    const int count = datagram[kCountAt];
    if (count == 0 || number == 0 || number > count || (count_ > 0 && count != count_))
        return Refuse();
    if (count_ == 0) {
        count_ = count;
        // One extra slot lets part numbers index directly; slot 0 stays empty and adds nothing in
        // Joined.
        parts_.assign(std::size_t(count) + 1, {});
        arrived_.assign(std::size_t(count) + 1, false);
    }
    // Every part may come twice; more datagrams than that is not this reply.
    if (++offered_ > 2 * count_)
        return Refuse();
    const auto at = std::size_t(number);
    if (arrived_[at])
        return Step::Repeat;
    const ReplyBytes data = datagram.subspan(kDataAt);
    // held_ never exceeds capacity_, so the subtraction cannot wrap.
    if (data.size() > capacity_ - held_)
        return Refuse();
    parts_[at].assign(data.begin(), data.end());
    arrived_[at] = true;
    held_ += data.size();
    ++taken_;
    return Whole() ? Step::Complete : Step::NeedMore;
}

std::vector<std::uint8_t> NumberedParts::Joined() const
{
    std::vector<std::uint8_t> out;
    if (!Whole())
        return out;
    out.reserve(held_);
    for (const auto& part : parts_)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

}  // namespace vek
