// The QM-611 ATSC-T status reply. Rules: only an echoed reply with the whole
// block decodes; the rate and the locks are the bytes the reply carried.
#include "FuzzSupport.h"
#include "core/AtscInputStatus.h"

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const auto status = DecodeAtscInputStatus(bytes);
    if (!status)
        return 0;
    FUZZ_CHECK(size >= kAtscStatusReplySize && bytes[0] == 0x47 && bytes[1] == 0x94 && bytes[2] == 0x05);
    FUZZ_CHECK((status->kbps & 0xFF) == bytes[3]);
    for (std::size_t i = 0; i < 4; ++i)
        FUZZ_CHECK(status->locked[i] == (bytes[7 + i] == 1));
    return 0;
}
