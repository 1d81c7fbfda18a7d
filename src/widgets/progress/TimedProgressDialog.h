#pragma once
// What the two progress dialogs share: a bar 0..100 filling the dialog and a
// timer that runs exactly while the dialog is shown.
#include <QDialog>

class QProgressBar;
class QTimer;

namespace vek {

class TimedProgressDialog : public QDialog {
    Q_OBJECT
public:
    QProgressBar* ProgressBar1 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    // Whether Timer1Timer asks a unit (then its tick is a poll, kept out of
    // other requests' waits) or only moves the bar.
    enum class Tick { AsksUnit, MovesBar };
    TimedProgressDialog(QWidget* parent, Qt::WindowFlags flags, int tickMs, Tick tick);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Runs when the dialog is shown, before the timer starts.
    virtual void OnShow() {}
    virtual void Timer1Timer() = 0;
};

}  // namespace vek
