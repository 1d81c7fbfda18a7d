// Counted texts, position codes and radio choices in a block: what the controls show and
// what goes back.
#include "frames/CodedRows.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QWidget>

#include "platform/Convert.h"

#include <gtest/gtest.h>

using namespace vek;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A 6-byte block: a counted text of 4 characters at 0, a 1-byte position code at 5.
class CodedRowsTest : public ::testing::Test {
protected:
    // The bar's positions 0 to 4 index the five-code table, so position 3 stands for code 5 and
    // position 4 for code 6. The bar stands at 0 when its row is made, and that is the position
    // another unit brings back.
    CodedRowsTest()
    {
        bar->setRange(0, 4);
        block.SetFields({CountedText(0, 4, edit), PositionCode(5, 1, bar, {0, 1, 2, 5, 6})});
    }
    // The base supplies whatever the controls have no value for, so tests pass the block last
    // shown.
    Bytes build(const Bytes& base) const { return block.Build(base); }

    // Order matters here: the block is bound to the unit, and the controls take the page as
    // parent. Members go in reverse, so the block is gone before the page deletes its children.
    FixedUnitAddress unit;
    QWidget page;
    QLineEdit* edit = new QLineEdit(&page);
    QSlider* bar = new QSlider(&page);
    BlockBinding block{unit, {.getRequest = {0x05}, .setHeader = {0x06}, .blockSize = 6}};
};

TEST_F(CodedRowsTest, ACountedTextShowsItsCountAndGoesBackPadded)
{
    // The bytes read serve twice: they are shown first and are then the base the typed text is
    // laid over.
    struct Case {
        const char* what;
        Bytes read;
        QString shown;
        QString typed;
        Bytes sent;
    };
    // Byte 0 is the count and bytes 1 to 4 hold one character each. A count of 9 is cut to the
    // field's 4, "abc" goes back as 3 with one space behind it, and "été", five bytes in UTF-8,
    // travels as three.
    const Case cases[] = {
        {"two characters", {2, 'a', 'b', 'x', 'y', 0}, "ab", "abc", {3, 'a', 'b', 'c', ' ', 0}},
        {"a count past the field", {9, 'a', 'b', 'c', 'd', 0}, "abcd", "tool", {4, 't', 'o', 'o', 'l', 0}},
        {"one byte a character", {0, 'a', 'b', 'c', 'd', 0}, "", QString::fromUtf8("été"), {3, 0xE9, 't', 0xE9, ' ', 0}},
        {"emptied: count 0, characters as read", {2, 'a', 'b', 'x', 'y', 0}, "ab", "", {0, 'a', 'b', 'x', 'y', 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one block and edit, so showing the bytes first clears away what the
        // previous case typed.
        block.Show(c.read);
        EXPECT_EQ(edit->text(), c.shown);
        edit->setText(c.typed);
        EXPECT_EQ(build(c.read), c.sent);
    }
}

// "toolong" has 7 characters for 4 places. The other two are short enough, but their characters
// have no one-byte form, so building throws instead of sending a substitute.
TEST_F(CodedRowsTest, ACountedTextItsFieldCannotHoldIsRefused)
{
    const Bytes read = {2, 'a', 'b', 'x', 'y', 0};
    for (const char* typed : {"toolong", "Жж", "中"}) {
        SCOPED_TRACE(typed);
        block.Show(read);
        edit->setText(QString::fromUtf8(typed));
        EXPECT_THROW(build(read), ConvertError);
    }
}

TEST_F(CodedRowsTest, APositionStandsForItsCode)
{
    Bytes read = {0, 0, 0, 0, 0, 5};
    block.Show(read);
    EXPECT_EQ(bar->value(), 3);
    bar->setValue(4);
    EXPECT_EQ(build(read)[5], 6);

    // A code the table lacks leaves the bar and goes back as read.
    read[5] = 7;
    // The bar still stands at 4 from the step above, which would send code 6. Getting 7 back shows
    // that the position is ignored while the code is unknown.
    block.Show(read);
    EXPECT_EQ(bar->value(), 4);
    EXPECT_EQ(build(read)[5], 7);
    bar->setValue(1);
    EXPECT_EQ(build(read)[5], 1) << "until the operator moves the bar";
}

// The handler is connected before the first show, so the count of zero covers both the show and
// the change of unit.
TEST_F(CodedRowsTest, AnotherUnitPutsTheBarWhereItWasBuiltAndItsFieldGoesBackAsRead)
{
    int moves = 0;
    QObject::connect(bar, &QSlider::valueChanged, [&moves] { ++moves; });
    const Bytes read = {0, 0, 0, 0, 0, 6};
    block.Show(read);
    // Without a bar away from 0, the check after the unit changes would prove nothing.
    ASSERT_EQ(bar->value(), 4);

    unit.Set("127.0.0.9", 5000);
    EXPECT_EQ(bar->value(), 0) << "where the bar stood when the row was made, not the last unit's";
    EXPECT_EQ(moves, 0) << "no handler runs";
    // Position 0 would send code 0 if it counted as a value, so a 5 that survives shows the field
    // was left as read.
    const Bytes other = {0, 0, 0, 0, 0, 5};
    EXPECT_EQ(build(other)[5], 5) << "the bar stands for no value of this unit";
}

}  // namespace

// A 5-byte block: a 4-byte radio choice at 0 with a fallback, a 1-byte one at 4 without.
TEST(RadioCodesRowTest, ACodeShowsItsButtonAndAnUnknownOneGoesBackAsRead)
{
    FixedUnitAddress unit;
    QWidget page;
    // Qt makes radio buttons exclusive among those with the same parent, so each choice needs a
    // parent of its own.
    QWidget* layers = new QWidget(&page);
    QWidget* rates = new QWidget(&page);
    auto* layer1 = new QRadioButton(layers);
    auto* layer2 = new QRadioButton(layers);
    auto* rate128 = new QRadioButton(rates);
    auto* rate384 = new QRadioButton(rates);
    BlockBinding block{unit, {.getRequest = {0x05}, .setHeader = {0x06}, .blockSize = 5}};
    // The 4-byte code travels low byte first: layer2's code 2 is sent as 2, 0, 0, 0.
    block.SetFields({RadioCodes(0, 4, {{layer1, 3}, {layer2, 2}}).OrElse(layer2),
                     RadioCodes(4, 1, {{rate128, 1}, {rate384, 3}})});
    // Checked beforehand so that the unknown code 7 has a button to clear, which an exclusive
    // group does not allow by a plain uncheck.
    rate128->setChecked(true);

    const Bytes odd = {1, 0, 0, 0, 7};
    block.Show(odd);
    EXPECT_TRUE(layer2->isChecked()) << "any other layer shows the fallback";
    EXPECT_FALSE(rate128->isChecked() || rate384->isChecked()) << "an unknown code shows no button";
    EXPECT_EQ(block.Build(odd), (Bytes{2, 0, 0, 0, 7})) << "shown fallback is sent, the unknown code as read";

    rate384->setChecked(true);
    layer1->setChecked(true);
    EXPECT_EQ(block.Build(odd), (Bytes{3, 0, 0, 0, 3})) << "the operator's pick";
    block.Show(Bytes{2, 0, 0, 0, 1});
    EXPECT_TRUE(layer2->isChecked());
    EXPECT_TRUE(rate128->isChecked());
}

// A page's own 1-or-0 value on one button: any other value shows unknown and
// is given no 1 or 0 until the operator clicks; a radio button shows it clear.
TEST(ExactFlagTest, OneAndZeroShowAsTheyAreAndAnyOtherUntilClicked)
{
    QWidget page;
    auto* check = new QCheckBox(&page);
    auto* radio = new QRadioButton(&page);
    struct Case {
        std::int64_t value;
        Qt::CheckState shown;
        std::optional<std::int64_t> given;
    };
    // The closing 1 follows two unknown values, so it also shows that a known value ends the
    // unknown state. A radio button looks the same for 0 and 5, and only the given value tells
    // them apart.
    for (const Case& c : {Case{1, Qt::Checked, 1}, Case{0, Qt::Unchecked, 0}, Case{5, Qt::PartiallyChecked, {}},
                          Case{-1, Qt::PartiallyChecked, {}}, Case{1, Qt::Checked, 1}}) {
        SCOPED_TRACE(c.value);
        ShowExactFlag(check, c.value);
        ShowExactFlag(radio, c.value);
        EXPECT_EQ(check->checkState(), c.shown);
        EXPECT_EQ(GivenExactFlag(check), c.given);
        EXPECT_EQ(radio->isChecked(), c.shown == Qt::Checked);
        EXPECT_EQ(GivenExactFlag(radio), c.given);
    }
    // Both start from unknown, where the first click gives 1. The check's second click gives 0 and
    // does not pass through the partial state.
    ShowExactFlag(check, 2);
    ShowExactFlag(radio, 2);
    check->click();
    radio->click();
    EXPECT_EQ(GivenExactFlag(check), 1);
    EXPECT_EQ(GivenExactFlag(radio), 1);
    check->click();
    EXPECT_EQ(GivenExactFlag(check), 0) << "no way back to unknown";
}
