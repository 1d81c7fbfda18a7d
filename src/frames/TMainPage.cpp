/*
 * Runs a page's periodic jobs on worker threads and passes their results to the UI thread through
 * toUi_. It also blanks the unit's views before telling the page that the unit was replaced or
 * restarted.
 */
#include "frames/TMainPage.h"

#include "core/CAThread.h"
#include "platform/UiThread.h"
#include "platform/UiThreadCall.h"

#include <algorithm>

namespace vek {

TMainPage::TMainPage(QWidget* owner) : QWidget(owner), toUi_(std::make_unique<UiThreadCall>(this)) {}

TMainPage::~TMainPage() { StopWorkers(); }

void TMainPage::UnitReplaced()
{
    unit_.Views().Blank();
    RunHook(PageHook::UnitReplaced, {});
}

void TMainPage::UnitRestarted()
{
    unit_.Views().Blank();
    RunHook(PageHook::UnitRestarted, {});
}

void TMainPage::StartWorker(std::function<void()> work, int periodMs)
{
    VEK_ASSERT_UI_THREAD("TMainPage::StartWorker");
    workers_.push_back(std::make_unique<CAThread>(false, std::move(work), periodMs));
}

bool TMainPage::ShowFromWorker(std::function<void()> show)
{
    return toUi_->RunAndWaitWhenNothingHolds(std::move(show));
}

void TMainPage::StopWorkers()
{
    VEK_ASSERT_UI_THREAD("TMainPage::StopWorkers");
    if (workers_.empty())
        return;
    // A worker may be waiting for this thread: release it before the join.
    toUi_->Cancel();
    // All workers are told to end before the first is destroyed, so they wind down side by side.
    for (auto& worker : workers_)
        worker->Terminate();
    workers_.clear();
    // Only after the last worker is gone: workers started later can show again, and none of the
    // old ones can slip in a call.
    toUi_->Reset();
}

bool TMainPage::WorkersRunning() const
{
    return std::any_of(workers_.begin(), workers_.end(), [](const auto& worker) { return worker->Running(); });
}

}  // namespace vek
