#include "widgets/progress/TWrapThread.h"

#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/ReplyWait.h"
#include "widgets/progress/TfrmProgress.h"

namespace vek {

TWrapThread::TWrapThread(QObject* context, Method method)
    : call_(context), method_(std::move(method))
{
}

TWrapThread::~TWrapThread() { Join(); }

void TWrapThread::Start()
{
    if (thread_.joinable())
        return;
    running_ = true;
    thread_ = std::thread([this] { Execute(); });
}

void TWrapThread::Execute()
{
    if (method_)
        call_.RunAndWait(method_);
    running_ = false;
}

void TWrapThread::Join()
{
    call_.Cancel();
    if (thread_.joinable())
        thread_.join();
}

void RunLongRefresh(TfrmProgress& progress, const QWidget* placeOver, int barMaximum,
                    int timeoutMs, std::function<void()> refresh)
{
    TWrapThread thread(&progress, [&progress, refresh = std::move(refresh)] {
        // A refresh that fails still closes the dialog.
        if (refresh)
            RunGuarded(refresh);
        progress.Finish();
    });
    thread.Start();
    progress.placeOver(placeOver);
    progress.setBarMaximum(barMaximum);
    progress.setBarPosition(0);
    progress.setTimeoutMs(timeoutMs);
    // The refresh's requests wait as every request of the UI thread does;
    // the bar is their indicator.
    ProgressShownScope progressShown;
    RunModal(progress);
    thread.Join();
}

}  // namespace vek
