// The chart drawing module: the only code that links Qt Charts. The program
// loads it when it shows its first chart; it reads the chart through
// ChartModelAccess and needs nothing else of the program.
#include "widgets/ChartModelAccess.h"

#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLineSeries>
#include <QValueAxis>

#include <vector>

namespace {

void Apply(QValueAxis* axis, const vek::ChartAxisData& data)
{
    if (data.rangeSet)
        axis->setRange(data.min, data.max);
    axis->setTitleText(data.titleText);
    if (!data.labelFormat.isEmpty())
        axis->setLabelFormat(data.labelFormat);
}

class DrawnChart final : public QChartView {
public:
    // Made with its chart: a view made without one makes a chart of its own
    // that setChart would leave behind.
    DrawnChart(vek::ChartModelAccess* model, QWidget* parent)
        : DrawnChart(model, new QChart, parent)
    {
    }

    ~DrawnChart() override { model_->setChangeListener(nullptr); }

private:
    // The view owns the chart, the chart its series and axes.
    DrawnChart(vek::ChartModelAccess* model, QChart* chart, QWidget* parent)
        : QChartView(chart, parent), model_(model), chart_(chart), left_(new QValueAxis), bottom_(new QValueAxis)
    {
        setObjectName(QStringLiteral("chartDrawing"));
        chart_->addAxis(left_, Qt::AlignLeft);
        chart_->addAxis(bottom_, Qt::AlignBottom);
        Sync();
        model_->setChangeListener([this] { Sync(); });
    }

    void Sync()
    {
        chart_->setTitle(model_->title());
        chart_->legend()->setVisible(model_->legendVisible());
        if (const auto brush = model_->backgroundBrush())
            chart_->setBackgroundBrush(*brush);
        if (const auto brush = model_->plotAreaBackgroundBrush())
            chart_->setPlotAreaBackgroundBrush(*brush);
        chart_->setPlotAreaBackgroundVisible(model_->plotAreaBackgroundVisible());
        Apply(left_, model_->leftAxis());
        Apply(bottom_, model_->bottomAxis());

        const int count = model_->seriesCount();
        while (static_cast<int>(series_.size()) < count) {
            auto* series = new QLineSeries;
            chart_->addSeries(series);  // takes the theme's pen for its place
            series->attachAxis(left_);
            series->attachAxis(bottom_);
            series_.push_back(series);
        }
        int drawnPoints = 0;
        for (int i = 0; i < count; ++i) {
            QLineSeries* series = series_[static_cast<std::size_t>(i)];
            series->setName(model_->seriesName(i));
            if (const auto pen = model_->seriesPen(i))
                series->setPen(*pen);
            series->replace(model_->seriesPoints(i));
            drawnPoints += series->count();
        }
        // What the chart holds now, for whoever checks the drawing from outside.
        setProperty("drawnPoints", drawnPoints);
        setProperty("drawnTitle", chart_->title());
    }

    vek::ChartModelAccess* model_;
    QChart* chart_;
    QValueAxis* left_;
    QValueAxis* bottom_;
    std::vector<QLineSeries*> series_;
};

}  // namespace

extern "C" Q_DECL_EXPORT int vekChartModuleInterface() { return vek::kChartModuleInterfaceVersion; }

extern "C" Q_DECL_EXPORT QWidget* vekCreateChartView(vek::ChartModelAccess* model, QWidget* parent)
{
    if (!model)
        return nullptr;
    return new DrawnChart(model, parent);
}
