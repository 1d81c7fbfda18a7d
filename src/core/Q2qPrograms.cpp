/*
 * Parses the adapter's list with the stand-alone scramblers' parser, then adjusts each program to
 * this unit's layout.
 */
#include "core/Q2qPrograms.h"

#include <utility>

namespace vek {

std::vector<ScramblerProgram> ParseQ2qPrograms(ReplyBytes listData)
{
    constexpr std::size_t kFirstStreamType = 6;
    constexpr std::size_t kFirstStreamPid = 14;
    std::vector<ScramblerProgram> programs = ParseScramblerPrograms(listData);
    for (std::size_t i = 0; i < programs.size(); ++i) {
        ScramblerProgram& p = programs[i];
        std::swap(p.pmtPid, p.pcrPid);
        // Relies on the parser giving one program per entry, in order.
        const ReplyBytes entry = listData.subspan(i * ScramblerProgram::kEntrySize, ScramblerProgram::kEntrySize);
        if (p.streamTypes.empty()) {
            p.streamTypes.push_back(entry[kFirstStreamType]);
            // Low byte first, cut to 13 bits: 23 E1 gives 0x0123.
            p.streamPids.push_back(static_cast<std::uint16_t>((entry[kFirstStreamPid] | entry[kFirstStreamPid + 1] << 8) & 0x1FFF));
        }
    }
    return programs;
}

}  // namespace vek
