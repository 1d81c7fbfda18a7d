#pragma once
// The analog TV modulator (tree kind 10) on its serial bus. Set buttons ask
// one value each and read the unit back on acknowledgement; while shown, a
// 5 s poll reads status, carriers, version, equipment, SMC type, P/N and date
// code. The probe runs on the monitor thread and touches no widget: it only
// uses the link, whose lock keeps it apart from the UI thread's exchanges.
#include "devices/modulator/AnalogModLink.h"
#include "frames/TfmDev.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class QLabel;
class QPushButton;
class QSpinBox;
class QGroupBox;

namespace vek {

class TfmAnalogModulator : public TfmDev {
    Q_OBJECT
public:
    static constexpr int kPollMs = 5000;

    explicit TfmAnalogModulator(QWidget* owner);

    void SetAddress(const std::string& ip, int port) override;
    void LoadCaptions() override;
    bool CheckDeviceType(const std::string& ip, int port) override;
    void OnMainClose() override;

    void PollStatus();
    void ClearReadings();
    int DeviceAddress() const { return deviceAddress_; }
    int PollFailures() const { return pollFailures_; }
    AnalogModLink& Link() { return link_; }

    QPushButton *SpeedButton9{}, *SpeedButton12{}, *SpeedButton13{}, *SpeedButton15{}, *SpeedButton16{}, *SpeedButton17{},
        *SpeedButton18{}, *SpeedButton19{};
    // Set row.
    QLabel *Label48{}, *Label55{}, *Label107{}, *Label109{}, *Label110{}, *Label49{}, *Label143{}, *Label144{};
    // Read area.
    QLabel *Label117{}, *Label120{}, *Label121{}, *Label123{}, *Label125{}, *Label127{}, *Label132{}, *Label131{}, *Label133{},
        *Label146{}, *Label148{}, *Label129{}, *Label130{}, *Label128{};
    QSpinBox *edtAttLo{}, *edtAttHi{}, *edtAudioLo{}, *edtAudioHi{};

private:
    struct SetCommand;
    void BuildControls();
    void ShowCaptions();
    void RunSet(const SetCommand& command);
    void SetAddressClick();
    // The serial port took no request: the operator learns why nothing changed.
    void TellNotWritten();
    void ChoosePortClick();
    void SendAddress();
    // On the open port; false when the exchange ended at the queue limit.
    bool ReadBackChannel();
    void ReadBackIdentity();
    // A read on the open port: its data when the reply passes; overflow set
    // when the queue limit ended the exchange.
    std::optional<std::vector<std::uint8_t>> Read(std::uint8_t command, int m, int limit, bool& overflow);
    void ShowStatus(std::span<const std::uint8_t> data, bool toSetRow, bool coloured);
    void ShowCarriers(std::span<const std::uint8_t> data);

    AnalogModLink link_;
    int pollFailures_ = 0;
    int deviceAddress_ = 0;
    // The attenuation bounds kept between runs, shown once the page is built.
    int attLo_ = 0;
    int attHi_ = 16;
    QLabel* labelCaptions_[13] = {};
    QGroupBox *GroupBox29 = nullptr, *GroupBox35 = nullptr;
};

}  // namespace vek
