// The side column gives way to a page wider than its area, never below a few
// words, and takes its quarter back when the page needs no more.
#include "shell/mainwindow/PageWidthFit.h"

#include <QApplication>
#include <QScrollArea>
#include <QSplitter>
#include <QTreeWidget>
#include <QWidget>
#include <gtest/gtest.h>

using namespace vek;

TEST(PageWidthFit, TheSideGivesWayDownToItsLeastAndTakesItsRoomBack)
{
    QSplitter split(Qt::Horizontal);
    auto* side = new QWidget;
    auto* pageScroll = new QScrollArea;
    // A resizable area stretches the page to its viewport but does not shrink it below its minimum
    // width, so setMinimumWidth is all a case needs to make the page too wide.
    pageScroll->setWidgetResizable(true);
    auto* page = new QWidget;
    pageScroll->setWidget(page);
    split.addWidget(side);
    split.addWidget(pageScroll);
    split.resize(1000, 300);
    split.setSizes({250, 750});
    split.show();
    auto* fit = new PageWidthFit(split, *pageScroll);
    // The first round of events delivers the layout requests posted by a changed minimum width, so
    // that Fit measures the new page; the second applies what Fit did to the split.
    const auto settle = [&] {
        QApplication::processEvents();
        fit->Fit();
        QApplication::processEvents();
    };

    struct Case {
        const char* what;
        int pageWidth;
        int side;  // -1: the least
    };
    // The quarter is taken from the sizes the splitter gave after show, not from 1000, because its
    // handle takes some pixels: with a 6-pixel handle it is 994 / 4 = 248.
    const int quarter = (split.sizes()[0] + split.sizes()[1]) / 4;
    // The cases share one splitter and their order matters: the last proves that the side grows
    // back only because the one before shrank it. A page 40 pixels wider than the viewport costs
    // the side exactly those 40.
    const Case cases[] = {
        {"a narrow page", 300, quarter},
        {"a page a little too wide", pageScroll->viewport()->width() + 40, quarter - 40},
        {"a page far too wide", 2000, -1},
        {"a narrow page again", 300, quarter},
    };
    for (const Case& c : cases) {
        page->setMinimumWidth(c.pageWidth);
        settle();
        settle();
        const int expected = c.side < 0 ? fit->LeastSideWidth() : c.side;
        EXPECT_EQ(split.sizes()[0], expected) << c.what;
    }
}

// Beside a page far too wide, the device tree keeps its widest name readable
// (the page scrolls instead), up to the side's own quarter.
TEST(PageWidthFit, TheSideKeepsItsTreesWidestNameShownUpToItsQuarter)
{
    QSplitter split(Qt::Horizontal);
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    auto* pageScroll = new QScrollArea;
    pageScroll->setWidgetResizable(true);
    auto* page = new QWidget;
    page->setMinimumWidth(3000);
    pageScroll->setWidget(page);
    split.addWidget(tree);
    split.addWidget(pageScroll);
    split.resize(1100, 300);
    split.setSizes({275, 825});
    split.show();
    auto* fit = new PageWidthFit(split, *pageScroll);
    fit->KeepNamesShown(*tree);
    auto* point = new QTreeWidgetItem(tree, {"Point"});
    auto* unit = new QTreeWidgetItem(point, {"unit"});
    // Rows under a collapsed item are not laid out and would not count towards the column's width
    // hint, so the unit's name has to be expanded.
    tree->expandAll();
    const int quarter = (split.sizes()[0] + split.sizes()[1]) / 4;

    struct Case {
        const char* what;
        QString name;
        bool capped;  // wider than the side's quarter
    };
    const Case cases[] = {
        {"a short name", "QM", false},
        {"a name of several words", "Splitter ASI → NIT Table", false},
        {"a name wider than the quarter", QString(120, QLatin1Char('W')), true},
    };
    for (const Case& c : cases) {
        unit->setText(0, c.name);
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            fit->Fit();
        }
        if (c.capped) {
            EXPECT_EQ(split.sizes()[0], quarter) << c.what;
            // 120 wide letters do not fit into a quarter of the split, so the check for a whole
            // name is left out here.
            continue;
        }
        // QTreeView makes sizeHintForColumn protected while its base class has it public, hence
        // the cast; the virtual call still runs the tree's own version.
        const int widest = static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(0);
        EXPECT_GE(tree->viewport()->width(), widest) << c.what << ": the name shows whole";
        EXPECT_GE(split.sizes()[0], fit->LeastSideWidth()) << c.what;
        EXPECT_LT(split.sizes()[0], quarter) << c.what << ": the page gets the rest";
    }
}
