/*
 * Follows one job on the unit: Run stores what to ask about and blocks in the modal loop, where
 * each timer tick sends one poll and the first decisive answer closes the dialog.
 */
#include "widgets/progress/TfrmProgress_.h"

#include "platform/DialogGate.h"
#include "platform/ReplyWait.h"
#include "core/JobProgress.h"

#include <QProgressBar>
#include <QTimer>

namespace vek {

TfrmProgress_::TfrmProgress_(QWidget* parent)
    : TimedProgressDialog(parent, Qt::Dialog, kJobPollIntervalMs, Tick::AsksUnit),
      replyTimeoutMs_(kJobPollTimeoutMs)
{
    setWindowTitle("frmProgress_");
}

void TfrmProgress_::setPollIntervalMs(int ms) { Timer1->setInterval(ms); }

int TfrmProgress_::Run(std::uint32_t job, const std::string& ip, int port)
{
    job_ = job;
    ip_ = ip;
    port_ = port;
    // A result other than kOk counts as kNo, so callers have two outcomes to handle.
    return RunModal(*this) == kOk ? kOk : kNo;
}

void TfrmProgress_::OnShow() { ProgressBar1->setValue(0); }

void TfrmProgress_::Timer1Timer()
{
    // A tick during the previous poll's wait comes again on the next one.
    if (ReplyWaitActive())
        return;
    const std::optional<JobPoll> poll = PollJobProgress(ip_, port_, job_, replyTimeoutMs_);
    if (!poll) {
        done(kNo);
        return;
    }
    // A reply without a position leaves the bar standing, but its state still counts.
    if (poll->position)
        ProgressBar1->setValue(*poll->position);
    if (poll->state == JobState::Finished)
        done(kOk);
    else if (poll->state == JobState::Failed)
        done(kNo);
}

}  // namespace vek
