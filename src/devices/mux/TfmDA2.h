#pragma once
// The tuner-to-IP gateway page (type 0xA2, "QM-196K"): eight channels, each a
// tuner (its panel by the type the unit reports) or an ASI input sent to an
// IP destination (TfmOutput_param), the unit's data IP and MAC, and per
// channel lock and overflow lamps and level gauges. All of it is one 676-byte
// block behind Get and Set (TunerGatewayBlock.h). The controls wait for the
// frame's first use (see TfmDev).
#include "frames/TfmBlockFrame.h"
#include "widgets/TunerSlot.h"

#include <array>
#include <vector>

class QLineEdit;
class QTabWidget;

namespace vek {

class TIPEdit;
class TYesNoShape;
class TfmOutput_param;

class TfmDA2 : public TfmBlockFrame {
    Q_OBJECT
public:
    static constexpr int kTypeCode = 0xA2;
    static constexpr int kChannels = 8;

    explicit TfmDA2(QWidget* owner);
    ~TfmDA2() override;

    void LoadCaptions() override;
    void RefreshStatus() override;

    // Waits of the page's requests, shortened by tests on a silent unit.
    void SetReplyWaits(int ms);

    QTabWidget* pgcInOut = nullptr;
    QWidget* tabIn = nullptr;
    QWidget* tabOut = nullptr;
    QTabWidget* pgcTuner = nullptr;
    std::array<QWidget*, kChannels> tabChannel{};
    std::array<TunerSlot, kChannels> tuners{};
    std::array<TfmOutput_param*, kChannels> outputs{};
    QWidget* pnlDataIP = nullptr;
    TIPEdit* dataIp = nullptr;
    std::array<QLineEdit*, 6> edtMac{};
    std::array<TYesNoShape*, kChannels> lockLamps{};      // shaTuner1..6, shaASI1..2
    std::array<TYesNoShape*, kChannels> overflowLamps{};  // ...Overflow

private:
    // The status block a poll got (empty: none came).
    void ShowPolledStatus(const std::vector<std::uint8_t>& block);
    void BuildControls();
    void BuildInputTab();
    void BuildParametersTab();
    std::vector<BoundField> Fields();

    // Each channel's tuner type as the last Get showed it.
    std::array<std::uint8_t, kChannels> types_{};
    int statusWaitMs_ = 500;
    UnitView builtLooks_;  // the lamps as built for another unit
};

TfmDev* CreateDA2Frame(QWidget* owner);

}  // namespace vek
