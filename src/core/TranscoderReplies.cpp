/*
 * Cuts the program list and the search status out of raw reply bytes, testing the size before any
 * field is read.
 */
#include "core/TranscoderReplies.h"

#include <algorithm>

namespace vek {

std::vector<TranscoderProgramEntry> DecodeTranscoderPrograms(ReplyBytes assembled)
{
    std::vector<TranscoderProgramEntry> entries;
    if (assembled.size() < kTranscoderListHeader)
        return entries;
    // The division drops a partial last entry: 100 bytes give (100 - 3) / 38 = 2 entries, and the
    // 21 bytes left over are ignored.
    const std::size_t count =
        std::min((assembled.size() - kTranscoderListHeader) / kTranscoderEntrySize, kMaxTranscoderPrograms);
    for (std::size_t i = 0; i < count; ++i) {
        const ReplyBytes entry = assembled.subspan(kTranscoderListHeader + i * kTranscoderEntrySize, kTranscoderEntrySize);
        const ReplyBytes name = entry.subspan(2, 32);
        // Without a zero, end is name.end() and the name takes all 32 bytes.
        const auto end = std::find(name.begin(), name.end(), std::uint8_t{0});
        entries.push_back({std::string(name.begin(), end), entry[34] != 0});
    }
    return entries;
}

std::optional<SearchStatusReply> DecodeSearchStatus(ReplyBytes payload)
{
    if (payload.size() < kSearchStatusSize)
        return std::nullopt;
    return SearchStatusReply{.state = payload[0], .strength = payload[2], .quality = payload[3], .found = payload[4]};
}

}  // namespace vek
