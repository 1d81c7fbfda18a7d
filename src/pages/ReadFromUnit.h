#pragma once
// A page's Setting sends a value back only to the unit it was read from
// (a ReadMark tied to the value's view): a value that never came from the
// selected unit (a start value, another unit's, the look the page took on
// the way to another) is not the operator's to write.
//
//   if (reply good) rateFrom_.Note(unit_());
//   if (!rateFrom_.Is(unit_())) { TellReadFirst(this); return; }
#include "frames/UnitViews.h"

class QWidget;

namespace vek {

// "Read the unit's value first: nothing was sent."
void TellReadFirst(QWidget* parent);

}  // namespace vek
