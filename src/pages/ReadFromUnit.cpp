#include "pages/ReadFromUnit.h"

#include "frames/SetPressCheck.h"

namespace vek {

void TellReadFirst(QWidget* parent) { TellNotRead(parent); }

}  // namespace vek
