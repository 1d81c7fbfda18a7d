/*
 * Checks a chart's data model on its own, then the widget that draws it through a module loaded at
 * run time. The series and axis tests run tables of edits on fresh objects and compare the
 * resulting state. The view tests build a widget through the fixture, show it and look for either
 * the drawing or the text line that stands in when loading fails. They share the module loader's
 * folder list, which belongs to the whole process, so the fixture sets it before and after each
 * test. Edits are checked in the drawing only after events have been processed.
 */
#include "widgets/LineChart.h"

#include "widgets/ChartModule.h"

#include <QCoreApplication>
#include <QFile>
#include <QGraphicsView>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vek;

namespace {

const QList<QPointF> kThree = {{0, 1}, {1, 2}, {2, 3}};

}  // namespace

TEST(ChartSeries, EditsKeepThePointsInOrderAndTellOnlyOfRealChanges)
{
    const struct {
        const char* what;
        QList<QPointF> before;
        std::function<void(ChartSeries&)> edit;
        QList<QPointF> after;
        // Number of changed signals the edit must cause. An edit that alters nothing, such as
        // removing index 3 of three points or clearing an empty series, must stay silent.
        int changes;
    } cases[] = {
        {"append", {{0, 1}}, [](ChartSeries& s) { s.append(1, 5); }, {{0, 1}, {1, 5}}, 1},
        {"remove first", kThree, [](ChartSeries& s) { s.remove(0); }, {{1, 2}, {2, 3}}, 1},
        {"remove last", kThree, [](ChartSeries& s) { s.remove(2); }, {{0, 1}, {1, 2}}, 1},
        {"remove past the end", kThree, [](ChartSeries& s) { s.remove(3); }, kThree, 0},
        {"remove before the start", kThree, [](ChartSeries& s) { s.remove(-1); }, kThree, 0},
        {"remove from none", {}, [](ChartSeries& s) { s.remove(0); }, {}, 0},
        {"replace", kThree, [](ChartSeries& s) { s.replace({{7, 8}}); }, {{7, 8}}, 1},
        {"clear", kThree, [](ChartSeries& s) { s.clear(); }, {}, 1},
        {"clear none", {}, [](ChartSeries& s) { s.clear(); }, {}, 0},
    };
    for (const auto& c : cases) {
        ChartSeries series;
        series.replace(c.before);
        // The spy starts after replace has put the starting points in, so only the signals of the
        // tested edit are counted.
        QSignalSpy changed(&series, &ChartSeries::changed);
        c.edit(series);
        EXPECT_EQ(series.points(), c.after) << c.what;
        EXPECT_EQ(series.count(), c.after.size()) << c.what;
        EXPECT_EQ(changed.count(), c.changes) << c.what;
    }
}

TEST(ChartSeries, ColourChangesThePenAndKeepsItsWidth)
{
    ChartSeries series;
    EXPECT_FALSE(series.pen().has_value()) << "the drawing chooses until a pen is set";
    // A width of 2 differs from QPen's default of 1, so the last check would notice if setColor
    // built a new pen instead of recolouring this one.
    series.setPen(QPen(Qt::red, 2));
    series.setColor(Qt::blue);
    ASSERT_TRUE(series.pen().has_value());
    EXPECT_EQ(series.pen()->color(), QColor(Qt::blue));
    EXPECT_EQ(series.pen()->width(), 2);
}

TEST(ChartAxis, RangeEditsRefuseAMinimumAboveTheMaximum)
{
    // Expected limits after one edit of an axis at 0 to 100. setRange with reversed limits is
    // refused whole, while setMax and setMin keep the new value and pull the other limit along:
    // setMax(-10) gives -10 to -10, setMin(120) gives 120 to 120.
    const struct {
        const char* what;
        std::function<void(ChartAxis&)> edit;
        double min, max;
    } cases[] = {
        {"range", [](ChartAxis& a) { a.setRange(-5, 70); }, -5, 70},
        {"reversed range", [](ChartAxis& a) { a.setRange(70, -5); }, 0, 100},
        {"max above min", [](ChartAxis& a) { a.setMax(160); }, 0, 160},
        {"max below min lowers min", [](ChartAxis& a) { a.setMax(-10); }, -10, -10},
        {"min above max raises max", [](ChartAxis& a) { a.setMin(120); }, 120, 120},
    };
    for (const auto& c : cases) {
        ChartAxis axis;
        axis.setRange(0, 100);
        c.edit(axis);
        EXPECT_EQ(axis.min(), c.min) << c.what;
        EXPECT_EQ(axis.max(), c.max) << c.what;
    }
}

namespace {

const QString kBuiltModuleFolder = QString::fromUtf8(VEK_TEST_CHART_MODULE_DIR);

// Every test starts as a fresh process would: nothing loaded, the module's folder.
class TChartViewTest : public ::testing::Test {
protected:
    void SetUp() override { SetChartModuleFolders({kBuiltModuleFolder}); }
    void TearDown() override { SetChartModuleFolders({kBuiltModuleFolder}); }

    // A view with one series of three points, not shown yet.
    std::unique_ptr<TChartView> MakeView()
    {
        auto view = std::make_unique<TChartView>();
        view->resize(400, 300);
        // The pointer is kept so that a test can edit the model behind the view. A later MakeView
        // call overwrites it, and nothing in the fixture deletes the series.
        series_ = new ChartSeries;
        series_->replace(kThree);
        view->addSeries(series_);
        view->setTitle("Realtime Monitor");
        view->bottomAxis()->setRange(0, 2);
        return view;
    }

    // QChartView derives from QGraphicsView, so the drawing can be found here without the charts
    // headers.
    static QList<QGraphicsView*> Drawings(const QWidget& view) { return view.findChildren<QGraphicsView*>(); }
    static QLabel* UnavailableLine(const QWidget& view) { return view.findChild<QLabel*>("lblChartUnavailable"); }

    ChartSeries* series_ = nullptr;
};

}  // namespace

TEST_F(TChartViewTest, NothingIsLoadedOrDrawnBeforeTheFirstShow)
{
    auto view = MakeView();
    series_->append(3, 4);
    // Lets queued work run, so that a load or redraw postponed by append would show up in the
    // checks below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ChartModuleLoaded());
    EXPECT_EQ(view->drawing(), nullptr);
    EXPECT_TRUE(Drawings(*view).isEmpty());
    EXPECT_EQ(series_->count(), 4);
}

TEST_F(TChartViewTest, ShownItDrawsTheModelAndFollowsEveryChange)
{
    auto view = MakeView();
    view->show();
    // gtest evaluates the streamed text only when the check fails, so the label, which is absent
    // after a good load, is not dereferenced on success.
    ASSERT_TRUE(ChartModuleLoaded()) << UnavailableLine(*view)->text().toStdString();
    const QList<QGraphicsView*> drawings = Drawings(*view);
    ASSERT_EQ(drawings.size(), 1);
    QGraphicsView* drawing = drawings.first();
    EXPECT_TRUE(drawing->inherits("QChartView"));
    EXPECT_EQ(view->drawing(), drawing);
    EXPECT_TRUE(drawing->isVisible());
    EXPECT_EQ(drawing->property("drawnPoints").toInt(), 3);
    EXPECT_EQ(drawing->property("drawnTitle").toString(), "Realtime Monitor");

    // A poll's edits come to the drawing together, as they stand at the end.
    series_->remove(0);
    series_->append(3, 9);
    series_->append(4, 9);
    auto* second = new ChartSeries;
    second->append(4, 1);
    view->addSeries(second);
    view->setTitle("Bitrate");
    QCoreApplication::processEvents();
    // Three points less one, plus two appended, plus the one of the second series: 3 - 1 + 2 + 1 =
    // 5.
    EXPECT_EQ(drawing->property("drawnPoints").toInt(), 5);
    EXPECT_EQ(drawing->property("drawnTitle").toString(), "Bitrate");

    view->hide();
    view->show();
    EXPECT_EQ(Drawings(*view).size(), 1) << "one drawing for the life of the view";

    // A change still waiting when the view goes must not reach the drawing.
    series_->append(5, 9);
    // No check follows: the test passes if the events run without a crash.
    view.reset();
    QCoreApplication::processEvents();
}

TEST_F(TChartViewTest, ByDefaultOnlyTheProgramsOwnFolderIsSearched)
{
    // The test program lies below the module's folder: a build folder fixed
    // in the program must not be searched.
    SetChartModuleFolders({});
    const ChartModuleEntry entry = LoadChartModule();
    EXPECT_EQ(entry.create, nullptr);
    EXPECT_EQ(entry.error, ChartModuleFileName() + " not found in " + QCoreApplication::applicationDirPath());
}

TEST_F(TChartViewTest, WithoutTheModuleAViewSaysWhyAndANewViewTriesAgain)
{
    QTemporaryDir empty;
    QTemporaryDir broken;
    ASSERT_TRUE(empty.isValid() && broken.isValid());
    QFile junk(broken.filePath(ChartModuleFileName()));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a library");
    // Closing flushes the buffered text, so the loader finds a file with the right name and the
    // wrong content.
    junk.close();

    const struct {
        const char* what;
        QString folder;
    } cases[] = {{"no module file", empty.path()},
                 {"a file that is no library", broken.path()},
                 {"a module of another interface version", QString::fromUtf8(VEK_OTHER_CHART_MODULE_DIR)}};
    for (const auto& c : cases) {
        SetChartModuleFolders({c.folder});
        auto view = MakeView();
        view->show();
        EXPECT_FALSE(ChartModuleLoaded()) << c.what;
        EXPECT_TRUE(Drawings(*view).isEmpty()) << c.what;
        QLabel* line = UnavailableLine(*view);
        ASSERT_NE(line, nullptr) << c.what;
        EXPECT_TRUE(line->text().startsWith("Chart not available: ")) << c.what;
        EXPECT_GT(line->text().size(), QString("Chart not available: ").size()) << c.what << ": says why";
        EXPECT_TRUE(line->isVisible()) << c.what;
        series_->append(3, 4);  // the model works on
        QCoreApplication::processEvents();
        EXPECT_EQ(series_->count(), 4) << c.what;
    }

    SetChartModuleFolders({kBuiltModuleFolder});
    // The failures above must not be remembered: once the folder is right, the next view loads the
    // module and has no text line.
    auto next = MakeView();
    next->show();
    EXPECT_TRUE(ChartModuleLoaded());
    EXPECT_EQ(Drawings(*next).size(), 1);
    EXPECT_EQ(UnavailableLine(*next), nullptr);
}
