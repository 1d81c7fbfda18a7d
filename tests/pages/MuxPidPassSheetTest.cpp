// The single-output multiplexer's PID pass list: the wire form of a channel's
// pairs, and the "PID" sheet's Refresh, Send and row editing.
#include "pages/MuxPidPassSheet.h"

#include "support/FakeDevice.h"
#include "support/TestWaits.h"
#include "support/qt/DialogScript.h"
#include "widgets/dialogs/TAboutBox5.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;
using namespace std::chrono_literals;

namespace {

TEST(MuxPidPassList, ReadRepliesGiveOnlyThePairsTheyCarry)
{
    struct Case {
        const char* what;
        Bytes reply;
        std::vector<MuxPidPassPair> pairs;
        bool whole;  // every pair counted is there
    };
    const Case cases[] = {
        {"two pairs", {0x47, 0x13, 0x02, 0x02, 0x01, 0x00, 0x02, 0x00, 0x00, 0x21, 0x01, 0x21},
         {{0x0100, 0x0200}, {0x0021, 0x0121}}, true},
        {"count beyond the reply", {0x47, 0x13, 0x02, 0x05, 0x01, 0x00, 0x02, 0x00, 0x00, 0x21}, {{0x0100, 0x0200}},
         false},
        {"fewer than announced bytes", {0x47, 0x13, 0x02, 0x01, 0x01, 0x00, 0x02}, {}, false},
        {"count 0 with pairs behind", {0x47, 0x13, 0x02, 0x00, 0x01, 0x00, 0x02, 0x00}, {}, true},
        {"no count", {0x47, 0x13, 0x02}, {}, false},
        {"another command's reply", {0x47, 0x14, 0x02, 0x00}, {}, false},
        {"another channel's reply", {0x47, 0x13, 0x03, 0x00}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadMuxPidPassReply(c.reply), c.pairs);
        EXPECT_EQ(MuxPidPassReplyWhole(c.reply, 2), c.whole);
    }
}

TEST(MuxPidPassList, AWriteIs140BytesAndHoldsAtMost34Pairs)
{
    const auto two = BuildMuxPidPassWrite(3, {{0x0100, 0x0200}, {0x1FFF, 0x0021}});
    ASSERT_TRUE(two);
    Bytes expected(140, 0);
    const Bytes head{0x47, 0x12, 0x03, 0x02, 0x01, 0x00, 0x02, 0x00, 0x1F, 0xFF, 0x00, 0x21};
    std::copy(head.begin(), head.end(), expected.begin());
    EXPECT_EQ(*two, expected);
    EXPECT_EQ(BuildMuxPidPassWrite(1, {})->at(3), 0);
    const std::vector<MuxPidPassPair> full(34, {0x0101, 0x0202});
    ASSERT_TRUE(BuildMuxPidPassWrite(1, full));
    EXPECT_EQ(BuildMuxPidPassWrite(1, full)->back(), 0x02);
    EXPECT_FALSE(BuildMuxPidPassWrite(1, std::vector<MuxPidPassPair>(35)));
}

// Each channel's read answered by its own empty list; a rule added after it
// for one channel answers that channel instead.
void AnswerEveryChannelEmpty(FakeDevice& dev)
{
    for (std::uint8_t ch = 1; ch <= 8; ++ch)
        dev.replyTo({0x47, 0x13, ch}, {0x47, 0x13, ch, 0x00});
}

class PidPassSheet : public ::testing::Test {
protected:
    PidPassSheet() { sheet.SetReadTimeout(kAnsweredWaitMs); }

    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < sheet.ListView4->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* r = sheet.ListView4->topLevelItem(i);
            out << r->text(0) + " " + r->text(1) + " " + r->text(2);
        }
        return out;
    }
    void addRow(const char* channel, const char* oldPid, const char* newPid)
    {
        dialogs.answerModal([=](QDialog& d) {
            static_cast<TAboutBox5&>(d).SetTexts({channel, oldPid, newPid});
            static_cast<TAboutBox5&>(d).BitBtn1->click();
            return d.result();
        });
        sheet.BitBtn12->click();
    }
    std::vector<Bytes> writes()
    {
        EXPECT_TRUE(dev.waitForRequestsWith({0x47, 0x12}, 8, 2000ms));
        std::vector<Bytes> out;
        for (const auto& r : dev.received())
            if (StartsWith(r.bytes, {0x47, 0x12}))
                out.push_back(r.bytes);
        return out;
    }

    FakeDevice dev;
    DialogScript dialogs;
    SelectedNode unit{true, 2, dev.ip(), dev.port()};
    MuxPidPassSheet sheet{[this] { return unit; }};
};

TEST_F(PidPassSheet, RefreshListsThePairsOfTheChannelsThatAnswer)
{
    AnswerEveryChannelEmpty(dev);
    dev.silentTo({0x47, 0x13, 0x07});
    dev.replyTo({0x47, 0x13, 0x02}, {0x47, 0x13, 0x02, 0x02, 0x01, 0x00, 0x02, 0x00, 0x00, 0x21, 0x01, 0x21});
    dev.replyTo({0x47, 0x13, 0x05}, {0x47, 0x13, 0x05, 0x03, 0x00, 0x10, 0x1A, 0xBC});  // one pair of three announced
    dev.replyTo({0x47, 0x13, 0x06}, {0x47, 0x13, 0x06, 0x00});
    addRow("1", "0100", "0200");  // gone with the refresh
    sheet.BitBtn16->click();
    EXPECT_EQ(rows(), (QStringList{"2 0x0100 0x0200", "2 0x0021 0x0121", "5 0x0010 0x1ABC"}));
    // The short reply of channel 5 is told; the silent channel 7 leaves Send refused.
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts()[0].contains("input channel 5 did not come whole"));
    EXPECT_TRUE(sheet.BitBtn13->isEnabled());
    std::vector<Bytes> asked;
    for (const auto& r : dev.received())
        asked.push_back(r.bytes);
    ASSERT_EQ(asked.size(), 8u);
    EXPECT_EQ(asked[7], (Bytes{0x47, 0x13, 0x08}));
}

TEST_F(PidPassSheet, SendWritesEveryChannelWithItsRowsInListOrder)
{
    sheet.BitBtn17->click();  // an empty list on purpose
    addRow("5", "0100", "0200");
    addRow("3", "1fff", "21");
    addRow("5", "ab", "0300");
    sheet.BitBtn14->click();
    const std::vector<Bytes> sent = writes();
    ASSERT_EQ(sent.size(), 8u);
    for (int ch = 1; ch <= 8; ++ch) {
        SCOPED_TRACE(ch);
        const Bytes& d = sent[std::size_t(ch - 1)];
        ASSERT_EQ(d.size(), 140u);
        EXPECT_EQ(d[2], ch);
        EXPECT_EQ(d[3], ch == 5 ? 2 : ch == 3 ? 1 : 0);
    }
    EXPECT_EQ(Bytes(sent[4].begin() + 4, sent[4].begin() + 12), (Bytes{0x01, 0x00, 0x02, 0x00, 0x00, 0xAB, 0x03, 0x00}));
    EXPECT_EQ(Bytes(sent[2].begin() + 4, sent[2].begin() + 8), (Bytes{0x1F, 0xFF, 0x00, 0x21}));
}

TEST_F(PidPassSheet, AChannelBeyond34RowsIsRefusedBeforeAnyDatagram)
{
    sheet.BitBtn17->click();
    for (int i = 0; i < 35; ++i)
        new QTreeWidgetItem(sheet.ListView4, {"4", "0x0100", "0x0200"});
    new QTreeWidgetItem(sheet.ListView4, {"1", "0x0100", "0x0200"});
    sheet.BitBtn14->click();
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts()[0].startsWith("CH4"));
    // A later answered request has come through: nothing was written before it.
    AnswerEveryChannelEmpty(dev);
    sheet.BitBtn16->click();
    for (const auto& r : dev.received())
        EXPECT_FALSE(StartsWith(r.bytes, {0x47, 0x12}));
}

TEST_F(PidPassSheet, SendGoesOnlyToTheUnitWhoseListsWereAllRead)
{
    const QString refused = "Please Refresh the PID list of this device first.";
    struct Case {
        const char* what;
        std::function<void()> before;
        bool sent;
    };
    FakeDevice other;
    const Case cases[] = {
        {"nothing read", [] {}, false},
        {"channel 8 silent", [&] {
             AnswerEveryChannelEmpty(dev);
             dev.silentTo({0x47, 0x13, 0x08});
             sheet.BitBtn16->click();
         }, false},
        {"another unit's lists", [&] {
             AnswerEveryChannelEmpty(other);
             unit = {true, 2, other.ip(), other.port()};
             sheet.BitBtn16->click();
             unit = {true, 2, dev.ip(), dev.port()};
         }, false},
        {"all eight read", [&] {
             AnswerEveryChannelEmpty(dev);
             sheet.BitBtn16->click();
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dev.clearRules();
        c.before();
        dev.clearReceived();
        const qsizetype asked = dialogs.messageTexts().size();
        sheet.BitBtn14->click();
        EXPECT_EQ(dialogs.messageTexts().mid(asked), c.sent ? QStringList{} : QStringList{refused});
        if (c.sent) {
            EXPECT_EQ(writes().size(), 8u);
        }
    }
}

// Refresh, then an untouched Send: each channel goes back with the pairs its
// reply counted, or not at all. The count in byte 3 is the unit's; a reply that
// carries fewer pairs was not read whole, and writing what came of it would
// leave the unit without the rest.
std::vector<Bytes> ChannelWrites(const FakeDevice& dev, int channel)
{
    std::vector<Bytes> out;
    for (const auto& r : dev.received())
        if (StartsWith(r.bytes, {0x47, 0x12, std::uint8_t(channel)}))
            out.push_back(r.bytes);
    return out;
}

TEST_F(PidPassSheet, AnUntouchedSendWritesAChannelReadWholeAsItsReplyListedIt)
{
    AnswerEveryChannelEmpty(dev);
    dev.replyTo({0x47, 0x13, 0x05}, {0x47, 0x13, 0x05, 0x02, 0x00, 0x10, 0x1A, 0xBC, 0x00, 0x11, 0x1A, 0xBD});
    sheet.BitBtn16->click();
    sheet.BitBtn14->click();
    ASSERT_EQ(writes().size(), 8u);
    const std::vector<Bytes> five = ChannelWrites(dev, 5);
    ASSERT_EQ(five.size(), 1u);
    EXPECT_EQ(Bytes(five[0].begin(), five[0].begin() + 12),
              (Bytes{0x47, 0x12, 0x05, 0x02, 0x00, 0x10, 0x1A, 0xBC, 0x00, 0x11, 0x1A, 0xBD}));
}

// A reply of channel 5 that counts more pairs than it carries is no read of
// the channel: an untouched Send must not write the unit channel 5 cut to the
// pairs that came (the control above carries its count).
TEST_F(PidPassSheet, AnUntouchedSendNeverWritesAChannelWhoseReplyCarriedFewerPairsThanItCounted)
{
    struct Case {
        const char* what;
        Bytes channel5;  // the reply to 47 13 05
        int counted;     // pairs the unit counts on channel 5
    };
    const Case cases[] = {
        {"one pair of three", {0x47, 0x13, 0x05, 0x03, 0x00, 0x10, 0x1A, 0xBC}, 3},
        {"half a pair of one", {0x47, 0x13, 0x05, 0x01, 0x00, 0x10}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dev.clearRules();
        AnswerEveryChannelEmpty(dev);
        dev.replyTo({0x47, 0x13, 0x05}, c.channel5);
        sheet.BitBtn16->click();
        dev.clearReceived();
        sheet.BitBtn14->click();
        // A later answered request has come through: what was sent before it is in.
        sheet.BitBtn16->click();
        for (const Bytes& d : ChannelWrites(dev, 5)) {
            EXPECT_GE(d[3], c.counted) << "channel 5 written with " << int(d[3]) << " pairs";
        }
    }
}

// A reply longer than a write can carry (36 pairs; a write holds 34) is no
// whole read of the channel, and is told as such rather than taken as silence.
TEST_F(PidPassSheet, AReplyLongerThanAWriteCanCarryIsToldAsNotWhole)
{
    Bytes longer{0x47, 0x13, 0x05, 36};
    for (std::uint8_t k = 0; k < 36; ++k)
        longer.insert(longer.end(), {0x01, k, 0x02, k});
    AnswerEveryChannelEmpty(dev);
    dev.replyTo({0x47, 0x13, 0x05}, longer);
    sheet.BitBtn16->click();
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts()[0].contains("input channel 5 did not come whole"));
    dev.clearReceived();
    sheet.BitBtn14->click();
    sheet.BitBtn16->click();
    EXPECT_TRUE(ChannelWrites(dev, 5).empty());
}

// A reply echoes the channel it lists (47 13 ch n pairs). One that names
// another channel is not this channel's list: taken as read, an untouched
// Send writes channel 3's pairs into channel 5.
class PidPassEcho : public PidPassSheet {
protected:
    // Every channel answers with its own empty list, channel 5 with reply5;
    // Refresh, Send untouched: what went to channel 5.
    std::vector<Bytes> RefreshAndSendChannel5(const Bytes& reply5)
    {
        for (int ch = 1; ch <= 8; ++ch)
            dev.replyTo({0x47, 0x13, std::uint8_t(ch)}, ch == 5 ? reply5 : Bytes{0x47, 0x13, std::uint8_t(ch), 0x00});
        sheet.BitBtn16->click();
        sheet.BitBtn14->click();
        sheet.BitBtn16->click();  // answered: the writes before it are in
        return ChannelWrites(dev, 5);
    }
};

TEST_F(PidPassEcho, AChannelsOwnReplyGoesBackToItOnAnUntouchedSend)
{
    const std::vector<Bytes> five = RefreshAndSendChannel5({0x47, 0x13, 0x05, 0x01, 0x00, 0x10, 0x1A, 0xBC});
    ASSERT_EQ(five.size(), 1u);
    EXPECT_EQ(Bytes(five[0].begin(), five[0].begin() + 8), (Bytes{0x47, 0x12, 0x05, 0x01, 0x00, 0x10, 0x1A, 0xBC}));
}

TEST_F(PidPassEcho, AReplyNamingAnotherChannelIsNoReadOfThisOne)
{
    const std::vector<Bytes> five = RefreshAndSendChannel5({0x47, 0x13, 0x03, 0x01, 0x00, 0x10, 0x1A, 0xBC});
    for (const Bytes& d : five)
        EXPECT_EQ(d[3], 0x00) << "channel 5 written with channel 3's " << int(d[3]) << " pairs";
    EXPECT_FALSE(rows().contains("5 0x0010 0x1ABC"));
}

TEST_F(PidPassSheet, RowsAreAddedUpTo65EditedDeletedAndSortedByChannel)
{
    EXPECT_FALSE(sheet.BitBtn13->isEnabled());
    addRow("2", "fff", "21");
    EXPECT_EQ(rows(), QStringList{"2 0x0fff 0x0021"});
    EXPECT_TRUE(sheet.BitBtn13->isEnabled());

    // Nothing selected: Edit warns, Delete asks for a row.
    sheet.BitBtn15->click();
    sheet.BitBtn13->click();
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{"P.", "Please Confirm Program Number."}));

    sheet.ListView4->setCurrentItem(sheet.ListView4->topLevelItem(0));
    dialogs.answerModal([](QDialog& d) {
        auto& box = static_cast<TAboutBox5&>(d);
        EXPECT_EQ(box.Texts().channel, "2");
        EXPECT_EQ(box.Texts().oldPid, "0fff");
        EXPECT_EQ(box.Texts().newPid, "0021");
        box.Edit1->setText("1");
        box.Edit3->setText("2000");
        box.BitBtn1->click();
        return d.result();
    });
    sheet.BitBtn15->click();
    EXPECT_EQ(rows(), QStringList{"1 0x0fff 0x1fff"});

    for (int i = 1; i < 64; ++i)
        new QTreeWidgetItem(sheet.ListView4, {QString::number(8 - i % 8), "0x0100", "0x0200"});
    addRow("3", "0001", "0002");  // the 65th
    EXPECT_EQ(sheet.ListView4->topLevelItemCount(), 65);
    sheet.BitBtn12->click();  // a 66th: no dialog
    EXPECT_EQ(sheet.ListView4->topLevelItemCount(), 65);
    EXPECT_TRUE(dialogs.finished());

    sheet.ListView4ColumnClick();
    QString last;
    for (int i = 0; i < 65; ++i) {
        const QString ch = sheet.ListView4->topLevelItem(i)->text(0);
        EXPECT_LE(last, ch);
        last = ch;
    }

    sheet.BitBtn17->click();
    EXPECT_TRUE(rows().isEmpty());
    new QTreeWidgetItem(sheet.ListView4, {"1", "0x0100", "0x0200"});
    sheet.ListView4->setCurrentItem(sheet.ListView4->topLevelItem(0));
    sheet.BitBtn13->click();
    EXPECT_FALSE(sheet.BitBtn13->isEnabled()) << "the emptied list has nothing to delete";
}

}  // namespace
