#pragma once
// The real-time monitor of the two-output multiplexers: program count,
// current and highest bitrate of outputs A and B, and a chart of the last
// 25 samples of each. The highest rates are those of the unit shown, kept
// per device type until another unit is shown.
//
//   fmMonitor->LoadCaptions();  fmMonitor->ResetChart();   // on activation
//   fmMonitor->AddSample(ParseTwoOutputMonitor(reply));     // on each poll
//   fmMonitor->Forget();                                    // another unit
#include "core/MuxItemText.h"

#include <QWidget>

#include <utility>

class QLineEdit;

namespace vek {

class ChartSeries;
class TChartView;

class TfmMonitor2Out : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPoints = 25;

    TfmMonitor2Out(int devType, QWidget* parent = nullptr);

    void LoadCaptions();
    // 25 placeholder points of -100 in each series: the chart starts empty.
    void ResetChart();
    void AddSample(const TwoOutputSample& sample);

    // Shown Mbps = rate x factor x 0.001; the factor is 8 unless a unit counts otherwise.
    void SetRateFactor(int factor) { rateFactor_ = factor; }

    // Another unit: the boxes empty, the chart and the highest rates start again.
    void Forget();
    // Highest rates (after the formula) of A and B of the unit shown.
    std::pair<int, int> MaxRates() const;

    QLineEdit* edtCurPrgCount1;
    QLineEdit* edtCurStream1;
    QLineEdit* edtMaxStream1;
    QLineEdit* edtCurPrgCount2;
    QLineEdit* edtCurStream2;
    QLineEdit* edtMaxStream2;
    TChartView* Chart1;
    ChartSeries* Series1;
    ChartSeries* Series2;

private:
    double Mbps(int rate) const;

    int devType_;
    int rateFactor_ = 8;
};

}  // namespace vek
