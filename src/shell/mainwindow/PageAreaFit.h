#pragma once
// The page area over the report list: the page shown claims the height it
// asks for from the report list, which keeps a few rows, so a page's buttons
// are in view without scrolling wherever the window allows it; a page shown
// anew starts at its top-left.
//
//     auto* split = new QSplitter(Qt::Vertical);
//     split->addWidget(pages);          // holds pageScroll around the page control
//     split->addWidget(reports);
//     new PageAreaFit(*split, *pageScroll, *pageControl, *reports);
#include "shell/mainwindow/QueuedOnce.h"

#include <QObject>

class QTreeView;
class QScrollArea;
class QSplitter;

namespace vek {

class TPageControl;
class TTabSheet;

class PageAreaFit : public QObject {
public:
    // Rows of the report list kept when a page asks for more height.
    static constexpr int kReportRowsKept = 3;

    // Lives as long as split.
    PageAreaFit(QSplitter& split, QScrollArea& pageScroll, TPageControl& pages, QTreeView& reports);

    // The height the page area asks for: the shown page whole with what lies
    // under it.
    int WantedPageHeight() const;
    // The least height of the report list: its header and kReportRowsKept rows.
    int LeastReportHeight() const;
    // Shares the splitter's height out again.
    void Fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitLater();
    void PinShownButtons();
    // Pins the page's buttons (PinnedButtons.h) and scrolls it to its top-left.
    void PageShown(TTabSheet* page);

    QSplitter& split_;
    QScrollArea& pageScroll_;
    TPageControl& pages_;
    QTreeView& reports_;
    QueuedOnce fitLater_{*this, [this] { Fit(); }};
};

}  // namespace vek
