/*
 * Shows values that may be unknown in lists, check boxes, bars, number edits and spin edits, and
 * reads them back as optionals. Each test shows a value, acts on the widget as an operator would,
 * and checks what KnownValue, KnownChecked or KnownInt returns. A value not known stays
 * std::nullopt until a choice is made, so a widget's minimum or first item is not taken for a
 * reading.
 */
#include "frames/SideValues.h"

#include "platform/Convert.h"
#include "widgets/ListFill.h"
#include "widgets/TExtrScrollBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace vek;

TEST(SideValues, AListShowsUnknownUntilTheOperatorChooses)
{
    QComboBox combo;
    FillCombo(&combo, {{0, "AUTO"}, {1, "HIGH"}, {2, "MAIN"}});
    // Connected before the first ShowValue, so the zero count below covers all three showings.
    QSignalSpy changes(&combo, &QComboBox::currentIndexChanged);
    ShowValue(&combo, 2);
    EXPECT_EQ(combo.currentText(), "MAIN");
    EXPECT_EQ(KnownValue(&combo), 2);
    ShowValue(&combo, 7);
    EXPECT_EQ(combo.currentIndex(), -1) << "a value in no item shows unknown";
    EXPECT_EQ(KnownValue(&combo), 7) << "and goes back as the unit gave it";
    // The index is -1 here just as it was for 7; only KnownValue tells a value outside the list
    // from no value.
    ShowValue(&combo, std::nullopt);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.placeholderText(), "unknown");
    EXPECT_EQ(KnownValue(&combo), std::nullopt);
    EXPECT_EQ(changes.count(), 0) << "showing runs no handler";
    combo.setCurrentIndex(1);
    EXPECT_EQ(KnownValue(&combo), 1);

    // The operator's choice replaces the unit's value for good, even when
    // the list is emptied after it.
    ShowValue(&combo, 7);
    // Choosing item 0 drops the remembered 7, so the -1 that follows reads as nothing, although -1
    // straight after ShowValue gave 7.
    combo.setCurrentIndex(0);
    combo.setCurrentIndex(-1);
    EXPECT_EQ(KnownValue(&combo), std::nullopt);
}

TEST(SideValues, ACheckBoxIsPartlyCheckedUntilClicked)
{
    QCheckBox box;
    ShowValue(&box, std::nullopt);
    EXPECT_EQ(KnownChecked(&box), std::nullopt);
    box.click();
    EXPECT_EQ(KnownChecked(&box), true);
    // A box left tristate would go from unchecked to partly checked, so the second of these clicks
    // would read as unknown.
    for (bool expected : {false, true, false}) {
        box.click();
        EXPECT_EQ(KnownChecked(&box), expected) << "never partly checked again by clicks";
    }
    ShowValue(&box, true);
    EXPECT_EQ(KnownChecked(&box), true);
}

// A value read after "unknown" is drawn anew: a partly checked box counts as
// checked already, so showing "checked" alone changed nothing on screen.
class PaintCount : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The comparison adds 1 for a paint event and 0 for others.
        paints += event->type() == QEvent::Paint;
        // Returning false passes the event on, so the box still paints itself.
        return false;
    }
};

TEST(SideValues, ACheckBoxShownUnknownIsDrawnAgainWithTheValueReadNext)
{
    using Show = void (*)(QCheckBox*, bool);
    // Lambdas without captures convert to plain function pointers, which lets two different calls
    // share one table.
    const std::pair<const char*, Show> ways[] = {
        {"side value", [](QCheckBox* box, bool value) { ShowValue(box, value); }},
        {"block field", [](QCheckBox* box, bool value) { ShowCheckState(box, value); }},
    };
    for (const auto& [way, show] : ways)
        for (bool value : {true, false}) {
            QCheckBox box;
            box.show();
            // A window that is not exposed gets no paint events, and the count would stay 0
            // whatever the code did.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
            ShowValue(&box, std::nullopt);
            // Runs the paints still pending from the unknown state before the filter goes in, so
            // only those caused by the next showing are counted.
            QApplication::processEvents();
            PaintCount count;
            box.installEventFilter(&count);
            show(&box, value);
            QApplication::processEvents();
            EXPECT_GT(count.paints, 0) << way << " " << value;
            EXPECT_EQ(box.checkState(), value ? Qt::Checked : Qt::Unchecked) << way << " " << value;
            EXPECT_FALSE(box.isTristate()) << way << " " << value;
        }
}

TEST(SideValues, ABarStaysUnknownThroughARangeChangeUntilItMoves)
{
    TExtrScrollBar bar;
    bar.SetMin(-11);
    bar.SetMax(11);
    ShowValue(&bar, 5);
    EXPECT_EQ(KnownValue(&bar), 5);
    ShowValue(&bar, std::nullopt);
    EXPECT_EQ(bar.Edit()->text(), "unknown");
    EXPECT_EQ(KnownValue(&bar), std::nullopt);
    // A range change can make a scroll bar move its position by itself, and such a move must not
    // pass for the operator's choice.
    bar.SetMin(0);
    bar.SetMax(16);
    EXPECT_EQ(KnownValue(&bar), std::nullopt) << "a new range is no value";
    EXPECT_EQ(bar.Edit()->text(), "unknown");

    bar.ScrollBar()->setValue(9);  // the operator drags it
    EXPECT_EQ(KnownValue(&bar), 9);
    EXPECT_EQ(bar.Edit()->text(), "9");

    // Typing the number the bar already stands at is a choice too.
    ShowValue(&bar, std::nullopt);
    // The bar already stands at 9, so its value does not change and no change signal can report
    // the choice; the Return key has to.
    bar.Edit()->setText("9");
    QTest::keyRelease(bar.Edit(), Qt::Key_Return);
    EXPECT_EQ(KnownValue(&bar), 9);
}

TEST(SideValues, ANumberEditIsUnknownWhenEmpty)
{
    QLineEdit edit;
    ShowValue(&edit, 301);
    EXPECT_EQ(KnownInt(&edit), 301);
    ShowValue(&edit, std::nullopt);
    EXPECT_EQ(edit.placeholderText(), "unknown");
    EXPECT_EQ(KnownInt(&edit), std::nullopt);
    // Empty text means unknown, but text that is no number throws instead of reading as 3 or as
    // unknown.
    edit.setText("3x");
    EXPECT_THROW(KnownInt(&edit), ConvertError);
}

TEST(SideValues, ASpinEditShowsUnknownUntilTheOperatorStepsOrTypes)
{
    QSpinBox spin;
    spin.setRange(0, 255);
    QSignalSpy changes(&spin, &QSpinBox::valueChanged);
    ShowValue(&spin, 64);
    EXPECT_EQ(KnownValue(&spin), 64);
    ShowValue(&spin, std::nullopt);
    EXPECT_EQ(spin.text(), "unknown");
    EXPECT_EQ(KnownValue(&spin), std::nullopt) << "the minimum under the text is no value";
    EXPECT_EQ(changes.count(), 0) << "showing runs no handler";

    // "unknown" is drawn over the minimum 0, so one step up gives 1.
    spin.stepUp();
    EXPECT_EQ(KnownValue(&spin), 1);
    spin.stepDown();
    EXPECT_EQ(KnownValue(&spin), 0);
    EXPECT_EQ(spin.text(), "0") << "the minimum chosen shows as a number";

    // Typing the minimum over "unknown" is a choice too.
    ShowValue(&spin, std::nullopt);
    // Selects the word "unknown" so that the typed digit replaces it.
    spin.selectAll();
    QTest::keyClicks(&spin, "0");
    EXPECT_EQ(KnownValue(&spin), 0);

    // A value beyond the range is none the edit can show: never its end.
    for (int outside : {300, -1}) {
        // Unlike the list, which gives back a 7 it has no item for, the spin edit does not keep
        // such a value: 300 and -1 both read as nothing.
        ShowValue(&spin, outside);
        EXPECT_EQ(spin.text(), "unknown") << outside;
        EXPECT_EQ(KnownValue(&spin), std::nullopt) << outside;
    }
}
