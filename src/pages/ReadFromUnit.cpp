/*
 * Shows the operator the message that nothing was sent without a read.
 */
#include "pages/ReadFromUnit.h"

#include "platform/CatalogText.h"
#include "platform/DialogGate.h"

namespace vek {

void TellReadFirst(QWidget* parent)
{
    ShowMessage(CatalogText(MsgId::ReadUnitValueFirst), parent);
}

}  // namespace vek
