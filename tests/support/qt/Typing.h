#pragma once
// Giving a line edit a text as the operator's typing does, for tests whose
// text the edit's key filter would not let through key by key ("abc" in a
// port edit): the edit counts it as changed since its value was shown, so
// the hooks that check what is typed when the focus leaves see it.
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>

namespace vek::test {

inline void TypeText(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    edit->setModified(true);
}

// The focus leaves the edit for another widget of the window.
inline void LeaveByTab(QWidget* widget)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &out);
}

}  // namespace vek::test
