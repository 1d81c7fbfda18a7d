#pragma once
// Answers the dialog gate (platform/DialogGate.h) from a script, in order,
// and records what was asked. Installed for its lifetime:
//
//   DialogScript dialogs;
//   dialogs.answer(QMessageBox::Yes)                       // next question box
//          .answerModal([](QDialog& d) { ...fill...; return int(QDialog::Accepted); })
//          .answerFile("/tmp/x/config.bin");                // next file dialog ("" = Cancel)
//   dialogs.offerFile("/tmp/x/config.bin");   // the next file dialog, should one come: a page
//                                             // may refuse before it asks
//   page.btnSetClick();
//   EXPECT_EQ(dialogs.messageTexts(), QStringList{"Do you want to send"});
//
// A box with one button only (plain information) is answered with that button
// without a script entry, and recorded like the others. A request that the
// script does not expect, or answers left over at destruction, fail the test;
// the unexpected request is then answered Cancel / Rejected / "".
#include "platform/DialogGate.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <variant>
#include <vector>

namespace vek::test {

class DialogScript : public DialogAnswerer {
public:
    using ModalAnswer = std::function<int(QDialog&)>;

    DialogScript();
    ~DialogScript() override;
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    DialogScript& answer(QMessageBox::StandardButton button);
    DialogScript& answerModal(ModalAnswer answer);
    DialogScript& acceptModal();
    DialogScript& rejectModal();
    DialogScript& answerFile(const QString& path);
    // Like answerFile, but the answer may go unasked: another request, or
    // the end of the script, passes it by.
    DialogScript& offerFile(const QString& path);

    // What was asked, in order.
    const std::vector<MessageRequest>& messages() const { return messages_; }
    QStringList messageTexts() const;
    const QStringList& modalTitles() const { return modalTitles_; }  // window titles
    const std::vector<FileDialogRequest>& files() const { return files_; }
    bool finished() const { return script_.empty(); }

    QMessageBox::StandardButton answerMessage(const MessageRequest& request) override;
    int answerModal(QDialog& dialog) override;
    QString answerFile(const FileDialogRequest& request) override;

private:
    struct FileAnswer {
        QString path;
        bool mayGoUnasked = false;
    };
    // Drops the offered answers at the front that a request of another kind passes by.
    template <class T>
    void passOffers();
    using Answer = std::variant<QMessageBox::StandardButton, ModalAnswer, FileAnswer>;

    template <class T>
    const T* next(const char* kind, const QString& what);

    std::deque<Answer> script_;
    std::vector<MessageRequest> messages_;
    QStringList modalTitles_;
    std::vector<FileDialogRequest> files_;
    DialogAnswerer* previous_ = nullptr;
};

}  // namespace vek::test
