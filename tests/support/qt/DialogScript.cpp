/*
 * Queues scripted answers and hands them out from the front as the dialog gate asks. Each request
 * is recorded first, then next checks that the front answer is of the right kind, and the caller
 * copies it and pops it. The queue must therefore be filled in the order the dialogs will come.
 */
#include "support/qt/DialogScript.h"

#include <gtest/gtest.h>

namespace vek::test {

// The previous answerer is read before this one replaces it; the destructor puts it back, so
// nested scripts must end in reverse order.
DialogScript::DialogScript() : previous_(CurrentDialogAnswerer()) { SetDialogAnswerer(this); }

DialogScript::~DialogScript()
{
    SetDialogAnswerer(previous_);
    // Unused offers are dropped wherever they stand, leaving only the answers that had to be asked
    // for.
    std::erase_if(script_, [](const Answer& a) {
        const auto* file = std::get_if<FileAnswer>(&a);
        return file && file->mayGoUnasked;
    });
    EXPECT_TRUE(script_.empty()) << script_.size() << " scripted dialog answer(s) were never asked for";
}

DialogScript& DialogScript::answer(QMessageBox::StandardButton button)
{
    script_.emplace_back(button);
    return *this;
}

DialogScript& DialogScript::answerModal(ModalAnswer answer)
{
    script_.emplace_back(std::move(answer));
    return *this;
}

DialogScript& DialogScript::acceptModal()
{
    return answerModal([](QDialog&) { return int(QDialog::Accepted); });
}

DialogScript& DialogScript::rejectModal()
{
    return answerModal([](QDialog&) { return int(QDialog::Rejected); });
}

DialogScript& DialogScript::answerFile(const QString& path)
{
    script_.emplace_back(FileAnswer{path});
    return *this;
}

DialogScript& DialogScript::offerFile(const QString& path)
{
    script_.emplace_back(FileAnswer{path, true});
    return *this;
}

QStringList DialogScript::messageTexts() const
{
    QStringList texts;
    for (const MessageRequest& request : messages_)
        texts << request.text;
    return texts;
}

template <class T>
void DialogScript::passOffers()
{
    // A file request takes an offer itself, so only other kinds skip it: with an offer and then
    // Yes queued, a message box drops the offer and gets Yes.
    if constexpr (!std::is_same_v<T, FileAnswer>)
        while (!script_.empty() && std::holds_alternative<FileAnswer>(script_.front()) &&
               std::get<FileAnswer>(script_.front()).mayGoUnasked)
            script_.pop_front();
}

template <class T>
const T* DialogScript::next(const char* kind, const QString& what)
{
    passOffers<T>();
    // A mismatch leaves the answer queued for a later request of its kind. The pointer returned
    // otherwise points into script_ and holds only until the pop.
    if (script_.empty() || !std::holds_alternative<T>(script_.front())) {
        ADD_FAILURE() << "unexpected " << kind << ": " << what.toStdString();
        return nullptr;
    }
    return &std::get<T>(script_.front());
}

QMessageBox::StandardButton DialogScript::answerMessage(const MessageRequest& request)
{
    messages_.push_back(request);
    const auto buttons = request.buttons;
    // The whole set must equal one button: Ok alone returns here and uses up no answer, while Ok
    // with Cancel, or Yes alone, goes to the script.
    for (auto only : {QMessageBox::Ok, QMessageBox::Close, QMessageBox::Cancel})
        if (buttons == only)
            return only;
    const auto* button = next<QMessageBox::StandardButton>("message box", request.text);
    if (!button)
        return QMessageBox::Cancel;
    const auto answer = *button;
    script_.pop_front();
    EXPECT_TRUE(buttons.testFlag(answer)) << "scripted button is not on the box: " << request.text.toStdString();
    return answer;
}

int DialogScript::answerModal(QDialog& dialog)
{
    modalTitles_ << dialog.windowTitle();
    const auto* answer = next<ModalAnswer>("modal dialog", dialog.windowTitle());
    if (!answer)
        return QDialog::Rejected;
    // A copy, because the pop destroys the queued function before it runs.
    const ModalAnswer run = *answer;
    script_.pop_front();  // before running: the answer may ask the gate again
    return run(dialog);
}

QString DialogScript::answerFile(const FileDialogRequest& request)
{
    files_.push_back(request);
    const auto* answer = next<FileAnswer>("file dialog", request.title);
    if (!answer)
        return {};
    const QString path = answer->path;
    script_.pop_front();
    return path;
}

}  // namespace vek::test
