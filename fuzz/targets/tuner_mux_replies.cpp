// The tuner multiplexer's replies: routed program lists in the layout one
// byte higher, the status block's lock flags, the monitor, the PID filter
// table, the filter write's echo and the output record. Rules: a list keeps
// at most 128 programs and only whole ones; a lock is exactly flag byte 1;
// monitor and filter fields come only from a reply that echoes and carries
// them; a filter write is echoed only for its own output; a record is 20
// bytes of a reply that echoes its request.
#include "FuzzSupport.h"
#include "devices/mux/TunerMuxReplies.h"

#include <memory>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const int output = in.u8() % 4;
    // Up to four datagrams, each with a 16-bit length in front.
    std::vector<ReplyBytes> datagrams;
    for (int i = 0, n = in.u8() % 5; i < n; ++i)
        datagrams.push_back(in.take(in.u16() % 1100));
    const auto reply = in.rest();

    auto table = std::make_unique<ProgramTable>();
    const bool listed = ParseTunerMuxRoutedList(datagrams, *table);
    FUZZ_CHECK(table->programCount <= kMaxPrograms);
    if (!listed)
        FUZZ_CHECK(table->programCount == 0);
    for (std::size_t i = 0; i < table->programCount; ++i)
        FUZZ_CHECK(RoutedTo(table->programs[i], 1) == ((table->programs[i].outputSelection & 1) != 0));
    FUZZ_CHECK(!RoutedTo(table->programs[0], 0) && !RoutedTo(table->programs[0], 3));

    if (const auto block = TunerBlock::Decode(reply)) {
        FUZZ_CHECK(reply.size() >= kTunerBlockSize);
        for (int input = 1; input <= kTunerMuxInputs; ++input)
            FUZZ_CHECK(TunerMuxInputLocked(*block, input) == (reply[std::size_t(95 + input)] == 1));
        FUZZ_CHECK(!TunerMuxInputLocked(*block, 0) && !TunerMuxInputLocked(*block, 9));
    }

    if (const auto sample = ParseTunerMuxMonitor(reply)) {
        FUZZ_CHECK(reply.size() >= 13 && reply[0] == 0x47 && reply[1] == 0x93 && reply[2] == 0x10);
        FUZZ_CHECK(sample->rateA >= 0 && sample->rateB >= 0);
        FUZZ_CHECK(sample->programsA == reply[11] && sample->programsB == reply[12]);
    }

    if (const auto filter = TunerMuxPidFilterTable(reply, output)) {
        FUZZ_CHECK(reply.size() >= 7 && reply[4] == output);
        FUZZ_CHECK(filter->data() == reply.data() + 5 && filter->size() == reply.size() - 5);
    }

    if (IsTunerMuxPidFilterWriteEcho(reply, output))
        FUZZ_CHECK(reply.size() >= 5 && reply[2] == 0x11 && reply[3] == 0x01 && reply[4] == output);

    const BlockExchange exchange = TunerMuxOutputExchange(output);
    if (const auto record = DecodeBlockReply(reply, exchange.getRequest, ReplyShapeOf(exchange))) {
        FUZZ_CHECK(record->size() == kTunerMuxOutputRecordSize && reply.size() >= 4 + kTunerMuxOutputRecordSize);
        FUZZ_CHECK(reply[2] == 0x0A && reply[3] == output);
    }
    return 0;
}
