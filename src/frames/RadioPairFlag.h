#pragma once
// A flag shown on two radio buttons of one group: one stands for any
// non-zero value, the other for zero. A check box row (Flag) cannot do it:
// a checked radio button cannot be cleared, so once the non-zero one was
// checked the row could never show zero again.
//
//   Block().SetFields({
//       RadioPairFlag(186, rbVBR, rbCBR),   // 0 checks rbCBR, 1..255 rbVBR; Set writes 1 or 0
//   });
//
// With neither button checked, Set sends the field back as read; so does it a
// non-zero value other than 1 (2 checks rbVBR) until the operator picks a button.
//
// RadioPairOneFlag is the pair whose first button stands for 1 alone:
//   RadioPairOneFlag(10, RadioButton63, RadioButton64),  // 1 checks "Yes", 0 and 2..255 "No"
// a value other than 1 and 0 shows on the second button and goes back as read
// until the operator picks a button.
#include "frames/BlockBinding.h"

class QRadioButton;

namespace vek {

BoundField RadioPairFlag(std::size_t offset, QRadioButton* nonZero, QRadioButton* zero, std::size_t width = 1);
BoundField RadioPairOneFlag(std::size_t offset, QRadioButton* one, QRadioButton* other, std::size_t width = 1);

}  // namespace vek
