#pragma once
// Small pieces the transmux family's frames share: the parameter block's
// exchange, the decimal key rule and the two-column radio group.
#include "core/DeviceLink.h"
#include "frames/BlockBinding.h"

class QChar;
class QGridLayout;
class QLineEdit;
class QWidget;

namespace vek {

class RadioGroup;

// 47 type 03 reads the block, 47 type 04 + block writes it; little-endian, 3000 ms, selected unit.
BlockExchange TransMuxBlockExchange(u8 type, std::size_t size);

// A key of the decimal edits: digits, backspace, and one point after the first character.
bool TransMuxDecimalKey(const QLineEdit* edit, QChar c);

RadioGroup* NewTransMuxRadioGroup(const char* name);

struct LabelledControl {
    const char* label;
    QWidget* control;
};
// Adds a label and its control per row from row 0; the next free row.
int AddLabelledRows(QGridLayout* grid, std::initializer_list<LabelledControl> rows);

}  // namespace vek
