/*
 * Follows one job on a unit by polling it from a timer while a modal dialog is open. Run stores
 * the job and its address, and each tick asks for the state until the job is finished, has failed
 * or gives no answer. Run then reports the outcome as kOk or kNo.
 */
#include "shell/TfrmProgress_.h"

#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "shell/JobProgress.h"

#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace vek {

TfrmProgress_::TfrmProgress_(QWidget* parent)
    : QDialog(parent), replyTimeoutMs_(kJobPollTimeoutMs)
{
    setWindowTitle("frmProgress_");
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProgressBar1);

    Timer1 = new QTimer(this);
    Timer1->setInterval(kJobPollIntervalMs);
    connect(Timer1, &QTimer::timeout, this, Guarded([this] { Timer1Timer(); }));
}

void TfrmProgress_::setPollIntervalMs(int ms) { Timer1->setInterval(ms); }

int TfrmProgress_::Run(std::uint32_t job, const std::string& ip, int port)
{
    job_ = job;
    ip_ = ip;
    port_ = port;
    // Callers see two results only: whatever else RunModal returns counts as kNo.
    return RunModal(*this) == kOk ? kOk : kNo;
}

void TfrmProgress_::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ProgressBar1->setValue(0);
    Timer1->start();
}

void TfrmProgress_::hideEvent(QHideEvent* event)
{
    Timer1->stop();
    QDialog::hideEvent(event);
}

void TfrmProgress_::Timer1Timer()
{
    const std::optional<JobPoll> poll = PollJobProgress(ip_, port_, job_, replyTimeoutMs_);
    if (!poll) {
        done(kNo);
        return;
    }
    // A poll may carry no position, and the bar then keeps its last one.
    if (poll->position)
        ProgressBar1->setValue(*poll->position);
    if (poll->state == JobState::Finished)
        done(kOk);
    else if (poll->state == JobState::Failed)
        done(kNo);
}

}  // namespace vek
