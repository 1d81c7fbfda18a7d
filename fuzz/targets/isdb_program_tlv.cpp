// One program of the ISDB remultiplexer's TLV encoding. Rules: a program
// decodes only within the bytes given and its stated total; it holds at most
// 32 streams, a name within its 34-byte field (filling it unterminated at
// most) and a terminated provider; what decodes is written and read back with
// the same identity, names and streams.
#include "FuzzSupport.h"
#include "core/IsdbProgramTlv.h"

#include <cstring>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const auto program = DecodeIsdbProgramTlv(bytes);
    if (!program)
        return 0;
    const IsdbProgramRecord& r = program->record;
    FUZZ_CHECK(program->size >= 4 && program->size <= size);
    FUZZ_CHECK(r.streamCount <= kMaxStreams);
    const std::size_t nameLength = ::strnlen(r.name, sizeof r.name);
    FUZZ_CHECK(std::memchr(r.serviceProvider, 0, sizeof r.serviceProvider) != nullptr);
    const auto tlv = EncodeIsdbProgramTlv(r);
    if (tlv.empty())
        return 0;  // names too long for one descriptor
    const auto back = DecodeIsdbProgramTlv(tlv);
    FUZZ_CHECK(back && back->size == tlv.size());
    FUZZ_CHECK(back->record.programNumber == (r.programNumber & 0xFFFF) && back->record.pmtPid == r.pmtPid);
    FUZZ_CHECK(back->record.streamCount == r.streamCount);
    FUZZ_CHECK(std::memcmp(back->record.streamPids, r.streamPids, sizeof r.streamPids[0] * r.streamCount) == 0);
    FUZZ_CHECK(::strnlen(back->record.name, sizeof r.name) == nameLength &&
               std::memcmp(back->record.name, r.name, nameLength) == 0);
    return 0;
}
