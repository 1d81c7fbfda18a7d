/*
 * Stacks pages on one rectangle and lets the current page alone set the layout's sizes. Adding and
 * taking pages change the item list, while a switch changes only which page is current; each such
 * change invalidates the layout, so its cached sizes are asked for again. The current page is held
 * weakly: once it is deleted, the sizes fall back to zero.
 */
#include "shell/mainwindow/ShownPageLayout.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace vek {

ShownPageLayout::ShownPageLayout(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

ShownPageLayout::~ShownPageLayout()
{
    // Deletes the layout items only; the pages themselves belong to their parent widget.
    for (QLayoutItem* item : items_)
        delete item;
}

void ShownPageLayout::addWidget(QWidget* page)
{
    addChildWidget(page);
    addItem(new QWidgetItem(page));
    if (!current_)
        current_ = page;
    else
        page->hide();
}

void ShownPageLayout::addItem(QLayoutItem* item)
{
    items_.push_back(item);
    invalidate();
}

QLayoutItem* ShownPageLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}

QLayoutItem* ShownPageLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = items_[static_cast<std::size_t>(index)];
    items_.erase(items_.begin() + index);
    // Taking the shown page leaves none current, and no other page steps in until one is added or
    // set.
    if (item->widget() == current_)
        current_ = nullptr;
    invalidate();
    return item;
}

bool ShownPageLayout::Holds(const QWidget* page) const
{
    return std::any_of(items_.begin(), items_.end(), [page](QLayoutItem* item) { return item->widget() == page; });
}

void ShownPageLayout::setCurrentWidget(QWidget* page)
{
    if (page == current_ || !page || !Holds(page))
        return;
    // Whether the focus lies inside the old page is read before anything is hidden, because hiding
    // a focused control moves the focus on.
    QWidget* const previous = current_;
    // Focus on the page going away would stay on a hidden control.
    const bool hadFocus = previous && previous->isAncestorOf(QApplication::focusWidget());
    current_ = page;
    page->setGeometry(contentsRect());
    page->show();
    if (previous)
        previous->hide();
    if (hadFocus)
        page->setFocus();
    invalidate();
}

void ShownPageLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    if (current_)
        current_->setGeometry(contentsRect());
}

QSize ShownPageLayout::sizeHint() const
{
    // A page without a size hint reports -1 by -1, which is raised to 0 by 0 here.
    return current_ ? current_->sizeHint().expandedTo(QSize(0, 0)) : QSize(0, 0);
}

QSize ShownPageLayout::minimumSize() const
{
    return current_ ? current_->minimumSizeHint().expandedTo(current_->minimumSize()).expandedTo(QSize(0, 0))
                    : QSize(0, 0);
}

bool ShownPageLayout::hasHeightForWidth() const { return current_ && current_->hasHeightForWidth(); }

int ShownPageLayout::heightForWidth(int width) const
{
    return current_ ? current_->heightForWidth(width) : -1;
}

}  // namespace vek
