// Row kinds of a block binding beyond plain numbers: rows under a condition,
// the frame's own codecs, show-only rows, key bytes as hexadecimal text,
// flags with two given values, sign-and-magnitude bytes, a list standing for
// two fields, a row of exclusive check boxes, fixed decimals and a "none"
// that fills the whole byte. Each is shown from a byte fixture and built back
// onto it; bytes no row owns must come back as they were.
#include "frames/BlockBinding.h"
#include "frames/RadioPairFlag.h"
#include "frames/RadioPairValue.h"

#include "platform/Convert.h"
#include "widgets/ListFill.h"
#include "widgets/TExtrScrollBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace vek;

namespace {

using RowBytes = std::vector<std::uint8_t>;
// Bytes 0 to 15. With the pattern below they hold A0 to AF, so a byte's value also tells its
// place.
constexpr std::size_t kRowsBlockSize = 16;

// A block whose every byte differs from its neighbours, so a byte written
// where no row owns it shows.
RowBytes RowsPattern()
{
    RowBytes b(kRowsBlockSize);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<std::uint8_t>(0xA0 + i);
    return b;
}

// Works on its own copy and returns it, so calls can be nested. Positions are not checked and must
// lie inside the block; of two pairs with the same position the later one counts.
RowBytes With(RowBytes b, std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes)
{
    for (const auto& [at, value] : bytes)
        b[at] = value;
    return b;
}

// A flag byte read, the operator's clicks on its box, and what shows and goes back.
struct FlagCase {
    std::uint8_t read;
    // With 0 the box stays untouched after the block is shown, which is different from two clicks
    // that bring it back to the same state.
    int clicks;
    bool checked;
    std::uint8_t sent;
    std::string Trace() const { return "read " + std::to_string(read) + ", clicks " + std::to_string(clicks); }
};

class BlockRowsTest : public ::testing::Test {
protected:
    // Replaces the binding, so a reference from an earlier call dangles after the next one. The
    // controls belong to the page and live on. A table that SetFields() refuses throws out of
    // here.
    BlockBinding& Bind(std::vector<BoundField> rows)
    {
        binding = std::make_unique<BlockBinding>(
            unit, BlockExchange{.getRequest = {0x47, 0x97, 0x03}, .setHeader = {0x47, 0x97, 0x04},
                                .blockSize = kRowsBlockSize});
        binding->SetFields(std::move(rows));
        return *binding;
    }
    QComboBox* Combo(std::initializer_list<ValueText> items)
    {
        auto* combo = new QComboBox(&page);
        FillCombo(combo, items);
        return combo;
    }
    QLineEdit* Edit() { return new QLineEdit(&page); }
    QCheckBox* Box() { return new QCheckBox(&page); }

    // Owns the controls. Members are destroyed in reverse order, so the binding goes first, then
    // the address it was given, and last the page with the controls it points to.
    QWidget page;
    // Needed to construct a binding. The tests hand bytes to Show() and Build() directly, so
    // nothing is sent to it.
    FixedUnitAddress unit{"127.0.0.1", 5000};
    std::unique_ptr<BlockBinding> binding;
};

// The MODCOD byte 6 counts only while byte 0 (the standard) is not 0; a
// device-version row only while the version read beside the block is 33.
TEST_F(BlockRowsTest, ConditionalRowNeitherShowsNorBuildsWhileItsConditionFails)
{
    QComboBox* cbStandard = Combo({{0, "DVB_S"}, {2, "DVB_S2 8PSK"}});
    QComboBox* cbModcod = Combo({{12, "3/5"}, {14, "3/4"}, {17, "9/10"}});
    QLineEdit* edtRf = Edit();
    // The condition captures this by reference, so it sees the value at the moment of Show() or
    // Build(), and the loop can change it after binding.
    int version = 33;
    // The conditional rows come first: a condition sees the block after every
    // unconditional row is built, whatever the order of the table.
    BlockBinding& block = Bind({
        ListValue(6, cbModcod).When([](auto b) { return b[0] != 0; }),
        Integer(8, 1, edtRf).When([&version](auto) { return version == 33; }),
        ListValue(0, cbStandard),
    });

    struct Case {
        const char* name;
        std::uint8_t standardRead;
        int version;
        int standardChosen;
        RowBytes sent;
    };
    // MODCOD 14 is "3/4", and byte 8 holds 5. Neither equals what the controls are preset to in
    // the loop.
    const RowBytes read = With(RowsPattern(), {{6, 14}, {8, 5}});
    // At Build the condition judges the standard being sent, not the one read. Switching from 2 to
    // 0 leaves byte 6 at its 14 although the list stands on 17; switching from 0 to 2 writes the
    // 17 although the row was not shown.
    const Case cases[] = {
        {"both hold", 2, 33, 2, With(read, {{0, 2}, {6, 17}, {8, 9}})},
        {"standard 0 read", 0, 33, 0, With(read, {{0, 0}, {8, 9}})},
        {"operator switches to DVB-S", 2, 33, 0, With(read, {{0, 0}, {8, 9}})},
        {"operator switches to DVB-S2", 0, 33, 2, With(read, {{0, 2}, {6, 17}, {8, 9}})},
        {"another version", 2, 1, 2, With(read, {{0, 2}, {6, 17}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        version = c.version;
        // Leaves "3/5" and 77 in the controls, values the block does not hold, so a row that is
        // skipped can be told from one that was shown.
        cbModcod->setCurrentIndex(0);
        edtRf->setText("77");
        const RowBytes shown = With(read, {{0, c.standardRead}});
        block.Show(shown);
        const bool modcodApplies = c.standardRead != 0;
        EXPECT_EQ(cbModcod->currentText(), modcodApplies ? "3/4" : "3/5");
        EXPECT_EQ(edtRf->text(), c.version == 33 ? "5" : "77");

        // The list wants a position, not a value: standard 2 is the item at index 1.
        cbStandard->setCurrentIndex(IndexOfValue(cbStandard, c.standardChosen));
        // Index 2 is "9/10", value 17.
        cbModcod->setCurrentIndex(2);
        edtRf->setText("9");
        EXPECT_EQ(block.Build(shown), c.sent);
    }
}

TEST_F(BlockRowsTest, ConditionalRowIsNotAskedOfAShortBlock)
{
    QComboBox* cbModcod = Combo({{12, "3/5"}, {14, "3/4"}});
    bool asked = false;
    // The row itself needs just byte 0, but its condition is handed the whole block and may look
    // anywhere in it.
    BlockBinding& block = Bind({ListValue(0, cbModcod).When([&asked](auto b) {
        asked = true;
        return b[15] != 0;  // reads beyond what a short block holds
    })});
    // The braces make one byte with the value 14, not fourteen bytes. Byte 0 would fit the row and
    // name "3/4", yet the list stays on its first item.
    block.Show(RowBytes{14});
    EXPECT_FALSE(asked);
    EXPECT_EQ(cbModcod->currentText(), "3/5");
}

// A card grid: four 2-bit codes per byte, the first program in bits 7-6.
TEST_F(BlockRowsTest, CodedRowShowsAndBuildsOnlyItsOwnBytes)
{
    RowBytes seen;
    std::vector<int> cards{0, 1, 2, 0, 2, 2, 1, 1};
    // Covers bytes 4 and 5. Both functions get a span of just these two, so index 0 inside them is
    // byte 4 of the block.
    BlockBinding& block = Bind({Coded(
        4, 2, [&seen](std::span<const std::uint8_t> b) { seen.assign(b.begin(), b.end()); },
        [&cards](std::span<std::uint8_t> b) {
            for (std::size_t i = 0; i < cards.size(); ++i) {
                if (cards[i] > 2)
                    throw ConvertError("no such card");
                // Shifts run 6, 4, 2, 0 within a byte, so the fourth card lands in bits 1-0 and
                // the fifth starts the next byte.
                const int shift = 6 - 2 * static_cast<int>(i % 4);
                // Clears the two bits before setting them, since the byte still holds what was
                // read.
                b[i / 4] = static_cast<std::uint8_t>((b[i / 4] & ~(3 << shift)) | (cards[i] << shift));
            }
        })});

    const RowBytes read = RowsPattern();
    block.Show(read);
    EXPECT_EQ(seen, (RowBytes{0xA4, 0xA5}));
    // Cards 0, 1, 2, 0 give 00 01 10 00, or 18. Cards 2, 2, 1, 1 give 10 10 01 01, or A5, which is
    // what byte 5 held already.
    EXPECT_EQ(block.Build(read), With(read, {{4, 0b00011000}, {5, 0b10100101}}));

    // 3 would fit in two bits, so it is the row's own check that refuses it, and its exception
    // passes out through Build().
    cards[3] = 3;
    EXPECT_THROW(block.Build(read), ConvertError);
}

TEST_F(BlockRowsTest, TablesWithMisplacedRowsAreRefused)
{
    const auto noShow = [](std::span<const std::uint8_t>) {};
    const auto noBuild = [](std::span<std::uint8_t>) {};
    QComboBox* list = Combo({{0, "a"}});
    QLineEdit* edit = Edit();
    // Making these rows throws nothing; the refusal comes when a table is bound. Rows may end at
    // byte 15 at most: eight bytes from 10 would reach 17, five from 12 would reach 16. A ListPair
    // claims two ranges: (0, 2, 4) claims 0-3 and 2-5, which collide.
    const std::vector<std::vector<BoundField>> refused = {
        {Coded(10, 8, noShow, noBuild)},                        // beyond the block
        {Coded(2, 4, noShow, noBuild), Integer(5, 1, edit)},    // overlapping
        {Coded(2, 4, noShow, nullptr)},                         // builds nothing
        {HexBytes(12, 5, edit)},                                // beyond the block
        {ListPair(0, 14, 4, list)},                             // second field beyond the block
        {ListPair(0, 2, 4, list)},                              // its two fields overlap
        {ListPair(0, 4, 4, list), Keep(6, 1)},                  // the second field overlaps a row
        {Keep(1, 1), ListPair(4, 0, 2, list)},                  // the second field overlaps an earlier row
        {ExclusiveBoxes(3, {{Box(), 1}, {nullptr, 2}})},        // a missing box
        {SignMagnitude(0, list)},                               // not an edit or a bar
    };
    for (std::size_t i = 0; i < refused.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_THROW(Bind(refused[i]), std::invalid_argument);
    }
    // A row without a build function is accepted once it is show-only. The ranges 2-5, 6-9 and
    // 10-13 touch without overlapping, which is allowed.
    EXPECT_NO_THROW(Bind({Coded(2, 4, noShow, nullptr).ShowOnly(), ListPair(6, 10, 4, list)}));
}

TEST_F(BlockRowsTest, ShowOnlyRowShowsButSendsItsBytesBackAsRead)
{
    QComboBox* cbHardware = Combo({{17, "SD"}, {97, "HD"}});
    QLineEdit* edtCount = Edit();
    BlockBinding& block = Bind({ListValue(3, cbHardware).ShowOnly(), Integer(4, 2, edtCount).ShowOnly()});
    const RowBytes read = With(RowsPattern(), {{3, 97}, {4, 0x34}, {5, 0x12}});
    block.Show(read);
    EXPECT_EQ(cbHardware->currentText(), "HD");
    EXPECT_EQ(edtCount->text(), "4660");

    cbHardware->setCurrentIndex(0);
    // An ordinary number row would refuse this text with a ConvertError. Build() gets through
    // because it does not consult the control of a show-only row.
    edtCount->setText("not a number");
    EXPECT_EQ(block.Build(read), read);
}

TEST_F(BlockRowsTest, HexBytesShowEveryByteAndTakeExactlyTheirDigits)
{
    QLineEdit* edtSW = Edit();
    BlockBinding& block = Bind({HexBytes(8, 6, edtSW)});
    // Includes 00 and values below 10 hex, which must keep their leading zeros: six bytes are
    // twelve digits.
    const RowBytes read = With(RowsPattern(), {{8, 0x0A}, {9, 0x1B}, {10, 0x00}, {11, 0xFF}, {12, 0x3c}, {13, 0x05}});
    block.Show(read);
    EXPECT_EQ(edtSW->text(), "0A1B00FF3C05");
    EXPECT_EQ(block.Build(read), read) << "bytes 14 and 15 beyond the key go back as read";

    // Spaces around the digits are dropped and lower case is accepted.
    edtSW->setText(" 0123456789ab ");
    EXPECT_EQ(block.Build(read),
              With(read, {{8, 0x01}, {9, 0x23}, {10, 0x45}, {11, 0x67}, {12, 0x89}, {13, 0xAB}}));

    // Counting characters is not enough: the last text has twelve, but one is a sign, and the one
    // before it has twelve digits with a space between them.
    for (const char* refused : {"", "0123456789A", "0123456789ABC", "0123456789AG", "01 23456789AB", "+123456789AB"}) {
        SCOPED_TRACE(refused);
        edtSW->setText(refused);
        // Caught by hand instead of with EXPECT_THROW, because the wording matters: it must not
        // contain what was typed.
        try {
            block.Build(read);
            ADD_FAILURE() << "accepted";
        } catch (const ConvertError& e) {
            EXPECT_EQ(e.message(), "Exactly 12 hexadecimal digits are needed") << "the key is never repeated";
        }
    }
}

// Burned key: 1 checks, 2 clears. A value that is neither shows clear and is
// sent back as read until the operator changes the box.
TEST_F(BlockRowsTest, TwoValueFlagKeepsAValueItDoesNotKnowUntilTheOperatorChangesIt)
{
    QCheckBox* chkBurned = Box();
    BlockBinding& block = Bind({TwoValueFlag(7, chkBurned, 1, 2)});

    // In the last case two clicks leave the box clear, just as the 0 was shown, yet 2 is sent.
    // What counts is that the operator touched the box, not whether its state differs.
    const FlagCase cases[] = {
        {1, 0, true, 1}, {2, 0, false, 2}, {1, 1, false, 2}, {2, 1, true, 1},
        {0, 0, false, 0}, {0x7F, 0, false, 0x7F}, {0, 1, true, 1}, {0, 2, false, 2},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.Trace());
        const RowBytes read = With(RowsPattern(), {{7, c.read}});
        // The box is reused from case to case, so Show() also has to forget earlier clicks;
        // otherwise the unknown 0 after a clicked case would go out as 1 or 2.
        block.Show(read);
        for (int i = 0; i < c.clicks; ++i)
            chkBurned->click();
        EXPECT_EQ(chkBurned->isChecked(), c.checked);
        EXPECT_EQ(block.Build(read), With(read, {{7, c.sent}}));
    }
}

// A flag whose unit reads any non-zero value as on: 7 shows checked and goes
// back as 7 while untouched; a click writes 1 or 0. A 4-byte word counts
// every byte, not only the lowest.
TEST_F(BlockRowsTest, NonZeroFlagShowsAnyNonZeroCheckedAndSendsItBackAsRead)
{
    QCheckBox* chkOut = Box();
    QCheckBox* chkWord = Box();
    BlockBinding& block = Bind({NonZeroFlag(3, chkOut), NonZeroFlag(8, chkWord, 4)});

    // A 7 clicked twice is checked again but goes out as 1: the value read is lost with the first
    // click.
    const FlagCase cases[] = {
        {0, 0, false, 0}, {1, 0, true, 1}, {0, 1, true, 1}, {1, 1, false, 0},
        {7, 0, true, 7}, {0xFF, 0, true, 0xFF}, {7, 1, false, 0}, {7, 2, true, 1},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.Trace());
        // The word carries its value in the third byte with the lowest at 0, so a flag that tested
        // the lowest byte alone would show clear.
        const RowBytes read = With(RowsPattern(), {{3, c.read}, {8, 0}, {9, 0}, {10, c.read}, {11, 0}});
        block.Show(read);
        for (int i = 0; i < c.clicks; ++i) {
            chkOut->click();
            chkWord->click();
        }
        // Compares the full state, because isChecked() cannot tell a clear box from a partially
        // checked one.
        EXPECT_EQ(chkOut->checkState(), c.checked ? Qt::Checked : Qt::Unchecked);
        EXPECT_EQ(chkWord->checkState(), c.checked ? Qt::Checked : Qt::Unchecked);
        // A kept word still has its value in byte 10; a clicked one is written anew, with 1 or 0
        // in byte 8 and zeros above. The comparison can stand for "untouched" because no case here
        // clicks its way to the value it read.
        const bool wordKept = c.sent == c.read;
        EXPECT_EQ(block.Build(read),
                  With(read, {{3, c.sent}, {8, wordKept ? 0 : c.sent}, {10, wordKept ? c.read : 0}}));
    }
}

TEST_F(BlockRowsTest, SignAndMagnitudeByteInAnEditRoundTripsEveryByte)
{
    QLineEdit* edtHue = Edit();
    BlockBinding& block = Bind({SignMagnitude(5, edtHue)});

    // Bit 7 is the sign and the rest the magnitude: 81 is -1 and FF is -127. 80 would be a second
    // zero and is shown as 128 instead, so it can go back as 80.
    const std::pair<std::uint8_t, const char*> shown[] = {
        {0x00, "0"}, {0x7F, "127"}, {0x80, "128"}, {0x81, "-1"}, {0xFF, "-127"}};
    for (const auto& [byte, text] : shown) {
        block.Show(With(RowsPattern(), {{5, byte}}));
        EXPECT_EQ(edtHue->text(), text);
    }
    for (int byte = 0; byte < 256; ++byte) {
        const RowBytes read = With(RowsPattern(), {{5, static_cast<std::uint8_t>(byte)}});
        block.Show(read);
        ASSERT_EQ(block.Build(read), read) << byte;
    }

    // -128 is accepted but builds 00, not 80, which belongs to 128. Spaces around a number are
    // dropped.
    const std::pair<const char*, std::uint8_t> built[] = {{"-1", 0x81}, {"-127", 0xFF}, {"-128", 0x00}, {" 5 ", 5}};
    for (const auto& [text, byte] : built) {
        edtHue->setText(text);
        EXPECT_EQ(block.Build(RowsPattern()), With(RowsPattern(), {{5, byte}})) << text;
    }
    // One step beyond either end is refused, as are text and an empty edit.
    for (const char* refused : {"129", "-129", "x", ""}) {
        edtHue->setText(refused);
        EXPECT_THROW(block.Build(RowsPattern()), ConvertError) << refused;
    }
}

TEST_F(BlockRowsTest, SignAndMagnitudeByteOnABar)
{
    auto* scbHue = new TExtrScrollBar(&page);
    // The bar covers -128 to 127, so of all the values this row can show, 128 alone falls outside.
    scbHue->SetMin(-128);
    scbHue->SetMax(127);
    BlockBinding& block = Bind({SignMagnitude(5, scbHue)});

    block.Show(With(RowsPattern(), {{5, 0x81}}));
    EXPECT_EQ(scbHue->GetPosition(), -1);
    block.Show(With(RowsPattern(), {{5, 0x80}}));
    EXPECT_EQ(scbHue->Edit()->text(), "unknown") << "128 is beyond the bar: never its end";
    EXPECT_EQ(block.Build(With(RowsPattern(), {{5, 0x80}})), With(RowsPattern(), {{5, 0x80}})) << "as read";

    // Same rule as in the edit: -128 becomes 00, while -127 still fits as sign and magnitude, FF.
    scbHue->SetPosition(-128);
    EXPECT_EQ(block.Build(RowsPattern()), With(RowsPattern(), {{5, 0x00}}));
    scbHue->SetPosition(-127);
    EXPECT_EQ(block.Build(RowsPattern()), With(RowsPattern(), {{5, 0xFF}}));
}

// Display size: item value = height x 65536 + width; width at 4, height at 8.
TEST_F(BlockRowsTest, ListPairShowsTheItemOfBothFieldsAndWritesBoth)
{
    // The height sits in the upper half of the item value: 576 x 65536 + 720 = 37749456 stands for
    // "720*576".
    QComboBox* cbSize = Combo({{288 << 16 | 352, "352*288"}, {576 << 16 | 720, "720*576"}});
    // Moves both fields by 4, so the offsets 0 and 4 become 4 and 8.
    BlockBinding& block = Bind(Shifted({ListPair(0, 4, 4, cbSize)}, 4));  // a record placed at 4

    const RowBytes read =  // 720 at 4, 576 at 8
        With(RowsPattern(), {{4, 0xD0}, {5, 0x02}, {6, 0}, {7, 0}, {8, 0x40}, {9, 0x02}, {10, 0}, {11, 0}});
    block.Show(read);
    EXPECT_EQ(cbSize->currentText(), "720*576");
    EXPECT_EQ(block.Build(read), read);

    cbSize->setCurrentIndex(0);
    // 352 is 0160 hex and 288 is 0120 hex, lowest byte first. The upper two bytes of each field
    // were 0 already and stay so.
    EXPECT_EQ(block.Build(read), With(read, {{4, 0x60}, {5, 0x01}, {8, 0x20}, {9, 0x01}}));

    // The width still matches an item; the pair as a whole does not, and the list must not settle
    // for half a match.
    const RowBytes noItem = With(read, {{8, 0xE0}, {9, 0x01}});  // 720*480: no such item
    block.Show(noItem);
    EXPECT_EQ(cbSize->currentIndex(), -1) << "no item: unknown";
    EXPECT_EQ(block.Build(noItem), noItem) << "both fields as the unit gave them";

    cbSize->setCurrentIndex(-1);
    EXPECT_EQ(block.Build(read), read) << "nothing chosen: both fields as read";
}

TEST_F(BlockRowsTest, ExclusiveBoxesMarkAtMostOneValue)
{
    QCheckBox* chkA = Box();
    QCheckBox* chkB = Box();
    QCheckBox* chkC = Box();
    BlockBinding& block = Bind({ExclusiveBoxes(6, {{chkA, 1}, {chkB, 2}, {chkC, 3}}).NoneWrites(0)});
    const auto checked = [&] {
        return std::vector<bool>{chkA->isChecked(), chkB->isChecked(), chkC->isChecked()};
    };

    struct Case {
        std::uint8_t read;
        std::vector<bool> shown;
        QCheckBox* click;
        std::vector<bool> after;
        std::uint8_t sent;
    };
    // Clear boxes alone do not mean 0. A 9 matches no box and goes back as 9 while untouched; the
    // 0 is written when a click clears the last checked box.
    const Case cases[] = {
        {0, {false, false, false}, nullptr, {false, false, false}, 0},
        {1, {true, false, false}, nullptr, {true, false, false}, 1},
        {3, {false, false, true}, nullptr, {false, false, true}, 3},
        {1, {true, false, false}, chkB, {false, true, false}, 2},
        {2, {false, true, false}, chkB, {false, false, false}, 0},
        {9, {false, false, false}, nullptr, {false, false, false}, 9},
        {9, {false, false, false}, chkC, {false, false, true}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "read " << int(c.read));
        // Show() has to clear this even for a value that no box stands for.
        chkA->setChecked(true);  // what another row or unit left behind
        const RowBytes read = With(RowsPattern(), {{6, c.read}});
        block.Show(read);
        EXPECT_EQ(checked(), c.shown);
        if (c.click)
            c.click->click();
        // Clicking one box clears the others, and clicking a checked box clears it too, which an
        // exclusive button group would not allow.
        EXPECT_EQ(checked(), c.after);
        EXPECT_EQ(block.Build(read), With(read, {{6, c.sent}}));
    }
}

TEST_F(BlockRowsTest, ExclusiveBoxesWithoutANoneValueKeepTheFieldWhenAllAreClear)
{
    QCheckBox* chkA = Box();
    QCheckBox* chkB = Box();
    BlockBinding& block = Bind({ExclusiveBoxes(6, {{chkA, 1}, {chkB, 2}})});
    const RowBytes read = With(RowsPattern(), {{6, 2}});
    block.Show(read);
    // Clears the one checked box. With no value given for "none", the row has nothing to write, so
    // the 2 stays.
    chkB->click();
    EXPECT_EQ(block.Build(read), read);
}

TEST_F(BlockRowsTest, ScaledWithFixedDecimalsShowsEveryDecimal)
{
    QLineEdit* edtAtt = Edit();
    struct Case {
        int decimals;
        std::int16_t stored;
        const char* text;
    };
    // The stored number counts steps of the last decimal: 310 with one decimal is 31.0. The case
    // of -5 with two decimals checks that the sign survives when the whole part is 0.
    const Case cases[] = {
        {1, 310, "31.0"}, {1, 315, "31.5"}, {1, 0, "0.0"}, {2, 5, "0.05"},
        {2, -5, "-0.05"}, {2, -1234, "-12.34"}, {0, 7, "7"}, {3, 32767, "32.767"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The number of decimals is fixed in the row, so each case binds a new table to the same
        // edit.
        BlockBinding& block = Bind({Scaled(2, 2, edtAtt, c.decimals).Signed().FixedDecimals()});
        // Turns the number into its two's complement word before it is split: -5 is FFFB, stored
        // as FB FF.
        const auto word = static_cast<std::uint16_t>(c.stored);
        const RowBytes read =
            With(RowsPattern(), {{2, static_cast<std::uint8_t>(word)}, {3, static_cast<std::uint8_t>(word >> 8)}});
        block.Show(read);
        EXPECT_EQ(edtAtt->text(), c.text);
        // Builds onto the plain pattern, so both bytes have to come from the text shown and not
        // from the block read.
        EXPECT_EQ(block.Build(RowsPattern()), read);
    }
}

// Byte 55: bits 0-3 the audio track, bits 4-7 the track count (read only).
TEST_F(BlockRowsTest, NoneFillsTheWholeByteNotOnlyTheMaskedBits)
{
    QComboBox* cbAudio = Combo({{0, "1"}, {1, "2"}, {2, "3"}});
    BlockBinding& block = Bind({ListValue(9, cbAudio).Mask(0x0F).NoneFills(0xFF)});
    // The low half, 2, picks the item "3"; the 3 in the high half is the count.
    const RowBytes read = With(RowsPattern(), {{9, 0x32}});
    block.Show(read);
    EXPECT_EQ(cbAudio->currentText(), "3");
    cbAudio->setCurrentIndex(1);
    EXPECT_EQ(block.Build(read), With(read, {{9, 0x31}})) << "the count bits stay";
    cbAudio->setCurrentIndex(-1);
    // With nothing chosen the mask does not apply: the count bits go to 1 as well, where masking
    // would have given 3F.
    EXPECT_EQ(block.Build(read), With(read, {{9, 0xFF}}));
}

TEST_F(BlockRowsTest, RadioPairShowsZeroAndNonZeroBothWaysAfterEitherWasChecked)
{
    // Radio buttons with the same parent exclude each other, and Qt does not let the checked one
    // be unchecked directly; it clears when its partner is checked.
    auto* rbVBR = new QRadioButton(&page);
    auto* rbCBR = new QRadioButton(&page);
    BlockBinding& block = Bind({RadioPairFlag(5, rbVBR, rbCBR)});
    struct Case {
        std::uint8_t read;
        bool vbr;
        std::uint8_t sent;
    };
    // A lone flag on rbVBR could not show the 0 after the 1; 0x80 is the
    // unit's own and goes back as read.
    for (const Case& c : {Case{1, true, 1}, Case{0, false, 0}, Case{0x80, true, 0x80}, Case{0, false, 0}}) {
        SCOPED_TRACE(int(c.read));
        const RowBytes read = With(RowsPattern(), {{5, c.read}});
        block.Show(read);
        EXPECT_EQ(rbVBR->isChecked(), c.vbr);
        EXPECT_EQ(rbCBR->isChecked(), !c.vbr);
        EXPECT_EQ(block.Build(read), With(read, {{5, c.sent}}));
    }
    rbVBR->click();
    // The click decides the byte although the block built onto is not the one last shown: A5
    // becomes 1.
    EXPECT_EQ(block.Build(RowsPattern()), With(RowsPattern(), {{5, 1}}));
    // Picked by the operator, the unit's 0x80 goes as 1 or 0.
    const RowBytes given = With(RowsPattern(), {{5, 0x80}});
    block.Show(given);
    rbCBR->click();
    EXPECT_EQ(block.Build(given), With(given, {{5, 0}}));
    rbVBR->click();
    EXPECT_EQ(block.Build(given), With(given, {{5, 1}}));
}

// A pair whose first button stands for 1 alone: 0 and any other value check
// the second; one other than 0 goes back as read until a button is picked.
TEST_F(BlockRowsTest, RadioPairOfOneShowsEveryOtherValueOnItsSecondButton)
{
    auto* rbYes = new QRadioButton(&page);
    auto* rbNo = new QRadioButton(&page);
    BlockBinding& block = Bind({RadioPairOneFlag(5, rbYes, rbNo)});
    struct Case {
        std::uint8_t read;
        bool yes;
        std::uint8_t sent;
    };
    // Zero and non-zero would put 2 and FF on the first button; here they belong to the second.
    // The order also moves the pair both ways between its buttons.
    for (const Case& c : {Case{1, true, 1}, Case{0, false, 0}, Case{2, false, 2}, Case{1, true, 1},
                          Case{0xFF, false, 0xFF}}) {
        SCOPED_TRACE(int(c.read));
        const RowBytes read = With(RowsPattern(), {{5, c.read}});
        block.Show(read);
        EXPECT_EQ(rbYes->isChecked(), c.yes);
        EXPECT_EQ(rbNo->isChecked(), !c.yes);
        EXPECT_EQ(block.Build(read), With(read, {{5, c.sent}}));
    }
    const RowBytes given = With(RowsPattern(), {{5, 2}});
    block.Show(given);
    rbYes->click();
    EXPECT_EQ(block.Build(given), With(given, {{5, 1}}));
    // Going back to the button the 2 was shown on does not bring the 2 back: after a pick it
    // stands for 0.
    rbNo->click();
    EXPECT_EQ(block.Build(given), With(given, {{5, 0}}));
}

// A word neither button stands for goes back whole until a click, even a
// click on the button it is shown on; unknown, the word goes back as read.
TEST_F(BlockRowsTest, RadioPairRowKeepsAWordNeitherButtonStandsForUntilAClick)
{
    auto* rbOn = new QRadioButton(&page);
    auto* rbOff = new QRadioButton(&page);
    // The function picks the button a word is shown on, looking at the lowest byte alone. Where it
    // returns null, the cases below expect the word on rbOff.
    BlockBinding& block = Bind({RadioPairRow(4, 4, RadioPairValue(rbOn, 1, rbOff, 0),
                                             [rbOn](std::uint32_t w) { return (w & 0xFF) == 1 ? rbOn : nullptr; })});
    struct Case {
        RowBytes word;
        bool on, off;
    };
    // 01 01 00 00 is 257, not the 1 that rbOn writes, and still shows on rbOn because its lowest
    // byte is 1. All FF shows on rbOff. Both have to come back whole.
    const Case cases[] = {{{1, 0, 0, 0}, true, false}, {{0, 0, 0, 0}, false, true},
                          {{1, 1, 0, 0}, true, false}, {{0xFF, 0xFF, 0xFF, 0xFF}, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.word));
        const RowBytes read = With(RowsPattern(), {{4, c.word[0]}, {5, c.word[1]}, {6, c.word[2]}, {7, c.word[3]}});
        block.Show(read);
        EXPECT_EQ(rbOn->isChecked(), c.on);
        EXPECT_EQ(rbOff->isChecked(), c.off);
        EXPECT_EQ(block.Build(read), read);
    }
    const RowBytes given = With(RowsPattern(), {{4, 2}, {5, 0}, {6, 0}, {7, 0}});
    block.Show(given);
    // The 2 is already shown on rbOff, so this click changes no state and must still count as a
    // choice.
    rbOff->click();
    EXPECT_EQ(block.Build(given), With(given, {{4, 0}}));
    // Clears both buttons and with them the operator's pick, so Build() returns the 2 and not the
    // 0 of the click.
    block.ShowUnknown();
    EXPECT_FALSE(rbOn->isChecked() || rbOff->isChecked());
    EXPECT_EQ(block.Build(given), given);
}

TEST_F(BlockRowsTest, MaskedConstantClearsOnlyItsBitsBesideFlagsOfTheSameWord)
{
    std::vector<QCheckBox*> outs = {Box(), Box(), Box(), Box()};
    std::vector<BoundField> rows;
    for (std::uint32_t bit = 0; bit < 4; ++bit)
        rows.push_back(Flag(8, outs[bit], 4).Mask(1u << bit));
    rows.push_back(Constant(8, 4, 0).Mask(0xFFFFFFF0));
    BlockBinding& block = Bind(std::move(rows));
    struct Case {
        std::uint8_t read;
        std::vector<bool> shown;
        std::uint8_t sent;
    };
    // 10 is binary 1010, so the second and fourth boxes are checked. F0 lies wholly under the
    // constant's mask and becomes 0; FF keeps its lower half.
    const Case cases[] = {{10, {false, true, false, true}, 10}, {0xF0, {false, false, false, false}, 0},
                          {0xFF, {true, true, true, true}, 0x0F}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.read));
        // The upper three bytes are not zero, so it shows that the constant clears them through
        // its mask.
        const RowBytes read = With(RowsPattern(), {{8, c.read}, {9, 0x12}, {10, 0x34}, {11, 0x56}});
        block.Show(read);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(outs[i]->isChecked(), c.shown[i]);
        EXPECT_EQ(block.Build(read), With(read, {{8, c.sent}, {9, 0}, {10, 0}, {11, 0}}));
    }
}

}  // namespace

TEST_F(BlockRowsTest, RoundedScaledBuildsTheNearestStepWhereScaledTruncates)
{
    QLineEdit* edtRate = Edit();
    struct Case {
        const char* text;
        std::int16_t sent;
    };
    // One step is 0.001. 0.0005 is half a step and goes to 1, -0.0005 goes to -1, so halves move
    // away from zero. 1.23449 is 1234.49 steps and goes down to 1234.
    const Case cases[] = {
        {"6.952", 6952}, {"3.5", 3500}, {"0.0004", 0}, {"0.0005", 1}, {"1.23449", 1234}, {"-0.0005", -1}, {"-2.0004", -2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        BlockBinding& block = Bind({Scaled(2, 2, edtRate, 3).Signed().Rounded()});
        // Nothing was shown before, so the number built comes from the typed text alone.
        edtRate->setText(c.text);
        const auto word = static_cast<std::uint16_t>(c.sent);
        EXPECT_EQ(block.Build(RowsPattern()),
                  With(RowsPattern(), {{2, static_cast<std::uint8_t>(word)}, {3, static_cast<std::uint8_t>(word >> 8)}}));
    }
}
