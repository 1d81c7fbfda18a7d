/*
 * Offers hand-built datagrams to NumberedParts one at a time and checks the Step returned for
 * each, then what Whole and Joined report. The answer to a datagram depends on those offered
 * before it, so the order of offers matters and each case gets a fresh object.
 */
#include "core/NumberedParts.h"

#include "support/FakeDevice.h"

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

using Step = NumberedParts::Step;

const Bytes kEcho{0x47, 0x44, 0x09};

// Part number of count carrying n bytes of value fill.
Bytes Part(int number, int count, std::size_t n, std::uint8_t fill)
{
    // The head is six bytes: the echo, a zero, the number and the count. The casts are unchecked,
    // which lets cases build heads such as 3 of 2 or 1 of 0.
    Bytes d{0x47, 0x44, 0x09, 0x00, std::uint8_t(number), std::uint8_t(count)};
    d.insert(d.end(), n, fill);
    return d;
}

struct Offered {
    Bytes datagram;
    Step step;
};

}  // namespace

TEST(NumberedParts, TakesEachNumberOnceInItsPlace)
{
    struct Case {
        const char* what;
        std::vector<Offered> offers;
        Bytes joined;  // empty: not whole
    };
    // In the last case a count of 2 allows 2 * 2 = 4 offers, the first one included, and the fifth
    // is refused.
    const Case cases[] = {
        {"in order", {{Part(1, 2, 2, 1), Step::NeedMore}, {Part(2, 2, 1, 2), Step::Complete}}, {1, 1, 2}},
        {"out of order", {{Part(2, 2, 1, 2), Step::NeedMore}, {Part(1, 2, 2, 1), Step::Complete}}, {1, 1, 2}},
        {"first repeated",
         {{Part(1, 2, 2, 1), Step::NeedMore}, {Part(1, 2, 2, 1), Step::Repeat}, {Part(2, 2, 1, 2), Step::Complete}},
         {1, 1, 2}},
        {"one part", {{Part(1, 1, 3, 7), Step::Complete}}, {7, 7, 7}},
        {"second never came", {{Part(1, 2, 2, 1), Step::NeedMore}}, {}},
        {"count changes", {{Part(1, 2, 2, 1), Step::NeedMore}, {Part(2, 3, 1, 2), Step::Refused}}, {}},
        {"number 0", {{Part(0, 2, 2, 1), Step::Refused}}, {}},
        {"number beyond count", {{Part(3, 2, 2, 1), Step::Refused}}, {}},
        {"count 0", {{Part(1, 0, 2, 1), Step::Refused}}, {}},
        {"no data", {{Part(1, 1, 0, 0), Step::Refused}}, {}},
        {"another echo", {{Bytes{0x47, 0x44, 0x07, 0, 1, 1, 9}, Step::Refused}}, {}},
        {"too short for its head", {{Bytes{0x47, 0x44, 0x09, 0, 1}, Step::Refused}}, {}},
        {"refused stays refused", {{Part(0, 1, 1, 1), Step::Refused}, {Part(1, 1, 1, 1), Step::Refused}}, {}},
        {"repeats beyond twice the count",
         {{Part(1, 2, 1, 1), Step::NeedMore},
          {Part(1, 2, 1, 1), Step::Repeat},
          {Part(1, 2, 1, 1), Step::Repeat},
          {Part(1, 2, 1, 1), Step::Repeat},
          {Part(1, 2, 1, 1), Step::Refused}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 100 is far above the data used here, so no refusal comes from the capacity.
        NumberedParts parts(kEcho, 100);
        for (const Offered& o : c.offers)
            EXPECT_EQ(parts.Offer(o.datagram), o.step);
        EXPECT_EQ(parts.Whole(), !c.joined.empty());
        EXPECT_EQ(parts.Joined(), c.joined);
    }
}

TEST(NumberedParts, RefusesDataPastItsCapacity)
{
    NumberedParts parts(kEcho, 5);
    EXPECT_EQ(parts.Offer(Part(1, 2, 3, 1)), Step::NeedMore);
    // 3 + 3 bytes are one more than 5; the refusal leaves Joined empty although part 1 was taken.
    EXPECT_EQ(parts.Offer(Part(2, 2, 3, 2)), Step::Refused);
    EXPECT_TRUE(parts.Joined().empty());

    NumberedParts fits(kEcho, 6);
    EXPECT_EQ(fits.Offer(Part(1, 2, 3, 1)), Step::NeedMore);
    EXPECT_EQ(fits.Offer(Part(2, 2, 3, 2)), Step::Complete);
    EXPECT_EQ(fits.Joined().size(), 6u);
}
