// Every window the program can open keeps its timers out of another
// request's wait: each QTimer under it is a poll timer or asks no unit.
#include "MainWindowFixture.h"

#include "devices/mux/TfrmDs3QamMulPidPass.h"
#include "editors/CountryRegionEditors.h"
#include "editors/IsdbNitAddDialog.h"
#include "editors/TfrmCA_SectionForm.h"
#include "editors/TfrmEditDesc.h"
#include "editors/TfrmNitEditing.h"
#include "editors/TfrmPmtSec.h"
#include "editors/TfrmPrgEditing.h"
#include "editors/TransparentTransmitDialogs.h"
#include "pages/TfmSparePrgItem.h"
#include "shell/app/TAboutBox8.h"
#include "shell/app/TfrmOptions.h"
#include "shell/dialogs/TfrmDevNameManage.h"
#include "shell/dialogs/TfrmModifIp.h"
#include "shell/users/SignInSession.h"
#include "shell/users/TAboutBox12.h"
#include "shell/users/TForm7.h"
#include "support/qt/PollTimers.h"
#include "widgets/DeferredDialog.h"
#include "widgets/dialogs/IpAddressDialogs.h"
#include "widgets/dialogs/TAboutBox10.h"
#include "widgets/dialogs/TAboutBox11.h"
#include "widgets/dialogs/TAboutBox13.h"
#include "widgets/dialogs/TAboutBox3.h"
#include "widgets/dialogs/TAboutBox4.h"
#include "widgets/dialogs/TAboutBox5.h"
#include "widgets/dialogs/TAboutBox6.h"
#include "widgets/dialogs/TAboutBox7.h"
#include "widgets/dialogs/TfrmMoodifyCA.h"
#include "widgets/progress/TfrmProgress.h"
#include "widgets/progress/TfrmProgress_.h"

#include <functional>
#include <memory>

using namespace vek;
using namespace vek::test;

namespace {

// One row of the table the test walks. A row holds a factory instead of a ready widget, so a
// window exists only while its own turn in the loop lasts.
struct OpenableWindow {
    const char* name;
    // The caller owns the result even when the factory also hands the window to the parent. A
    // factory may ignore the parent, as the TForm7 row does.
    std::function<std::unique_ptr<QWidget>(QWidget* parent)> make;
};

// Builds the row for a dialog whose constructor can be called with just a parent widget. A window
// that needs other arguments gets its own lambda in the table.
template <class Dialog>
OpenableWindow MadeWindow(const char* name)
{
    return {name, [](QWidget* parent) -> std::unique_ptr<QWidget> { return std::make_unique<Dialog>(parent); }};
}

using WindowTimers = MainWindowFixture;

}  // namespace

TEST_F(WindowTimers, EveryTimerOfEveryWindowKeepsOutOfAWait)
{
    // Declared ahead of the table because the TAboutBox12 row captures it by reference: it has to
    // outlive each dialog made from it.
    SignInSession session(dir.path());
    // The list is kept by hand, so a window missing from it is not checked here. A new dialog
    // needs its own row.
    const OpenableWindow windows[] = {
        {"TForm7", [this](QWidget*) -> std::unique_ptr<QWidget> { return std::make_unique<TForm7>(dir.path()); }},
        {"TAboutBox12",
         [&session](QWidget* parent) -> std::unique_ptr<QWidget> {
             return std::make_unique<TAboutBox12>(session, parent);
         }},
        MadeWindow<TAboutBox>("TAboutBox"),
        MadeWindow<TAboutBox1XX>("TAboutBox1XX"),
        MadeWindow<TAboutBox2>("TAboutBox2"),
        MadeWindow<TAboutBox3>("TAboutBox3"),
        MadeWindow<TAboutBox4>("TAboutBox4"),
        MadeWindow<TAboutBox5>("TAboutBox5"),
        MadeWindow<TAboutBox6>("TAboutBox6"),
        MadeWindow<TAboutBox7>("TAboutBox7"),
        MadeWindow<TAboutBox8>("TAboutBox8"),
        MadeWindow<TAboutBox10>("TAboutBox10"),
        MadeWindow<TAboutBox11>("TAboutBox11"),
        MadeWindow<TAboutBox13>("TAboutBox13"),
        MadeWindow<TfmSparePrgItem>("TfmSparePrgItem"),
        MadeWindow<TfrmCA_SectionForm>("TfrmCA_SectionForm"),
        MadeWindow<TfrmCountry_region>("TfrmCountry_region"),
        MadeWindow<TfrmD78NitAdd>("TfrmD78NitAdd"),
        MadeWindow<TfrmD89NitAdd>("TfrmD89NitAdd"),
        MadeWindow<TfrmDevNameManage>("TfrmDevNameManage"),
        MadeWindow<TfrmDs3QamMulPidPass>("TfrmDs3QamMulPidPass"),
        MadeWindow<TfrmEditDesc>("TfrmEditDesc"),
        MadeWindow<TfrmModifIp>("TfrmModifIp"),
        MadeWindow<TfrmModifyIpAndPort>("TfrmModifyIpAndPort"),
        MadeWindow<TfrmModifyOnlyIp>("TfrmModifyOnlyIp"),
        MadeWindow<TfrmMoodifyCA>("TfrmMoodifyCA"),
        MadeWindow<TfrmNitEditing>("TfrmNitEditing"),
        MadeWindow<TfrmOptions>("TfrmOptions"),
        MadeWindow<TfrmPmtSec>("TfrmPmtSec"),
        MadeWindow<TfrmPrgEditing>("TfrmPrgEditing"),
        MadeWindow<TfrmProgress>("TfrmProgress"),
        MadeWindow<TfrmProgress_>("TfrmProgress_"),
        MadeWindow<TfrmSetIpPort>("TfrmSetIpPort"),
        MadeWindow<TfrmTransparentTransmit>("TfrmTransparentTransmit"),
        MadeWindow<TfrmTransparentTransmit2>("TfrmTransparentTransmit2"),
        MadeWindow<TfrmTransparentTransmitTpl>("TfrmTransparentTransmitTpl"),
        MadeWindow<TfrmD89TransparentTransmitTpl>("TfrmD89TransparentTransmitTpl"),
        MadeWindow<TfrmIsdbTransparentTransmitTpl>("TfrmIsdbTransparentTransmitTpl"),
    };
    // Outlives each window made in the loop. A window destroyed at the end of its turn takes
    // itself off this parent's child list, so Qt does not delete it a second time.
    QWidget owner;
    for (const OpenableWindow& window : windows) {
        std::unique_ptr<QWidget> made = window.make(&owner);
        // Ends the test on a null window, since the lines below dereference it.
        ASSERT_NE(made, nullptr) << window.name;
        // The check can find only timers that already exist, so a deferred dialog has to have its
        // content before it is searched. For other windows the cast gives null and the step is
        // skipped.
        if (auto* deferred = dynamic_cast<TDeferredDialog*>(made.get()))
            deferred->EnsureContent();
        const QStringList timers = TimersThatMayTickIntoAWait(*made);
        // An expectation, not an assertion: one offending window is reported with its timers and
        // the loop goes on to the rest.
        EXPECT_TRUE(timers.isEmpty()) << window.name << ": " << timers.join(", ").toStdString();
    }

    // The main window, with the pages it makes.
    create();
    // Valid only after create(), which has to come first because w is dereferenced here.
    const QStringList timers = TimersThatMayTickIntoAWait(*w);
    EXPECT_TRUE(timers.isEmpty()) << "TForm1: " << timers.join(", ").toStdString();
}

// A timer that asks no unit must say so: the check finds a plain one.
TEST(WindowTimerCheck, FindsAPlainTimerAndPassesMarkedOnes)
{
    QWidget window;
    // Never started here, so finding it shows that the check also counts an idle timer.
    auto* plain = new QTimer(&window);
    plain->setObjectName("tmrPlain");
    ConnectPollTimer(new QTimer(&window), &window, [] {});
    MarkTimerAsksNoUnit(new QTimer(&window), "blinks a lamp");
    // The whole list is compared, so the test fails if the plain timer is missed and also if
    // either of the other two is reported. An entry reads as the timer's object name, then the
    // class of the widget it sits under.
    EXPECT_EQ(TimersThatMayTickIntoAWait(window), QStringList{"tmrPlain under QWidget"});
}
