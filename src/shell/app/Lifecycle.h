#pragma once
// The order in which the program comes up and the main window goes down.
// Each step is a function so that the order itself can be checked; the
// program fills the steps with the real work (AppForms.h), tests with a
// recorder.
#include <QString>

#include <functional>

namespace vek {

struct StartUpSteps {
    std::function<void(int language)> SetLanguage;
    std::function<void()> RegisterDeviceTypes;
    std::function<void()> LoadDevTypeList;
    // Creates the sign-in form, which reads the user table; true when the
    // table signs the user in by itself.
    std::function<bool()> CreateSignInForm;
    std::function<void()> InitApplication;
    // Shows the sign-in form modally; true when somebody signed in.
    std::function<bool()> ShowSignInForm;
    std::function<void(const QString& title)> SetApplicationTitle;
    // The main window first, then the dialogs.
    std::function<void()> CreateForms;
    std::function<int()> RunMessageLoop;
    std::function<void()> ReleaseDeviceTypes;
    // Nobody signed in: the sign-in form goes and the program ends.
    std::function<void()> FreeSignInForm;
    // The box of an exception that escaped the steps.
    std::function<void(const QString& message)> ShowException;
};

// Runs the program's start-up, message loop and final release; returns 0.
int RunStartUp(const StartUpSteps& steps);

// The main window's closing.
struct CloseSteps {
    std::function<void()> CallFramesCloseHook;  // frames that keep something at close
    std::function<void()> SaveDevTree;
    std::function<void()> SaveSettings;
    std::function<void()> StopThreads;          // worker threads, monitor, poll timer
    std::function<void()> ReleaseLists;         // device-type list, device-class names
    std::function<void(const QString& message)> ShowMessage;
};

// A failing step shows "Close Error" once and the steps after it still run,
// so a full disk never keeps the threads running or the lists held.
void RunCloseSteps(const CloseSteps& steps);

}  // namespace vek
