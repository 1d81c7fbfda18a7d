// The ISDB-T NIT block as read from the unit, and its local-time-offset
// entries. Rules: a block decodes only when its header and every announced
// entry are there, with at most 20 entries, 32 XY values and 16 frequencies
// each; what decodes is written and read back to the same block, its header
// fields as they came. An entry decodes only with its 484 bytes and at most
// 60 rows; written over the bytes it came from, it is those bytes.
#include "FuzzSupport.h"
#include "core/IsdbNitBlock.h"
#include "core/LocalTimeOffsetEntryCodec.h"

#include <algorithm>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto block = DecodeIsdbNitBlock(bytes)) {
        FUZZ_CHECK(size >= kIsdbNitHeaderSize);
        FUZZ_CHECK(block->entries.size() <= std::size_t(kMaxIsdbNitEntries));
        FUZZ_CHECK(size >= kIsdbNitHeaderSize + block->entries.size() * kIsdbNitEntrySize);
        for (const IsdbNitTsEntry& e : block->entries)
            FUZZ_CHECK(e.xyCount <= kMaxIsdbXyValues && e.frequencyCount <= kMaxIsdbFrequencies);
        const auto again = EncodeIsdbNitBlock(*block);
        FUZZ_CHECK(again && again->size() == kIsdbNitBlockSize);
        FUZZ_CHECK((*again)[107] == bytes[107]);
        // The enable byte, version, network id and name go back as read.
        FUZZ_CHECK(std::equal(again->begin(), again->begin() + 104, bytes.begin()));
        // Written and read again, the block is the same.
        const auto reread = DecodeIsdbNitBlock(*again);
        FUZZ_CHECK(reread && EncodeIsdbNitBlock(*reread) == again);
    }
    if (const auto entry = DecodeLocalTimeOffsetEntry(bytes)) {
        FUZZ_CHECK(size >= kLocalTimeOffsetEntrySize);
        FUZZ_CHECK(entry->rowCount <= kMaxLocalTimeOffsetRows);
        const auto again = EncodeLocalTimeOffsetEntry(*entry);
        const std::size_t used = 4 + 8 * std::size_t(entry->rowCount);
        FUZZ_CHECK(std::equal(again.begin(), again.begin() + std::ptrdiff_t(used), bytes.begin()));
        // Written over the bytes it came from, the entry is those bytes.
        LocalTimeOffsetEntryBytes given{};
        std::copy_n(bytes.begin(), kLocalTimeOffsetEntrySize, given.begin());
        FUZZ_CHECK(EncodeLocalTimeOffsetEntryOver(*entry, given) == given);
    }
    return 0;
}
