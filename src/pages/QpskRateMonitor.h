#pragma once
// The QPSK page's "Realtime Monitor" tab: a chart of the latest 25 output
// rates (Mbit/s) and the current and highest rate. The highest rate is one
// for the process, kept from start-up to exit unless another unit is shown:
// one unit's peak is no peak of the next.
//
//   monitor->ResetChart();       // the tab changed: an empty chart
//   monitor->AddRate(512);       // one tick: "0.512", one more point
#include <QWidget>

#include <cstdint>

class QLineEdit;

namespace vek {

class ChartSeries;
class TChartView;

class QpskRateMonitor : public QWidget {
public:
    static constexpr int kPoints = 25;

    explicit QpskRateMonitor(QWidget* parent);

    void LoadCaptions();
    // Placeholder points below the axis, so the chart starts empty and
    // scrolls a window of that many values.
    void ResetChart(int points = kPoints);
    // Another unit: no rate, no highest one, an empty chart.
    void ForgetUnit();
    // Shows the rate and the highest one, and draws the rate as the newest point.
    void AddRate(std::int64_t kbps);

    static double HighestMbps();

    TChartView* Chart1;
    ChartSeries* Series1;
    QLineEdit* edtCurStream;
    QLineEdit* edtMaxStream;
};

}  // namespace vek
