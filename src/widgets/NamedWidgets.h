#pragma once
// Controls carry their names as objectName, so tests and tools find them the
// way a form file would name them.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace vek {

template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A new control of type W under parent, named.
template <class W>
W* NewNamed(QWidget* parent, const char* name)
{
    return Named(new W(parent), name);
}

// A push button that does not take Enter from the edits around it.
inline QPushButton* NamedButton(QWidget* parent, const char* name, const char* text)
{
    auto* button = NewNamed<QPushButton>(parent, name);
    button->setText(QString::fromLatin1(text));
    button->setAutoDefault(false);
    return button;
}

inline QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text = {})
{
    return Named(new QLabel(text, parent), name);
}

// A line edit; maxLength 0 keeps the edit's own limit.
inline QLineEdit* NamedEdit(QWidget* parent, const char* name, int maxLength = 0, const QString& text = {})
{
    auto* edit = Named(new QLineEdit(text, parent), name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

}  // namespace vek
