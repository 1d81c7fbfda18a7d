// A block frame with values beside its block: how each kind of side row
// reads and writes, what a failed side read leaves out of Set, and which
// activations read the unit.
#include "frames/TfmBlockFrame.h"

#include "core/MessageCatalog.h"
#include "frames/TDevMange.h"
#include "platform/CatalogText.h"
#include "support/FakeDevice.h"
#include "support/TestWaits.h"
#include "support/qt/DialogScript.h"
#include "support/qt/EventWait.h"
#include "widgets/ListFill.h"
#include "widgets/TExtrScrollBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>

using namespace vek;
using namespace vek::test;

namespace {

// Serves as the frame's type, as the second byte of each command and as the key in the device
// list, so all three have to change together.
constexpr int kSideType = 0x98;

// Puts the command in the third byte, the position that commandsSent() and sent() read it from.
Bytes SideCmd(std::uint8_t cmd) { return B({0x47, kSideType, cmd}); }

// Lays each value out as four bytes, lowest first, negatives in two's complement: -7 becomes F9 FF
// FF FF and 300 becomes 2C 01 00 00. The value turns unsigned before the shift, so no sign bits
// are dragged down.
Bytes Words(std::initializer_list<std::int32_t> values)
{
    Bytes out;
    for (std::int32_t v : values)
        for (int b = 0; b < 4; ++b)
            out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * b)));
    return out;
}

// Takes its first argument by value and appends to that copy, which gives the whole datagram
// expected of a write: header, then payload.
Bytes SideJoined(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A two-byte block (one decimal edit) and five side rows, in this order:
//   04/05 list byte | 06/07 check byte | 08/09 bar word, after the block
//   0A/0B spin byte, unsigned | 60/61 two edits, one word each
class SideFrame : public TfmBlockFrame {
public:
    SideFrame()
        : TfmBlockFrame(nullptr, kSideType, kSideType,
                        {.getRequest = SideCmd(0x01), .setHeader = SideCmd(0x02), .blockSize = 2,
                         .getPort = BlockExchange::Port::Frame, .setPort = BlockExchange::Port::Frame,
                         .getTimeoutMs = kAnsweredWaitMs, .setTimeoutMs = kAnsweredWaitMs}),
          edtBlock(new QLineEdit(this)), cbMode(new QComboBox(this)), chkOn(new QCheckBox(this)),
          scbGain(new TExtrScrollBar(this)), sedTtl(new QSpinBox(this)), edtA(new QLineEdit(this)),
          edtB(new QLineEdit(this))
    {
        // The list holds -3 because its byte is read as signed: a reply of FD has to find this
        // item.
        FillCombo(cbMode, {{1, "one"}, {2, "two"}, {-3, "minus three"}});
        scbGain->SetMin(-11);
        scbGain->SetMax(11);
        // A QSpinBox starts out with a range of 0 to 99, which would clamp the 200 that one of the
        // cases reads.
        sedTtl->setRange(0, 255);
        Block().SetFields({Integer(0, 2, edtBlock)});
        // The common wait, for rows that set none of their own through Wait().
        Side().timeoutMs = kAnsweredWaitMs;
        // Table order is exchange order. A Get reads the block and then the rows as listed. A Set
        // writes the rows not marked AfterBlock(), then the block, then the marked one: 05, 07,
        // 0B, 61, 02, 09.
        Side().SetRows({
            SideBytes(SideCmd(0x04), SideCmd(0x05), {cbMode}),
            SideBytes(SideCmd(0x06), SideCmd(0x07), {chkOn}),
            SideWords(SideCmd(0x08), SideCmd(0x09), {scbGain}).AfterBlock(),
            SideBytes(SideCmd(0x0A), SideCmd(0x0B), {sedTtl}).Unsigned(),
            SideWords(SideCmd(0x60), SideCmd(0x61), {edtA, edtB}),
        });
    }

    QLineEdit* edtBlock;
    QComboBox* cbMode;
    QCheckBox* chkOn;
    TExtrScrollBar* scbGain;
    QSpinBox* sedTtl;
    QLineEdit* edtA;
    QLineEdit* edtB;
};

class BlockFrameSideRowsTest : public ::testing::Test {
protected:
    // Gives each read and each write a good answer, so a test replaces just the ones it is about;
    // a later answer for the same command takes the place of the earlier one.
    BlockFrameSideRowsTest()
    {
        frame.SetAddress(dev.ip(), dev.port());
        answer(0x01, B({0x34, 0x12}));
        answer(0x04, B({0x02}));
        answer(0x06, B({0x01}));
        answer(0x08, Words({5}));
        answer(0x0A, B({64}));
        answer(0x60, Words({300, 301}));
        // A write counts as taken when its three-byte echo comes back, so these answers carry no
        // payload.
        for (std::uint8_t write : {0x02, 0x05, 0x07, 0x09, 0x0B, 0x61})
            answer(write, {});
    }
    // A test may have put the unit on the device list, and the entry must not reach the next test.
    // The members still exist while this body runs, so the address can be asked for.
    ~BlockFrameSideRowsTest() override { GetDevMange().Remove(dev.ip(), kSideType); }

    // The unit answers the command with its echo and these bytes.
    void answer(std::uint8_t cmd, const Bytes& payload)
    {
        dev.onPrefix(SideCmd(cmd), FakeDevice::EchoHead(3, payload));
    }
    // Lists the third byte of each datagram in the order received. A datagram too short to have
    // one becomes -1, so it spoils a comparison instead of vanishing from it.
    std::vector<int> commandsSent() const
    {
        std::vector<int> out;
        for (const auto& r : dev.received())
            out.push_back(r.bytes.size() >= 3 ? r.bytes[2] : -1);
        return out;
    }
    // Finds the first datagram with this command and gives an empty result if there is none.
    // Datagrams of an earlier press would be found first, so callers clear the list before the
    // press they check.
    Bytes sent(std::uint8_t cmd) const
    {
        for (const auto& r : dev.received())
            if (r.bytes.size() >= 3 && r.bytes[2] == cmd)
                return r.bytes;
        return {};
    }

    // Declared before the frame, so the unit exists when the frame gets its address and is still
    // there while the frame is destroyed.
    FakeDevice dev;
    SideFrame frame;
};

}  // namespace

TEST_F(BlockFrameSideRowsTest, EachKindOfRowShowsItsReplyAndWritesItBack)
{
    struct Case {
        std::uint8_t read;
        Bytes reply;
        // Renders the control as text, so lists, boxes, bars and edits can share one table and one
        // comparison.
        std::function<QString(const SideFrame&)> shown;
        QString expected;
        std::uint8_t write;
        Bytes written;
    };
    const auto listText = [](const SideFrame& f) { return f.cbMode->currentText(); };
    const auto checkText = [](const SideFrame& f) { return f.chkOn->isChecked() ? QString("on") : QString("off"); };
    const auto barText = [](const SideFrame& f) { return f.scbGain->Edit()->text(); };
    const auto spinText = [](const SideFrame& f) { return f.sedTtl->text(); };
    const auto editsText = [](const SideFrame& f) { return f.edtA->text() + "," + f.edtB->text(); };
    // The check row does not keep what it read: a reply of 2 goes back as 1. The last case uses
    // 70000, or 70 11 01 00, which would lose its third byte if the row handled 16 bits.
    const Case cases[] = {
        {0x04, B({0x02}), listText, "two", 0x05, B({0x02})},
        {0x04, B({0xFD}), listText, "minus three", 0x05, B({0xFD})},  // a signed byte
        {0x04, B({0x09}), listText, "", 0x05, B({0x09})},             // in no item: unknown, back as read
        {0x06, B({0x02}), checkText, "on", 0x07, B({0x01})},          // any non-zero checks
        {0x06, B({0x00}), checkText, "off", 0x07, B({0x00})},
        {0x08, Words({-7}), barText, "-7", 0x09, Words({-7})},
        {0x0A, B({0xC8}), spinText, "200", 0x0B, B({0xC8})},          // unsigned: 200, not -56
        {0x60, Words({70000, -1}), editsText, "70000,-1", 0x61, Words({70000, -1})},
    };
    for (const Case& c : cases) {
        answer(c.read, c.reply);
        frame.btnGet->click();
        EXPECT_EQ(c.shown(frame), c.expected) << int(c.read);
        // Several cases share a write command. Without this, sent(0x05) in the second case would
        // still find the 02 of the first instead of FD.
        dev.clearReceived();
        frame.btnSet->click();
        EXPECT_EQ(sent(c.write), SideJoined(SideCmd(c.write), c.written)) << int(c.read);
    }
}

TEST_F(BlockFrameSideRowsTest, AFailedSideReadShowsUnknownAndIsLeftOutOfSet)
{
    answer(0x06, {});                // the echo alone
    answer(0x0A, {});
    // Four of the eight bytes. The row fails as a whole, so even edtA, whose 300 did arrive, shows
    // unknown.
    answer(0x60, Words({300}));      // one word of two
    frame.btnGet->click();
    // The rows that come up short do not end the Get; the ones after them are still asked.
    EXPECT_EQ(commandsSent(), (std::vector<int>{0x01, 0x04, 0x06, 0x08, 0x0A, 0x60})) << "the rows in their order";
    EXPECT_EQ(frame.chkOn->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(frame.sedTtl->text(), "unknown");
    EXPECT_EQ(frame.edtA->text(), "");
    EXPECT_EQ(frame.edtA->placeholderText(), "unknown");
    EXPECT_EQ(frame.cbMode->currentText(), "two");

    // Made before the press, so that whatever the frame tells during or after it is recorded.
    DialogScript dialogs;
    dev.clearReceived();
    frame.btnSet->click();
    // A message may come after click() has returned, so pending events run before the list is
    // checked for being empty.
    QCoreApplication::processEvents();
    // 07, 0B and 61 are missing: their controls are still unknown, so there is no value to send.
    EXPECT_EQ(commandsSent(), (std::vector<int>{0x05, 0x02, 0x09})) << "before the block, the block, after it";
    EXPECT_TRUE(dialogs.messages().empty()) << "nothing given, nothing to tell";

    // What the operator gives goes out; a half-known table still does not,
    // and the press says so.
    frame.sedTtl->stepBy(3);
    // Just one edit of the pair gets a value. The row writes both words in one datagram, so it
    // stays out as long as edtB is unknown.
    frame.edtA->setText("12");
    dev.clearReceived();
    frame.btnSet->click();
    // The press tells once its waits are over.
    ProcessEventsUntil([&] { return !dialogs.messages().empty(); });
    EXPECT_EQ(commandsSent(), (std::vector<int>{0x05, 0x0B, 0x02, 0x09}));
    // Three steps up from unknown arrive at 3, so stepping starts from 0, the bottom of the range.
    EXPECT_EQ(sent(0x0B), SideJoined(SideCmd(0x0B), B({3})));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{CatalogText(MsgId::ParamsNotReadPressGet)})
        << "the press with nothing given told nothing";

    // The whole table given goes out, without a word.
    frame.edtB->setText("13");
    dev.clearReceived();
    frame.btnSet->click();
    QCoreApplication::processEvents();
    // Both words now come from the operator; the 300 that arrived in the short reply plays no
    // part.
    EXPECT_EQ(sent(0x61), SideJoined(SideCmd(0x61), Words({12, 13})));
    // Still the one message of the press before.
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

TEST_F(BlockFrameSideRowsTest, ASideWriteTheUnitDoesNotTakeFailsTheSet)
{
    // Set does nothing without a good Get, so each row and the block are read once while all of
    // them answer.
    frame.btnGet->click();
    // The unanswered rows keep their wait short; the answered ones keep the common one.
    std::vector<SideRow> rows = frame.Side().Rows();
    // Changes a local copy of the table; the frame follows it once SetRows() is called below.
    rows[1].Wait(100);  // 06/07
    rows[2].Wait(100);  // 08/09
    frame.Side().SetRows(rows);
    struct Case {
        const char* what;
        std::uint8_t write;
        FakeDevice::Responder reply;
        std::vector<int> sent;  // what goes out before the Set stops
        bool fails;
    };
    // A reply that is missing, has another third byte or stops after two bytes counts the same:
    // not taken. A row that fails before the block keeps the block back. When 09 fails, everything
    // else is already out, yet the press still reports a failure.
    const Case cases[] = {
        {"every write echoed", 0x05, FakeDevice::EchoHead(3), {0x05, 0x07, 0x0B, 0x61, 0x02, 0x09}, false},
        {"a row before the block unanswered", 0x07, FakeDevice::Silent(), {0x05, 0x07}, true},
        {"a row before the block refused", 0x07, FakeDevice::Fixed(SideCmd(0x7F)), {0x05, 0x07}, true},
        {"a row before the block answered short", 0x61, FakeDevice::Fixed(B({0x47, kSideType})),
         {0x05, 0x07, 0x0B, 0x61}, true},
        {"the row after the block unanswered", 0x09, FakeDevice::Silent(), {0x05, 0x07, 0x0B, 0x61, 0x02, 0x09},
         true},
    };
    for (const Case& c : cases) {
        // Restores all the echoes, since the bad reply of the previous case would otherwise stay
        // in force.
        for (std::uint8_t write : {0x02, 0x05, 0x07, 0x09, 0x0B, 0x61})
            answer(write, {});
        // Has to follow the loop above, which would overwrite it with an echo.
        dev.onPrefix(SideCmd(c.write), c.reply);
        DialogScript dialogs;
        dev.clearReceived();
        frame.btnSet->click();
        QCoreApplication::processEvents();
        std::vector<int> writes;
        // Leaves out the read commands, so the comparison is about writes and where they stop.
        for (int cmd : commandsSent())
            if (cmd != 0x01 && cmd != 0x04 && cmd != 0x06 && cmd != 0x08 && cmd != 0x0A && cmd != 0x60)
                writes.push_back(cmd);
        EXPECT_EQ(writes, c.sent) << c.what << ": nothing more goes to a unit that did not take a write";
        EXPECT_EQ(dialogs.messageTexts(),
                  c.fails ? QStringList{CatalogText(MsgId::SettingFailure)} : QStringList{})
            << c.what;
    }
}

TEST_F(BlockFrameSideRowsTest, NothingBesideTheBlockTravelsWithoutTheBlock)
{
    // Calls the handler directly, because click() does nothing on a disabled button and would not
    // show that the handler itself refuses.
    frame.btnSetClick();
    EXPECT_TRUE(dev.received().empty()) << "no Set before a good Get";

    dev.onPrefix(SideCmd(0x01), FakeDevice::Fixed(SideCmd(0x7F)));  // not the block's echo
    DialogScript dialogs;
    frame.btnGet->click();
    // Once the block's read fails, no side row is asked.
    EXPECT_EQ(commandsSent(), std::vector<int>{0x01});

    answer(0x01, B({0x34, 0x12}));
    frame.btnGet->click();
    // edtB belongs to the last row before the block. If rows were converted one at a time while
    // sending, 05, 07 and 0B would already be out when this text is refused.
    frame.edtB->setText("3x");
    dev.clearReceived();
    frame.btnSet->click();
    EXPECT_EQ(dialogs.messageTexts().size(), 2) << "getting failure, then the conversion error";
    EXPECT_TRUE(dev.received().empty()) << "a control that does not convert stops Set before the first datagram";
}

// The exception comes from building the row, before any frame is given it. A push button has no
// value to show, and a null control is refused as well.
TEST_F(BlockFrameSideRowsTest, ARowNeedsAControlItCanShow)
{
    QPushButton button;
    EXPECT_THROW(SideWords(SideCmd(0x08), SideCmd(0x09), {&button}), std::invalid_argument);
    EXPECT_THROW(SideBytes(SideCmd(0x04), SideCmd(0x05), {nullptr}), std::invalid_argument);
}

TEST_F(BlockFrameSideRowsTest, AReactivationReadsOnlyAFrameWithoutAGoodRead)
{
    // With the unit absent from the device list, activating the frame sends nothing.
    frame.SetActive(true);
    EXPECT_TRUE(dev.received().empty()) << "the monitor has not seen the unit";

    // The shown unit comes online: the monitor activates the frame again.
    GetDevMange().Add(dev.ip(), kSideType);
    frame.SetActive(true);
    // The block bytes 34 12, lowest first, are 0x1234, which is 4660.
    EXPECT_EQ(frame.edtBlock->text(), "4660");

    // Another unit comes online: the operator's edits stay.
    frame.edtBlock->setText("7");
    frame.sedTtl->setValue(9);
    // Forgets the datagrams of the first read, so an empty list below means this activation sent
    // none.
    dev.clearReceived();
    frame.SetActive(true);
    EXPECT_TRUE(dev.received().empty());
    EXPECT_EQ(frame.edtBlock->text(), "7");
    EXPECT_EQ(frame.sedTtl->value(), 9);

    // Another unit of the kind selected: its own values.
    FakeDevice other;
    // One answer serves every command. The block takes the first two bytes after the echo, 01 00,
    // and shows 1.
    other.onAny(FakeDevice::EchoHead(3, B({0x01, 0x00, 0x00, 0x00})));
    frame.SetAddress(other.ip(), other.port());
    frame.SetActive(true);
    EXPECT_EQ(frame.edtBlock->text(), "1");

    // Deactivated and shown again: a first activation, which reads.
    frame.SetAddress(dev.ip(), dev.port());
    frame.SetActive(false);
    frame.SetActive(true);
    EXPECT_EQ(frame.edtBlock->text(), "4660");
    // Leaves the frame inactive before the fixture takes the unit off the device list.
    frame.SetActive(false);
}
