// The two-output multiplexer's route table and program list replies.
// Input: a selector byte, then for the route table two 16-bit lengths, an
// input, an index and the datagram bytes; for a program list datagrams as
// 16-bit length + bytes. Rules: never read past the bytes; a joined table
// is the two datagrams' bytes from byte 9, the part of 1000 bytes first
// whichever order they came in, never two parts of one place, and fits 2048
// bytes; a route byte
// is set only inside its input's row of a table longer than 1000 bytes, and
// nothing else changes; a list is parsed only when complete, never past 128
// programs.
#include "FuzzSupport.h"
#include "core/ProgramRecords.h"
#include "devices/mux/Mux60Lists.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace vek;

namespace {

void FuzzRouteTable(fuzz::FuzzInput& in)
{
    const std::size_t firstLength = in.u16() % 2100;
    const std::size_t secondLength = in.u16() % 2100;
    const int input = in.u8() % 16;
    const int index = in.u8();
    const auto first = in.take(firstLength);
    const auto second = in.take(secondLength);
    const auto table = JoinRouteTable(first, second);
    const bool firstLeads = first.size() == 1009;
    const bool joinable = first.size() > 9 && second.size() > 9 && firstLeads != (second.size() == 1009) &&
                          first.size() + second.size() - 18 <= 2048;
    FUZZ_CHECK(table.has_value() == joinable);
    if (!table)
        return;
    FUZZ_CHECK(table->size() == first.size() + second.size() - 18);
    const auto lead = firstLeads ? first : second;
    FUZZ_CHECK(std::equal(lead.begin() + 9, lead.end(), table->begin()));
    std::vector<std::uint8_t> changed = *table;
    if (!SetRouteByte(changed, input, index, ProgramRoute::A, 12)) {
        FUZZ_CHECK(changed == *table);
        return;
    }
    FUZZ_CHECK(input >= 1 && input <= 12 && index < 128 && changed.size() > 1000);
    const std::size_t at = std::size_t(input - 1) * 128 + std::size_t(index);
    for (std::size_t i = 0; i < changed.size(); ++i)
        FUZZ_CHECK(i == at ? changed[i] == 1 : changed[i] == (*table)[i]);
    const auto datagrams = RouteTableDatagrams(0x60, changed);
    FUZZ_CHECK(datagrams.size() == 2 && datagrams[0].size() == 1009 &&
               datagrams[1].size() == changed.size() - 1000 + 9);
}

void FuzzProgramList(fuzz::FuzzInput& in)
{
    std::vector<ReplyBytes> datagrams;
    for (int k = 0; k < 70; ++k) {
        const std::size_t length = in.u16() % 1100;
        const auto d = in.take(length);
        if (d.empty())
            break;
        datagrams.push_back(d);
    }
    auto table = std::make_unique<ProgramTable>();
    const bool parsed = ParseTwoOutputProgramList(datagrams, *table);
    FUZZ_CHECK(parsed || table->programCount == 0);
    if (parsed)
        FUZZ_CHECK(table->programCount <= kMaxPrograms);
}

}  // namespace

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    if (in.u8() & 1)
        FuzzRouteTable(in);
    else
        FuzzProgramList(in);
    return 0;
}
