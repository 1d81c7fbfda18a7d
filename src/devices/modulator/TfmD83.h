#pragma once
// The ISDB-T modulator's page (type 0x83, made at start-up): a 128-byte block
// behind Get and Set on "Params" and "SFN setting" (both to the frame's
// port; Set reads the block again), three hierarchical layer rows, the
// network mode that decides which controls apply, alarm lamps and the four
// bit rates polled while the unit is online, the pre-distortion dialogs, and
// the pages of program layers and per-layer PID pass.
// The controls wait for the frame's first use (see TfmDev); until then the
// pointers below are null.
#include "frames/TfmBlockFrame.h"

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace vek {

class ChartSeries;
class IsdbPidPassPage;
class IsdbProgramLayerPage;
class TChartView;
class TYesNoShape;

class TfmD83 : public TfmBlockFrame {
    Q_OBJECT
public:
    static constexpr int kWireType = 0x83;
    static constexpr int kTreeKind = 0x83;
    static constexpr std::size_t kBlockSize = 128;
    static constexpr int kChartPoints = 25;
    static constexpr double kNoRate = -100;  // below the axis: drawn as nothing
    static constexpr int kSegmentsTotal = 13;

    explicit TfmD83(QWidget* owner);

    void LoadCaptions() override;
    void RefreshStatus() override;
    void SetImageList(const TImageList* images) override;
    void OnAddressChanged(bool changed) override;

    void tabParamsShow();
    void tabLayerShow();
    void TabMonitorShow();
    // The interleave lists take the mode's texts, keeping their positions.
    void cbchTransModeChange();
    void cbchNetModeChange();
    // The three segment counts must make 13; otherwise the lists turn red.
    void cbSeNumberChange();
    void edtnsSFNBroadcastAddrExit();
    void btnNonLinearClick();  // "Linear DPD"
    void Button2Click();       // "NonLinear DPD"

    // One layer row (A, B, C).
    struct LayerRow {
        QComboBox* interleave = nullptr;
        QCheckBox* partial = nullptr;
        QComboBox* modulation = nullptr;
        QComboBox* codeRate = nullptr;
        QComboBox* segments = nullptr;
        QLabel* label = nullptr;
    };
    std::array<LayerRow, 3> layers{};

    QTabWidget* PageControl1 = nullptr;
    QComboBox* cbchTSInputPort = nullptr;
    QComboBox* cbchNetMode = nullptr;
    QComboBox* cbchEXTCLKSel = nullptr;
    QComboBox* cbchTransMode = nullptr;
    QComboBox* cbchGuardInter = nullptr;
    QComboBox* cbchTransBW = nullptr;
    QLineEdit* edtnsSFNSIPInfor = nullptr;
    QLineEdit* edtnsSFNBroadcastAddr = nullptr;
    QLineEdit* edtnSFNADelayTime = nullptr;
    QLineEdit* edtnSFNFreqOffset = nullptr;
    QLineEdit* edtnsSFNOuputPower = nullptr;
    QLineEdit* edtnSFNManualOffset = nullptr;
    QLineEdit* edtnRFFreq = nullptr;
    QLineEdit* edtchRFATT = nullptr;
    QLineEdit* edtnIFFreq = nullptr;
    QLineEdit* edtnIFATT = nullptr;
    QLineEdit* edtnRF_Freq2 = nullptr;
    QLineEdit* edtnRF_ATT2 = nullptr;
    QLineEdit* edtnRF_LevelOffset = nullptr;
    QLineEdit* editSegNumberTotal = nullptr;
    QCheckBox* chkchDeMuxEnable = nullptr;
    QCheckBox* chkchModuOn = nullptr;
    QCheckBox* chkchSpecInvert = nullptr;
    QCheckBox* chkchLinearDPD = nullptr;
    QCheckBox* chkchNonLinearDPD = nullptr;
    QCheckBox* chkchInsertNIT = nullptr;
    QLineEdit* edtSFN_nEquID = nullptr;
    QLineEdit* edtSFN_nIIPPID = nullptr;
    QLineEdit* edtSFN_nMaxDelay = nullptr;
    QLineEdit* edtSFN_nTimeOffset = nullptr;
    QLineEdit* edtSFN_nTSDelay = nullptr;
    QLineEdit* edtSFN_nLocalDelayOffset = nullptr;
    QCheckBox* chkSFN_chStaticDelayFlag = nullptr;
    QCheckBox* chkSFN_chTimePlarity = nullptr;
    QPushButton* btnGetSfn = nullptr;
    QPushButton* btnSetSfn = nullptr;
    QPushButton* btnNonLinear = nullptr;
    QPushButton* Button2 = nullptr;
    // Bits 0..8 and 15 of the alarm word; nullptr where a bit has no lamp.
    std::array<TYesNoShape*, 16> alarmLamps{};
    TChartView* Chart1 = nullptr;
    std::array<ChartSeries*, 4> series{};  // Series1 (input) .. Series4 (layer C)
    std::array<QLineEdit*, 4> rateEdits{};  // edtRate_InputAll, edtRate_A, edtRate_B, edtRate_C
    IsdbProgramLayerPage* layerPage = nullptr;
    IsdbPidPassPage* pidPassPage = nullptr;
    // Tests shorten the status requests' waits.
    int alarmTimeoutMs = 1000;
    int rateTimeoutMs = 200;

protected:
    bool ReadUnit() override;
    BlockBinding::SetResult WriteUnit() override;

private:
    // The alarm and rate replies a poll got (empty: none came).
    void ShowPolledStatus(const std::vector<std::uint8_t>& alarmReply, const std::vector<std::uint8_t>& rateReply);
    void BuildControls();
    QWidget* BuildParamsPage();
    QWidget* BuildSfnPage();
    QWidget* BuildMonitorPage();
    void BindBlock();
    // The segment total, interleave texts and network-mode rule of the block shown.
    void FollowShownBlock();
    void ShowAlarms(std::uint16_t alarms);
    void ShowPower(std::uint16_t power);
    void PlotRates(const std::array<std::uint32_t, 4>& rates);
    void FillInterleave(int mode);

    // Controls each network mode enables or disables.
    std::vector<QWidget*> layerControls_;
    std::vector<QWidget*> sfnControls_;
    std::vector<QWidget*> modeControls_;
};

TfmDev* CreateD83Frame(QWidget* owner);

}  // namespace vek
