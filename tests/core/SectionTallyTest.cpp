/*
 * Checks the bookkeeping that tells when all sections of a table have arrived. Sections are
 * offered one at a time and are judged new, repeated or refused by their head alone. Tables are
 * told apart by their extension, and the tally is whole when no table it has started lacks a
 * section. A refused section leaves no trace, and a tally that took nothing counts as whole.
 */
#include "core/SectionTally.h"

#include "core/SectionHead.h"
#include "support/FakeDevice.h"

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

using Take = SectionTally::Take;

// The long head of a section of table_id 0x40 and network_id id, and a body byte.
Bytes Head(std::uint16_t id, std::uint8_t number, std::uint8_t last, std::uint8_t version = 1)
{
    // The section length counts what follows the length field: 5 more head bytes and the 1 body
    // byte, 6 in all.
    LongSectionHead h;
    h.tableId = 0x40;
    h.sectionLength = 6;
    h.extension = id;
    h.version = version;
    h.sectionNumber = number;
    h.lastSectionNumber = last;
    Bytes out(LongSectionHead::kSize + 1, 0);
    h.Write(std::span<std::uint8_t, LongSectionHead::kSize>(out.data(), LongSectionHead::kSize));
    return out;
}

// The verdict depends on what was offered before, so the order of the offers matters.
struct Offered {
    Bytes section;
    Take take;
};

}  // namespace

TEST(SectionTally, ATableIsWholeOnceEveryNumberCame)
{
    struct Case {
        const char* what;
        std::vector<Offered> offers;
        bool whole;
    };
    // The first accepted section fixes its table's last number and version. After 0 of 0..1, a
    // section naming 2 as the last is refused, so number 1 is still lacking and the table is not
    // whole.
    const Case cases[] = {
        {"nothing", {}, true},
        {"one of one", {{Head(1, 0, 0), Take::New}}, true},
        {"both of two, out of order", {{Head(1, 1, 1), Take::New}, {Head(1, 0, 1), Take::New}}, true},
        {"0 of two", {{Head(1, 0, 1), Take::New}}, false},
        {"1 of two", {{Head(1, 1, 1), Take::New}}, false},
        {"0 twice of two", {{Head(1, 0, 1), Take::New}, {Head(1, 0, 1), Take::Repeat}}, false},
        {"two tables, one cut",
         {{Head(1, 0, 0), Take::New}, {Head(2, 0, 1), Take::New}}, false},
        {"two tables, each whole",
         {{Head(1, 0, 0), Take::New}, {Head(2, 1, 1), Take::New}, {Head(2, 0, 1), Take::New}}, true},
        {"number beyond last", {{Head(1, 2, 1), Take::Refused}}, true},
        {"last changes", {{Head(1, 0, 1), Take::New}, {Head(1, 1, 2), Take::Refused}}, false},
        {"version changes", {{Head(1, 0, 1, 1), Take::New}, {Head(1, 1, 1, 2), Take::Refused}}, false},
        {"a head the bytes do not hold", {{Bytes{0x40, 0xF0, 0x06, 0x00}, Take::Refused}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SectionTally tally;
        for (const Offered& o : c.offers)
            EXPECT_EQ(tally.Offer(o.section), o.take);
        EXPECT_EQ(tally.Whole(), c.whole);
    }
}
