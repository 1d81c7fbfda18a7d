#pragma once
// The NIT editor that device frames embed as fmNIT1: network id and name, an
// optional private descriptor, cable and satellite transport streams, the
// NIT settings file, and its own send for the units that take the NIT as
// 47 47 02. Every TfmNIT draws its section versions from one counter.
#include "editors/NitListFrame.h"

#include <string>

class QCheckBox;

namespace vek {

class TfmNIT : public TNitListFrame {
    Q_OBJECT
public:
    explicit TfmNIT(QWidget* parent = nullptr);

    void LoadCaptions();

    void btnQPSK_AddClick();
    void btnNitSaveClick();
    void btnSendClick();

    // The unit the own send goes to; the hosting frame copies it in.
    void SetDeviceIp(const std::string& ip) { DevIp = ip.substr(0, 15); }
    std::string DevIp;
    // How long the own send waits for the unit's answer.
    void SetReplyTimeout(int ms) { replyTimeoutMs_ = ms; }

    // The shared counter starts again as after start-up.
    static void ResetVersionCounter();

    QGroupBox* gbSatellite;
    QTreeWidget* lvSatellite;
    QPushButton* btnQPSK_Add;
    QPushButton* btnNitSave;
    QCheckBox* rbToCh1;
    QCheckBox* rbToCh2;

protected:
    std::uint8_t NextVersion() override;
    QTreeWidget* TargetList() const override;
    void SetListsEnabled(bool enabled) override;

private:
    int replyTimeoutMs_ = 500;
};

}  // namespace vek
