#pragma once
// Small pieces the device dialogs share: named controls, a report list and
// the row of buttons under the content.
#include <QString>

#include <initializer_list>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace vek {

QLineEdit* NewNamedEdit(QWidget* parent, const char* name, const QString& text = {});
QLabel* NewNamedLabel(QWidget* parent, const char* name, const QString& text);
QPushButton* NewNamedButton(QWidget* parent, const char* name, const QString& text);
// A read-only report view: whole-row selection, no tree decoration.
QTreeWidget* NewReportList(QWidget* parent, const char* name, int columns);
// The buttons right-aligned in a row.
QBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);

}  // namespace vek
