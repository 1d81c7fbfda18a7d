// A tab widget asks for the room of the tab it shows.
#include "shell/mainwindow/ShownTabSizing.h"

#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace vek;

namespace {

// A tab page whose fields need at least `least`.
QWidget* TabHolding(QSize least)
{
    auto* tab = new QWidget;
    // The minimum size is set on a child, so it reaches the tab through the layout, as it does
    // with real fields.
    auto* fields = new QWidget(tab);
    fields->setMinimumSize(least);
    (new QVBoxLayout(tab))->addWidget(fields);
    return tab;
}

}  // namespace

TEST(ShownTabSizing, TheShownTabAloneSizesTheTabWidget)
{
    QTabWidget tabs;
    QWidget* shortTab = TabHolding(QSize(100, 50));
    QWidget* tallTab = TabHolding(QSize(300, 600));
    // Fixed is not a widget's default policy, so the later check can tell a restored policy from a
    // default one.
    tallTab->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    tabs.addTab(shortTab, "short");
    tabs.addTab(tallTab, "tall");
    const int tallWhileNotSized = tabs.minimumSizeHint().height();
    ASSERT_GE(tallWhileNotSized, 600) << "a tab widget sizes by its largest tab";

    SizeByShownTab(tabs);
    // The short tab was added first and is the current one, so the tall one must no longer count.
    EXPECT_LT(tabs.minimumSizeHint().height(), 600);
    EXPECT_LT(tabs.minimumSizeHint().width(), 300);

    // SizeByShownTab is not called again here: the sizing must follow the change of tab by itself.
    tabs.setCurrentWidget(tallTab);
    EXPECT_GE(tabs.minimumSizeHint().height(), 600);
    EXPECT_EQ(tallTab->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed) << "the shown tab has its own policy back";
    EXPECT_EQ(shortTab->sizePolicy().verticalPolicy(), QSizePolicy::Ignored);

    // At this second call the short tab is hidden and already Ignored; the switch after it must
    // still shrink the widget.
    SizeByShownTab(tabs);  // again: nothing changes
    tabs.setCurrentWidget(shortTab);
    EXPECT_LT(tabs.minimumSizeHint().height(), 600);
}
