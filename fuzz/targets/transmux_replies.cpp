// Replies of the transmux units: PID pass lists, parameter slices and
// switches, the polled input block with its lock bits and the ISDB PID pass
// entry. Rules: a list never holds more than 64 items nor more than the
// bytes carry, and the 4-byte form leaves every selector as it was; values
// and the polled block are read only from replies that carry them whole, at
// their place.
#include "FuzzSupport.h"
#include "core/PidPassTable.h"
#include "core/TableSliceEdit.h"
#include "devices/mux/TfmD85.h"
#include "frames/SliceBinding.h"
#include "frames/StatusLamps.h"

#include <algorithm>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const std::uint8_t selector = in.u8();
    const auto bytes = in.rest();

    PidPassList list;
    for (PidPassItem& item : list.items)
        item.outputSelector = selector;
    UnpackPidPassList4(bytes, list);
    const int fitting = bytes.empty() ? 0 : static_cast<int>((bytes.size() - 1) / 4);
    FUZZ_CHECK(list.count >= 0 && list.count <= std::min(kMaxPidPassItems, fitting));
    FUZZ_CHECK(std::all_of(std::begin(list.items), std::end(list.items),
                           [&](const PidPassItem& item) { return item.outputSelector == selector; }));
    UnpackPidPassList5(bytes, list);
    FUZZ_CHECK(list.count >= 0 && list.count <= kMaxPidPassItems &&
               (bytes.empty() || std::size_t(list.count) * 5 <= bytes.size() - 1));

    const auto value = SliceReplyInt(bytes);
    FUZZ_CHECK(value.has_value() == (bytes.size() >= 13));
    if (value)
        FUZZ_CHECK(static_cast<std::uint32_t>(*value) ==
                   (bytes[9] | bytes[10] << 8 | bytes[11] << 16 | std::uint32_t(bytes[12]) << 24));

    const auto block = PolledBlock(bytes, TransMuxInputExchange());
    if (block)
        FUZZ_CHECK(bytes.size() >= 51 && bytes[0] == 0x47 && bytes[1] == 0x85 && bytes[2] == 0x03 &&
                   block->size() == TfmD85::kInputBlockSize && block->data() == bytes.data() + 3);
    else
        FUZZ_CHECK(bytes.size() < 51 || bytes[0] != 0x47 || bytes[1] != 0x85 || bytes[2] != 0x03);

    for (const SliceExchange& exchange : {TableSlice(0x85, 6, 4), UnitFlag(0x85, 0x0A)}) {
        const auto carried = ValueOfReply(bytes, exchange);
        FUZZ_CHECK(carried.has_value() == (bytes.size() >= exchange.replyHeader + exchange.size));
        if (carried)
            FUZZ_CHECK(carried->size() == exchange.size && carried->data() == bytes.data() + exchange.replyHeader);
    }

    const auto entry = UnpackIsdbPidPassItem(bytes);
    FUZZ_CHECK(entry.has_value() == (bytes.size() >= kIsdbPidPassItemSize));
    if (entry) {
        const auto back = PackIsdbPidPassItem(*entry, bytes[kIsdbPidPassSpareByte]);
        FUZZ_CHECK(std::equal(back.begin(), back.end(), bytes.begin()));
    }
    return 0;
}
