/*
 * Keeps a chart's titles, brushes, axes and series in the view and hands them to a separately
 * loaded drawing through a read-only access object. Setters on the view, its axes and its added
 * series end in modelChanged(), which queues one call of the listener registered through that
 * object. The first show event loads the module and creates the drawing, or puts a line of text in
 * its place. On destruction the drawing has to go before the model it reads.
 */
#include "widgets/LineChart.h"

#include "platform/Guard.h"
#include "widgets/ChartModule.h"
#include "widgets/NamedWidgets.h"

#include <QVBoxLayout>

namespace vek {

ChartSeries::ChartSeries(QObject* parent) : QObject(parent) {}

void ChartSeries::setName(const QString& name)
{
    if (name == name_)
        return;
    name_ = name;
    emit changed();
}

void ChartSeries::setPen(const QPen& pen)
{
    pen_ = pen;
    emit changed();
}

void ChartSeries::setColor(const QColor& color)
{
    // Without a pen of its own the series starts from a default QPen, so setting only a colour
    // also fixes width and style and ends the drawing's free choice of pen.
    QPen pen = pen_.value_or(QPen());
    pen.setColor(color);
    setPen(pen);
}

void ChartSeries::append(const QPointF& point)
{
    points_.append(point);
    emit changed();
}

void ChartSeries::replace(const QList<QPointF>& points)
{
    points_ = points;
    emit changed();
}

void ChartSeries::remove(int index)
{
    if (index < 0 || index >= count())
        return;
    points_.removeAt(index);
    emit changed();
}

void ChartSeries::clear()
{
    if (points_.isEmpty())
        return;
    points_.clear();
    emit changed();
}

void ChartAxis::setRange(double min, double max)
{
    if (min > max)
        return;
    // rangeSet_ is part of the test because both limits start at 0: a first setRange(0, 0) must
    // still count as a range being set.
    if (rangeSet_ && min == min_ && max == max_)
        return;
    min_ = min;
    max_ = max;
    rangeSet_ = true;
    emit changed();
}

void ChartAxis::setTitleText(const QString& text)
{
    titleText_ = text;
    emit changed();
}

void ChartAxis::setLabelFormat(const QString& format)
{
    labelFormat_ = format;
    emit changed();
}

// The view as the drawing module reads it.
class TChartView::Access final : public ChartModelAccess {
public:
    explicit Access(TChartView& view) : view_(view) {}

    QString title() const override { return view_.title_; }
    bool legendVisible() const override { return view_.legendVisible_; }
    std::optional<QBrush> backgroundBrush() const override { return view_.backgroundBrush_; }
    std::optional<QBrush> plotAreaBackgroundBrush() const override { return view_.plotAreaBrush_; }
    bool plotAreaBackgroundVisible() const override { return view_.plotAreaVisible_; }
    ChartAxisData leftAxis() const override { return Data(*view_.leftAxis_); }
    ChartAxisData bottomAxis() const override { return Data(*view_.bottomAxis_); }

    int seriesCount() const override { return static_cast<int>(view_.series_.size()); }
    // The series index must lie in 0 to seriesCount() - 1; at() does no fallback for others.
    QString seriesName(int series) const override { return view_.series_.at(series)->name(); }
    std::optional<QPen> seriesPen(int series) const override { return view_.series_.at(series)->pen(); }
    QList<QPointF> seriesPoints(int series) const override { return view_.series_.at(series)->points(); }

    // The listener is kept in the view, where modelChanged() calls it; an empty function stops the
    // notifications.
    void setChangeListener(std::function<void()> listener) override { view_.listener_ = std::move(listener); }

private:
    static ChartAxisData Data(const ChartAxis& axis)
    {
        return {axis.min(), axis.max(), axis.rangeSet(), axis.titleText(), axis.labelFormat()};
    }

    TChartView& view_;
};

TChartView::TChartView(QWidget* parent)
    : QWidget(parent),
      layout_(new QVBoxLayout(this)),
      leftAxis_(new ChartAxis(this)),
      bottomAxis_(new ChartAxis(this)),
      access_(std::make_unique<Access>(*this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    // Takes the room a chart takes, drawn or not yet.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Axis setters know nothing of the view; their changed signal is what brings them to
    // modelChanged().
    for (ChartAxis* axis : {leftAxis_, bottomAxis_})
        connect(axis, &ChartAxis::changed, this, &TChartView::modelChanged);
}

TChartView::~TChartView()
{
    // The drawing reads the model until it is gone.
    delete drawing_.data();
    // The destructor body runs before the members are destroyed, while QWidget deletes remaining
    // children only after them. Left to QWidget, the drawing would outlive access_ and the series
    // list.
    listener_ = nullptr;
}

void TChartView::setTitle(const QString& title)
{
    title_ = title;
    modelChanged();
}

void TChartView::setLegendVisible(bool visible)
{
    legendVisible_ = visible;
    modelChanged();
}

void TChartView::setBackgroundBrush(const QBrush& brush)
{
    backgroundBrush_ = brush;
    modelChanged();
}

void TChartView::setPlotAreaBackgroundBrush(const QBrush& brush)
{
    plotAreaBrush_ = brush;
    modelChanged();
}

void TChartView::setPlotAreaBackgroundVisible(bool visible)
{
    plotAreaVisible_ = visible;
    modelChanged();
}

void TChartView::addSeries(ChartSeries* series)
{
    // Adding a series twice would list it twice and connect its signal twice.
    if (!series || series_.contains(series))
        return;
    // As a child object the series is deleted with the view. series_ holds plain pointers, so a
    // listed series has to live as long as the view does.
    series->setParent(this);
    series_.append(series);
    connect(series, &ChartSeries::changed, this, &TChartView::modelChanged);
    modelChanged();
}

void TChartView::modelChanged()
{
    // A poll changes the points several times in a row: one redraw for all.
    if (!listener_ || updatePending_)
        return;
    // Set before queuing, so three appends in one handler queue one call: the second and third
    // return above.
    updatePending_ = true;
    QMetaObject::invokeMethod(this, Guarded([this] {
                                  // Cleared before the listener runs, so a change made during the
                                  // redraw queues another one instead of being lost.
                                  updatePending_ = false;
                                  // The listener may have been removed between queuing and this
                                  // call.
                                  if (listener_)
                                      listener_();
                              }),
                              Qt::QueuedConnection);
}

void TChartView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (drawingTried_)
        return;
    // Set before the attempt, so a failed load is not repeated each time the view is hidden and
    // shown again.
    drawingTried_ = true;
    RunGuarded([this] { createDrawing(); });
}

void TChartView::createDrawing()
{
    const ChartModuleEntry module = LoadChartModule();
    // A module without a create function and one whose create returns null both end in the message
    // below; the module's own error text is preferred when it has one.
    QWidget* drawing = module.create ? module.create(access_.get(), this) : nullptr;
    if (!drawing) {
        const QString reason = module.error.isEmpty() ? QStringLiteral("the chart module made no drawing") : module.error;
        QLabel* line = NamedLabel(this, "lblChartUnavailable", QStringLiteral("Chart not available: ") + reason);
        line->setWordWrap(true);
        layout_->addWidget(line);
        line->show();
        return;
    }
    // A QPointer turns null if the drawing is deleted elsewhere, which keeps the delete in the
    // destructor valid.
    drawing_ = drawing;
    layout_->addWidget(drawing);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    drawing->show();
}

}  // namespace vek
