/*
 * Runs the steps of program start and of main window closing in a fixed order, skipping those that
 * are not set. At start an exception ends the sequence and is shown; at closing the steps are
 * caught one by one, so a failure does not hold up the next.
 */
#include "shell/app/Lifecycle.h"

#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"

#include <exception>

namespace vek {

namespace {

constexpr const char* kMainTitle = "Network Management System";

void Call(const std::function<void()>& step)
{
    if (step)
        step();
}

}  // namespace

int RunStartUp(const StartUpSteps& steps)
{
    try {
        if (steps.SetLanguage)
            steps.SetLanguage(kLanguageEnglish);
        Call(steps.RegisterDeviceTypes);
        Call(steps.LoadDevTypeList);
        bool signedIn = steps.CreateSignInForm && steps.CreateSignInForm();
        Call(steps.InitApplication);
        // Skipped when the user table already signed the user in; a missing step counts as nobody
        // signed in.
        if (!signedIn)
            signedIn = steps.ShowSignInForm && steps.ShowSignInForm();
        if (!signedIn) {
            Call(steps.FreeSignInForm);
            return 0;
        }
        if (steps.SetApplicationTitle)
            steps.SetApplicationTitle(QString::fromLatin1(kMainTitle));
        Call(steps.CreateForms);
        if (steps.RunMessageLoop)
            steps.RunMessageLoop();
        Call(steps.ReleaseDeviceTypes);
    } catch (const std::exception& e) {
        if (steps.ShowException)
            steps.ShowException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        // What was thrown here has no known text, so the message is empty.
        if (steps.ShowException)
            steps.ShowException(QString());
    }
    return 0;
}

void RunCloseSteps(const CloseSteps& steps)
{
    bool failed = false;
    const auto guarded = [&failed](const std::function<void()>& step) {
        try {
            Call(step);
        } catch (...) {
            // Only noted here, so that several failures lead to one message once the threads have
            // been told to stop.
            failed = true;
        }
    };
    guarded(steps.CallFramesCloseHook);
    guarded(steps.SaveDevTree);
    guarded(steps.SaveSettings);
    guarded(steps.StopThreads);
    if (failed && steps.ShowMessage)
        steps.ShowMessage(CatalogText(MsgId::CloseError));
    guarded(steps.ReleaseLists);
}

}  // namespace vek
