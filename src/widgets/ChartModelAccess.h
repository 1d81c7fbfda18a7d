#pragma once
// What the chart drawing module reads of a chart, and its one entry. The
// module is loaded at run time and must need no symbol of the program, so
// everything here is inline: data, and virtual functions the program fills in.
#include <QBrush>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vek {

struct ChartAxisData {
    double min = 0;
    double max = 0;
    bool rangeSet = false;  // else the drawing fits the axis to the data
    QString titleText;
    QString labelFormat;  // printf style; empty: the drawing's own
};

class ChartModelAccess {
public:
    virtual ~ChartModelAccess() = default;

    virtual QString title() const = 0;
    virtual bool legendVisible() const = 0;
    // Empty: the drawing's own.
    virtual std::optional<QBrush> backgroundBrush() const = 0;
    virtual std::optional<QBrush> plotAreaBackgroundBrush() const = 0;
    virtual bool plotAreaBackgroundVisible() const = 0;
    virtual ChartAxisData leftAxis() const = 0;
    virtual ChartAxisData bottomAxis() const = 0;

    // Series are only ever added, each drawn against both axes.
    virtual int seriesCount() const = 0;
    virtual QString seriesName(int series) const = 0;
    // Empty: the drawing's pen for the series' place.
    virtual std::optional<QPen> seriesPen(int series) const = 0;
    virtual QList<QPointF> seriesPoints(int series) const = 0;

    // listener runs after changes of any of the above; several changes made
    // together may come as one call. An empty function stops the calls.
    virtual void setChangeListener(std::function<void()> listener) = 0;
};

// The module's entry: a drawing of model as a child widget of parent, or null.
// The drawing reads model until it is destroyed and clears the listener then.
using ChartViewFactory = QWidget* (*)(ChartModelAccess* model, QWidget* parent);
inline constexpr char kChartViewFactoryName[] = "vekCreateChartView";

// The module tells which version of the above it was built against; the
// program uses no module of another. Raise it with every change of this file.
using ChartModuleInterfaceQuery = int (*)();
inline constexpr char kChartModuleInterfaceName[] = "vekChartModuleInterface";
inline constexpr int kChartModuleInterfaceVersion = 1;

}  // namespace vek
