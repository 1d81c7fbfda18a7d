#pragma once
// A key field of a block shown as hexadecimal digits: the edit shows the
// field's first `shown` bytes, and on build its text (up to two digits per
// byte of the whole field, an odd last digit as a high nibble) fills the whole
// field, zeros behind it; while the edit holds the text the unit's bytes
// showed, the whole field goes back as read. A text longer than the field or
// holding anything but hexadecimal digits stops the Set with the conversion
// message.
//
//   HexKey(64, 8, 6, edtSWData),   // "0A1B2C3D4E5F" -> 0A 1B 2C 3D 4E 5F 00 00
#include "frames/BlockBinding.h"

class QLineEdit;

namespace vek {

BoundField HexKey(std::size_t offset, std::size_t width, std::size_t shown, QLineEdit* edit);

}  // namespace vek
