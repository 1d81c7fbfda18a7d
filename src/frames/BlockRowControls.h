#pragma once
// What the files of the block binding share about a row's control: its kind,
// and whether it shows no value of the unit's. Only the binding's own
// sources include this.
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QVariant>

namespace vek::block_rows {

inline QComboBox* Combo(QWidget* w) { return qobject_cast<QComboBox*>(w); }
inline RadioGroup* Radios(QWidget* w) { return qobject_cast<RadioGroup*>(w); }
inline QAbstractButton* Box(QWidget* w) { return qobject_cast<QAbstractButton*>(w); }
inline QLineEdit* Edit(QWidget* w) { return qobject_cast<QLineEdit*>(w); }
inline TExtrScrollBar* ScrollBar(QWidget* w) { return qobject_cast<TExtrScrollBar*>(w); }

// A control that shows no value of the unit's (shown unknown, or a box that
// showed a value none of its values stands for) keeps the field as read
// until it is given one.
inline constexpr char kRowShownUnknown[] = "vekRowShownUnknown";

inline void MarkShownUnknown(QWidget* owner, bool unknown) { owner->setProperty(kRowShownUnknown, unknown); }
inline bool StillShownUnknown(const QWidget* owner) { return owner->property(kRowShownUnknown).toBool(); }

}  // namespace vek::block_rows
