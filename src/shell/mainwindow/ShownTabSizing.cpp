/*
 * Gives each hidden tab page an ignored size policy and the shown one its own policy back, so the
 * tab widget's size follows the shown page. This is done once at the call and again on each tab
 * change, after which the layouts above are told.
 */
#include "shell/mainwindow/ShownTabSizing.h"

#include "shell/mainwindow/SizesAskedAgain.h"

#include <QTabWidget>
#include <QVariant>

namespace vek {

namespace {

constexpr char kSizedMark[] = "vekSizedByShownTab";
constexpr char kOwnPolicy[] = "vekOwnSizePolicy";

void Apply(QTabWidget& tabs)
{
    for (int i = 0; i < tabs.count(); ++i) {
        QWidget* page = tabs.widget(i);
        if (!page)
            continue;
        // The page's own policy is stored before the first override; storing it on each pass would
        // keep Ignored as its own.
        if (!page->property(kOwnPolicy).isValid())
            page->setProperty(kOwnPolicy, QVariant::fromValue(page->sizePolicy()));
        const QSizePolicy own = page->property(kOwnPolicy).value<QSizePolicy>();
        // An ignored page counts for nothing in the tab widget's size.
        const QSizePolicy wanted =
            i == tabs.currentIndex() ? own : QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        if (page->sizePolicy() != wanted)
            page->setSizePolicy(wanted);
    }
}

}  // namespace

void SizeByShownTab(QTabWidget& tabs)
{
    // A second call would connect a second handler.
    if (tabs.property(kSizedMark).toBool())
        return;
    tabs.setProperty(kSizedMark, true);
    Apply(tabs);
    QObject::connect(&tabs, &QTabWidget::currentChanged, &tabs, [&tabs] {
        Apply(tabs);
        AskSizesAgainUpward(tabs);
    });
}

}  // namespace vek
