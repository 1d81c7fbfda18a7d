// Joining a reply the unit gives one numbered part per request. Rules: the
// joined data is empty until whole and never passes the capacity; once whole
// it holds each number's first data once, in number order; a number that
// comes again never completes the reply; a refusal is final.
#include "FuzzSupport.h"
#include "core/NumberedParts.h"

#include <map>
#include <vector>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const std::size_t capacity = in.u16() % 4096;
    NumberedParts parts({0x47, 0x44, 0x09}, capacity);
    std::map<int, std::vector<std::uint8_t>> first;
    using Step = NumberedParts::Step;
    Step step = Step::NeedMore;
    for (int i = 0; i < 600 && (step == Step::NeedMore || step == Step::Repeat); ++i) {
        const auto datagram = in.take(in.u8());
        const bool known = datagram.size() > NumberedParts::kCountAt &&
                           first.count(datagram[NumberedParts::kNumberAt]) > 0;
        step = parts.Offer(datagram);
        if (step == Step::Refused)
            break;
        FUZZ_CHECK(known == (step == Step::Repeat));
        if (!known)
            first[datagram[NumberedParts::kNumberAt]].assign(datagram.begin() + NumberedParts::kDataAt,
                                                             datagram.end());
        FUZZ_CHECK(parts.Whole() == (step == Step::Complete));
        if (!parts.Whole())
            FUZZ_CHECK(parts.Joined().empty());
    }
    if (step == Step::Refused) {
        FUZZ_CHECK(parts.Offer(std::vector<std::uint8_t>{0x47, 0x44, 0x09, 0, 1, 1, 0}) == Step::Refused);
        FUZZ_CHECK(parts.Joined().empty());
    }
    if (parts.Whole()) {
        std::vector<std::uint8_t> expected;
        for (const auto& [number, bytes] : first)
            expected.insert(expected.end(), bytes.begin(), bytes.end());
        FUZZ_CHECK(int(first.size()) == parts.Count());
        FUZZ_CHECK(parts.Joined() == expected);
        FUZZ_CHECK(expected.size() <= capacity);
    }
    return 0;
}
