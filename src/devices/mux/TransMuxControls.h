#pragma once
// Small pieces the transmux family's frames share: the parameter block's
// exchange, the decimal key rule and the two-column radio group.
#include "core/DeviceLink.h"
#include "frames/BlockBinding.h"

class QChar;
class QLineEdit;

namespace vek {

class RadioGroup;

// 47 type 03 reads the block, 47 type 04 + block writes it; little-endian, 3000 ms, selected unit.
BlockExchange TransMuxBlockExchange(u8 type, std::size_t size);

// A key of the decimal edits: digits, backspace, and one point after the first character.
bool TransMuxDecimalKey(const QLineEdit* edit, QChar c);

RadioGroup* NewTransMuxRadioGroup(const char* name);

}  // namespace vek
