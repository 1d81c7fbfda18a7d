/*
 * Reads a value from a unit, shows it in bound widgets and writes it back, checked first on the
 * exchange builders alone and then against a fake device. The fixture binds two values of one
 * unit: a 4-byte slice with a number row and a one-byte switch with two radio buttons. Get keeps
 * the bytes of a reply it accepts and Set builds on them, so a Set without a reading from the
 * present address returns NotRead and sends nothing. The tests script the replies, then look at
 * the widgets, the SetResult and the requests received.
 */
#include "frames/SliceBinding.h"

#include "platform/Convert.h"
#include "support/FakeDevice.h"
#include "support/TestWaits.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

// The unit type is the second byte, the command the third, and the slice number follows as two
// bytes, low byte first.
const Bytes kReadIds = {0x47, 0x99, 0x01, 0x06, 0x00};
// After the slice number come 1, which TableSlice writes when it gets no fourth argument, and the
// value length 4, both as two bytes with the low byte first.
const Bytes kWriteIds = {0x47, 0x99, 0x02, 0x06, 0x00, 0x01, 0x00, 0x04, 0x00};
const Bytes kReadSwitch = {0x47, 0x99, 0x0A, 0x00};
const Bytes kWriteSwitch = {0x47, 0x99, 0x0A, 0x01};

// Takes the first part by value, so the constants passed in stay as they are.
Bytes SliceJoin(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A slice reply: the read echoed into a 9-byte header, then the value.
Bytes SliceReply(const Bytes& value) { return SliceJoin(SliceJoin(kReadIds, {0, 0, 0, 0}), value); }

// Slice 6 of a unit of type 0x99 holds a u16 id and two bytes of its own;
// its one-byte switch 0A picks one of two radio buttons.
class SliceBindingTest : public ::testing::Test {
protected:
    SliceBindingTest()
    {
        unit.Set(dev.ip(), dev.port());
        ids.Exchange().timeoutMs = kAnsweredWaitMs;
        // Bytes 0-1 show in edtId, low byte first. Bytes 2-3 have no widget and are claimed only
        // to go back as read.
        ids.SetFields({Integer(0, 2, edtId), Keep(2, 2)});
        ids.SetSetButton(&btnSetId);
        onOff.Exchange().timeoutMs = kAnsweredWaitMs;
        // Only 0 picks rbOn; other values pick rbOff, which sends 1.
        onOff.SetChoices({{.offset = 0, .when = &rbOn, .value = 0, .otherwise = &rbOff, .otherValue = 1}});
        dev.onPrefix(B({0x47, 0x99, 0x02}), FakeDevice::EchoHead(9));
        dev.onPrefix(kWriteSwitch, FakeDevice::EchoHead(4));
    }
    // Picks the writes out of what the device received. Reading and writing the switch share
    // command 0x0A, so the fourth byte decides: 0 reads, 1 writes. The size check comes first
    // because a shorter request has no fourth byte.
    std::vector<Bytes> writes() const
    {
        std::vector<Bytes> out;
        for (const auto& r : dev.received())
            if (r.bytes.size() > 3 && (r.bytes[2] == 0x02 || (r.bytes[2] == 0x0A && r.bytes[3] == 0x01)))
                out.push_back(r.bytes);
        return out;
    }

    // Members are destroyed in reverse order, so the bindings go before the unit and the widgets
    // they refer to. The radio buttons also go before the page and leave it by themselves; edtId
    // is the child the page deletes.
    FakeDevice dev;
    FixedUnitAddress unit;
    QWidget page;
    QLineEdit* edtId = new QLineEdit(&page);
    QPushButton btnSetId;
    QRadioButton rbOn{&page};
    QRadioButton rbOff{&page};
    SliceBinding ids{unit, TableSlice(0x99, 6, 4)};
    SliceBinding onOff{unit, UnitFlag(0x99, 0x0A)};
};

}  // namespace

TEST(SliceExchangeTest, SlicesAndSwitchesTravelAsTheUnitExpects)
{
    // The length 512 is 0x0200 and travels as 00 02; the fourth argument 2 fills the two bytes
    // before it.
    const SliceExchange slice = TableSlice(0x85, 2, 512, 2);
    EXPECT_EQ(slice.readRequest, B({0x47, 0x85, 0x01, 0x02, 0x00}));
    EXPECT_EQ(slice.writeHeader, B({0x47, 0x85, 0x02, 0x02, 0x00, 0x02, 0x00, 0x00, 0x02}));
    EXPECT_EQ(slice.replyHeader, 9u);
    const SliceExchange flag = UnitFlag(0x85, 0x0A);
    EXPECT_EQ(flag.readRequest, B({0x47, 0x85, 0x0A, 0x00}));
    EXPECT_EQ(flag.writeHeader, B({0x47, 0x85, 0x0A, 0x01}));

    struct Case {
        std::size_t replySize;
        bool carries;
    };
    // The header takes 9 bytes and the value 4, so 13 is the shortest reply that carries it. At 14
    // the surplus byte is left out and the value still has 4.
    for (const Case c : {Case{13, true}, Case{14, true}, Case{12, false}, Case{6, false}, Case{0, false}}) {
        const Bytes reply(c.replySize, 0x11);
        const auto value = ValueOfReply(reply, TableSlice(0x85, 6, 4));
        ASSERT_EQ(value.has_value(), c.carries) << c.replySize << " bytes";
        if (value) {
            EXPECT_EQ(value->size(), 4u);
        }
    }
}

TEST_F(SliceBindingTest, SetSendsTheWholeSliceRebuiltOnTheLastRead)
{
    EXPECT_FALSE(btnSetId.isEnabled());
    // 34 12 reads as 0x1234, low byte first; AB CD are the two bytes without a widget.
    dev.replyTo(kReadIds, SliceReply({0x34, 0x12, 0xAB, 0xCD}));
    ASSERT_TRUE(ids.Get());
    EXPECT_EQ(edtId->text(), QString::number(0x1234));
    EXPECT_TRUE(btnSetId.isEnabled());

    // 513 is 0x0201 and goes out as 01 02.
    edtId->setText("513");
    ASSERT_EQ(ids.Set(), SliceBinding::SetResult::Sent);
    ASSERT_EQ(writes().size(), 1u);
    EXPECT_EQ(writes()[0], SliceJoin(kWriteIds, {0x01, 0x02, 0xAB, 0xCD})) << "bytes no row owns go back as read";
}

TEST_F(SliceBindingTest, RepliesThatStopShortKeepNothing)
{
    // A text that none of the replies could produce, so any overwriting would show.
    edtId->setText("77");
    struct Case {
        const char* what;
        Bytes reply;
    };
    // The replies have 9, 12 and 5 bytes, where 13 are needed.
    const Case cases[] = {
        {"header only", SliceReply({})},
        {"stops inside the value", SliceReply({0x01, 0x00, 0x00})},
        {"shorter than the header", Bytes(kReadIds)},
    };
    for (const Case& c : cases) {
        dev.clearRules();
        dev.replyTo(kReadIds, c.reply);
        EXPECT_FALSE(ids.Get()) << c.what;
        EXPECT_EQ(edtId->text(), "77") << c.what << ": the shown value stays";
        EXPECT_FALSE(btnSetId.isEnabled()) << c.what;
        EXPECT_EQ(ids.Set(), SliceBinding::SetResult::NotRead) << c.what;
    }
    EXPECT_TRUE(writes().empty());
}

TEST_F(SliceBindingTest, AReplyOfTheRightLengthToAnotherRequestIsNoRead)
{
    const Bytes value = {0x34, 0x12, 0xAB, 0xCD};
    const Bytes spare = {0, 0, 0, 0};
    struct Case {
        const char* what;
        Bytes head;  // the reply's first five bytes
        bool taken;
    };
    // Type, slice number and sync byte must match the request. The command may differ only by
    // being the write's 02, which is why 0B is refused.
    const Case cases[] = {
        {"the read echoed", kReadIds, true},
        {"echoed with the write's command, as some units answer", B({0x47, 0x99, 0x02, 0x06, 0x00}), true},
        {"another slice", B({0x47, 0x99, 0x01, 0x07, 0x00}), false},
        {"another unit type", B({0x47, 0x98, 0x01, 0x06, 0x00}), false},
        {"another command", B({0x47, 0x99, 0x0B, 0x06, 0x00}), false},
        {"no sync byte", B({0x00, 0x99, 0x01, 0x06, 0x00}), false},
    };
    for (const Case& c : cases) {
        // Forgets the reading of the case before, so the button cannot still be enabled by it when
        // this reply is refused.
        ids.DropLastRead();
        edtId->setText("77");
        dev.clearRules();
        dev.replyTo(kReadIds, SliceJoin(SliceJoin(c.head, spare), value));
        EXPECT_EQ(ids.Get(), c.taken) << c.what;
        EXPECT_EQ(edtId->text(), c.taken ? QString::number(0x1234) : QString("77")) << c.what;
        EXPECT_EQ(btnSetId.isEnabled(), c.taken) << c.what;
    }

    // A switch's reply echoes its four request bytes.
    dev.clearRules();
    // The length is right, four echoed bytes and a value; only the 0B in place of 0A makes this no
    // answer.
    dev.replyTo(kReadSwitch, B({0x47, 0x99, 0x0B, 0x00, 0x01}));
    EXPECT_FALSE(onOff.Get());
}

TEST_F(SliceBindingTest, SetSendsNothingThatWasNotReadFromThisUnit)
{
    dev.replyTo(kReadIds, SliceReply({0x01, 0x00, 0x00, 0x00}));
    ASSERT_TRUE(ids.Get());

    FakeDevice other;
    // The reading belongs to the address it came from, so moving the unit is enough to make Set
    // refuse, without any call on the binding.
    unit.Set(other.ip(), other.port());
    EXPECT_EQ(ids.Set(), SliceBinding::SetResult::NotRead) << "another unit's value";
    EXPECT_FALSE(btnSetId.isEnabled());
    EXPECT_EQ(other.receivedCount(), 0u);

    unit.Set(dev.ip(), dev.port());
    // With the address back at the unit that was read, a dropped reading must still call for a new
    // Get.
    ids.DropLastRead();
    EXPECT_EQ(ids.Set(), SliceBinding::SetResult::NotRead) << "dropped";
    EXPECT_TRUE(writes().empty());
}

TEST_F(SliceBindingTest, UnconvertibleTextSendsNothing)
{
    dev.replyTo(kReadIds, SliceReply({0x01, 0x00, 0x00, 0x00}));
    ASSERT_TRUE(ids.Get());
    // No number, one more than two bytes can hold, and an empty box: each throws before anything
    // is sent.
    for (const char* text : {"1x", "65536", ""}) {
        edtId->setText(text);
        EXPECT_THROW(static_cast<void>(ids.Set()), ConvertError) << text;
    }
    EXPECT_TRUE(writes().empty());
}

TEST_F(SliceBindingTest, ASwitchShowsOneOfTwoButtonsAndSendsItsValue)
{
    struct Case {
        std::uint8_t unitHolds;
        QRadioButton* shown;
        std::uint8_t sentBack;
    };
    // 7 is neither of the two values. It shows as rbOff and goes back as 1, so Set does not
    // preserve it.
    for (const Case c : {Case{0, &rbOn, 0}, Case{1, &rbOff, 1}, Case{7, &rbOff, 1}}) {
        dev.clearRules();
        // Clearing the rules also removed the write echo set up by the fixture, and without an
        // answer Set would not report Sent.
        dev.onPrefix(kWriteSwitch, FakeDevice::EchoHead(4));
        dev.replyTo(kReadSwitch, SliceJoin(kReadSwitch, {c.unitHolds}));
        dev.clearReceived();
        (c.shown == &rbOn ? rbOff : rbOn).setChecked(true);
        // The opposite button was checked just before, so a Get that left the buttons alone would
        // fail the next check.
        ASSERT_TRUE(onOff.Get());
        EXPECT_TRUE(c.shown->isChecked()) << int(c.unitHolds);
        ASSERT_EQ(onOff.Set(), SliceBinding::SetResult::Sent);
        EXPECT_EQ(writes().back(), SliceJoin(kWriteSwitch, {c.sentBack})) << int(c.unitHolds);
    }

    // A reply without the byte leaves the buttons.
    dev.clearRules();
    // Only the four echoed bytes come back, with no value after them.
    dev.replyTo(kReadSwitch, kReadSwitch);
    rbOn.setChecked(true);
    EXPECT_FALSE(onOff.Get());
    EXPECT_TRUE(rbOn.isChecked());
}

TEST_F(SliceBindingTest, AnUnansweredWriteIsReported)
{
    dev.replyTo(kReadIds, SliceReply({0x01, 0x00, 0x00, 0x00}));
    ASSERT_TRUE(ids.Get());
    dev.clearRules();
    dev.silentTo(B({0x47, 0x99, 0x02}));
    // Shortened only after the Get, which still needs the normal wait; here the wait is certain to
    // run out.
    ids.Exchange().timeoutMs = 50;
    EXPECT_EQ(ids.Set(), SliceBinding::SetResult::NoReply);
}

TEST_F(SliceBindingTest, RowsAndChoicesMustFitTheValue)
{
    // Offset 3 plus width 2 ends at 5, beyond the 4-byte value. The switch below has a single
    // byte, so its offset 1 is outside too.
    EXPECT_THROW(ids.SetFields({Integer(3, 2, edtId)}), std::invalid_argument);
    EXPECT_THROW(onOff.SetChoices({{.offset = 1, .when = &rbOn, .otherwise = &rbOff}}), std::invalid_argument);
    // A choice without its second button is refused as well.
    EXPECT_THROW(onOff.SetChoices({{.offset = 0, .when = &rbOn}}), std::invalid_argument);
    SliceBinding both(unit, TableSlice(0x99, 6, 4));
    both.SetFields({Integer(0, 2, edtId)});
    // Byte 1 is already the high byte of the number row.
    EXPECT_THROW(both.SetChoices({{.offset = 1, .when = &rbOn, .otherwise = &rbOff}}), std::invalid_argument)
        << "one byte, two owners";
    EXPECT_THROW((void)SliceBinding(unit, TableSlice(0x99, 6, 0)), std::invalid_argument);
    // The header gives the length two bytes, so 0x10000 no longer fits; a length of 0, above, is
    // refused by the binding.
    EXPECT_THROW((void)TableSlice(0x99, 6, 0x10000), std::invalid_argument);
}

TEST_F(SliceBindingTest, AValueSentUnansweredCarriesItsTrailerAndWaitsForNothing)
{
    SliceExchange exchange = TableSlice(0x99, 6, 4);
    exchange.writeTrailer = {0x00};
    // Set then returns once the value is sent, so Sent does not mean that the unit answered.
    exchange.awaitSetReply = false;
    exchange.timeoutMs = kAnsweredWaitMs;
    SliceBinding value(unit, exchange);
    value.SetFields({Integer(0, 4, edtId)});
    EXPECT_EQ(value.Set(), SliceBinding::SetResult::NotRead) << "nothing unread goes out";

    dev.replyTo(kReadIds, SliceReply({0x10, 0x00, 0x00, 0x00}));
    ASSERT_TRUE(value.Get());
    dev.clearRules();  // the unit answers no Set
    edtId->setText("8287");
    EXPECT_EQ(value.Set(), SliceBinding::SetResult::Sent);
    // Set did not wait for the device, so the request may still be under way; looking at the
    // writes at once could find none.
    ASSERT_TRUE(dev.waitForRequestsWith(kWriteIds, 1, std::chrono::milliseconds(kAnsweredWaitMs)));
    // 8287 is 0x205F, sent as 5F 20 00 00, and the last 00 is the trailer. The length in the
    // header stays 4, so the trailer is not counted.
    EXPECT_EQ(writes().back(), SliceJoin(kWriteIds, {0x5F, 0x20, 0x00, 0x00, 0x00}));
}
