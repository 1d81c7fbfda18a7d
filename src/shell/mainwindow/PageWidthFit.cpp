#include "shell/mainwindow/PageWidthFit.h"

#include "shell/mainwindow/PinnedButtons.h"
#include "shell/mainwindow/SplitterShares.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>

#include <algorithm>
#include <climits>
#include <optional>

namespace vek {

namespace {

int LeastWidth(const QWidget& widget) { return widget.minimumSizeHint().expandedTo(widget.minimumSize()).width(); }

}  // namespace

PageWidthFit::PageWidthFit(QSplitter& split, QScrollArea& pageScroll)
    : QObject(&split), split_(split), pageScroll_(pageScroll)
{
    split_.installEventFilter(this);
    pageScroll_.viewport()->installEventFilter(this);
}

int PageWidthFit::LackingWidth() const
{
    QWidget* page = pageScroll_.widget();
    if (!page)
        return INT_MIN;
    int spare = pageScroll_.viewport()->width() - LeastWidth(*page);
    // A part that scrolls on its own asks for no width of the page's: it
    // says what it lacks itself.
    for (PageBody* body : PageBody::ShownWithin(*page))
        if (body->widget())
            spare = std::min(spare, body->viewport()->width() - LeastWidth(*body->widget()));
    return -spare;
}

int PageWidthFit::LeastSideWidth() const
{
    QWidget* side = split_.widget(0);
    if (!side)
        return 0;
    const int words = kSideLeastChars * side->fontMetrics().averageCharWidth();
    if (!names_)
        return words;
    // The widest name with its indent and icon, and what the side puts
    // around the tree's rows: frame, margins, a vertical bar.
    const int around = side->width() - names_->viewport()->width();
    const int bar = names_->verticalScrollBar()->isVisible() ? 0 : names_->verticalScrollBar()->sizeHint().width();
    const int widest = static_cast<const QAbstractItemView*>(names_.data())->sizeHintForColumn(0);
    return std::max(words, widest + std::max(around, 0) + bar);
}

void PageWidthFit::KeepNamesShown(QTreeView& tree)
{
    names_ = &tree;
    // A name added, renamed or opened to may be the widest.
    if (QAbstractItemModel* model = tree.model()) {
        connect(model, &QAbstractItemModel::rowsInserted, this, [this] { FitLater(); });
        connect(model, &QAbstractItemModel::dataChanged, this, [this] { FitLater(); });
    }
    connect(&tree, &QTreeView::expanded, this, [this] { FitLater(); });
    FitLater();
}

void PageWidthFit::Fit()
{
    const std::optional<SplitterShares> shares = SharesOf(split_);
    if (!shares)
        return;
    const int total = shares->total;
    // The side keeps its quarter while the page needs no more.
    const int preferred = total / 4;
    const int least = std::min(LeastSideWidth(), preferred);
    const int lacking = LackingWidth();
    if (lacking == INT_MIN)
        return;
    const int side = std::clamp(shares->first - lacking, least, preferred);
    if (side != shares->first)
        split_.setSizes({side, total - side});
}

void PageWidthFit::FitLater() { fitLater_.Ask(); }

bool PageWidthFit::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::LayoutRequest && watched != &split_) ||
        (event->type() == QEvent::Resize && watched == &split_))
        FitLater();
    return false;
}

}  // namespace vek
