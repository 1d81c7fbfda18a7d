#pragma once
// The card's bitrate monitor: two lines of the last 25 readings of one IP
// input (total and valid rate) or one QAM channel (effective rate), one
// reading per poll tick, read through the card's status requests.
#include "devices/ipqam/CardPagePlugs.h"
#include "frames/UnitViews.h"

#include <QWidget>

#include <optional>
#include <utility>

class QComboBox;
class QLabel;

namespace vek {

class ChartAxis;
class ChartSeries;
class TChartView;

class CardBitrateMonitor : public QWidget, public MonitorPlug {
    Q_OBJECT
public:
    static constexpr int kPoints = 25;
    // Where a line sits while it has no reading: below the axis, out of sight.
    static constexpr double kNoReading = -100.0;

    CardBitrateMonitor(const IpqamMember& member, QWidget* parent);

    QWidget* Widget() override { return this; }
    void Bind(const CardContext& context) override;
    void InitDirection() override;
    void AddSample() override;

    void cbDirectionChange();
    void FillChannelList();
    void ResetChart();
    int Direction() const { return direction_; }

    QWidget* Panel1;
    QComboBox* cbDirection;
    QComboBox* cbCh;
    QLabel* Label1;
    QLabel* Label2;
    QWidget* Panel2;
    TChartView* Chart1;
    ChartSeries* Series1;
    ChartSeries* Series2;

private:
    // (first line, second line) in Mbit/s; nothing when no reading came.
    std::optional<std::pair<double, double>> ReadOutput(int item);
    std::optional<std::pair<double, double>> ReadInput(int input);

    const IpqamMember& member_;
    CardContext context_;
    int direction_ = -1;
    ChartAxis* sampleAxis_;
    UnitView builtLooks_;
};

}  // namespace vek
