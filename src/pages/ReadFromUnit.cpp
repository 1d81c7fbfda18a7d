#include "pages/ReadFromUnit.h"

#include "platform/DialogGate.h"

namespace vek {

void TellReadFirst(QWidget* parent)
{
    ShowMessage(QStringLiteral("Read the unit's value first: nothing was sent."), parent);
}

}  // namespace vek
