/*
 * Shows a frameless bar that fills tick by tick and starts over, whatever the progress of the work
 * behind it. Showing the dialog starts the clock and the timer, and hiding it stops the timer. It
 * ends as accepted through Finish, or as rejected at the first tick past the time limit.
 */
#include "shell/TfrmProgress.h"

#include "platform/Guard.h"

#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace vek {

TfrmProgress::TfrmProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ProgressBar1);

    Timer1 = new QTimer(this);
    Timer1->setInterval(kTickMs);
    connect(Timer1, &QTimer::timeout, this, Guarded([this] { Timer1Timer(); }));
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
    // The dialog is a window of its own, so the widget's corner is turned into screen coordinates.
    setGeometry(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}

void TfrmProgress::Finish()
{
    ProgressBar1->setValue(ProgressBar1->maximum());
    done(QDialog::Accepted);
}

void TfrmProgress::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    shownSince_.start();
    Timer1->start();
}

void TfrmProgress::hideEvent(QHideEvent* event)
{
    Timer1->stop();
    QDialog::hideEvent(event);
}

void TfrmProgress::Timer1Timer()
{
    const int next = ProgressBar1->value() + 1;
    // With a maximum of 100, the tick after 100 gives 101 and so 0; QProgressBar ignores values
    // beyond its range, so the bar would otherwise stop at the end.
    ProgressBar1->setValue(next > ProgressBar1->maximum() ? 0 : next);
    if (shownSince_.elapsed() > timeoutMs_)
        done(QDialog::Rejected);
}

}  // namespace vek
