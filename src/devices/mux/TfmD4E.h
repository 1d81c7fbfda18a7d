#pragma once
// The four-tuner transmux page (type 0x4E, "QM-195K"): the transmux page
// (TfmD85) whose four inputs are each ASI, IP or a DVB-C, DVB-S/S2 or DVB-T
// tuner, shown on a panel by the type the unit reports, and whose QAM output
// and tuner records are one 170-byte block (core/FourTunerTransMux.h). The
// poll lights the inputs' lock, TS lock and overflow lamps and moves every
// panel's level gauges. TS id and network id read and write in hexadecimal.
#include "devices/mux/TfmD85.h"
#include "frames/UnitViews.h"
#include "widgets/TunerSlot.h"

#include <array>

namespace vek {

class TfmD4E : public TfmD85 {
    Q_OBJECT
public:
    static constexpr int kD4ETypeCode = 0x4E;
    static constexpr int kChannels = 4;

    explicit TfmD4E(QWidget* owner);

    void btnSetInputClick() override;
    void edtD4ESymbolRateExit();
    // Wait of the status and bitrate reads, shortened by tests.
    void SetStatusWait(int ms);

    QTabWidget* pgcInOut = nullptr;
    QWidget* tabIn = nullptr;
    QWidget* tabOut = nullptr;
    QTabWidget* pgcTuner = nullptr;
    std::array<QWidget*, kChannels> tabChannel{};
    std::array<TunerSlot, kChannels> tuners{};
    QWidget* PnlInStatus = nullptr;
    std::array<TYesNoShape*, kChannels> tsLockedLamps{};
    std::array<TYesNoShape*, kChannels> overflowLamps{};
    QLineEdit* edtin_attenuation = nullptr;
    QComboBox* cbConstellation = nullptr;
    // Kept hidden: the unit's values still travel in the block.
    QComboBox* cbsrc_interface = nullptr;
    QComboBox* cbbandwith = nullptr;
    QCheckBox* chkEnableInsertNIT = nullptr;
    std::array<QCheckBox*, kChannels> chk_output_switch{};

protected:
    void BuildParametersPage() override;
    void LoadInputCaptions() override;
    void ClearInputControls() override;
    void PollInputStatus() override;
    bool ReadOutputBitrate(int& programs, int& bitrate) override;

private:
    QWidget* BuildOutTab();
    std::vector<BoundField> Fields();
    void ShowInputTypes(std::span<const std::uint8_t> types);

    // Each channel's input type as the last Get showed it.
    std::array<std::uint8_t, kChannels> types_{};
    // The poll's own copy: the block Set writes stays as Get read it.
    BlockBinding statusBlock_;
    int bitrateWaitMs_ = 100;
    UnitView builtLamps_;   // the channel lamps as built, for another unit
    UnitView builtInput_;   // the input kind as captioned, for another unit
};

const TransMuxProfile& D4EProfile();
TfmDev* CreateD4EFrame(QWidget* owner);

}  // namespace vek
