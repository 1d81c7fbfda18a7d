/*
 * Ties a timer to the dialog's visibility: showing calls OnShow and then starts the ticks, hiding
 * stops them, and each tick lands in the derived class's Timer1Timer.
 */
#include "widgets/progress/TimedProgressDialog.h"

#include "platform/Guard.h"
#include "platform/ReplyWait.h"

#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace vek {

TimedProgressDialog::TimedProgressDialog(QWidget* parent, Qt::WindowFlags flags, int tickMs, Tick tick)
    : QDialog(parent, flags)
{
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProgressBar1);

    Timer1 = new QTimer(this);
    Timer1->setInterval(tickMs);
    if (tick == Tick::AsksUnit) {
        // Timer1Timer is pure virtual here, so the timer must not run yet; showEvent starts it
        // once the derived object exists.
        ConnectPollTimer(Timer1, this, [this] { Timer1Timer(); });
    } else {
        // The bar moves during every wait, which is what it is there for.
        MarkTimerAsksNoUnit(Timer1, "moves the bar");
        connect(Timer1, &QTimer::timeout, this, Guarded([this] { Timer1Timer(); }));
    }
}

void TimedProgressDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    OnShow();
    Timer1->start();
}

void TimedProgressDialog::hideEvent(QHideEvent* event)
{
    // Stopping first means no tick follows while the dialog is hidden.
    Timer1->stop();
    QDialog::hideEvent(event);
}

}  // namespace vek
