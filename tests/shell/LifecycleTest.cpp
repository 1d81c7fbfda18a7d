/*
 * Checks the order in which RunStartUp and RunCloseSteps call the steps handed to them as
 * callbacks. Each case fills the step struct with lambdas that append a line to one shared
 * QStringList, runs the sequence and compares the log with the expected lines, so a missing, extra
 * or swapped step shows up. Failures are covered too: an exception ends the start-up after it is
 * shown, while closing carries on with the remaining steps.
 */
#include "shell/app/Lifecycle.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace vek;

namespace {

// Steps that write their names into a log; the sign-in answers come from the case.
StartUpSteps RecordingSteps(QStringList& log, bool autoSignIn, bool signsIn)
{
    // The lambdas keep a reference to log, so the caller's list must outlive the returned steps;
    // the two answers are captured by value because the parameters are gone once this returns.
    StartUpSteps s;
    s.SetLanguage = [&log](int language) { log << QString("SetLanguage %1").arg(language); };
    s.RegisterDeviceTypes = [&log] { log << "RegisterDeviceTypes"; };
    s.LoadDevTypeList = [&log] { log << "LoadDevTypeList"; };
    s.CreateSignInForm = [&log, autoSignIn] {
        log << "CreateSignInForm";
        return autoSignIn;
    };
    s.InitApplication = [&log] { log << "InitApplication"; };
    s.ShowSignInForm = [&log, signsIn] {
        log << "ShowSignInForm";
        return signsIn;
    };
    s.SetApplicationTitle = [&log](const QString& title) { log << "Title " + title; };
    s.CreateForms = [&log] { log << "CreateForms"; };
    s.RunMessageLoop = [&log] {
        log << "RunMessageLoop";
        return 0;
    };
    s.ReleaseDeviceTypes = [&log] { log << "ReleaseDeviceTypes"; };
    s.FreeSignInForm = [&log] { log << "FreeSignInForm"; };
    s.ShowException = [&log](const QString& message) { log << "Exception " + message; };
    return s;
}

}  // namespace

TEST(StartUp, StepsRunInTheProgramsOrder)
{
    const QStringList head = {"SetLanguage 9", "RegisterDeviceTypes", "LoadDevTypeList", "CreateSignInForm",
                              "InitApplication"};
    const QStringList signedInTail = {"Title Network Management System", "CreateForms", "RunMessageLoop",
                                      "ReleaseDeviceTypes"};
    struct Case {
        const char* name;
        bool autoSignIn;
        bool signsIn;
        QStringList tail;
    };
    // The first case sets signsIn to false, so reaching CreateForms proves the form's answer was
    // not needed. In the last case nothing after FreeSignInForm runs, not even ReleaseDeviceTypes.
    const Case cases[] = {
        {"auto sign-in skips the form", true, false, signedInTail},
        {"sign-in on the form", false, true, QStringList{"ShowSignInForm"} + signedInTail},
        {"nobody signs in", false, false, {"ShowSignInForm", "FreeSignInForm"}},
    };
    for (const Case& c : cases) {
        QStringList log;
        // The result is 0 on all three paths, so only the log tells them apart.
        EXPECT_EQ(RunStartUp(RecordingSteps(log, c.autoSignIn, c.signsIn)), 0);
        EXPECT_EQ(log, head + c.tail) << c.name;
    }
}

TEST(StartUp, AnEscapingExceptionIsShownAndEndsTheStartUp)
{
    QStringList log;
    StartUpSteps steps = RecordingSteps(log, true, false);
    // This replacement writes no log line, so the title comes directly before the exception, and
    // neither RunMessageLoop nor ReleaseDeviceTypes may follow.
    steps.CreateForms = [] { throw std::runtime_error("frame factory failed"); };
    EXPECT_EQ(RunStartUp(steps), 0);
    EXPECT_EQ(log.mid(log.size() - 2),
              (QStringList{"Title Network Management System", "Exception frame factory failed"}));

    // Something that is not an exception shows an empty message.
    log.clear();
    steps = RecordingSteps(log, false, true);
    // The return type is spelled out because a body that only throws would deduce void, which
    // cannot serve as a step answering bool.
    steps.ShowSignInForm = []() -> bool { throw 42; };
    RunStartUp(steps);
    EXPECT_EQ(log.last(), "Exception ");
    EXPECT_FALSE(log.contains("CreateForms"));
}

TEST(CloseSteps, RunInOrderAndAFailureStopsNothing)
{
    const QStringList order = {"CallFramesCloseHook", "SaveDevTree", "SaveSettings", "StopThreads"};
    // -1: nothing fails.
    for (int failing = -1; failing < order.size(); ++failing) {
        QStringList log;
        const auto step = [&log, &order, failing](int i) {
            return [&log, &order, failing, i] {
                // Logged before the throw, so a failing step still appears and the expected order
                // stays whole.
                log << order[i];
                if (i == failing)
                    throw std::runtime_error("disk full");
            };
        };
        CloseSteps steps;
        steps.CallFramesCloseHook = step(0);
        steps.SaveDevTree = step(1);
        steps.SaveSettings = step(2);
        steps.StopThreads = step(3);
        steps.ReleaseLists = [&log] { log << "ReleaseLists"; };
        steps.ShowMessage = [&log](const QString& message) { log << "Message " + message; };
        RunCloseSteps(steps);

        QStringList expected = order;
        // With failing = 1 the log holds all four steps, then one "Message Close Error", then
        // "ReleaseLists"; the exception's own text "disk full" is not shown.
        if (failing >= 0)
            expected << "Message Close Error";
        expected << "ReleaseLists";
        EXPECT_EQ(log, expected) << "failing step " << failing;
    }
}
