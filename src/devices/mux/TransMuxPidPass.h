#pragma once
// The PID pass lists of the transmux family: per input channel, read with
// 47 type 13 c and written with 47 type 12 c n, 4-byte items {old PID, new
// PID}, 3000 ms each to the selected unit; and the "Transparent" page whose
// Get and Set buttons run the frame's own handlers.
#include "core/DeviceLink.h"
#include "frames/ItemListBinding.h"

#include <functional>
#include <memory>

class QObject;
class QWidget;

namespace vek {

class TfmTransparentTransmit;
class TransparentTransmitBinding;

// Channels 1..lastChannel.
ListExchange TransMuxPidPassExchange(u8 type, int lastChannel);

// The list on page, named name, bound to lists; Get and Set run get and set.
struct TransMuxPidPassPage {
    TfmTransparentTransmit* list = nullptr;
    std::unique_ptr<TransparentTransmitBinding> view;
};
TransMuxPidPassPage BuildTransMuxPidPassPage(QWidget* page, const char* name, ItemListBinding& lists,
                                             const QObject* context, std::function<void()> get,
                                             std::function<void()> set);

}  // namespace vek
