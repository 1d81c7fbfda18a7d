/*
 * Drives a frameless bar that ends in one of two ways. Finish fills it and closes with Accepted;
 * Timer1Timer steps it and closes with Rejected once the time since OnShow exceeds the time-out.
 */
#include "widgets/progress/TfrmProgress.h"

#include <QLayout>
#include <QProgressBar>
#include <QTimer>

namespace vek {

TfrmProgress::TfrmProgress(QWidget* parent)
    : TimedProgressDialog(parent, Qt::Dialog | Qt::FramelessWindowHint, kTickMs, Tick::MovesBar)
{
    ProgressBar1->setTextVisible(false);
    layout()->setContentsMargins(0, 0, 0, 0);
}

void TfrmProgress::setTickIntervalMs(int ms) { Timer1->setInterval(ms); }

void TfrmProgress::setBarMaximum(int maximum) { ProgressBar1->setMaximum(maximum); }

void TfrmProgress::setBarPosition(int position) { ProgressBar1->setValue(position); }

int TfrmProgress::barPosition() const { return ProgressBar1->value(); }

int TfrmProgress::barMaximum() const { return ProgressBar1->maximum(); }

void TfrmProgress::placeOver(const QWidget* widget)
{
    if (!widget)
        return;
    // Screen coordinates are needed because the dialog is a window of its own.
    setGeometry(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}

void TfrmProgress::Finish()
{
    ProgressBar1->setValue(ProgressBar1->maximum());
    done(QDialog::Accepted);
}

// Restarts the clock, so a dialog shown again gets its full time-out.
void TfrmProgress::OnShow() { shownSince_.start(); }

void TfrmProgress::Timer1Timer()
{
    const int next = ProgressBar1->value() + 1;
    // With a maximum of 10 the bar goes 9, 10, 0.
    ProgressBar1->setValue(next > ProgressBar1->maximum() ? 0 : next);
    // Tested only on a tick, so closing can lag the time-out by about one interval.
    if (shownSince_.elapsed() > timeoutMs_)
        done(QDialog::Rejected);
}

}  // namespace vek
