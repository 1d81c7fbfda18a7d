// The four-output multiplexer's replies: the route matrix, an item, the
// status of both outputs, and a program list in either list format.
// Input: a selector byte, then per kind its fields and the reply bytes.
// Rules: never read past the bytes; a matrix is taken only whole and of a
// known size, a route byte only inside its input's row, and nothing else
// changes; an item value is exactly its size; a status gives rates within
// the formula's range; a list never holds more than 128 programs.
#include "FuzzSupport.h"
#include "core/MuxItemText.h"
#include "core/ProgramRecords.h"
#include "devices/mux/FourOutMuxLists.h"
#include "frames/SliceBinding.h"

#include <memory>
#include <vector>

using namespace vek;

namespace {

void FuzzRouteMatrix(fuzz::FuzzInput& in)
{
    const int input = in.u8() % 12;
    const int index = in.u8();
    const auto route = ProgramRoute(in.u8() % 3);
    const auto reply = in.rest();
    const auto matrix = RouteMatrixOfReply(reply);
    if (!matrix)
        return;
    FUZZ_CHECK(matrix->size() == 256 || matrix->size() == 512 || matrix->size() == 1024);
    FUZZ_CHECK(reply.size() >= 9 + matrix->size());
    std::vector<std::uint8_t> changed = *matrix;
    const std::size_t row = matrix->size() / 8;
    if (!SetRouteMatrixByte(changed, input, index, route)) {
        FUZZ_CHECK(changed == *matrix);
        return;
    }
    FUZZ_CHECK(input >= 1 && input <= 8 && std::size_t(index) < row);
    const std::size_t at = std::size_t(input - 1) * row + std::size_t(index);
    for (std::size_t i = 0; i < changed.size(); ++i)
        FUZZ_CHECK(i == at ? changed[i] == std::uint8_t(route) : changed[i] == (*matrix)[i]);
    FUZZ_CHECK(RouteMatrixWriteRequest(changed).size() == 9 + changed.size());
}

void FuzzItem(fuzz::FuzzInput& in)
{
    const std::uint16_t item = in.u16();
    const std::size_t size = in.u8() % 2 ? 4 : 1;
    const auto reply = in.rest();
    const auto value = ValueOfReply(reply, TableSlice(kFourOutType, item, size));
    FUZZ_CHECK(value.has_value() == (reply.size() >= 9 + size));
    if (value)
        FUZZ_CHECK(value->size() == size);
}

void FuzzStatus(fuzz::FuzzInput& in)
{
    const auto reply = in.rest();
    const auto sample = ParseTwoOutputMonitor(reply);
    if (!sample)
        return;
    FUZZ_CHECK(reply.size() >= 8);
    for (int rate : {sample->rateA, sample->rateB}) {
        FUZZ_CHECK(rate >= 0 && rate <= 0xFFFF * 188 / 128);
        FUZZ_CHECK(!KbpsAsMbpsText(rate).empty());
    }
}

void FuzzList(fuzz::FuzzInput& in)
{
    const int format = in.u8() % 3;
    const auto reply = in.rest();
    auto table = std::make_unique<ProgramTable>();
    const bool parsed = ParseFourOutList(format, reply, *table);
    FUZZ_CHECK(parsed == (format != 1));
    FUZZ_CHECK(table->programCount <= kMaxPrograms);
}

}  // namespace

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    switch (in.u8() % 4) {
    case 0: FuzzRouteMatrix(in); break;
    case 1: FuzzItem(in); break;
    case 2: FuzzStatus(in); break;
    default: FuzzList(in); break;
    }
    return 0;
}
