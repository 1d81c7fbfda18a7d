/*
 * Runs the gate's message boxes, modal dialogs and file dialogs without an operator: a
 * DialogScript answers each call and records what was asked. A test queues its answers first,
 * calls the gate, then compares the returned value and the script's records. The script is the
 * current answerer for as long as it lives, so it must exist before the first gate call. The last
 * test checks instead that calls from a second thread end the process.
 */
#include "platform/DialogGate.h"

#include "platform/Guard.h"
#include "support/qt/DialogScript.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <thread>

using namespace vek;
using vek::test::DialogScript;

TEST(DialogGate, MessageBoxesAreAnsweredFromTheScriptAndRecorded)
{
    DialogScript dialogs;
    // This answer is meant for the question: the OK-only message shown before it must not use it
    // up.
    dialogs.answer(QMessageBox::No);

    ShowMessage("Setting failure");
    const auto button = ShowMessageBox({.title = "VEK",
                                        .text = "Do you want to send",
                                        .icon = QMessageBox::Question,
                                        .buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel});

    EXPECT_EQ(button, QMessageBox::No);
    // ASSERT rather than EXPECT, because the lines below index both entries.
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(dialogs.messages()[0].title, ApplicationTitle());  // empty title: the application's
    EXPECT_EQ(dialogs.messages()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(dialogs.messages()[1].title, "VEK");
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{"Setting failure", "Do you want to send"}));
}

TEST(DialogGate, TheApplicationTitleNamesBoxesButNoWindow)
{
    // Read before the title is set, so that the later comparison would notice a change.
    const QString displayName = QGuiApplication::applicationDisplayName();
    SetApplicationTitle("Network Management System");
    DialogScript dialogs;
    ShowMessage("Setting failure");
    EXPECT_EQ(dialogs.messages().at(0).title, "Network Management System");
    // Qt would append its display name to every window's own title.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), displayName);
    // The title outlives this test, so it is cleared for the tests that follow.
    SetApplicationTitle({});
}

// A dialog that validates on OK, as the equipment and IP dialogs do.
class NameDialog : public QDialog {
public:
    NameDialog()
    {
        setWindowTitle("Name");
        name = new QLineEdit(this);
        ok = new QPushButton("OK", this);
        connect(ok, &QPushButton::clicked, this, [this] {
            // An empty name only shows a message: accept() is not called, so the dialog stays open
            // for another try.
            if (name->text().isEmpty())
                ShowMessage("param not allow empty", this);
            else
                accept();
        });
    }
    // Both are children of the dialog and are deleted with it.
    QLineEdit* name;
    QPushButton* ok;
};

TEST(DialogGate, ModalAnswerDrivesTheShownDialogAndItsResultComesBack)
{
    DialogScript dialogs;
    NameDialog dialog;
    // This runs while the dialog is shown. click() calls the handler before it returns, so after
    // the second click the result is already Accepted.
    dialogs.answerModal([&](QDialog&) {
        dialog.ok->click();  // refused: a message through the gate, the dialog stays
        EXPECT_TRUE(dialog.isVisible());
        dialog.name->setText("Mux 1");
        dialog.ok->click();
        return dialog.result();
    });
    // Queued second, so it answers the second RunModal of the same dialog.
    dialogs.rejectModal();

    EXPECT_EQ(RunModal(dialog), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.name->text(), "Mux 1");
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"param not allow empty"});

    EXPECT_EQ(RunModal(dialog), QDialog::Rejected);  // a rejecting answer closes it too
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialogs.modalTitles(), (QStringList{"Name", "Name"}));
}

TEST(DialogGate, FileDialogsGiveTheScriptedPathOrNothing)
{
    DialogScript dialogs;
    // Answers are used in the order queued: the path for Save, the empty one for Open.
    dialogs.answerFile("/data/cfg.bin").answerFile("");

    EXPECT_EQ(RunFileDialog({.kind = FileDialogKind::Save, .title = "Save", .filter = "*.bin"}), "/data/cfg.bin");
    EXPECT_EQ(RunFileDialog({.kind = FileDialogKind::Open, .title = "Open"}), "");
    ASSERT_EQ(dialogs.files().size(), 2u);
    EXPECT_EQ(dialogs.files()[0].kind, FileDialogKind::Save);
    EXPECT_EQ(dialogs.files()[0].filter, "*.bin");
    EXPECT_EQ(dialogs.files()[1].title, "Open");
}

TEST(DialogGate, ScriptsNestAndRestoreTheOuterAnswerer)
{
    DialogScript outer;
    {
        DialogScript inner;
        EXPECT_EQ(CurrentDialogAnswerer(), &inner);
    }
    EXPECT_EQ(CurrentDialogAnswerer(), &outer);
}

#ifndef QT_NO_DEBUG
// Widgets belong to the UI thread: a debug build stops at the first box or
// guarded handler asked from another thread, where the fault is.
TEST(DialogGateDeathTest, CallsOffTheUiThreadStopADebugBuild)
{
    // This style runs the child as a fresh process instead of continuing from a fork, which suits
    // a statement that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // join() keeps the child waiting for the worker. Without it, destroying the running thread
    // would end the process too, but without the expected text.
    EXPECT_DEATH(std::thread([] { ShowMessage("from a worker"); }).join(), "off the UI thread");
    EXPECT_DEATH(std::thread([] { RunGuarded([] {}); }).join(), "off the UI thread");
}
#endif
