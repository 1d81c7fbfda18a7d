#pragma once
// The side column beside the page area (the device tree and its details)
// gives way to a page wider than its area, down to a few words, and takes
// its own width back when the page needs no more: a page's right-hand
// buttons are in view wherever the window allows it. The side never gets
// narrower than its tree's widest name (up to its own quarter): the operator
// must tell which unit is selected; a page wider than the rest scrolls.
//
//     auto* main = new QSplitter(Qt::Horizontal);
//     main->addWidget(side);
//     main->addWidget(pagesAndReports);   // holds pageScroll around the pages
//     auto* fit = new PageWidthFit(*main, *pageScroll);
//     fit->KeepNamesShown(*tree);          // a tree inside side
#include "shell/mainwindow/QueuedOnce.h"

#include <QObject>
#include <QPointer>

class QScrollArea;
class QSplitter;
class QTreeView;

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
    // The side keeps the names of this tree of its own shown whole.
    void KeepNamesShown(QTreeView& tree);
    // Shares the splitter's width out again.
    void Fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitLater();

    QSplitter& split_;
    QScrollArea& pageScroll_;
    QPointer<QTreeView> names_;
    QueuedOnce fitLater_{*this, [this] { Fit(); }};
};

}  // namespace vek
