#pragma once
// Which sections of each table have come, by the numbers the sections carry:
// a table (table_id and table_id_extension) is whole once every
// section_number from 0 to its last_section_number has come, each once and
// at one version. A silence or an end of the list before that leaves it cut.
//
//   SectionTally tally;
//   for (each section read) if (tally.Offer(bytes) == SectionTally::Take::New) keep(bytes);
//   if (!tally.Whole()) ... the read failed
#include "core/ByteCursor.h"

#include <array>
#include <cstdint>
#include <map>
#include <utility>

namespace vek {

class SectionTally {
public:
    enum class Take { New, Repeat, Refused };

    // Reads the section's long head. Repeat: its number came already in its
    // table (drop it). Refused (the tally keeps what it had): a head the bytes
    // do not hold, a section_number beyond last_section_number, or a
    // last_section_number or version other than the table's first section's.
    Take Offer(ReplyBytes section);
    // Every table offered has all its sections; true when none was offered.
    bool Whole() const;
    bool Empty() const { return tables_.empty(); }

private:
    struct Table {
        std::uint8_t last = 0;
        std::uint8_t version = 0;
        std::array<bool, 256> arrived{};
        int taken = 0;
    };
    std::map<std::pair<std::uint8_t, std::uint16_t>, Table> tables_;
};

}  // namespace vek
