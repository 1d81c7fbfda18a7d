#pragma once
// Keys that every key filter of an edit lets through.
#include <QChar>

namespace vek {

// Backspace, Ctrl+C and Ctrl+V.
inline bool IsEditKey(QChar key) { return key == QChar(8) || key == QChar(3) || key == QChar(22); }

}  // namespace vek
