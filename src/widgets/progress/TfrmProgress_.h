#pragma once
// The modal progress dialog of a job that runs on the unit itself: it polls
// the job state every 500 ms and ends with OK when the job finished, with No
// when it failed or the unit stopped answering. Callers place and caption the
// dialog, then call Run.
#include "widgets/progress/TimedProgressDialog.h"

#include <cstdint>
#include <string>

namespace vek {

class TfrmProgress_ : public TimedProgressDialog {
    Q_OBJECT
public:
    static constexpr int kOk = QDialog::Accepted;
    static constexpr int kNo = QDialog::Rejected;

    explicit TfrmProgress_(QWidget* parent = nullptr);

    // Stores the job and the unit's address, shows the dialog modally
    // (through the dialog gate) and returns kOk or kNo.
    int Run(std::uint32_t job, const std::string& ip, int port);

    // Tests shorten the poll period and the reply wait.
    void setPollIntervalMs(int ms);
    void setReplyTimeoutMs(int ms) { replyTimeoutMs_ = ms; }

private:
    void OnShow() override;
    void Timer1Timer() override;

    std::uint32_t job_ = 0;
    std::string ip_;
    int port_ = 0;
    int replyTimeoutMs_;
};

}  // namespace vek
