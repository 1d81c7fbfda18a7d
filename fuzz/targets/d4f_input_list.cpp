// The 0x4F input list's replies: one list entry, the input selection block
// and the output rate. Rules: an entry is decoded only from 9 bytes or more
// and encodes back to them; the selection holds the stated count of flags as
// carried, or is none when the count passes the block's 512 or fewer were
// carried, and survives an encode and decode; the rate exists only when byte
// 16 was received.
#include "FuzzSupport.h"
#include "devices/ipqam/D4FInputList.h"

#include <algorithm>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    size = std::min<std::size_t>(size, 1 << 16);
    const ReplyBytes reply(data, size);

    const auto entry = DecodeInputListEntry(reply);
    FUZZ_CHECK(entry.has_value() == (size >= kInputListEntrySize));
    if (entry) {
        const auto encoded = EncodeInputListEntry(*entry);
        FUZZ_CHECK(std::equal(encoded.begin(), encoded.begin() + 8, data));
        FUZZ_CHECK((encoded[8] != 0) == (data[8] != 0));
    }

    const auto flags = DecodeInputSelect(reply);
    if (flags) {
        FUZZ_CHECK(flags->size() <= kInputSelectMaxInputs);
        FUZZ_CHECK(flags->size() == LoadUInt(data, 4, ByteOrder::BigEndian));
        FUZZ_CHECK(4 + flags->size() <= size);
        FUZZ_CHECK(std::equal(flags->begin(), flags->end(), data + 4));
        FUZZ_CHECK(DecodeInputSelect(EncodeInputSelect(*flags)) == flags);
    } else {
        FUZZ_CHECK(size < 4 || LoadUInt(data, 4, ByteOrder::BigEndian) > kInputSelectMaxInputs ||
                   4 + LoadUInt(data, 4, ByteOrder::BigEndian) > size);
    }

    FUZZ_CHECK(DecodeOutputRate(reply).has_value() == (size >= 17));
    return 0;
}
