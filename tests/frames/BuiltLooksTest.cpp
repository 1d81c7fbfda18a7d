// A frame's own status lamps, texts and mode rows look as built once its
// unit changes, and keep what they show for the unit shown.
#include "frames/BuiltLooks.h"

#include "frames/UnitAddress.h"
#include "widgets/TYesNoShape.h"

#include <QComboBox>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vek;

namespace {

struct Page {
    QWidget sheet;
    TYesNoShape* lamp = new TYesNoShape(&sheet);
    QLabel* rate = new QLabel(QStringLiteral("0"), &sheet);
    QLabel* plan = new QLabel(&sheet);
    QLabel* modeLabel = new QLabel(QStringLiteral("Roll off"), &sheet);
    QComboBox* modeList = new QComboBox(&sheet);
    QLabel* offered = new QLabel(QStringLiteral("Input ID"), &sheet);

    Page()
    {
        modeLabel->hide();
        modeList->hide();
    }

    // What a unit's report and mode paint.
    void paintFromUnit()
    {
        lamp->setBrushColor(Qt::green);
        rate->setText(QStringLiteral("12.5Mbps"));
        plan->setPixmap(QPixmap(8, 8));
        modeLabel->show();
        modeList->show();
        offered->setEnabled(false);
    }
};

}  // namespace

TEST(BuiltLooks, AnotherUnitShowsThePageAsBuiltAndTheSameUnitKeepsIt)
{
    FixedUnitAddress unit("10.0.0.1", 5000);
    Page page;
    const UnitView view = ShowAsBuiltForAnotherUnit(
        unit.Views(), {.lamps = {page.lamp}, .texts = {page.rate, page.plan},
                       .layout = {page.modeLabel, page.modeList, page.offered}});
    page.sheet.show();
    page.paintFromUnit();

    unit.Set("10.0.0.1", 5000);  // the same unit again: nothing goes
    EXPECT_EQ(page.lamp->brushColor(), QColor(Qt::green));
    EXPECT_EQ(page.rate->text(), "12.5Mbps");
    EXPECT_TRUE(page.modeList->isVisible());

    unit.Set("10.0.0.2", 5000);
    EXPECT_EQ(page.lamp->brushColor(), QColor(Qt::white));
    EXPECT_EQ(page.rate->text(), "0");
    EXPECT_TRUE(page.plan->pixmap().isNull());
    EXPECT_FALSE(page.modeLabel->isVisible());
    EXPECT_FALSE(page.modeList->isVisible());
    EXPECT_TRUE(page.offered->isEnabled());
    EXPECT_TRUE(page.offered->isVisible()) << "shown with its page, as built";

    page.paintFromUnit();
    unit.Set("10.0.0.2", 5001);  // another port is another unit
    EXPECT_EQ(page.rate->text(), "0");
    EXPECT_FALSE(page.modeList->isVisible());
}

TEST(BuiltLooks, AWidgetGoneFirstIsLeftAlone)
{
    FixedUnitAddress unit("10.0.0.1", 5000);
    auto* label = new QLabel(QStringLiteral("0"));
    const UnitView view = ShowAsBuiltForAnotherUnit(unit.Views(), {.texts = {label}, .layout = {label}});
    delete label;
    unit.Set("10.0.0.2", 5000);
    SUCCEED();
}
