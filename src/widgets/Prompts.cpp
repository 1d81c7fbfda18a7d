/*
 * Asks the operator through ShowMessageBox and turns the answer into a bool, so that No, Cancel
 * and any other result count as a refusal.
 */
#include "widgets/Prompts.h"

#include "platform/CatalogText.h"
#include "platform/DialogGate.h"

namespace vek {

bool ConfirmSend(QWidget* parent)
{
    return ShowMessageBox({.title = CatalogText(MsgId::Vek),
                           .text = CatalogText(MsgId::DoYouWantToSend),
                           .icon = QMessageBox::Question,
                           .buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel},
                          parent) == QMessageBox::Yes;
}

}  // namespace vek
