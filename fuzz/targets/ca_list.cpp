// The CA list a channel sends (A4) and reads back behind a program list.
// Rules: the encoder refuses (0, nothing written) a list its length byte
// cannot announce or an output too small, else writes 2 + 4 x count bytes;
// a list it wrote, behind a scrambled program, reads back unchanged.
#include "FuzzSupport.h"
#include "core/ByteCursor.h"
#include "core/CaList.h"
#include "core/ProgramListCodecs.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    CaSystemList list{};
    list.count = in.u8() % (kMaxCaEntries + 1);
    for (std::size_t i = 0; i < kMaxCaEntries; ++i) {
        list.caSystemId[i] = in.u16();
        list.caPid[i] = in.u16();
    }
    const std::size_t capacity = in.u16() % 300;

    std::vector<std::uint8_t> out(capacity + 1, 0xEE);  // one guard byte behind the output
    ByteWriter writer(out.data(), capacity);
    const int written = PackCaListTlv(list, writer);
    const std::size_t needed = 2 + 4 * std::size_t{list.count};
    if (list.count > kMaxSentCaEntries || needed > capacity) {
        FUZZ_CHECK(written == 0);
        for (std::uint8_t b : out)
            FUZZ_CHECK(b == 0xEE);
        return 0;
    }
    FUZZ_CHECK(written == static_cast<int>(needed) && writer.pos() == needed);
    FUZZ_CHECK(out[capacity] == 0xEE);

    // One scrambled program with an ECM PID, then the CA list as written.
    ProgramRecord program{};
    program.scrambled = 1;
    program.ecmPidCount = 1;
    program.ecmPids[0] = 0x100;
    std::array<std::uint8_t, ProgramTlv::kMaxSize> packed{};
    const int programSize = PackProgramTlvCa2(program, packed);
    FUZZ_CHECK(programSize > 0);
    std::vector<std::uint8_t> reply(8, 0);
    reply[7] = 1;
    AppendBytes(reply, std::span(packed).first(static_cast<std::size_t>(programSize)));
    reply.insert(reply.end(), out.begin(), out.begin() + written);

    auto table = std::make_unique<ProgramTable>();
    CaSystemList back{};
    FUZZ_CHECK(ParseProgramList(reply, *table, back) == ParseResult::Complete);
    FUZZ_CHECK(back.count == list.count);
    for (std::size_t i = 0; i < list.count; ++i)
        FUZZ_CHECK(back.caSystemId[i] == list.caSystemId[i] && back.caPid[i] == list.caPid[i]);
    return 0;
}
