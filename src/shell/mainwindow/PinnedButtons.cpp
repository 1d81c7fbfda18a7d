#include "shell/mainwindow/PinnedButtons.h"

#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>

#include <algorithm>
#include <array>
#include <vector>

namespace vek {

namespace {

constexpr char kPinnedMark[] = "vekButtonsPinned";

// Lines a body keeps before it gives way.
constexpr int kBodyLeastLines = 4;
// Its least width, in as many times those lines.
constexpr int kBodyLeastColumns = 5;

// What may stand beside the buttons of a row: their captions, settings and
// lamps; nothing that holds other controls or scrolls.
bool IsSmallControl(const QWidget& widget)
{
    return !widget.layout() && !qobject_cast<const QAbstractScrollArea*>(&widget) &&
           !qobject_cast<const QTabWidget*>(&widget) && !qobject_cast<const QGroupBox*>(&widget);
}

// Counts the push buttons of a row; -1 when it holds anything larger than a
// small control.
int ButtonsOfRow(QLayoutItem& item);

int ButtonsOfLayout(const QLayout& layout);

// A grid of switches (check boxes, radio buttons) or number boxes with
// their own buttons, such as a box per channel with the Get and Set of them
// all, or a send interval per table and output over their Get and Set: of no
// use apart from its buttons. -1 when it holds anything else.
int ButtonsOfSwitchGrid(const QGridLayout& grid)
{
    int buttons = 0;
    for (int i = 0; i < grid.count(); ++i) {
        QLayoutItem* item = grid.itemAt(i);
        if (item->spacerItem())
            continue;
        if (const QLayout* row = item->layout()) {  // the grid's own row of buttons
            const int inRow = ButtonsOfLayout(*row);
            if (inRow < 0)
                return -1;
            buttons += inRow;
            continue;
        }
        QWidget* widget = item->widget();
        if (!widget || !(qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLabel*>(widget) ||
                         qobject_cast<QAbstractSpinBox*>(widget)))
            return -1;
        if (qobject_cast<QPushButton*>(widget))
            ++buttons;
    }
    return buttons;
}

int ButtonsOfLayout(const QLayout& layout)
{
    if (const auto* grid = qobject_cast<const QGridLayout*>(&layout))
        return ButtonsOfSwitchGrid(*grid);
    // A row runs across; a column of fields is no row of buttons.
    const auto* row = qobject_cast<const QBoxLayout*>(&layout);
    if (!row || (row->direction() != QBoxLayout::LeftToRight && row->direction() != QBoxLayout::RightToLeft))
        return -1;
    int buttons = 0;
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        if (item->spacerItem())
            continue;
        const int inItem = ButtonsOfRow(*item);
        if (inItem < 0)
            return -1;
        buttons += inItem;
    }
    return buttons;
}

int ButtonsOfRow(QLayoutItem& item)
{
    if (QWidget* widget = item.widget()) {
        if (qobject_cast<QPushButton*>(widget))
            return 1;
        if (IsSmallControl(*widget))
            return 0;
        // A plain panel or a titled group around a row.
        const QMetaObject* kind = widget->metaObject();
        if ((kind == &QWidget::staticMetaObject || kind == &QFrame::staticMetaObject ||
             kind == &QGroupBox::staticMetaObject) &&
            widget->layout())
            return ButtonsOfLayout(*widget->layout());
        return -1;
    }
    if (const QLayout* layout = item.layout())
        return ButtonsOfLayout(*layout);
    return 0;
}

bool IsButtonRow(QLayoutItem& item) { return ButtonsOfRow(item) > 0; }

// What a body holds, made inside it: the controls moved into it stay in
// their window, whose focus chain Qt would otherwise take apart and join
// again for each of them.
QWidget* HeldIn(PageBody& body) { return new QWidget(body.viewport()); }

// Moves item into layout, its widgets to the layout's widget.
void MoveItem(QLayoutItem* item, int stretch, QBoxLayout& to)
{
    if (QWidget* widget = item->widget()) {
        const Qt::Alignment alignment = item->alignment();
        delete item;
        to.addWidget(widget, stretch, alignment);
    } else if (QLayout* layout = item->layout()) {
        layout->setParent(nullptr);
        to.addLayout(layout, stretch);
    } else {
        to.addItem(item);
        to.setStretch(to.count() - 1, stretch);
    }
}

// Moving the fields into the body put them after the buttons in the tab
// order; the operator tabs through the fields first, as before.
void KeepFieldsBeforeButtons(QWidget& owner, const QWidget& body)
{
    std::vector<QWidget*> fields, buttons;
    constexpr int kChainBound = 100000;  // the chain is a ring; never walk it twice
    int steps = 0;
    for (QWidget* w = owner.nextInFocusChain(); w && w != &owner && steps < kChainBound;
         w = w->nextInFocusChain(), ++steps) {
        if (w == &body || !owner.isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        (body.isAncestorOf(w) ? fields : buttons).push_back(w);
    }
    QWidget* last = fields.empty() ? nullptr : fields.back();
    for (QWidget* button : buttons) {
        if (last)
            QWidget::setTabOrder(last, button);
        last = button;
    }
}

// Pins the last rows of layout, a column of owner, when they hold buttons.
bool PinLastRows(QWidget& owner, QBoxLayout& column)
{
    if (column.direction() != QBoxLayout::TopToBottom)
        return false;
    // The last rows that hold buttons, and the room after them.
    int firstPinned = column.count();
    for (int i = column.count() - 1; i >= 0; --i) {
        QLayoutItem* item = column.itemAt(i);
        if (item->spacerItem() && firstPinned == column.count())
            continue;
        if (!IsButtonRow(*item))
            break;
        firstPinned = i;
    }
    if (firstPinned == column.count() || firstPinned == 0)
        return false;

    auto* body = new PageBody(&owner);
    auto* held = HeldIn(*body);
    auto* heldLayout = new QVBoxLayout(held);
    heldLayout->setContentsMargins(0, 0, 0, 0);
    heldLayout->setSpacing(column.spacing());
    // What lies above the buttons, and the room after them at its foot.
    std::vector<std::pair<QLayoutItem*, int>> above;
    std::vector<QLayoutItem*> room;
    for (int i = column.count() - 1; i >= firstPinned; --i)
        if (column.itemAt(i)->spacerItem())
            room.push_back(column.takeAt(i));
    for (int i = 0; i < firstPinned; ++i)
        above.emplace_back(column.itemAt(i), column.stretch(i));
    for (std::size_t i = 0; i < above.size(); ++i)
        column.takeAt(0);
    for (const auto& [item, stretch] : above)
        MoveItem(item, stretch, *heldLayout);
    for (QLayoutItem* spacer : room)
        MoveItem(spacer, 1, *heldLayout);
    body->setWidget(held);
    column.insertWidget(0, body, 1);
    KeepFieldsBeforeButtons(owner, *body);
    return true;
}

// Moves the item at (row, column) of a grid into another grid, its widgets
// to that grid's widget.
void MoveGridItem(QLayoutItem* item, const int (&at)[4], QGridLayout& to)
{
    if (QWidget* widget = item->widget()) {
        const Qt::Alignment alignment = item->alignment();
        delete item;
        to.addWidget(widget, at[0], at[1], at[2], at[3], alignment);
    } else if (QLayout* layout = item->layout()) {
        layout->setParent(nullptr);
        to.addLayout(layout, at[0], at[1], at[2], at[3], item->alignment());
    } else {
        to.addItem(item, at[0], at[1], at[2], at[3], item->alignment());
    }
}

// A grid whose last row holds buttons alone: the rows above move into a body
// over that row.
bool PinLastGridRow(QWidget& owner, QGridLayout& grid)
{
    int lastRow = -1;
    for (int i = 0; i < grid.count(); ++i) {
        int at[4];
        grid.getItemPosition(i, &at[0], &at[1], &at[2], &at[3]);
        if (!grid.itemAt(i)->spacerItem())
            lastRow = std::max(lastRow, at[0] + at[2] - 1);
    }
    if (lastRow <= 0)
        return false;
    bool buttons = false;
    for (int i = 0; i < grid.count(); ++i) {
        int at[4];
        grid.getItemPosition(i, &at[0], &at[1], &at[2], &at[3]);
        if (at[0] + at[2] - 1 < lastRow || grid.itemAt(i)->spacerItem())
            continue;
        if (at[0] != lastRow || !IsButtonRow(*grid.itemAt(i)))
            return false;
        buttons = true;
    }
    if (!buttons)
        return false;

    auto* body = new PageBody(&owner);
    auto* held = HeldIn(*body);
    auto* heldGrid = new QGridLayout(held);
    heldGrid->setContentsMargins(0, 0, 0, 0);
    heldGrid->setHorizontalSpacing(grid.horizontalSpacing());
    heldGrid->setVerticalSpacing(grid.verticalSpacing());
    for (int row = 0; row < lastRow; ++row)
        heldGrid->setRowStretch(row, grid.rowStretch(row));
    for (int column = 0; column < grid.columnCount(); ++column)
        heldGrid->setColumnStretch(column, grid.columnStretch(column));
    std::vector<std::pair<QLayoutItem*, std::array<int, 4>>> above;
    for (int i = 0; i < grid.count(); ++i) {
        std::array<int, 4> at{};
        grid.getItemPosition(i, &at[0], &at[1], &at[2], &at[3]);
        if (at[0] < lastRow)
            above.emplace_back(grid.itemAt(i), at);
    }
    for (const auto& [item, at] : above) {
        grid.removeItem(item);
        const int position[4] = {at[0], at[1], at[2], at[3]};
        MoveGridItem(item, position, *heldGrid);
    }
    // The room the rows above had, and the room left under the buttons, now
    // goes to the body: an empty row that kept a stretch would share the
    // height with it.
    heldGrid->setRowStretch(lastRow, 1);
    for (int row = 0; row < grid.rowCount(); ++row)
        grid.setRowStretch(row, 0);
    body->setWidget(held);
    grid.addWidget(body, 0, 0, lastRow, std::max(1, grid.columnCount()));
    grid.setRowStretch(0, 1);
    KeepFieldsBeforeButtons(owner, *body);
    return true;
}

// A form whose last rows are buttons across both columns: the rows above
// move into a body over them.
bool PinLastFormRows(QWidget& owner, QFormLayout& form)
{
    int firstPinned = form.rowCount();
    for (int row = form.rowCount() - 1; row >= 0; --row) {
        QLayoutItem* across = form.itemAt(row, QFormLayout::SpanningRole);
        if (!across || !IsButtonRow(*across))
            break;
        firstPinned = row;
    }
    if (firstPinned == form.rowCount() || firstPinned == 0)
        return false;

    auto* body = new PageBody(&owner);
    auto* held = HeldIn(*body);
    auto* heldForm = new QFormLayout(held);
    heldForm->setContentsMargins(0, 0, 0, 0);
    heldForm->setHorizontalSpacing(form.horizontalSpacing());
    heldForm->setVerticalSpacing(form.verticalSpacing());
    heldForm->setFieldGrowthPolicy(form.fieldGrowthPolicy());
    heldForm->setLabelAlignment(form.labelAlignment());
    // Puts a taken item into the held form in the same role.
    const auto put = [heldForm](QLayoutItem* item, int at, QFormLayout::ItemRole role) {
        if (!item)
            return;
        if (QWidget* widget = item->widget()) {
            delete item;
            heldForm->setWidget(at, role, widget);
        } else if (QLayout* layout = item->layout()) {
            layout->setParent(nullptr);
            heldForm->setLayout(at, role, layout);
        } else {
            heldForm->setItem(at, role, item);
        }
    };
    for (int row = 0; row < firstPinned; ++row) {
        const QFormLayout::TakeRowResult taken = form.takeRow(0);
        const int at = heldForm->rowCount();
        if (taken.labelItem && taken.fieldItem) {
            put(taken.labelItem, at, QFormLayout::LabelRole);
            put(taken.fieldItem, at, QFormLayout::FieldRole);
        } else {
            put(taken.labelItem ? taken.labelItem : taken.fieldItem, at, QFormLayout::SpanningRole);
        }
    }
    body->setWidget(held);
    form.insertRow(0, body);
    KeepFieldsBeforeButtons(owner, *body);
    return true;
}

bool PinIn(QWidget& owner, QBoxLayout& layout);

// The pages of a tab widget, or a widget that holds the whole of its owner.
bool PinInside(QWidget& widget)
{
    if (auto* tabs = qobject_cast<QTabWidget*>(&widget)) {
        bool pinned = false;
        for (int i = 0; i < tabs->count(); ++i)
            if (QWidget* tabPage = tabs->widget(i))
                pinned = PinButtonRows(*tabPage) || pinned;
        return pinned;
    }
    return PinButtonRows(widget);
}

bool PinIn(QWidget& owner, QBoxLayout& layout)
{
    if (PinLastRows(owner, layout))
        return true;
    QLayoutItem* only = nullptr;
    int filled = 0;
    for (int i = 0; i < layout.count(); ++i)
        if (!layout.itemAt(i)->spacerItem()) {
            only = layout.itemAt(i);
            ++filled;
        }
    bool pinned = false;
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        if (auto* inner = qobject_cast<QBoxLayout*>(item->layout())) {
            // The columns of a row each keep their own buttons.
            if (layout.direction() == QBoxLayout::LeftToRight || item == only)
                pinned = PinIn(owner, *inner) || pinned;
        } else if (QWidget* widget = item->widget()) {
            if (qobject_cast<QTabWidget*>(widget) || (item == only && filled == 1))
                pinned = PinInside(*widget) || pinned;
        }
    }
    return pinned;
}

}  // namespace

namespace {

// Every body alive; widgets live on the UI thread only.
std::vector<PageBody*>& LiveBodies()
{
    static std::vector<PageBody*> bodies;
    return bodies;
}

}  // namespace

PageBody::PageBody(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("PageBody"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    LiveBodies().push_back(this);
}

PageBody::~PageBody() { std::erase(LiveBodies(), this); }

std::vector<PageBody*> PageBody::ShownWithin(const QWidget& root)
{
    std::vector<PageBody*> shown;
    for (PageBody* body : LiveBodies())
        if (body->isVisible() && root.isAncestorOf(body))
            shown.push_back(body);
    return shown;
}

QSize PageBody::sizeHint() const
{
    if (!widget())
        return QScrollArea::sizeHint();
    return widget()->sizeHint().expandedTo(widget()->minimumSizeHint());
}

QSize PageBody::minimumSizeHint() const
{
    const int lines = kBodyLeastLines * fontMetrics().lineSpacing();
    const QSize held = widget() ? widget()->minimumSizeHint() : QSize(0, 0);
    // Either way a scroll bar may be needed for the other.
    const int bar = verticalScrollBar()->sizeHint().width();
    return {std::min(held.width(), kBodyLeastColumns * lines) + bar, std::min(held.height(), lines) + bar};
}

bool PageBody::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::viewportEvent(event);
}

void PageBody::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    QEvent refit(QEvent::LayoutRequest);
    QScrollArea::event(&refit);
}

bool PinButtonRows(QWidget& page)
{
    if (page.property(kPinnedMark).toBool())
        return false;
    if (!page.layout() || page.layout()->isEmpty())
        return false;  // its controls are not built yet
    page.setProperty(kPinnedMark, true);
    if (auto* grid = qobject_cast<QGridLayout*>(page.layout()))
        return PinLastGridRow(page, *grid);
    if (auto* form = qobject_cast<QFormLayout*>(page.layout()))
        return PinLastFormRows(page, *form);
    auto* layout = qobject_cast<QBoxLayout*>(page.layout());
    return layout && PinIn(page, *layout);
}

}  // namespace vek
