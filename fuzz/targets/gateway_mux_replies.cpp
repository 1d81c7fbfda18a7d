// The IP gateway multiplexer's selection-table and program-source replies.
// Rules: a table is taken only when the reply carries all k bytes; a marked
// position lies inside the table and touches only its own byte; a source
// names an input 1..13; the table written back is 5 + k bytes.
#include "FuzzSupport.h"
#include "devices/mux/GatewayMuxReplies.h"

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const int position = in.u8();
    const int input = in.u8() % 16;
    const auto reply = in.rest();

    const auto table = DecodeSelectionTable(reply);
    if (table) {
        FUZZ_CHECK(reply.size() >= 5 && table->size() == reply[4] && reply.size() >= 5 + table->size());
        SelectionTable marked = *table;
        const bool inside = MarkSelection(marked, position, true);
        FUZZ_CHECK(inside == (std::size_t(position) < table->size()));
        for (std::size_t i = 0; i < marked.size(); ++i)
            FUZZ_CHECK(marked[i] == (inside && i == std::size_t(position) ? 1 : (*table)[i]));
        const auto write = SelectionTableWrite(input, marked);
        FUZZ_CHECK(write.empty() == (input < 1 || input > 13));
        if (!write.empty())
            FUZZ_CHECK(write.size() == 5 + marked.size() && write[4] == marked.size());
    }

    const auto source = DecodeProgramSource(reply);
    if (source) {
        FUZZ_CHECK(reply.size() >= 7);
        FUZZ_CHECK(source->input >= 1 && source->input <= 13 && source->input == reply[5]);
        FUZZ_CHECK(source->position == reply[6] - 1 && source->position >= 0);
    }
    return 0;
}
