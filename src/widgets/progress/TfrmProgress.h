#pragma once
// The borderless progress bar shown over a page while a long refresh runs.
// It advances on its own, one step per tick and back to 0 after its maximum,
// and closes itself once its time-out has passed, unless the refresh closes
// it first with Finish().
#include "widgets/progress/TimedProgressDialog.h"

#include <QElapsedTimer>

namespace vek {

class TfrmProgress : public TimedProgressDialog {
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 30000;
    static constexpr int kTickMs = 1000;

    explicit TfrmProgress(QWidget* parent = nullptr);

    void setTimeoutMs(int ms) { timeoutMs_ = ms; }
    int timeoutMs() const { return timeoutMs_; }
    // The bar's step period; tests shorten it.
    void setTickIntervalMs(int ms);
    void setBarMaximum(int maximum);
    void setBarPosition(int position);
    int barPosition() const;
    int barMaximum() const;
    // Covers the widget (a label of the page) with the bar.
    void placeOver(const QWidget* widget);

    // The refresh is done: the bar full, the dialog closed (Accepted).
    void Finish();

private:
    void OnShow() override;
    void Timer1Timer() override;

    int timeoutMs_ = kDefaultTimeoutMs;
    QElapsedTimer shownSince_;
};

}  // namespace vek
