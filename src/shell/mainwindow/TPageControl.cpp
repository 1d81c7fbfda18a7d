#include "shell/mainwindow/TPageControl.h"

#include "frames/DevFrameTable.h"
#include "shell/mainwindow/ShownPageLayout.h"

#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {


TTabSheet::TTabSheet(TPageControl* pageControl, const QString& caption)
    : QWidget(nullptr), pageControl_(pageControl), caption_(caption)
{
}

void TTabSheet::SetCaption(const QString& caption)
{
    if (caption_ == caption)
        return;
    caption_ = caption;
    pageControl_->PageTabChanged(this);
}

void TTabSheet::SetTabVisible(bool visible)
{
    if (tabVisible_ == visible)
        return;
    tabVisible_ = visible;
    pageControl_->PageTabChanged(this);
}

TPageControl::TPageControl(QWidget* parent)
    : QWidget(parent), tabBar_(new QTabBar(this)), stackHolder_(new QWidget(this)),
      stack_(new ShownPageLayout(stackHolder_)), empty_(new QWidget(stackHolder_))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabBar_);
    layout->addWidget(stackHolder_, 1);
    stack_->addWidget(empty_);
    tabBar_->setExpanding(false);
    connect(tabBar_, &QTabBar::currentChanged, this, &TPageControl::OnTabClicked);
}

TPageControl::~TPageControl()
{
    // The frames on the pages go with this control; the monitor must not
    // find them in the frame table afterwards.
    DevFrameTable().Clear();
    // The pages die after this body; their last signals must not reach a
    // control that is half gone.
    for (TTabSheet* page : pages_)
        disconnect(page, nullptr, this, nullptr);
    disconnect(tabBar_, nullptr, this, nullptr);
}

TTabSheet* TPageControl::AddPage(const QString& name, const QString& caption)
{
    auto* page = new TTabSheet(this, caption);
    page->setObjectName(name);
    pages_.push_back(page);
    stack_->addWidget(page);
    connect(page, &QObject::destroyed, this, [this, page] { ForgetPage(page); });
    if (!active_)
        active_ = page;
    SyncTabs();
    return page;
}

TTabSheet* TPageControl::Page(int index) const
{
    if (index < 0 || index >= PageCount())
        return nullptr;
    return pages_[static_cast<std::size_t>(index)];
}

TTabSheet* TPageControl::FindPage(const QString& name) const
{
    for (TTabSheet* page : pages_) {
        if (page->objectName() == name)
            return page;
    }
    return nullptr;
}

TTabSheet* TPageControl::FirstVisiblePage() const
{
    for (TTabSheet* page : pages_) {
        if (page->TabVisible())
            return page;
    }
    return nullptr;
}

TTabSheet* TPageControl::ActivePage() const
{
    return active_ && active_->TabVisible() ? active_ : nullptr;
}

void TPageControl::SetActivePage(TTabSheet* page)
{
    if (page && page->pageControl_ != this)
        return;
    active_ = page;
    if (page && !page->TabVisible())
        page->tabVisible_ = true;
    SyncTabs();
}

void TPageControl::HideAllTabs()
{
    for (TTabSheet* page : pages_)
        page->tabVisible_ = false;
    SyncTabs();
}

void TPageControl::ForgetPage(TTabSheet* page)
{
    pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
    if (active_ == page)
        active_ = nullptr;
    if (lastShown_ == page)
        lastShown_ = nullptr;
    SyncTabs();
}

void TPageControl::PageTabChanged(TTabSheet* page)
{
    // A page whose tab appears while nothing is shown becomes the shown page.
    if (page->TabVisible() && !ActivePage())
        active_ = page;
    SyncTabs();
}

void TPageControl::SyncTabs()
{
    // The active page keeps its place only while its tab is visible; else the
    // first visible page is shown, or nothing.
    TTabSheet* shown = ActivePage();
    if (!shown)
        shown = FirstVisiblePage();
    if (shown)
        active_ = shown;

    syncing_ = true;
    if (tabsHeld_ == 0)
        SyncTabBar(shown);
    QWidget* const top = shown ? static_cast<QWidget*>(shown) : empty_;
    if (stack_->currentWidget() != top) {
        stack_->setCurrentWidget(top);
        // The shown page alone sizes the stack: its size changed with it.
        stack_->invalidate();
        stackHolder_->updateGeometry();
    }
    syncing_ = false;
    if (shown != lastShown_) {
        lastShown_ = shown;
        emit ActivePageChanged(shown);
    }
}

void TPageControl::SyncTabBar(TTabSheet* shown)
{
    // The tab bar is patched, not rebuilt: the main window builds some forty
    // pages at start-up and every one of them changes the tab list.
    std::vector<TTabSheet*> wanted;
    for (TTabSheet* page : pages_) {
        if (page->TabVisible())
            wanted.push_back(page);
    }
    std::size_t kept = 0;
    while (kept < wanted.size() && kept < tabPages_.size() && wanted[kept] == tabPages_[kept])
        ++kept;
    while (tabPages_.size() > kept) {
        tabBar_->removeTab(static_cast<int>(tabPages_.size()) - 1);
        tabPages_.pop_back();
    }
    int current = -1;
    for (std::size_t tab = 0; tab < wanted.size(); ++tab) {
        TTabSheet* page = wanted[tab];
        const int index = static_cast<int>(tab);
        if (tab >= kept) {
            tabBar_->addTab(page->Caption());
            tabPages_.push_back(page);
        } else if (tabBar_->tabText(index) != page->Caption()) {
            tabBar_->setTabText(index, page->Caption());
        }
        if (page == shown)
            current = index;
    }
    tabBar_->setCurrentIndex(current);
}

TPageControl::TabsHeld::TabsHeld(TPageControl& pages) : pages_(pages) { ++pages_.tabsHeld_; }

TPageControl::TabsHeld::~TabsHeld()
{
    if (--pages_.tabsHeld_ == 0)
        pages_.SyncTabs();
}

void TPageControl::OnTabClicked(int tabIndex)
{
    if (syncing_ || tabsHeld_ > 0 || tabIndex < 0 || tabIndex >= static_cast<int>(tabPages_.size()))
        return;
    TTabSheet* page = tabPages_[static_cast<std::size_t>(tabIndex)];
    if (page != active_)
        SetActivePage(page);
}

}  // namespace vek
