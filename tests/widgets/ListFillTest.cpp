/*
 * Checks the helpers that fill combo boxes, radio groups and list widgets with pairs of text and
 * value and look entries up again. The common rule is that filling runs no connected handler,
 * while a later choice by the operator does. To show this, the tests connect counting lambdas
 * before the fill, expect a count of zero after it, and then change the selection of a combo box
 * or radio group to see the count rise.
 */
#include "widgets/ListFill.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace vek;

TEST(FillCombo, RefillsQuietlyAndFindsEntriesByValue)
{
    QComboBox combo;
    combo.addItem("old");
    int handlerRuns = 0;
    // Connected after "old" was added, because adding to an empty combo box already changes its
    // current index.
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&] { ++handlerRuns; });

    FillCombo(&combo, {{0, "16QAM"}, {2, "64QAM"}, {5, std::string("256QAM")}});

    EXPECT_EQ(handlerRuns, 0);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.itemText(2), "256QAM");
    EXPECT_EQ(IndexOfValue(&combo, 5), 2);
    EXPECT_EQ(IndexOfValue(&combo, 3), 0);  // unknown value: the first entry, not -1
    combo.setCurrentIndex(1);
    EXPECT_EQ(ItemValue(&combo), 2);
    // setCurrentIndex moved the selection from 0 to 1, so the handler is reached again after the
    // quiet fill.
    EXPECT_EQ(handlerRuns, 1);

    std::vector<ValueText> rates;  // entries made at run time
    rates.emplace_back(7, "7/8");
    AddStrings(&combo, rates);
    EXPECT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.currentIndex(), 1);  // appending selects nothing
    combo.setCurrentIndex(-1);
    EXPECT_EQ(ItemValue(&combo), -1);
}

TEST(FillRadioGroup, RefillsQuietlyAndFindsButtonsByValue)
{
    RadioGroup group;
    int clicks = 0;
    QObject::connect(&group, &RadioGroup::clicked, [&] { ++clicks; });
    FillRadioGroup(&group, {{1, "UDP"}, {4, "RTP"}});
    FillRadioGroup(&group, {{10, "Unicast"}, {20, "Multicast"}, {30, "Broadcast"}});

    EXPECT_EQ(clicks, 0);
    ASSERT_EQ(group.count(), 3);
    EXPECT_EQ(group.itemIndex(), 0);
    EXPECT_EQ(group.itemValue(IndexOfValue(&group, 30)), 30);
    EXPECT_EQ(IndexOfValue(&group, 99), 0);
    EXPECT_EQ(RadioButtonOfValue(&group, 20), group.button(1));
    // Unlike IndexOfValue, which falls back to index 0, this lookup reports an unknown value with
    // null.
    EXPECT_EQ(RadioButtonOfValue(&group, 99), nullptr);

    group.button(2)->click();  // the operator's click
    EXPECT_EQ(group.itemIndex(), 2);
    group.setItemIndex(-1);
    EXPECT_EQ(group.itemIndex(), -1);
    // One run comes from the click and one from setItemIndex(-1), which signals even though it
    // only clears the choice.
    EXPECT_EQ(clicks, 2);
}

TEST(TextValueTables, FillListsAndLookUpBothWays)
{
    // VBR appears twice and cbr differs from CBR only in case, which shows that the first match
    // wins and that case counts. A round trip can therefore change a value: 3 gives VBR, and VBR
    // gives 1.
    static constexpr TextValue kModes[] = {{"CBR", 0}, {"VBR", 1}, {"cbr", 2}, {"VBR", 3}};
    QListWidget list;
    list.addItem("stale");
    FillStrings(&list, kModes);
    AddItemValue(&list, "Auto", 9);

    ASSERT_EQ(list.count(), 5);
    EXPECT_EQ(IndexOfValue(&list, 9), 4);
    EXPECT_EQ(FindValueByName("VBR", kModes), 1);   // the first of two
    EXPECT_EQ(FindValueByName("cbr", kModes), 2);   // exact case
    EXPECT_EQ(FindValueByName("VBR ", kModes), -1);
    EXPECT_STREQ(FindNameByValue(3, kModes), "VBR");
    EXPECT_EQ(FindNameByValue(4, kModes), nullptr);
}

// Filling an empty combo box makes its first entry current; a page's handler
// (which may send to a unit) must not run for that.
TEST(TextValueTables, FillsOfAComboRunNoHandler)
{
    static constexpr TextValue kModes[] = {{"CBR", 0}, {"VBR", 1}};
    struct Case {
        const char* what;
        void (*fill)(QComboBox*);
    };
    const Case cases[] = {
        {"FillStrings", [](QComboBox* c) { FillStrings(c, kModes); }},
        {"FillStrings, first selected", [](QComboBox* c) { FillStrings(c, kModes, FillSelection::First); }},
        {"AddStrings", [](QComboBox* c) { AddStrings(c, {{7, "7/8"}, {8, "8/9"}}); }},
    };
    for (const Case& c : cases) {
        QComboBox combo;
        int handlerRuns = 0;
        QObject::connect(&combo, &QComboBox::currentIndexChanged, [&] { ++handlerRuns; });
        // One choice changes both the index and the text, so the two connected handlers together
        // count two runs for it.
        QObject::connect(&combo, &QComboBox::currentTextChanged, [&] { ++handlerRuns; });
        c.fill(&combo);
        EXPECT_EQ(handlerRuns, 0) << c.what;
        EXPECT_EQ(combo.count(), 2) << c.what;
        EXPECT_EQ(combo.currentIndex(), 0) << c.what;  // an empty combo takes its first entry
        combo.setCurrentIndex(1);  // the operator's choice still reaches the handlers
        EXPECT_EQ(handlerRuns, 2) << c.what;
    }

    QListWidget list;
    list.addItem("stale");
    // With row 0 current beforehand, emptying and refilling the list would report row changes if
    // signals were not held back.
    list.setCurrentRow(0);
    int rowChanges = 0;
    QObject::connect(&list, &QListWidget::currentRowChanged, [&] { ++rowChanges; });
    FillStrings(&list, kModes, FillSelection::First);
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_EQ(list.item(0)->text(), "CBR");
    EXPECT_EQ(rowChanges, 0);
}

TEST(SetCheckedQuiet, RunsNoHandler)
{
    QCheckBox box;
    int handlerRuns = 0;
    QObject::connect(&box, &QCheckBox::toggled, [&] { ++handlerRuns; });
    SetCheckedQuiet(&box, true);
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(handlerRuns, 0);
}
