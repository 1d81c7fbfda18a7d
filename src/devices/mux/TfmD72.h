#pragma once
// The IP gateway transmitter (type 0x72, "IP GateWay Tx"): twelve IP outputs,
// each with its destination address, port and enable, and the unit's service
// address, read as small blocks behind one Get and Set; a real-time chart of
// the twelve output bitrates and their total.
// The controls wait for the frame's first use (see TfmDev).
#include "frames/TfmBlockFrame.h"
#include "frames/UnitViews.h"

#include <array>
#include <deque>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace vek {

class ChartSeries;
class TChartView;
class TIPEdit;

class TfmD72 : public TfmBlockFrame {
    Q_OBJECT
public:
    static constexpr int kTypeCode = 0x72;
    static constexpr int kOutputs = 12;
    static constexpr int kChartPoints = 25;
    static constexpr int kCounterWrap = 1000;
    static constexpr double kNoRate = -100;  // below the axis: drawn as nothing
    // Blocks of the group, in the order read and sent.
    static constexpr std::size_t kServiceBlock = 0;
    static constexpr std::size_t kFirstOutputBlock = 1;
    static constexpr std::size_t kEnableBlock = kFirstOutputBlock + kOutputs;

    explicit TfmD72(QWidget* owner);

    void LoadCaptions() override;
    // Plots the bitrates while the monitor tab is the one shown.
    void RefreshStatus() override;

    // The label of each chart point, oldest first; the point counter.
    const std::deque<int>& PointLabels() const { return labels_; }
    int PointCounter() const { return counter_; }
    // Wait of the monitor request; tests shorten it.
    int monitorTimeoutMs = 1000;

    // The enable rule: each output's address and port are editable only
    // while it is enabled.
    void cbIpEnable9Click();

    QTabWidget* pgc = nullptr;
    QWidget* tabIpSetting = nullptr;
    QWidget* tabMonitor = nullptr;
    std::array<QCheckBox*, kOutputs> cbIpEnable{};
    std::array<QLabel*, kOutputs> lblIp{};
    std::array<QWidget*, kOutputs> pnlIp{};
    std::array<TIPEdit*, kOutputs> ipOutput{};
    std::array<QLabel*, kOutputs> lblPort{};
    std::array<QLineEdit*, kOutputs> edtPort{};
    QGroupBox* gbUnicastSetting = nullptr;
    QLabel* lblUnicastIp = nullptr;
    QLabel* lblUnicastMask = nullptr;
    QWidget* pnlUnicastIp = nullptr;
    QWidget* pnlUnicastMark = nullptr;
    TIPEdit* ipUnicast = nullptr;
    TIPEdit* ipUnicastMask = nullptr;
    TChartView* Chart1 = nullptr;
    std::array<ChartSeries*, kOutputs + 1> Series{};  // Series1 (total), Series2..Series13 (outputs)

protected:
    bool ReadUnit() override;

private:
    void BuildControls();
    void BuildChart();
    void RestartChart();

    std::deque<int> labels_;
    int counter_ = 0;
    bool loaded_ = false;
    UnitView builtRows_;  // the IP rows enabled as captioned, for another unit
};

}  // namespace vek
