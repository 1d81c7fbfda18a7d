#pragma once
// Answers every dialog a walk over the pages opens, while it lives: a
// progress dialog runs its job to its end, a file dialog is cancelled. A
// walk that presses writes agrees to each box and dialog; one that only
// looks declines them (Cancel, else No, else the box's only Ok). It counts
// the boxes and may keep their texts. A walk that accepts the edit dialogs
// as they opened has a dialog that takes its acceptance from its own OK
// (the program dialog, which checks its PIDs there) agreed to by that OK.
//
//   const WalkAnswerer answers(WalkAnswerer::Agree, &texts);
#include "platform/DialogGate.h"
#include "support/qt/RunUntilClosed.h"
#include "widgets/dialogs/TAboutBox3.h"
#include "widgets/progress/TimedProgressDialog.h"

#include <QString>

#include <span>
#include <vector>

namespace vek::test {

class WalkAnswerer : public DialogAnswerer {
public:
    enum Answer { Agree, Decline };

    explicit WalkAnswerer(Answer answer, std::vector<QString>* shown = nullptr)
        : answer_(answer), previous_(CurrentDialogAnswerer()), shown_(shown)
    {
        SetDialogAnswerer(this);
    }
    ~WalkAnswerer() override { SetDialogAnswerer(previous_); }
    WalkAnswerer(const WalkAnswerer&) = delete;
    WalkAnswerer& operator=(const WalkAnswerer&) = delete;

    QMessageBox::StandardButton answerMessage(const MessageRequest& request) override
    {
        ++messages;
        if (shown_)
            shown_->push_back(request.text);
        static constexpr QMessageBox::StandardButton agreeing[] = {QMessageBox::Yes, QMessageBox::Ok};
        static constexpr QMessageBox::StandardButton declining[] = {QMessageBox::Cancel, QMessageBox::No,
                                                                    QMessageBox::Ok};
        const bool agree = answer_ == Agree;
        for (QMessageBox::StandardButton b : agree ? std::span<const QMessageBox::StandardButton>(agreeing)
                                                        : std::span<const QMessageBox::StandardButton>(declining))
            if (request.buttons & b)
                return b;
        return agree ? QMessageBox::Cancel : QMessageBox::NoButton;
    }
    int answerModal(QDialog& dialog) override
    {
        if (qobject_cast<TimedProgressDialog*>(&dialog))
            return RunUntilClosed(dialog);
        if (auto* program = qobject_cast<TAboutBox3*>(&dialog); program && answer_ == Agree && throughOwnOk_) {
            program->btnOKClick();
            return program->result();
        }
        return answer_ == Agree ? QDialog::Accepted : QDialog::Rejected;
    }
    QString answerFile(const FileDialogRequest&) override { return {}; }

    void AgreeThroughOwnOk() { throughOwnOk_ = true; }

    int messages = 0;

private:
    bool throughOwnOk_ = false;
    Answer answer_;
    DialogAnswerer* previous_;
    std::vector<QString>* shown_;
};

}  // namespace vek::test
