#pragma once
// The real-time output monitor: a chart of the last 25 bitrate samples (Mbps)
// and boxes with the current program count, the current bitrate and the
// highest bitrate of the unit shown.
//
//   fmMonitor->LoadCaptions();  fmMonitor->ResetChart();     // when monitoring starts
//   fmMonitor->AddSample(programCount, bitrateKbps);          // on each poll
//   fmMonitor->Forget();                                      // another unit
#include <QWidget>

class QLineEdit;

namespace vek {

class ChartAxis;
class ChartSeries;
class TChartView;

class TfmMonitor1Out : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPoints = 25;

    explicit TfmMonitor1Out(QWidget* parent = nullptr);

    // Chart title "Realtime Monitor"; the three boxes empty.
    void LoadCaptions();
    // Placeholder points below the visible range: the chart starts empty and
    // scrolls a window of that many samples.
    void ResetChart(int points = kPoints);
    void AddSample(int programCount, int bitrateKbps);
    // The top of the bitrate axis (Mbps).
    void SetLeftAxisMax(double mbps);

    // Another unit: the boxes empty, the chart and the highest bitrate start again.
    void Forget();
    // The highest bitrate (kbit/s) given since the last Forget.
    int MaxBitrate() const { return maxBitrateKbps_; }

    QLineEdit* edtCurPrgCount;
    QLineEdit* edtCurStream;
    QLineEdit* edtMaxStream;
    TChartView* Chart1;
    ChartSeries* Series1;

private:
    ChartAxis* timeAxis_;
    ChartAxis* valueAxis_;
    int maxBitrateKbps_ = 0;
};

}  // namespace vek
