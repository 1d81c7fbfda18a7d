// The QPSK-to-QAM adapter's program list run and its entries. Rules: the run
// joins into at most its capacity; every whole 46-byte entry (at most 256)
// is a program with one to eight streams, PCR PID from offset 2 and PMT PID
// from offset 4, and 13-bit stream PIDs.
#include "FuzzSupport.h"
#include "core/MultiDatagram.h"
#include "core/Q2qPrograms.h"

#include <algorithm>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    size = std::min<std::size_t>(size, 1 << 16);
    fuzz::FuzzInput in(data, size);
    MultiDatagramJoin join(kCountInByte5Run, kQ2qListCapacity);
    for (int d = 0; d < 8; ++d) {
        const ReplyBytes datagram = in.take(in.u16() % 1100);
        if (datagram.empty() || join.Offer(datagram) != MultiDatagramJoin::Step::NeedMore)
            break;
    }
    FUZZ_CHECK(join.Joined().size() <= kQ2qListCapacity);

    const ReplyBytes list(data, size);
    const std::vector<ScramblerProgram> programs = ParseQ2qPrograms(list);
    FUZZ_CHECK(programs.size() == std::min<std::size_t>(size / 46, 256));
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const std::uint8_t* e = data + 46 * i;
        FUZZ_CHECK(programs[i].pcrPid == (e[2] | e[3] << 8) && programs[i].pmtPid == (e[4] | e[5] << 8));
        FUZZ_CHECK(!programs[i].streamTypes.empty() && programs[i].streamTypes.size() <= 8);
        FUZZ_CHECK(programs[i].streamTypes.size() == programs[i].streamPids.size());
        for (std::uint16_t pid : programs[i].streamPids)
            FUZZ_CHECK(pid <= 0x1FFF);
    }
    return 0;
}
