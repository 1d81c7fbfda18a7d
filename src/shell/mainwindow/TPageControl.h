#pragma once
// The main window's page control: one page per device page, each with a tab
// that can be hidden. The tab bar lists the pages whose tab is visible; the
// client area shows the active page while its tab is visible, and nothing
// when every tab is hidden. The main window hides every tab and then shows
// the one tab the selected device needs.
#include <QString>
#include <QWidget>

#include <vector>

class QTabBar;

namespace vek {

class TPageControl;
class ShownPageLayout;

class TTabSheet : public QWidget {
    Q_OBJECT
public:
    // Pages are made by TPageControl::AddPage.
    TTabSheet(TPageControl* pageControl, const QString& caption);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool visible);
    TPageControl* PageControl() const { return pageControl_; }

private:
    friend class TPageControl;
    TPageControl* pageControl_;
    QString caption_;
    bool tabVisible_ = true;
};

class TPageControl : public QWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr);
    ~TPageControl() override;

    // A new page owned by this control, its tab visible; `name` is the page's
    // object name ("TabDev57").
    TTabSheet* AddPage(const QString& name, const QString& caption);

    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Page(int index) const;
    TTabSheet* FindPage(const QString& name) const;
    // The first page in page order whose tab is visible, or none.
    TTabSheet* FirstVisiblePage() const;

    // The page shown, or none when its tab is hidden.
    TTabSheet* ActivePage() const;
    // Shows the page, making its tab visible.
    void SetActivePage(TTabSheet* page);
    void HideAllTabs();

    // While one is alive the tab bar waits: the main window builds some forty
    // pages at start-up, each of which would add a tab and hide it again.
    // The pages, the shown page and its signal stay current meanwhile.
    class TabsHeld {
    public:
        explicit TabsHeld(TPageControl& pages);
        ~TabsHeld();
        TabsHeld(const TabsHeld&) = delete;
        TabsHeld& operator=(const TabsHeld&) = delete;

    private:
        TPageControl& pages_;
    };

    // The tab bar, for tests and for the main window's hint.
    QTabBar* TabBar() const { return tabBar_; }

signals:
    void ActivePageChanged(vek::TTabSheet* page);

private:
    friend class TTabSheet;
    void PageTabChanged(TTabSheet* page);
    void SyncTabs();
    void SyncTabBar(TTabSheet* shown);
    void OnTabClicked(int tabIndex);
    void ForgetPage(TTabSheet* page);

    QTabBar* tabBar_;
    QWidget* stackHolder_;
    ShownPageLayout* stack_;
    QWidget* empty_;
    std::vector<TTabSheet*> pages_;
    std::vector<TTabSheet*> tabPages_;  // the page of each tab of the tab bar
    TTabSheet* active_ = nullptr;
    TTabSheet* lastShown_ = nullptr;
    bool syncing_ = false;
    int tabsHeld_ = 0;
};

}  // namespace vek
