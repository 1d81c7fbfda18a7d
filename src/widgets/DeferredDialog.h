#pragma once
// A dialog the program makes at start-up whose controls wait, inside a
// DeferContent scope, until it is first shown (its polish, before anything
// is laid out or painted) or EnsureContent. Methods callers use before the
// dialog is shown call EnsureContent first.
#include "platform/Guard.h"
#include "widgets/DeferredContent.h"

#include <QDialog>
#include <QEvent>

#include <utility>

namespace vek {

class TDeferredDialog : public QDialog {
public:
    void EnsureContent() { content_.Ensure(); }
    bool ContentBuilt() const { return content_.Built(); }

protected:
    explicit TDeferredDialog(QWidget* parent) : QDialog(parent) {}

    // Called once, at the end of the dialog's constructor.
    void BuildContent(std::function<void()> build) { content_.Build(std::move(build)); }

    bool event(QEvent* event) override
    {
        // Every new widget asks to be polished once the event loop runs;
        // that would build the controls at start-up after all. Showing the
        // dialog polishes it anyway.
        if (event->type() == QEvent::PolishRequest && !content_.Built())
            return true;
        if (event->type() == QEvent::Polish)
            RunGuarded([this] { content_.Ensure(); });  // never thrown into the event loop
        return QDialog::event(event);
    }

private:
    DeferredContent content_;
};

}  // namespace vek
