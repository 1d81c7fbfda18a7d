#pragma once
// The second ATSC-T modulator's page (type 0x94, made on first selection):
// a 24-byte block read from the frame's port and sent to the selected
// unit's, a status poll of four input locks and the input rate with its
// chart, a PSI parse job followed by the progress dialog, and the external
// pre-distortion and PSI editor dialogs.
// The controls wait for the frame's first use (see TfmDev); until then the
// pointers below are null.
#include "frames/TfmBlockFrame.h"
#include "frames/UnitViews.h"

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace vek {

class ChartSeries;
class TChartView;
class TYesNoShape;

class TfmD94 : public TfmBlockFrame {
    Q_OBJECT
public:
    static constexpr int kWireType = 0x94;
    static constexpr int kTreeKind = 0x94;
    static constexpr std::size_t kBlockSize = 24;
    static constexpr std::size_t kStatusSize = 8;
    static constexpr int kChartPoints = 25;
    static constexpr double kNoRate = -100;  // below the axis: drawn as nothing

    explicit TfmD94(QWidget* owner);

    // Reads only when the poll has seen the unit online; every activation
    // and deactivation starts the chart afresh.
    void SetActive(bool active) override;
    void LoadCaptions() override;
    void RefreshStatus() override;

    void btnParseClick();
    void btnNonLinearClick();
    void btnPsiEditorClick();
    // Tests shorten the parse's progress polling.
    int progressPollMs = 1000;

    QLineEdit* edtfrequency = nullptr;
    QCheckBox* chkSpecInvert = nullptr;
    QCheckBox* chkOutputEnable = nullptr;
    QCheckBox* chkDPD_Enable = nullptr;
    QComboBox* cbInputSelect = nullptr;
    QLineEdit* edtRfLevel = nullptr;
    QLineEdit* edtRfLevelOffset = nullptr;
    QComboBox* cbSystemUsedInterface = nullptr;
    QCheckBox* chkInsertTVCTEnable = nullptr;
    QCheckBox* chkInsertRRTEnable = nullptr;
    QLabel* lblfrequency = nullptr;
    QLabel* lblInputSelect = nullptr;
    QLabel* lblRfLevel = nullptr;
    QLabel* lblRfLevelOffset = nullptr;
    QLabel* lblSystemUsedInterface = nullptr;
    QLabel* lblBitrate = nullptr;
    QLineEdit* edtBitrate = nullptr;
    QGroupBox* gbLock = nullptr;
    std::array<TYesNoShape*, 4> lamps{};  // shaASI1, shaASI2, shaSMPTE1, shaSMPTE2
    std::array<QLabel*, 4> lampLabels{};
    TChartView* Chart1 = nullptr;
    ChartSeries* Series1 = nullptr;
    QPushButton* btnParse = nullptr;
    QPushButton* btnNonLinear = nullptr;
    QPushButton* btnPsiEditor = nullptr;

private:
    // The status reply a poll got (empty: none came).
    void ShowPolledStatus(const std::vector<std::uint8_t>& reply);
    void BuildControls();
    void RestartChart();
    void PlotRate(double mbps);

    UnitView statusLooks_;  // the locks and the rate as built, for another unit
    UnitView chartView_;    // the chart starts again for another unit
};

TfmDev* CreateD94Frame(QWidget* owner);

}  // namespace vek
