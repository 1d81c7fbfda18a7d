// The side column gives way to a page wider than its area, never below a few
// words, and takes its quarter back when the page needs no more.
#include "shell/mainwindow/PageWidthFit.h"

#include <QApplication>
#include <QScrollArea>
#include <QSplitter>
#include <QWidget>
#include <gtest/gtest.h>

using namespace vek;

TEST(PageWidthFit, TheSideGivesWayDownToItsLeastAndTakesItsRoomBack)
{
    QSplitter split(Qt::Horizontal);
    auto* side = new QWidget;
    auto* pageScroll = new QScrollArea;
    pageScroll->setWidgetResizable(true);
    auto* page = new QWidget;
    pageScroll->setWidget(page);
    split.addWidget(side);
    split.addWidget(pageScroll);
    split.resize(1000, 300);
    split.setSizes({250, 750});
    split.show();
    auto* fit = new PageWidthFit(split, *pageScroll);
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
    const int quarter = (split.sizes()[0] + split.sizes()[1]) / 4;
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
