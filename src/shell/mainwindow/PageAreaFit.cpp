#include "shell/mainwindow/PageAreaFit.h"

#include "shell/mainwindow/PinnedButtons.h"
#include "shell/mainwindow/ShownTabSizing.h"
#include "shell/mainwindow/SizesAskedAgain.h"
#include "shell/mainwindow/SplitterShares.h"
#include "shell/mainwindow/TPageControl.h"

#include <QEvent>
#include <QHeaderView>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>
#include <optional>
#include <vector>

namespace vek {

namespace {

constexpr char kFittedMark[] = "vekFittedToPageArea";

}  // namespace

PageAreaFit::PageAreaFit(QSplitter& split, QScrollArea& pageScroll, TPageControl& pages, QTreeView& reports)
    : QObject(&split), split_(split), pageScroll_(pageScroll), pages_(pages), reports_(reports)
{
    split_.installEventFilter(this);
    // A page that changes its size (its content built, a block of another
    // version shown) and the buttons shown under the page ask again.
    pageScroll_.viewport()->installEventFilter(this);
    if (QWidget* area = split_.widget(0))
        area->installEventFilter(this);
    connect(&pages_, &TPageControl::ActivePageChanged, this, [this](TTabSheet* page) { PageShown(page); });
}

int PageAreaFit::WantedPageHeight() const
{
    QWidget* area = split_.widget(0);
    QWidget* page = pageScroll_.widget();
    if (!area || !area->layout() || !page)
        return 0;
    // A part of the page that scrolls on its own wants what it lacks; its
    // size hint may not have reached the page's yet.
    int lacking = 0;
    if (TTabSheet* shown = pages_.ActivePage())
        for (PageBody* body : shown->findChildren<PageBody*>())
            if (body->isVisible() && body->widget())
                lacking = std::max(lacking, body->widget()->sizeHint().height() - body->viewport()->height());
    const int pageHeight =
        std::max(page->sizeHint().height(), lacking > 0 ? pageScroll_.viewport()->height() + lacking : 0);
    int scrolled = pageHeight + 2 * pageScroll_.frameWidth();
    if (page->minimumSizeHint().width() > pageScroll_.maximumViewportSize().width())
        scrolled += pageScroll_.horizontalScrollBar()->sizeHint().height();

    const QLayout& layout = *area->layout();
    int wanted = layout.contentsMargins().top() + layout.contentsMargins().bottom();
    int shown = 0;
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        if (item->isEmpty())
            continue;
        wanted += item->widget() == &pageScroll_ ? scrolled : item->sizeHint().height();
        ++shown;
    }
    return wanted + std::max(0, shown - 1) * std::max(0, layout.spacing());
}

int PageAreaFit::LeastReportHeight() const
{
    const int row = std::max(reports_.sizeHintForRow(0), reports_.fontMetrics().height() + 2);
    const int header = reports_.isHeaderHidden() ? 0 : reports_.header()->sizeHint().height();
    return header + kReportRowsKept * row + 2 * reports_.frameWidth();
}

void PageAreaFit::Fit()
{
    const std::optional<SplitterShares> shares = SharesOf(split_);
    if (!shares)
        return;
    const int total = shares->total;
    // The report list keeps its fifth of the height while the page needs no
    // more; it gives way down to its last rows before the page scrolls.
    const int least = std::min(LeastReportHeight(), total);
    const int preferred = std::max(least, total / 5);
    const int report = std::clamp(total - WantedPageHeight(), least, preferred);
    if (shares->second != report)
        split_.setSizes({total - report, report});
}

void PageAreaFit::FitLater() { fitLater_.Ask(); }

void PageAreaFit::PinShownButtons()
{
    // A page made on its first selection comes onto its sheet after the sheet
    // is shown: it is pinned when it asks for its room.
    TTabSheet* page = pages_.ActivePage();
    if (!page || !page->isVisible())
        return;
    for (QWidget* shown : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (shown->property(kFittedMark).toBool() || !shown->layout() || shown->layout()->isEmpty())
            continue;  // done, or its controls are not built yet
        shown->setProperty(kFittedMark, true);
        PinButtonRows(*shown);
    }
    // A tab is pinned when it is first shown: its own controls may be built
    // or moved onto it after the page was, out of the page's reach then.
    for (QTabWidget* tabs : page->findChildren<QTabWidget*>()) {
        SizeByShownTab(*tabs);
        // A tab pinned now asks for less: the page area learns it.
        if (QWidget* tab = tabs->currentWidget(); tab && tab->isVisible() && PinButtonRows(*tab))
            AskSizesAgainUpward(*tab);
    }
}

void PageAreaFit::PageShown(TTabSheet* page)
{
    PinShownButtons();
    // The last page's scroll position means nothing on this one.
    std::vector<QAbstractScrollArea*> scrolled{&pageScroll_};
    if (page)
        for (PageBody* body : page->findChildren<PageBody*>())
            scrolled.push_back(body);
    for (QAbstractScrollArea* area : scrolled) {
        area->horizontalScrollBar()->setValue(0);
        area->verticalScrollBar()->setValue(0);
    }
    Fit();
    FitLater();
}

bool PageAreaFit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest && watched != &split_) {
        PinShownButtons();
        Fit();
        // Once more when the page's own layouts have settled.
        FitLater();
    } else if (event->type() == QEvent::Resize && watched == &split_) {
        // After the splitter has shared out its new height its own way.
        FitLater();
    }
    return false;
}

}  // namespace vek
