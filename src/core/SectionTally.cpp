/*
 * Counts the distinct section numbers of each table, so that completeness becomes a comparison of
 * two counters. The first section Offer takes for a key fixes the table's last number and version,
 * and later ones must agree with both. Whole then looks only at the counters.
 */
#include "core/SectionTally.h"

#include "core/SectionHead.h"

#include <algorithm>

namespace vek {

SectionTally::Take SectionTally::Offer(ReplyBytes section)
{
    ByteReader r(section);
    const auto head = LongSectionHead::Read(r);
    // Numbers above last stop here, so taken can never pass last + 1.
    if (!head || head->sectionNumber > head->lastSectionNumber)
        return Take::Refused;
    const std::pair key{head->tableId, head->extension};
    const auto found = tables_.find(key);
    if (found != tables_.end() &&
        (found->second.last != head->lastSectionNumber || found->second.version != head->version))
        return Take::Refused;
    Table& table = found != tables_.end() ? found->second
                                          : tables_.emplace(key, Table{head->lastSectionNumber, head->version}).first->second;
    if (table.arrived[head->sectionNumber])
        return Take::Repeat;
    table.arrived[head->sectionNumber] = true;
    ++table.taken;
    return Take::New;
}

bool SectionTally::Whole() const
{
    // Numbering starts at 0, so a last of 3 needs taken to reach 4. The sum is an int, so a last
    // of 255 gives 256 and does not wrap.
    return std::all_of(tables_.begin(), tables_.end(),
                       [](const auto& entry) { return entry.second.taken == entry.second.last + 1; });
}

}  // namespace vek
