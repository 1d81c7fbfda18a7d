// The NIT list file of the teletext multiplexer page.
// Rules: only a file of the exact size is read, every row has its four
// items, every text fits its field, and what was read writes back to a file
// that reads the same.
#include "FuzzSupport.h"
#include "core/TeleNitListFile.h"

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const auto list = DecodeTeleNitListFile({data, size}, 4);
    if (!list)
        return 0;
    FUZZ_CHECK(size == kTeleNitListFileSize);
    for (const NitListRecord& r : list->rows)
        FUZZ_CHECK(r.items.size() == 4);
    for (const std::string* text : {&list->networkId, &list->name, &list->privateData, &list->privateTag})
        FUZZ_CHECK(text->size() <= kTeleNitTextMax);
    const auto again = EncodeTeleNitListFile(*list);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(DecodeTeleNitListFile(*again, 4) == list);
    return 0;
}
