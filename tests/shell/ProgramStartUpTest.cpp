/*
 * Runs the start-up sequence from sign-in to the closing of the main window and checks what it
 * created, showed and saved. Each test takes the program's steps from the fixture, replaces some
 * if needed, scripts the answers to modal dialogs and then calls RunStartUp, which returns when
 * the sequence is over. The outcome is read from the forms, the recorded dialog titles and
 * messages, and the temporary folder. Whether a user table was written before the run decides if
 * the sign-in form appears.
 */
#include "ShellForms.h"

#include "shell/app/AppForms.h"
#include "shell/mainwindow/TForm1.h"
#include "shell/users/TAboutBox12.h"
#include "shell/users/TForm7.h"
#include "widgets/progress/TfrmProgress.h"
#include "widgets/progress/TfrmProgress_.h"
#include "support/qt/DialogScript.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace vek;
using namespace vek::test;

namespace {

// The program's own steps in a temporary folder with a memory registry; the
// message loop shows the main window and closes it at once.
class ProgramStartUp : public ::testing::Test {
protected:
    // The replaced steps capture the fixture, so the returned object must not outlive the test. A
    // test may overwrite further steps before it runs them.
    StartUpSteps steps()
    {
        StartUpSteps s = ProgramStartUpSteps(forms, {dir.path(), &store});
        s.InitApplication = [] {};  // the test program keeps its own names and settings
        s.SetApplicationTitle = [this](const QString& t) { title = t; };
        s.RunMessageLoop = [this] {
            forms.Form1->show();
            windowShown = forms.Form1->isVisible();
            forms.Form1->close();
            return 0;
        };
        return s;
    }

    // Members are destroyed in reverse order: the forms go before the registry store and the
    // folder that their steps were given.
    QTemporaryDir dir;
    ProgramGlobals globals;
    MemoryRegistryStore store;
    TAppForms forms;
    DialogScript dialogs;
    QString title;
    bool windowShown = false;
};

}  // namespace

TEST_F(ProgramStartUp, AutoSignInSkipsTheFormAndShowsTheMainWindow)
{
    WriteUsers(dir.path(), {{"admin", "qbold", UserLevel::Admin}}, 0, true);
    RunStartUp(steps());
    EXPECT_TRUE(dialogs.modalTitles().isEmpty());
    EXPECT_EQ(title, "Network Management System");
    EXPECT_TRUE(windowShown);
    // Fatal on failure, because the checks below dereference Form1.
    ASSERT_TRUE(forms.Form1);
    // The menus' dialogs wait for their first opening.
    EXPECT_FALSE(forms.AboutBox12 || forms.AboutBox8 || forms.frmOptions || forms.AboutBox1XX || forms.AboutBox2);
    // The frames' progress dialogs wait, hidden, for their first use.
    ASSERT_TRUE(forms.frmProgress && forms.frmProgress_);
    // The global accessors must hand out the very objects that forms owns, not dialogs of their
    // own.
    EXPECT_EQ(ProgressForm(), forms.frmProgress.get());
    EXPECT_EQ(JobProgressForm(), forms.frmProgress_.get());
    EXPECT_EQ(forms.frmProgress->timeoutMs(), TfrmProgress::kDefaultTimeoutMs);
    EXPECT_EQ(forms.frmProgress_->windowTitle(), "frmProgress_");
    EXPECT_FALSE(forms.frmProgress->isVisible() || forms.frmProgress_->isVisible());
    EXPECT_EQ(forms.Form1->PanelText(TForm1::kPanelAutoSignIn), "Auto Register: Yes");
    // Closing saved the tree and the settings beside the user table.
    EXPECT_EQ(FilesIn(dir.path()), (QStringList{"Info.bin", "Info1.bin", "InfoTree.bin", OperationLogName()}));
}

// A menu's dialog is made at its first opening, for the signed-in user, and
// the same dialog opens the next time.
TEST_F(ProgramStartUp, AMenuDialogIsMadeAtItsFirstOpeningAndKept)
{
    WriteUsers(dir.path(), {{"admin", "qbold", UserLevel::Admin}}, 0, true);
    StartUpSteps s = steps();
    std::vector<QDialog*> opened;
    // This replaces the loop from steps(), so windowShown stays false here and the main window is
    // not shown.
    s.RunMessageLoop = [&] {
        EXPECT_EQ(forms.AboutBox12, nullptr);
        for (int i = 0; i < 2; ++i) {
            // The answer is scripted before the click, since N31Click opens the dialog modally and
            // the lambda has to run inside that call. One answer is given per opening.
            dialogs.answerModal([&](QDialog& d) {
                opened.push_back(&d);
                EXPECT_EQ(static_cast<TAboutBox12&>(d).Edit5->text(), "admin");
                return int(QDialog::Rejected);
            });
            forms.Form1->N31Click();
        }
        return 0;
    };
    RunStartUp(s);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], opened[1]);
    EXPECT_EQ(dialogs.modalTitles(), (QStringList{"User Setting", "User Setting"}));
}

TEST_F(ProgramStartUp, SignInOnTheFormThenTheMainWindow)
{
    // With no user table in the folder the form must appear. Returning d.result() passes on the
    // result the form set itself, so the test depends on the button's handler and not on a forced
    // answer.
    dialogs.answerModal([](QDialog& d) {
        auto& form = static_cast<TForm7&>(d);
        form.Edit2->setText("qbold");
        form.BitBtn1->click();
        return d.result();
    });
    RunStartUp(steps());
    EXPECT_EQ(dialogs.modalTitles(), QStringList{"User Sign In"});
    EXPECT_TRUE(windowShown);
    // The folder started empty, so the one user in the table was written by this sign-in.
    EXPECT_EQ(ReadUsers(dir.path()).count, 1);
}

TEST_F(ProgramStartUp, CancelledSignInCreatesNoWindowAndTouchesNoFile)
{
    dialogs.answerModal([](QDialog& d) {
        static_cast<TForm7&>(d).BitBtn2->click();
        return d.result();
    });
    RunStartUp(steps());
    EXPECT_EQ(dialogs.modalTitles(), QStringList{"User Sign In"});
    // The main window is not created and the title step does not run, so a cancel has to end the
    // sequence before both.
    EXPECT_FALSE(forms.Form1);
    EXPECT_FALSE(forms.Form7);
    EXPECT_FALSE(windowShown);
    EXPECT_TRUE(title.isEmpty());
    EXPECT_TRUE(FilesIn(dir.path()).isEmpty());
    EXPECT_FALSE(store.readInt("", "IsRegistrySave"));
}

TEST_F(ProgramStartUp, AFrameFactoryFailureIsShownAndNoLoopRuns)
{
    WriteUsers(dir.path(), {{"admin", "qbold", UserLevel::Admin}}, 0, true);
    StartUpSteps s = steps();
    // Registering the type succeeds; the exception comes later, when the factory is called to make
    // a frame. Its text must reach the operator as the single message, and windowShown stays false
    // because the message loop step is not reached.
    s.RegisterDeviceTypes = [] {
        RegisterDeviceType(0x75, "Broken", [](QWidget*) -> TfmDev* { throw std::runtime_error("no frame"); },
                           false);
    };
    RunStartUp(s);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"no frame"});
    EXPECT_FALSE(windowShown);
}
