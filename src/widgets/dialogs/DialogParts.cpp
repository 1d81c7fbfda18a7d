/*
 * Small factories for the controls of dialogs. The widget factories set the object name, by which
 * findChild and style sheets can reach the widget, and leave ownership to the given parent;
 * ButtonRow only arranges buttons that exist already.
 */
#include "widgets/dialogs/DialogParts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace vek {

QLineEdit* NewNamedEdit(QWidget* parent, const char* name, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

QLabel* NewNamedLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QPushButton* NewNamedButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Push buttons inside a QDialog are auto-default, so Enter in an edit could otherwise press
    // one.
    button->setAutoDefault(false);
    return button;
}

QTreeWidget* NewReportList(QWidget* parent, const char* name, int columns)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setColumnCount(columns);
    // The rows are meant as a flat list, without expand arrows at the top level.
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setAllColumnsShowFocus(true);
    list->header()->setStretchLastSection(true);
    return list;
}

QBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    // Coming first, the stretch takes the spare width and pushes the buttons to the trailing end.
    // The row has no parent yet, so the caller has to add it to a layout or widget.
    row->addStretch();
    for (QPushButton* button : buttons)
        row->addWidget(button);
    return row;
}

}  // namespace vek
