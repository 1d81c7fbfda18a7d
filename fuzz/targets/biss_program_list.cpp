// The three replies of a descrambler program list. Rules: a reply is taken
// only when it echoes the 5 request bytes and carries every byte read; a
// record never holds more streams than it has room for; a refused reply
// leaves the record untouched.
#include "FuzzSupport.h"
#include "core/BissProgramList.h"

#include <cstring>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const auto part = static_cast<BissPart>(1 + in.u8() % 3);
    const auto request = BissListRequest(0x76, in.u8() & 1 ? kBissOutputList : kBissInputList, in.u8(), part);
    const auto reply = in.rest();

    ProgramRecord record{};
    std::memset(&record, 0x5A, sizeof record);
    const ProgramRecord before = record;
    bool taken = false;
    switch (part) {
    case BissPart::Summary:
        taken = DecodeBissSummary(reply, request).has_value();
        FUZZ_CHECK(!taken || reply.size() >= kBissSummarySize);
        break;
    case BissPart::Names:
        taken = DecodeBissNames(reply, request, record);
        FUZZ_CHECK(!taken || reply.size() >= kBissNamesSize);
        break;
    case BissPart::Streams:
        taken = DecodeBissStreams(reply, request, record);
        FUZZ_CHECK(!taken || record.streamCount <= kMaxStreams);
        FUZZ_CHECK(!taken || reply.size() >= kBissStreamsOffset + 4u * record.streamCount);
        break;
    }
    if (taken)
        FUZZ_CHECK(std::memcmp(reply.data(), request.data(), request.size()) == 0);
    else
        FUZZ_CHECK(std::memcmp(&record, &before, sizeof record) == 0);
    return 0;
}
