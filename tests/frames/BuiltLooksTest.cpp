// A frame's own status lamps, texts and mode rows look as built once its
// unit changes, and keep what they show for the unit shown.
#include "frames/BuiltLooks.h"

#include "frames/UnitAddress.h"
#include "widgets/TYesNoShape.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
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

// Boxes and switches a page fills by code of its own: the text and check
// each had when built, a group of radio buttons none was checked in included.
TEST(BuiltLooks, AnotherUnitShowsBoxesAndSwitchesAsBuilt)
{
    FixedUnitAddress unit("10.0.0.1", 5000);
    QWidget sheet;
    auto* id = new QLineEdit(QStringLiteral("0"), &sheet);
    auto* on = new QCheckBox(&sheet);
    QWidget mapGroup(&sheet);
    auto* map = new QRadioButton(&mapGroup);
    auto* noMap = new QRadioButton(&mapGroup);
    map->setChecked(true);
    QWidget modeGroup(&sheet);
    auto* pass = new QRadioButton(&modeGroup);
    auto* mux = new QRadioButton(&modeGroup);
    const UnitView view =
        ShowAsBuiltForAnotherUnit(unit.Views(), {.edits = {id}, .checks = {on, map, noMap, pass, mux}});
    int emitted = 0;
    QObject::connect(on, &QCheckBox::toggled, [&emitted] { ++emitted; });
    QObject::connect(id, &QLineEdit::textChanged, [&emitted] { ++emitted; });

    id->setText(QStringLiteral("1F"));
    on->setChecked(true);
    noMap->setChecked(true);
    mux->setChecked(true);
    emitted = 0;
    unit.Set("10.0.0.1", 5000);  // the same unit: nothing goes
    EXPECT_EQ(id->text(), "1F");
    EXPECT_TRUE(mux->isChecked());

    unit.Set("10.0.0.2", 5000);
    EXPECT_EQ(id->text(), "0");
    EXPECT_FALSE(on->isChecked());
    EXPECT_TRUE(map->isChecked());
    EXPECT_FALSE(noMap->isChecked());
    EXPECT_FALSE(pass->isChecked());
    EXPECT_FALSE(mux->isChecked()) << "a mode never reported shows none";
    EXPECT_EQ(emitted, 0) << "showing sends nothing";
    pass->click();
    EXPECT_TRUE(pass->isChecked());
    mux->click();
    EXPECT_FALSE(pass->isChecked()) << "the buttons are one group again";
}
