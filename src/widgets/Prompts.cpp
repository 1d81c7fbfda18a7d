#include "widgets/Prompts.h"

#include "platform/DialogGate.h"

namespace vek {

bool ConfirmSend(QWidget* parent)
{
    return ShowMessageBox({.title = "VEK",
                           .text = "Do you want to send",
                           .icon = QMessageBox::Question,
                           .buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel},
                          parent) == QMessageBox::Yes;
}

}  // namespace vek
