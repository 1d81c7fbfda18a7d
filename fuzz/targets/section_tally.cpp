// Tallying the sections of a unit's tables by their numbers. Rules: a
// refused section leaves the tally as it was; a section is new only the
// first time its table and number come; the tally is whole exactly when
// every table offered has each number from 0 to its last.
#include "FuzzSupport.h"
#include "core/SectionHead.h"
#include "core/SectionTally.h"

#include <map>
#include <set>
#include <utility>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    SectionTally tally;
    using Key = std::pair<std::uint8_t, std::uint16_t>;
    std::map<Key, std::pair<int, std::set<int>>> tables;  // last, numbers
    for (int i = 0; i < 300; ++i) {
        const auto section = in.take(in.u8() % 16);
        if (section.empty())
            break;
        const bool wholeBefore = tally.Whole();
        const SectionTally::Take take = tally.Offer(section);
        ByteReader r(section);
        const auto head = LongSectionHead::Read(r);
        if (take == SectionTally::Take::Refused) {
            FUZZ_CHECK(tally.Whole() == wholeBefore);
            continue;
        }
        FUZZ_CHECK(head && head->sectionNumber <= head->lastSectionNumber);
        auto& table = tables.try_emplace(Key{head->tableId, head->extension},
                                         std::pair<int, std::set<int>>{head->lastSectionNumber, {}})
                          .first->second;
        FUZZ_CHECK(table.first == head->lastSectionNumber);
        const bool isNew = table.second.insert(head->sectionNumber).second;
        FUZZ_CHECK(isNew == (take == SectionTally::Take::New));
    }
    bool whole = true;
    for (const auto& [key, table] : tables)
        whole = whole && int(table.second.size()) == table.first + 1;
    FUZZ_CHECK(tally.Whole() == whole);
    FUZZ_CHECK(tally.Empty() == tables.empty());
    return 0;
}
