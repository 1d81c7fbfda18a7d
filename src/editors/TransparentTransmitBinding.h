#pragma once
// Shows a unit's per-channel PID pass lists (frames/ItemListBinding.h) as
// the rows of a transparent-transmit list and sends the rows back, one
// channel per request:
//
//   TransparentTransmitBinding view(*list, lists, OldNewPidItems());
//   view.Get(frame);         // clears the rows, reads every channel, one row per item read,
//                            // and tells the operator which channels did not come
//   view.Set(1, 4, frame);   // sends channels 1..4; tells the operator what it did not send
//
// Set sends a channel only when its list was read from this unit since the
// last Get: a channel whose reply was lost or cut short keeps the unit's
// list, and the operator is told which channels were left. Rows of channels
// outside 1..4 stay in the list and are never sent.
#include "core/TransparentTransmitEntry.h"
#include "frames/UnitViews.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class QWidget;

namespace vek {

class ItemListBinding;
class TransparentTransmitList;

// Between a row's entry and an item of its channel's list.
struct PidPassItemCodec {
    std::function<TTransparentTransmitEntry(int channel, std::span<const std::uint8_t> item)> toEntry;
    std::function<std::vector<std::uint8_t>(const TTransparentTransmitEntry&)> toItem;
};

// 4-byte items {old PID, new PID}, big-endian; the output choice does not travel.
PidPassItemCodec OldNewPidItems();
// 5-byte items {output choice, old PID, new PID}, PIDs big-endian.
PidPassItemCodec SelectorOldNewPidItems();

class TransparentTransmitBinding {
public:
    // The list and the lists outlive the binding.
    // Another unit of the lists' (UnitAddress::Views) clears the rows.
    TransparentTransmitBinding(TransparentTransmitList& list, ItemListBinding& lists, PidPassItemCodec codec);
    TransparentTransmitBinding(const TransparentTransmitBinding&) = delete;
    TransparentTransmitBinding& operator=(const TransparentTransmitBinding&) = delete;

    // Reads every channel; the operator is told which channels were not read
    // (an empty channel and one that did not come look alike in the list).
    void Get(QWidget* parent);
    // True when every channel first..last was read and sent. Nothing is sent
    // when a channel has more rows than its list holds.
    bool Set(int firstChannel, int lastChannel, QWidget* parent);
    // No rows and no list read (another unit).
    void Clear();

private:
    // The input channels whose list did not come, in order.
    std::vector<int> ReadChannels();

    TransparentTransmitList& list_;
    ItemListBinding& lists_;
    PidPassItemCodec codec_;
    UnitView unitView_;
};

}  // namespace vek
