/*
 * Ties rows of byte offsets to Qt controls and checks, against a fake device, what a Get shows and
 * which bytes a Set sends. A good Get keeps the block as read and fills the controls; Set lays the
 * controls' bytes over that block and sends it behind the set header. Set therefore needs an
 * earlier good Get at the same address, and the tests keep to the order address, responder, Get,
 * edit, Set. One test frame has a row of each codec, one a gain snapped to a table, and one
 * labelled number edits whose refusals name the field.
 */
#include "frames/BlockBinding.h"

#include "platform/CatalogText.h"
#include "platform/Guard.h"
#include "frames/TfmDev.h"
#include "support/FakeDevice.h"
#include "support/SelectionDouble.h"
#include "support/qt/DialogScript.h"
#include "widgets/ListFill.h"
#include "widgets/TIPEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Convert.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vek;
using namespace vek::test;

namespace {

// The fake device chooses its responder by these prefixes. They differ only in their third byte,
// so telling a Get from a Set takes all three.
const Bytes kGet{0x47, 0x99, 0x03};
const Bytes kSet{0x47, 0x99, 0x04};
constexpr std::size_t kSize = 32;

// A frame with one control of every kind, bound to a 32-byte block:
//   0 unowned | 1 list value | 2 list index | 3 flag | 4 inverted flag
//   5-6 signed integer, big-endian | 7-10 tenths | 11-12 hex, big-endian
//   13-16 address as text, big-endian | 17-20 address in a TIPEdit, little-endian
//   21-22 constant 0 | 23-30 text | 31 bits 7-4 (bits 3-0 unowned)
class CodecFrame : public TfmDev {
public:
    // The rows hold pointers to the controls, so the controls are made in the initializer list and
    // the lists filled before SetFields is called.
    CodecFrame()
        : TfmDev(nullptr), cbValue(new QComboBox(this)), cbIndex(new QComboBox(this)),
          chk(new QCheckBox(this)), chkOff(new QCheckBox(this)), edtInt(new QLineEdit(this)),
          edtScaled(new QLineEdit(this)), edtHex(new QLineEdit(this)), edtIp(new QLineEdit(this)),
          ipEdit(new TIPEdit(this)), edtText(new QLineEdit(this)), edtNibble(new QLineEdit(this)),
          btnSet(new QPushButton(this)),
          block(*this, {.getRequest = kGet, .setHeader = kSet, .blockSize = kSize,
                        .getPort = BlockExchange::Port::Frame, .setPort = BlockExchange::Port::Frame})
    {
        // No labels: a refusal names the edit by its own name.
        edtInt->setObjectName("edtInt");
        edtScaled->setObjectName("edtScaled");
        edtIp->setObjectName("edtIp");
        edtNibble->setObjectName("edtNibble");
        // The values differ from the positions, so value and index rows cannot be mixed up unseen:
        // value 5 is "B" at index 1, while index 2 of the second list is "z", whose value is 9.
        FillCombo(cbValue, {{0, "A"}, {5, "B"}, {9, "C"}});
        FillCombo(cbIndex, {{7, "x"}, {8, "y"}, {9, "z"}});
        // The rows cover the 32 bytes without a gap: 5 single bytes, then 2, 4, 2, 4, 4, 2, 8 and
        // 1. The block is little-endian unless a row says Big().
        block.SetFields({
            Keep(0, 1),
            ListValue(1, cbValue),
            ListIndex(2, cbIndex),
            Flag(3, chk),
            InvertedFlag(4, chkOff),
            Integer(5, 2, edtInt).Signed().Big(),
            Scaled(7, 4, edtScaled, 1),
            HexNumber(11, 2, edtHex).Big(),
            Ipv4(13, edtIp).Big(),
            Ipv4(17, ipEdit),
            Constant(21, 2, 0x00),
            Text(23, 8, edtText),
            Integer(31, 1, edtNibble).Mask(0xF0),
        });
        // Hands the button's enabled state to the binding: it is off until a good Get and goes off
        // again when the last read is dropped.
        block.SetSetButton(btnSet);
    }

    QComboBox* cbValue;
    QComboBox* cbIndex;
    QCheckBox* chk;
    QCheckBox* chkOff;
    QLineEdit* edtInt;
    QLineEdit* edtScaled;
    QLineEdit* edtHex;
    QLineEdit* edtIp;
    TIPEdit* ipEdit;
    QLineEdit* edtText;
    QLineEdit* edtNibble;
    QPushButton* btnSet;
    // Declared after the controls, so it is built after them, and it is destroyed before the
    // frame's base class deletes its child widgets.
    BlockBinding block;
};

// What a unit might hold; the constant bytes 21-22 are 0 as the frame sends them.
Bytes Captured()
{
    // The bytes are chosen to be awkward: 0x80 as a flag is neither 0 nor 1, 0xFF 0xFE is -2, the
    // address stands once in each byte order, and the last byte, 0xA5, has a low nibble that no
    // row owns.
    return B({0x5A, 5, 2, 0x80, 0, 0xFF, 0xFE, 0x23, 0, 0, 0, 0x1F, 0xFE, 0xC0, 0xA8, 1, 10,
              10, 1, 0xA8, 0xC0, 0, 0, 'Q', 'A', 'M', '-', '1', 0, 0, 0, 0xA5});
}

Bytes Join(const Bytes& a, const Bytes& b)
{
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

class BlockBindingTest : public ::testing::Test {
protected:
    BlockBindingTest()
    {
        frame.SetAddress(dev.ip(), dev.port());
        // Each Set is answered with its own three header bytes and no data, which the exchange
        // takes as success.
        dev.onPrefix(kSet, FakeDevice::EchoHead(3));
    }
    // Replies with the three request bytes followed by the block. A later call replaces the
    // earlier answer, which tests use to change what the unit holds between two reads.
    void answerGet(const Bytes& block) { dev.onPrefix(kGet, FakeDevice::EchoHead(3, block)); }
    // Collects what followed the header of each Set, in the order received, and skips the Gets.
    // The length is tested first, so a packet shorter than the header is never read past its end.
    std::vector<Bytes> sets() const
    {
        std::vector<Bytes> out;
        for (const auto& r : dev.received())
            if (r.bytes.size() >= 3 && Bytes(r.bytes.begin(), r.bytes.begin() + 3) == kSet)
                out.emplace_back(r.bytes.begin() + 3, r.bytes.end());
        return out;
    }

    FakeDevice dev;
    CodecFrame frame;
};

}  // namespace

TEST_F(BlockBindingTest, ShowsEveryCodecAndSendsAnUnchangedBlockBackByteForByte)
{
    answerGet(Captured());
    ASSERT_TRUE(frame.block.Get());

    EXPECT_EQ(frame.cbValue->currentText(), "B");
    EXPECT_EQ(frame.cbIndex->currentText(), "z");
    EXPECT_EQ(frame.chk->checkState(), Qt::PartiallyChecked) << "a flag byte of neither 0 nor 1 is unknown";
    EXPECT_TRUE(frame.chkOff->isChecked()) << "inverted: zero checks";
    EXPECT_EQ(frame.edtInt->text(), "-2");
    // 0x23 is 35 in tenths, shown with one decimal.
    EXPECT_EQ(frame.edtScaled->text(), "3.5");
    EXPECT_EQ(frame.edtHex->text(), "1FFE");
    EXPECT_EQ(frame.edtIp->text(), "192.168.1.10");
    // The bytes 10, 1, 0xA8, 0xC0 are read lowest first and give the same address that the text
    // edit shows from the opposite order.
    EXPECT_EQ(frame.ipEdit->GetIP(), 0xC0A8010Au);
    EXPECT_EQ(frame.edtText->text(), "QAM-1");
    // 0xA5 under the mask 0xF0 is 0xA0, moved down four bits: 10.
    EXPECT_EQ(frame.edtNibble->text(), "10");

    ASSERT_EQ(frame.block.Set(), BlockBinding::SetResult::Sent);
    ASSERT_EQ(sets().size(), 1u);
    // This includes what the controls cannot show in full: the unowned byte 0x5A, the flag 0x80
    // and the low nibble 5 all have to come from the last read.
    EXPECT_EQ(sets()[0], Captured());
}

TEST_F(BlockBindingTest, EachControlWritesOnlyItsOwnBytes)
{
    // Each case gives one edit and the bytes it should change. Everything outside bytes at offset
    // must equal the block as read.
    struct Case {
        const char* what;
        std::function<void(CodecFrame&)> edit;
        std::size_t offset;
        Bytes bytes;
    };
    // Worked values: -300 is 65536 - 300 = 65236, or 0xFED4, high byte first. 31 is 310 tenths, or
    // 0x0136, low byte first. 12.99 gives 129.9 tenths, cut to 129. The nibble 3 moves up to 0x30
    // and joins the unowned 5 as 0x35.
    const Case cases[] = {
        {"list value", [](CodecFrame& f) { f.cbValue->setCurrentIndex(2); }, 1, {9}},
        {"list index", [](CodecFrame& f) { f.cbIndex->setCurrentIndex(1); }, 2, {1}},
        {"flag cleared", [](CodecFrame& f) { f.chk->setChecked(false); }, 3, {0}},
        {"inverted flag cleared", [](CodecFrame& f) { f.chkOff->setChecked(false); }, 4, {1}},
        {"negative integer", [](CodecFrame& f) { f.edtInt->setText(" -300 "); }, 5, {0xFE, 0xD4}},
        {"tenths of a whole number", [](CodecFrame& f) { f.edtScaled->setText("31"); }, 7, {0x36, 0x01, 0, 0}},
        {"tenths exact, not 28", [](CodecFrame& f) { f.edtScaled->setText("2.9"); }, 7, {29, 0, 0, 0}},
        {"tenths truncated", [](CodecFrame& f) { f.edtScaled->setText("12.99"); }, 7, {129, 0, 0, 0}},
        {"hex with 0x", [](CodecFrame& f) { f.edtHex->setText("0x20"); }, 11, {0x00, 0x20}},
        {"address text, first number first", [](CodecFrame& f) { f.edtIp->setText("10.1.2.3"); }, 13, {10, 1, 2, 3}},
        {"TIPEdit word, little-endian", [](CodecFrame& f) { f.ipEdit->SetIP(0x0A010203); }, 17, {3, 2, 1, 10}},
        {"text up to its terminator", [](CodecFrame& f) { f.edtText->setText("ABCDEFG"); }, 23,
         {'A', 'B', 'C', 'D', 'E', 'F', 'G', 0}},
        {"text one byte a character", [](CodecFrame& f) { f.edtText->setText(QString::fromUtf8("Télé")); }, 23,
         {'T', 0xE9, 'l', 0xE9, 0, 0, 0, 0}},
        {"high nibble beside an unowned low one", [](CodecFrame& f) { f.edtNibble->setText("3"); }, 31, {0x35}},
    };
    answerGet(Captured());
    for (const Case& c : cases) {
        // Reading again puts all controls back to the captured block, so the edit of one case does
        // not leak into the next.
        ASSERT_TRUE(frame.block.Get()) << c.what;
        c.edit(frame);
        // Forgets the Get, and the Set of the case before, so the count below sees this case's Set
        // alone.
        dev.clearReceived();
        ASSERT_EQ(frame.block.Set(), BlockBinding::SetResult::Sent) << c.what;
        ASSERT_EQ(sets().size(), 1u) << c.what;
        Bytes expected = Captured();
        std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + static_cast<std::ptrdiff_t>(c.offset));
        EXPECT_EQ(sets()[0], expected) << c.what;
    }
}

// A text its field cannot hold is refused whole: nothing cut, nothing "?".
TEST_F(BlockBindingTest, ATextTheFieldCannotHoldIsRefusedAndNothingSent)
{
    answerGet(Captured());
    // The field has eight bytes and needs one for the terminator: "ABCDEFG" still fits, "ABCDEFGH"
    // does not. The other two have letters outside the one-byte character set, in which é is 0xE9.
    for (const char* typed : {"ABCDEFGH", "Новости", "新闻"}) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(frame.block.Get());
        frame.edtText->setText(QString::fromUtf8(typed));
        dev.clearReceived();
        // Set is called without RunGuarded here, so the exception itself reaches the test instead
        // of a message box.
        EXPECT_THROW(frame.block.Set(), ConvertError);
        EXPECT_TRUE(sets().empty());
    }
}

TEST_F(BlockBindingTest, UnknownValuesAndConstantsFollowTheTable)
{
    Bytes block = Captured();
    block[1] = 7;                      // no item carries 7
    block[2] = 5;                      // no item at index 5
    block[21] = 0x11;                  // a constant the unit reports otherwise
    block[22] = 0x22;
    answerGet(block);
    ASSERT_TRUE(frame.block.Get());
    EXPECT_EQ(frame.cbValue->currentIndex(), -1) << "a value no item carries shows unknown";
    EXPECT_EQ(frame.cbValue->placeholderText(), "unknown");
    EXPECT_EQ(frame.cbIndex->currentIndex(), -1) << "an index past the list selects none";

    ASSERT_EQ(frame.block.Set(), BlockBinding::SetResult::Sent);
    const Bytes sent = sets().at(0);
    EXPECT_EQ(sent[1], 7) << "the unit's value, as read";
    // An unchosen list must not send its index of -1 or fall back on item 0.
    EXPECT_EQ(sent[2], 5) << "nothing chosen: the byte goes back as read";
    // Constants differ from rows marked Keep: the table's 0 is sent even though the unit reported
    // 0x11 and 0x22.
    EXPECT_EQ(sent[21], 0);
    EXPECT_EQ(sent[22], 0);
}

TEST_F(BlockBindingTest, GetShowsWithoutFiringChangeHandlers)
{
    // The captured block moves each of the three controls away from its starting state, so a
    // signal that got through would be counted.
    int changes = 0;
    QObject::connect(frame.cbValue, &QComboBox::currentIndexChanged, [&] { ++changes; });
    QObject::connect(frame.chk, &QCheckBox::toggled, [&] { ++changes; });
    QObject::connect(frame.edtInt, &QLineEdit::textChanged, [&] { ++changes; });
    answerGet(Captured());
    ASSERT_TRUE(frame.block.Get());
    EXPECT_EQ(changes, 0);
}

TEST_F(BlockBindingTest, AFailedGetTouchesNeitherControlsNorTheLastRead)
{
    answerGet(Captured());
    ASSERT_TRUE(frame.block.Get());
    // A copy of the bytes, since LastRead shows whatever the binding holds at the time it is
    // asked.
    const Bytes before(frame.block.LastRead().begin(), frame.block.LastRead().end());

    Bytes other = Captured();
    // The block in the bad replies differs from the one shown: taken over, byte 1 would show "C"
    // and bytes 5-6 would read 0x00FE, or 254.
    other[1] = 9;
    other[5] = 0;
    struct Failure {
        const char* what;
        FakeDevice::Responder responder;
    };
    // The first reply has the right echo but 31 data bytes, and the third has a full block behind
    // a wrong third echo byte, so length and echo are each tested alone.
    const Failure failures[] = {
        {"one byte short", FakeDevice::Fixed(Join(kGet, Bytes(other.begin(), other.end() - 1)))},
        {"echo only", FakeDevice::Fixed(kGet)},
        {"wrong echo", FakeDevice::Fixed(Join(B({0x47, 0x99, 0x05}), other))},
        {"no answer", FakeDevice::Silent()},
    };
    // Keeps the silent case short, as it has to wait for the whole timeout.
    frame.block.Exchange().getTimeoutMs = 50;
    for (const Failure& f : failures) {
        dev.onPrefix(kGet, f.responder);
        EXPECT_FALSE(frame.block.Get()) << f.what;
        EXPECT_EQ(frame.cbValue->currentText(), "B") << f.what;
        EXPECT_EQ(frame.edtInt->text(), "-2") << f.what;
        EXPECT_EQ(Bytes(frame.block.LastRead().begin(), frame.block.LastRead().end()), before) << f.what;
        // The earlier read is still good, so a Set remains allowed after a failed Get.
        EXPECT_TRUE(frame.btnSet->isEnabled()) << f.what;
    }
}

// A page that refills a list selects its first item; shown again, the row
// takes this unit's value back, or shows unknown and goes back as read.
TEST_F(BlockBindingTest, RowsShownAgainAfterARefillTakeTheUnitsValueNeverTheFirstItem)
{
    struct Case {
        const char* what;
        std::vector<ValueText> refill;
        bool read;
        QString shown;  // the list's text; empty: nothing chosen
        QString edit;
    };
    // In the second case the unit holds 5 but the new list has only 0 and 9, so nothing is chosen,
    // and the Set below must still send 5. In the third there is no read to show, so both rows
    // come up empty.
    const Case cases[] = {
        {"the value still listed", {{0, "A"}, {5, "B"}}, true, "B", "-2"},
        {"the value no longer listed", {{0, "A"}, {9, "C"}}, true, "", "-2"},
        {"nothing read yet", {{0, "A"}, {5, "B"}}, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dev.clearReceived();
        // A new page for each case, because the last one needs a binding that has never read a
        // block.
        CodecFrame page;
        page.SetAddress(dev.ip(), dev.port());
        answerGet(Captured());
        if (c.read) {
            ASSERT_TRUE(page.block.Get());
        }
        page.edtScaled->setText("9.9");  // an edit of a row not shown again
        // The refill leaves "A" chosen, whose value is 0. Without ShowAgain the next Set would
        // send 0 in place of the unit's 5.
        FillCombo(page.cbValue, c.refill);
        page.edtInt->setText("7");
        // Only the rows of the controls named here are shown from the last read: the typed 7 goes
        // back to -2, while the 9.9 in an unnamed edit stays.
        page.block.ShowAgain({page.cbValue, page.edtInt});
        EXPECT_EQ(page.cbValue->currentText(), c.shown);
        EXPECT_EQ(page.edtInt->text(), c.edit);
        EXPECT_EQ(page.edtScaled->text(), "9.9");
        // Puts the one row that was not shown again back to its read value, so the whole block can
        // be compared with the captured one.
        page.edtScaled->setText("3.5");  // as read
        page.block.Set();
        EXPECT_EQ(sets(), c.read ? std::vector<Bytes>{Captured()} : std::vector<Bytes>{});
    }
}

TEST_F(BlockBindingTest, SetSendsNothingWithoutAGoodGetAtTheCurrentAddress)
{
    EXPECT_FALSE(frame.btnSet->isEnabled());
    EXPECT_EQ(frame.block.Set(), BlockBinding::SetResult::NotRead);
    EXPECT_TRUE(sets().empty()) << "a block of zeros must never reach the unit";

    answerGet(Captured());
    ASSERT_TRUE(frame.block.Get());
    EXPECT_TRUE(frame.btnSet->isEnabled());

    // Another unit selected: what was read belongs to the old one.
    frame.SetAddress(dev.ip(), dev.port() + 1);
    frame.block.DropLastRead();  // as a frame does in OnAddressChanged
    EXPECT_FALSE(frame.btnSet->isEnabled());
    EXPECT_EQ(frame.block.Set(), BlockBinding::SetResult::NotRead);

    // Even without the drop, a read at another address does not count.
    frame.SetAddress(dev.ip(), dev.port());
    ASSERT_TRUE(frame.block.Get());
    // Only the address changes and the port stays the same, so Set has to compare the address with
    // the one the block was read from.
    frame.SetAddress("127.0.0.2", dev.port());
    EXPECT_EQ(frame.block.Set(), BlockBinding::SetResult::NotRead);
    EXPECT_TRUE(sets().empty());
}

TEST_F(BlockBindingTest, AControlThatDoesNotConvertStopsSetBeforeAnythingIsSent)
{
    struct Case {
        const char* what;
        std::function<void(CodecFrame&)> edit;
        QString message;
    };
    // The limits behind these: signed 16 bits end at 32767, so 40000 does not fit; -1 would be -10
    // tenths in an unsigned field; four bits end at 15, so 16 is one too many.
    const Case cases[] = {
        {"integer text", [](CodecFrame& f) { f.edtInt->setText("12a"); }, "edtInt: '12a' is not a valid integer value"},
        {"integer beyond its 16 bits", [](CodecFrame& f) { f.edtInt->setText("40000"); },
         "edtInt: '40000' is out of range"},
        {"decimal text", [](CodecFrame& f) { f.edtScaled->setText("x"); },
         "edtScaled: 'x' is not a valid floating point value"},
        {"negative into unsigned tenths", [](CodecFrame& f) { f.edtScaled->setText("-1"); },
         "edtScaled: '-1' is out of range"},
        {"address", [](CodecFrame& f) { f.edtIp->setText("10.1.2"); }, "edtIp: '10.1.2' is not a valid IP address"},
        {"bit field", [](CodecFrame& f) { f.edtNibble->setText("16"); }, "edtNibble: '16' is out of range"},
    };
    answerGet(Captured());
    for (const Case& c : cases) {
        ASSERT_TRUE(frame.block.Get()) << c.what;
        const Bytes before(frame.block.LastRead().begin(), frame.block.LastRead().end());
        c.edit(frame);
        DialogScript dialogs;
        // RunGuarded catches the ConvertError, shows its text as a message and returns false,
        // which is how the operator would see the refusal.
        EXPECT_FALSE(RunGuarded([&] { frame.block.Set(); })) << c.what;
        EXPECT_EQ(dialogs.messageTexts(), QStringList{c.message}) << c.what;
        // No case gets as far as sending, so the list stays empty over the whole loop and needs no
        // clearing.
        EXPECT_TRUE(sets().empty()) << c.what;
        EXPECT_EQ(Bytes(frame.block.LastRead().begin(), frame.block.LastRead().end()), before) << c.what;
    }
}

TEST_F(BlockBindingTest, ShorterRepliesOnlyOfALengthTheExchangeAccepts)
{
    // The accepted lengths count the whole reply, the three echoed bytes included: 35 or 23 bytes.
    // The 21 data bytes tried first make 24, which is neither.
    frame.block.Exchange().replySizes = {3 + 32, 3 + 20};
    const Bytes captured = Captured();
    // Bytes 0 to 19 end inside the address row at 17-20, whose last byte is missing. The short
    // block must still go back unchanged.
    const Bytes first20(captured.begin(), captured.begin() + 20);
    dev.onPrefix(kGet, FakeDevice::Fixed(Join(kGet, Bytes(captured.begin(), captured.begin() + 21))));
    EXPECT_FALSE(frame.block.Get()) << "a length between the accepted ones";
    EXPECT_FALSE(frame.btnSet->isEnabled());

    dev.onPrefix(kGet, FakeDevice::Fixed(Join(kGet, first20)));
    ASSERT_TRUE(frame.block.Get());
    EXPECT_EQ(Bytes(frame.block.LastRead().begin(), frame.block.LastRead().end()), first20)
        << "nothing made up for the bytes the reply did not carry";
    ASSERT_EQ(frame.block.Set(), BlockBinding::SetResult::Sent);
    EXPECT_EQ(sets(), std::vector<Bytes>{first20}) << "as many bytes back as the unit sent";
}

TEST_F(BlockBindingTest, RereadAfterSetShowsWhatTheUnitKept)
{
    frame.block.Exchange().rereadAfterSet = true;
    answerGet(Captured());
    ASSERT_TRUE(frame.block.Get());
    Bytes kept = Captured();
    kept[1] = 9;  // the unit chose otherwise
    // Set up after the first Get, so only the read that follows the Set sees the value 9. The
    // operator's choice is item 0, yet the list ends on "C".
    answerGet(kept);
    frame.cbValue->setCurrentIndex(0);
    ASSERT_EQ(frame.block.Set(), BlockBinding::SetResult::Sent);
    EXPECT_EQ(frame.cbValue->currentText(), "C");
}

TEST(BlockBindingPorts, TheSelectedUnitsPortIsUsedAndNoSelectionSendsNothing)
{
    FakeDevice dev;
    dev.onPrefix(kGet, FakeDevice::EchoHead(3, Captured()));
    CodecFrame frame;
    frame.block.Exchange().getPort = BlockExchange::Port::SelectedUnit;
    // Port 9 is deliberately not the device's. With the port taken from the selected unit, a Get
    // that used the frame's port would never arrive.
    frame.SetAddress(dev.ip(), 9);  // the frame's own port is not the unit's
    EXPECT_FALSE(frame.block.Get()) << "nothing selected";
    EXPECT_EQ(dev.receivedCount(), 0u);

    SelectionDouble selection;
    // Nothing in the frame changes between the two Gets; only the selection supplies the port the
    // second one needs.
    selection.selectUnit(18, dev.ip(), dev.port());
    EXPECT_TRUE(frame.block.Get());
    EXPECT_EQ(dev.receivedCount(), 1u);
}

TEST(BlockBindingTable, RowsMustFitTheBlockAndNotOverlap)
{
    CodecFrame frame;
    QLineEdit edit;
    QComboBox combo;
    struct Case {
        const char* what;
        std::vector<BoundField> rows;
        bool accepted;
    };
    // How the limits fall: offset 30 plus 4 ends at 34, past 32; a number takes at most 4 bytes
    // but a constant may take 3; Integer(0, 4) already owns byte 3. The masks 0xF0 and 0x0F share
    // no bit, while 0xF0 and 0x18 share 0x10. 0x100 lies outside one byte.
    const Case cases[] = {
        {"last byte", {Integer(31, 1, &edit)}, true},
        {"past the end", {Integer(30, 4, &edit)}, false},
        {"offset past the end", {Keep(32, 1)}, false},
        {"number of 5 bytes", {Integer(0, 5, &edit)}, false},
        {"constant of 3 bytes", {Constant(24, 3, 0)}, true},
        {"overlapping rows", {Integer(0, 4, &edit), Flag(3, frame.chk)}, false},
        {"disjoint bits of one byte", {Integer(0, 1, &edit).Mask(0xF0), ListIndex(0, &combo).Mask(0x0F)}, true},
        {"shared bits", {Integer(0, 1, &edit).Mask(0xF0), ListIndex(0, &combo).Mask(0x18)}, false},
        {"a list row without a list", {ListValue(0, &edit)}, false},
        {"mask wider than the field", {Integer(0, 1, &edit).Mask(0x100)}, false},
    };
    // SetFields replaces the whole table, so the cases do not add up. Otherwise Constant(24, 3)
    // would collide with the constructor's text row at 23-30.
    for (const Case& c : cases) {
        if (c.accepted)
            EXPECT_NO_THROW(frame.block.SetFields(c.rows)) << c.what;
        else
            EXPECT_THROW(frame.block.SetFields(c.rows), std::invalid_argument) << c.what;
    }
}

namespace {

// A gain word snapped to a table of tenths (code k + 20 for k/10 dB) beside
// its label, a switch word and an inverted switch word, all big-endian.
class SnapFrame : public TfmDev {
public:
    SnapFrame()
        : TfmDev(nullptr), edtGain(new QLineEdit(this)), chkOn(new QCheckBox(this)), chkOff(new QCheckBox(this)),
          block(*this, {.getRequest = kGet, .setHeader = kSet, .blockSize = 12, .order = ByteOrder::BigEndian,
                        .getPort = BlockExchange::Port::Frame, .setPort = BlockExchange::Port::Frame})
    {
        // The label stands beside the edit in the layout, and a refusal names the field by it: the
        // edit has no object name here.
        auto* row = new QHBoxLayout(this);
        row->addWidget(new QLabel(QStringLiteral("Output Gain")));
        row->addWidget(edtGain);
        // Makes 41 entries, from 2.0 dB with code 40 down to -2.0 dB with code 0. They are added
        // in falling order, so the table is sorted before the Snapped row gets it.
        for (int k = 20; k >= -20; --k)
            gains.push_back(TenthsEntry(k, k + 20));
        SortSnapTable(gains);
        // The block is declared big-endian, so the rows need no Big(). The last argument of the
        // two flags makes each a word of four bytes instead of one.
        block.SetFields({Snapped(0, 4, edtGain, gains), Flag(4, chkOn, 4), InvertedFlag(8, chkOff, 4)});
    }

    QLineEdit* edtGain;
    QCheckBox* chkOn;
    QCheckBox* chkOff;
    std::vector<SnapEntry> gains;
    BlockBinding block;
};

}  // namespace

TEST(BlockBindingSnapped, ShowsTheEntryOfTheCodeAndSendsTheCodeOfTheSnappedText)
{
    FakeDevice dev;
    SnapFrame frame;
    frame.SetAddress(dev.ip(), dev.port());
    dev.onPrefix(kSet, FakeDevice::EchoHead(3));
    // Code 1 stands for k = 1 - 20 = -19, shown as -1.9. The flag word is 0x00000100: its last
    // byte is 0, so reading that byte alone would leave the box clear.
    dev.onPrefix(kGet, FakeDevice::EchoHead(3, B({0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0})));
    ASSERT_TRUE(frame.block.Get());
    EXPECT_EQ(frame.edtGain->text(), "-1.9");
    EXPECT_TRUE(frame.chkOn->isChecked()) << "the flag word is read whole";

    struct Case {
        const char* typed;
        const char* shown;
        std::uint8_t code;
    };
    // A text between two entries goes up to the next one, not to the nearest: 1.23 becomes 1.3,
    // code 13 + 20 = 33. Beyond the table the end entry is taken, so 5 gives 2 with code 40 and -9
    // gives -2 with code 0.
    for (const Case c : {Case{"-1.9", "-1.9", 1}, Case{"1.23", "1.3", 33}, Case{"5", "2", 40}, Case{"-9", "-2", 0}}) {
        dev.clearReceived();
        frame.edtGain->setText(QString::fromLatin1(c.typed));
        frame.chkOn->setChecked(false);
        ASSERT_EQ(frame.block.Set(), BlockBinding::SetResult::Sent);
        ASSERT_EQ(dev.received().size(), 1u);
        EXPECT_EQ(dev.received()[0].bytes, Join(kSet, B({0, 0, 0, c.code, 0, 0, 0, 0, 0, 0, 0, 0}))) << c.typed;
        // Set also writes the snapped text into the edit, so the operator sees the gain that was
        // sent.
        EXPECT_EQ(frame.edtGain->text(), c.shown);
    }

    // A code that no entry has shows unknown, not the text the edit held.
    dev.onPrefix(kGet, FakeDevice::EchoHead(3, B({0, 0, 0, 99, 0, 0, 0, 0, 0, 0, 0, 0})));
    // Puts a valid gain in the edit first. Code 99 is past the last code, 40, and the Get must
    // clear this text, or it would pass for the unit's gain.
    frame.edtGain->setText("0.5");
    ASSERT_TRUE(frame.block.Get());
    EXPECT_EQ(frame.edtGain->text(), "");
    EXPECT_EQ(frame.edtGain->placeholderText(), "unknown");
}

// An untouched Set after a read sends the block as the unit gave it, also a
// gain code that no entry of the table has (not the entry the edit showed
// before) and a flag word, plain or inverted, of neither 0 nor 1 (not 1 or 0).
TEST(BlockBindingSnapped, AnUntouchedSetSendsTheBlockAsTheUnitGaveIt)
{
    struct Case {
        const char* what;
        Bytes given;
    };
    // Bytes 0-3 are the gain, 4-7 the flag and 8-11 the inverted flag. In the last case the FF is
    // the first byte of its word, so the word has to come back in full and not just its last byte.
    const Case cases[] = {
        {"a gain of the table, the flags clear", B({0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1})},
        {"the flags set", B({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0})},
        {"a gain code no entry has", B({0, 0, 0, 99, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"a flag word of 2", B({0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0})},
        {"a flag word of FF", B({0, 0, 0, 1, 0, 0, 0, 0xFF, 0, 0, 0, 0})},
        {"an inverted flag word of 2", B({0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2})},
        {"an inverted flag word of FF", B({0, 0, 0, 1, 0, 0, 0, 0, 0xFF, 0, 0, 0})},
    };
    FakeDevice dev;
    SnapFrame frame;
    frame.SetAddress(dev.ip(), dev.port());
    dev.onPrefix(kSet, FakeDevice::EchoHead(3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dev.onPrefix(kGet, FakeDevice::EchoHead(3, B({0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0})));
        ASSERT_TRUE(frame.block.Get());  // a gain of the table first: the edit shows -1.9
        dev.onPrefix(kGet, FakeDevice::EchoHead(3, c.given));
        ASSERT_TRUE(frame.block.Get());
        dev.clearReceived();
        ASSERT_EQ(frame.block.Set(), BlockBinding::SetResult::Sent);
        ASSERT_EQ(dev.received().size(), 1u);
        EXPECT_EQ(dev.received()[0].bytes, Join(kSet, c.given));
    }
}

// A gain that is no number is refused naming the field by its label, in the
// catalog's language; nothing is sent and the edit keeps what it holds.
TEST(BlockBindingSnapped, AGainThatIsNoNumberIsRefusedNamingItsField)
{
    FakeDevice dev;
    SnapFrame frame;
    frame.SetAddress(dev.ip(), dev.port());
    dev.onPrefix(kSet, FakeDevice::EchoHead(3));
    dev.onPrefix(kGet, FakeDevice::EchoHead(3, B({0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0})));
    ASSERT_TRUE(frame.block.Get());
    // An empty edit counts as no number, and so does a comma used as the decimal sign.
    for (const char* typed : {"", "x", "1,5"}) {
        SCOPED_TRACE(typed);
        frame.edtGain->setText(QString::fromLatin1(typed));
        dev.clearReceived();
        DialogScript dialogs;
        EXPECT_FALSE(RunGuarded([&] { frame.block.Set(); }));
        // The expected text is built from the catalog as well, so the check holds in whichever
        // language the catalog is set to.
        EXPECT_EQ(dialogs.messageTexts(),
                  QStringList{CatalogFormat(MsgId::FmtFieldNotFloat, QStringLiteral("Output Gain"), typed)});
        EXPECT_TRUE(dev.received().empty());
        // A refused text is not snapped or cleared, so the operator can correct what was typed.
        EXPECT_EQ(frame.edtGain->text(), QString::fromLatin1(typed));
    }
}

namespace {

// One labelled edit for each row that reads a number typed as text:
//   0-1 integer | 2-5 hundredths | 6-7 hex | 8 hue | 9-12 address
class NumberEditsFrame : public TfmDev {
public:
    NumberEditsFrame()
        : TfmDev(nullptr), edtCount(new QLineEdit(this)), edtLevel(new QLineEdit(this)), edtPid(new QLineEdit(this)),
          edtHue(new QLineEdit(this)), edtAddress(new QLineEdit(this)),
          block(*this, {.getRequest = kGet, .setHeader = kSet, .blockSize = 13,
                        .getPort = BlockExchange::Port::Frame, .setPort = BlockExchange::Port::Frame})
    {
        auto* grid = new QGridLayout(this);
        const std::pair<const char*, QLineEdit*> rows[] = {
            {"Count", edtCount}, {"Level", edtLevel}, {"PID", edtPid}, {"Hue", edtHue}, {"Address", edtAddress}};
        // The counter goes up only in the second addWidget, so a label and its edit share a grid
        // row. That is how each edit gets the label its refusals name.
        for (int row = 0; const auto& [label, edit] : rows) {
            grid->addWidget(new QLabel(QString::fromLatin1(label)), row, 0);
            grid->addWidget(edit, row++, 1);
        }
        // The rows take 2, 4, 2, 1 and 4 bytes, 13 in all, which is the block size given above.
        block.SetFields({Integer(0, 2, edtCount), Scaled(2, 4, edtLevel, 2), HexNumber(6, 2, edtPid),
                         SignMagnitude(8, edtHue), Ipv4(9, edtAddress)});
    }

    QLineEdit* edtCount;
    QLineEdit* edtLevel;
    QLineEdit* edtPid;
    QLineEdit* edtHue;
    QLineEdit* edtAddress;
    BlockBinding block;
};

}  // namespace

// A number row that refuses what its edit holds, no number or a number its
// bytes cannot hold, names the field by its label; nothing is sent and the
// edit keeps what was typed.
TEST(BlockBindingNumberRows, ATextThatIsNoNumberOrDoesNotFitIsRefusedNamingItsField)
{
    struct Case {
        // A pointer to member, so the table can name an edit before any frame exists; the loop
        // joins it to the frame.
        QLineEdit* NumberEditsFrame::* edit;
        const char* typed;
        MsgId message;
        const char* field;
    };
    // The range cases sit just past their fields: 65536 needs a 17th bit, 42949672.96 is
    // 4294967296 hundredths, or 2 to the power 32, and hexadecimal 10000 is 65536 again. The
    // longest PID text overflows even 64 bits and must still be called out of range, not "not an
    // integer".
    const Case cases[] = {
        {&NumberEditsFrame::edtCount, "12a", MsgId::FmtFieldNotInteger, "Count"},
        {&NumberEditsFrame::edtCount, "65536", MsgId::FmtFieldOutOfRange, "Count"},
        {&NumberEditsFrame::edtCount, "-1", MsgId::FmtFieldOutOfRange, "Count"},
        {&NumberEditsFrame::edtLevel, "x", MsgId::FmtFieldNotFloat, "Level"},
        {&NumberEditsFrame::edtLevel, "42949672.96", MsgId::FmtFieldOutOfRange, "Level"},
        {&NumberEditsFrame::edtPid, "1G", MsgId::FmtFieldNotInteger, "PID"},
        {&NumberEditsFrame::edtPid, "10000", MsgId::FmtFieldOutOfRange, "PID"},
        {&NumberEditsFrame::edtPid, "123456789", MsgId::FmtFieldOutOfRange, "PID"},
        {&NumberEditsFrame::edtPid, "1FFFFFFFFFFFFFFFF", MsgId::FmtFieldOutOfRange, "PID"},
        {&NumberEditsFrame::edtHue, "a", MsgId::FmtFieldNotInteger, "Hue"},
        {&NumberEditsFrame::edtHue, "129", MsgId::FmtFieldOutOfRange, "Hue"},
        {&NumberEditsFrame::edtAddress, "10.1.2", MsgId::FmtFieldNotIpAddress, "Address"},
    };
    FakeDevice dev;
    NumberEditsFrame frame;
    frame.SetAddress(dev.ip(), dev.port());
    dev.onPrefix(kSet, FakeDevice::EchoHead(3));
    // Round brackets give 13 zero bytes; braces would give the two bytes 13 and 0, and the Get
    // would fail on its length.
    dev.onPrefix(kGet, FakeDevice::EchoHead(3, Bytes(13, 0)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Reads the block again so the bad text of the case before is gone. Otherwise an earlier
        // row could refuse first and name the wrong field.
        ASSERT_TRUE(frame.block.Get());
        (frame.*c.edit)->setText(QString::fromLatin1(c.typed));
        dev.clearReceived();
        DialogScript dialogs;
        EXPECT_FALSE(RunGuarded([&] { frame.block.Set(); }));
        EXPECT_EQ(dialogs.messageTexts(),
                  QStringList{CatalogFormat(c.message, QString::fromLatin1(c.field), QString::fromLatin1(c.typed))});
        EXPECT_TRUE(dev.received().empty());
        EXPECT_EQ((frame.*c.edit)->text(), QString::fromLatin1(c.typed));
    }
}
