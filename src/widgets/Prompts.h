#pragma once
// Questions that pages ask before they act (through the message gate).
//
//   if (!ConfirmSend()) return;   // nothing is sent unless the operator says Yes
class QWidget;

namespace vek {

// "Do you want to send", caption "VEK", Yes / No / Cancel; true only for Yes.
bool ConfirmSend(QWidget* parent = nullptr);

}  // namespace vek
