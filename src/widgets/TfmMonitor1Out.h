#pragma once
// The real-time output monitor: a chart of the last 25 bitrate samples (Mbps)
// and boxes with the current program count, the current bitrate and the
// highest bitrate seen by any monitor of the process.
//
//   fmMonitor->LoadCaptions();  fmMonitor->ResetChart();     // when monitoring starts
//   fmMonitor->AddSample(programCount, bitrateKbps);          // on each poll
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

    // The highest bitrate (kbit/s) any monitor has been given; never lowered.
    static int SharedMaxBitrate();

    QLineEdit* edtCurPrgCount;
    QLineEdit* edtCurStream;
    QLineEdit* edtMaxStream;
    TChartView* Chart1;
    ChartSeries* Series1;

private:
    ChartAxis* timeAxis_;
    ChartAxis* valueAxis_;
};

}  // namespace vek
