#pragma once
// The name of a field as the operator sees it, for the messages that refuse
// what it holds: the caption of its label (the label whose buddy it is, else
// the label before it in its row), in the catalog's language where the
// catalog has that caption; the control's own name only when no label is found.
//
//   RecordNameBytes(edit->text(), FieldLabel(edit), 20);   // "Program Provider ..."
#include <QString>

class QWidget;

namespace vek {

QString FieldLabel(const QWidget* control);

}  // namespace vek
