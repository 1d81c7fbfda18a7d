#pragma once
// A line chart whose data lives here and whose drawing (Qt Charts) is loaded
// with the first chart shown, so a program that shows no chart never maps it.
//
//   auto* view = new TChartView(parent);
//   auto* series = new ChartSeries;
//   view->addSeries(series);             // drawn against the left and bottom axis
//   view->leftAxis()->setRange(0, 100);
//   series->append(0, 42);
//
// Before the first show nothing is drawn; from then on every change reaches
// the drawing. Without the module the view shows one line saying why.
#include <QColor>
#include <QList>
#include <QObject>
#include <QPen>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace vek {

// The points of one line, as a line series keeps them.
class ChartSeries : public QObject {
    Q_OBJECT
public:
    explicit ChartSeries(QObject* parent = nullptr);

    QString name() const { return name_; }
    void setName(const QString& name);
    // The drawing's pen for the series' place until one is set.
    std::optional<QPen> pen() const { return pen_; }
    void setPen(const QPen& pen);
    // Sets the colour of the pen, keeping its width and style.
    void setColor(const QColor& color);

    int count() const { return static_cast<int>(points_.size()); }
    const QPointF& at(int index) const { return points_.at(index); }
    QList<QPointF> points() const { return points_; }
    void append(qreal x, qreal y) { append(QPointF(x, y)); }
    void append(const QPointF& point);
    void replace(const QList<QPointF>& points);
    // An index outside the points changes nothing.
    void remove(int index);
    void clear();

signals:
    void changed();

private:
    QString name_;
    std::optional<QPen> pen_;
    QList<QPointF> points_;
};

// A value axis: its range, title and label format.
class ChartAxis : public QObject {
    Q_OBJECT
public:
    explicit ChartAxis(QObject* parent = nullptr) : QObject(parent) {}

    double min() const { return min_; }
    double max() const { return max_; }
    // A minimum above the maximum is refused; until a range is set the
    // drawing fits the axis to the data.
    void setRange(double min, double max);
    void setMin(double min) { setRange(min, std::max(max_, min)); }
    void setMax(double max) { setRange(std::min(min_, max), max); }
    bool rangeSet() const { return rangeSet_; }

    QString titleText() const { return titleText_; }
    void setTitleText(const QString& text);
    QString labelFormat() const { return labelFormat_; }
    void setLabelFormat(const QString& format);

signals:
    void changed();

private:
    double min_ = 0;
    double max_ = 0;
    bool rangeSet_ = false;
    QString titleText_;
    QString labelFormat_;
};

class TChartView : public QWidget {
    Q_OBJECT
public:
    explicit TChartView(QWidget* parent = nullptr);
    ~TChartView() override;

    QString title() const { return title_; }
    void setTitle(const QString& title);
    bool legendVisible() const { return legendVisible_; }
    void setLegendVisible(bool visible);
    void setBackgroundBrush(const QBrush& brush);
    void setPlotAreaBackgroundBrush(const QBrush& brush);
    void setPlotAreaBackgroundVisible(bool visible);

    ChartAxis* leftAxis() const { return leftAxis_; }
    ChartAxis* bottomAxis() const { return bottomAxis_; }
    // The view takes the series over.
    void addSeries(ChartSeries* series);
    const QList<ChartSeries*>& series() const { return series_; }

    // The module's drawing; null before the first show and when it failed.
    QWidget* drawing() const { return drawing_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Access;

    void modelChanged();
    void createDrawing();

    QVBoxLayout* layout_;
    ChartAxis* leftAxis_;
    ChartAxis* bottomAxis_;
    QList<ChartSeries*> series_;
    QString title_;
    bool legendVisible_ = true;
    std::optional<QBrush> backgroundBrush_;
    std::optional<QBrush> plotAreaBrush_;
    bool plotAreaVisible_ = false;

    std::unique_ptr<Access> access_;
    std::function<void()> listener_;
    bool updatePending_ = false;
    bool drawingTried_ = false;
    QPointer<QWidget> drawing_;
};

}  // namespace vek
