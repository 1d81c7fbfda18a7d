// Counted texts and position codes in a block: what the controls show and
// what goes back.
#include "frames/CodedRows.h"

#include <QLineEdit>
#include <QSlider>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vek;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A 6-byte block: a counted text of 4 characters at 0, a 1-byte position code at 5.
class CodedRowsTest : public ::testing::Test {
protected:
    CodedRowsTest()
    {
        bar->setRange(0, 4);
        block.SetFields({CountedText(0, 4, edit), PositionCode(5, 1, bar, {0, 1, 2, 5, 6})});
    }
    Bytes build(const Bytes& base) const { return block.Build(base); }

    FixedUnitAddress unit;
    QWidget page;
    QLineEdit* edit = new QLineEdit(&page);
    QSlider* bar = new QSlider(&page);
    BlockBinding block{unit, {.getRequest = {0x05}, .setHeader = {0x06}, .blockSize = 6}};
};

TEST_F(CodedRowsTest, ACountedTextShowsItsCountAndGoesBackPadded)
{
    struct Case {
        const char* what;
        Bytes read;
        QString shown;
        QString typed;
        Bytes sent;
    };
    const Case cases[] = {
        {"two characters", {2, 'a', 'b', 'x', 'y', 0}, "ab", "abc", {3, 'a', 'b', 'c', ' ', 0}},
        {"a count past the field", {9, 'a', 'b', 'c', 'd', 0}, "abcd", "toolong", {4, 't', 'o', 'o', 'l', 0}},
        {"emptied: count 0, characters as read", {2, 'a', 'b', 'x', 'y', 0}, "ab", "", {0, 'a', 'b', 'x', 'y', 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        block.Show(c.read);
        EXPECT_EQ(edit->text(), c.shown);
        edit->setText(c.typed);
        EXPECT_EQ(build(c.read), c.sent);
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
    block.Show(read);
    EXPECT_EQ(bar->value(), 4);
    EXPECT_EQ(build(read)[5], 7);
    bar->setValue(1);
    EXPECT_EQ(build(read)[5], 1) << "until the operator moves the bar";
}

}  // namespace
