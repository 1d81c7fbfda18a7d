#pragma once
// The side column beside the page area (the device tree and its details)
// gives way to a page wider than its area, down to a few words, and takes
// its own width back when the page needs no more: a page's right-hand
// buttons are in view wherever the window allows it.
//
//     auto* main = new QSplitter(Qt::Horizontal);
//     main->addWidget(side);
//     main->addWidget(pagesAndReports);   // holds pageScroll around the pages
//     new PageWidthFit(*main, *pageScroll);
#include "shell/mainwindow/QueuedOnce.h"

#include <QObject>

class QScrollArea;
class QSplitter;

namespace vek {

class PageWidthFit : public QObject {
public:
    // The side column keeps room for as many average characters.
    static constexpr int kSideLeastChars = 20;

    // Lives as long as split; the side column is its first widget.
    PageWidthFit(QSplitter& split, QScrollArea& pageScroll);

    // How much wider the page area must be for the page shown whole across:
    // negative when it has room to spare.
    int LackingWidth() const;
    int LeastSideWidth() const;
    // Shares the splitter's width out again.
    void Fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitLater();

    QSplitter& split_;
    QScrollArea& pageScroll_;
    QueuedOnce fitLater_{*this, [this] { Fit(); }};
};

}  // namespace vek
