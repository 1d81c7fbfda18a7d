// "PID Pass" of the teletext multiplexer page against the emulated unit:
// Refresh lists the pairs the replies carry, Send writes each channel's rows
// in one 1500-byte datagram, and nothing goes out that was not read or does
// not convert.
#include "pages/TeleMuxPidPassSheet.h"

#include "support/HeadEndEmulator.h"
#include "support/TestWaits.h"
#include "support/emulator/TeleTextMuxUnits.h"
#include "support/qt/DialogScript.h"
#include "widgets/dialogs/TAboutBox5.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace vek;
using namespace vek::test;
using namespace std::chrono_literals;

namespace {

const Bytes kTelePassWrite{0x47, 0x43, 0x12};

class TelePidPassTest : public ::testing::Test {
protected:
    TelePidPassTest() { sheet.SetReadTimeout(kAnsweredWaitMs); }

    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < sheet.ListView9->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* r = sheet.ListView9->topLevelItem(i);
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
        sheet.BitBtn75->click();
    }
    std::vector<Bytes> writes()
    {
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            if (StartsWith(r.bytes, kTelePassWrite))
                out.push_back(r.bytes);
        return out;
    }
    // A later answered request has come through: what was sent before it is in.
    std::vector<Bytes> writesAfterARead()
    {
        sheet.BitBtn79->click();
        return writes();
    }
    void setReply(int channel, Bytes reply)
    {
        std::lock_guard lock(state->mutex);
        state->pidPassReplies[std::size_t(channel - 1)] = std::move(reply);
    }

    std::shared_ptr<TeleTextMuxState> state = TeleTextMuxState::Plausible(2);
    HeadEndUnit unit{TeleTextMuxUnit(state)};
    DialogScript dialogs;
    SelectedNode node{true, 12, unit.ip(), unit.port()};
    QWidget parent;
    TeleMuxPidPassSheet sheet{[this] { return node; }, &parent};
};

TEST_F(TelePidPassTest, RefreshListsThePairsAsFarAsTheRepliesCarryThem)
{
    // Channel 2 answers 47 43 13 02 01 01 00 00 21 (the emulated unit's own).
    setReply(5, {0x47, 0x43, 0x13, 0x05, 0x03, 0x00, 0x10, 0x1A, 0xBC, 0x00});  // one whole pair of three
    Bytes full{0x47, 0x43, 0x13, 0x07, 40};  // 40 announced, 34 fit in 141 bytes
    for (int k = 0; k < 34; ++k)
        full.insert(full.end(), {0x01, std::uint8_t(k), 0x02, std::uint8_t(k)});
    setReply(7, full);
    setReply(8, {0x47, 0x43, 0x13, 0x01, 0x01, 0x00, 0x10, 0x00, 0x20});  // another channel's echo
    addRow("1", "0100", "0200");  // gone with the refresh
    sheet.BitBtn79->click();
    const QStringList listed = rows();
    ASSERT_EQ(listed.size(), 2 + 34);
    EXPECT_EQ(listed.mid(0, 2), (QStringList{"2 0x0100 0x0021", "5 0x0010 0x1ABC"}));
    EXPECT_EQ(listed.back(), "7 0x0121 0x0221");
    // Shown as far as they came, but told as not read whole: Send will not write them.
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts()[0].contains("input channel 5, 7, 8 did not come whole"));
    EXPECT_TRUE(sheet.BitBtn76->isEnabled());
    std::vector<Bytes> asked;
    for (const auto& r : unit.device().received())
        asked.push_back(r.bytes);
    ASSERT_EQ(asked.size(), 8u);
    EXPECT_EQ(asked[7], (Bytes{0x47, 0x43, 0x13, 0x08}));
}

TEST_F(TelePidPassTest, SendWritesEveryChannelWithItsRowsInListOrder)
{
    sheet.BitBtn80->click();  // an empty list on purpose
    addRow("3", "0100", "0200");
    addRow("9", "0111", "0222");  // no such channel: left out
    addRow("3", "0101", "0201");
    sheet.BitBtn77->click();
    ASSERT_TRUE(unit.device().waitForRequestsWith(kTelePassWrite, 8, 2000ms));
    const std::vector<Bytes> sent = writes();
    ASSERT_EQ(sent.size(), 8u);
    for (int ch = 1; ch <= 8; ++ch) {
        SCOPED_TRACE(ch);
        const Bytes& d = sent[std::size_t(ch - 1)];
        ASSERT_EQ(d.size(), 1500u);
        EXPECT_EQ(d[3], ch);
        EXPECT_EQ(d[4], ch == 3 ? 2 : 0);
        // Nothing of another channel's pairs behind the count.
        EXPECT_EQ(std::count(d.begin() + 5 + 4 * d[4], d.end(), 0), 1500 - 5 - 4 * d[4]);
    }
    EXPECT_EQ(Bytes(sent[2].begin(), sent[2].begin() + 13),
              (Bytes{0x47, 0x43, 0x12, 0x03, 0x02, 0x01, 0x00, 0x02, 0x00, 0x01, 0x01, 0x02, 0x01}));
    std::lock_guard lock(state->mutex);
    EXPECT_TRUE(state->pidPass[1].empty());
}

TEST_F(TelePidPassTest, NothingIsSentThatWasNotReadOrDoesNotConvert)
{
    const QString refused = "Please Refresh the PID list of this device first.";
    struct Case {
        const char* what;
        std::function<void()> before;
        bool messageIsRefusal;
    };
    const Case cases[] = {
        {"nothing read", [] {}, true},
        {"channel 6 silent", [&] {
             {
                 std::lock_guard lock(state->mutex);
                 state->silentPrefixes.insert({0x47, 0x43, 0x13, 0x06});
             }
             sheet.BitBtn79->click();
             std::lock_guard lock(state->mutex);
             state->silentPrefixes.clear();
         }, true},
        {"another unit selected since", [&] {
             sheet.BitBtn79->click();
             node.port = static_cast<std::uint16_t>(unit.port() + 1);
         }, true},
        {"a PID that is no number", [&] {
             sheet.BitBtn79->click();
             new QTreeWidgetItem(sheet.ListView9, {"1", "0x0100", "0xZZ"});
         }, false},
        {"65 rows of one channel", [&] {
             sheet.BitBtn80->click();
             for (int i = 0; i < 65; ++i)
                 new QTreeWidgetItem(sheet.ListView9, {"4", "0x0100", "0x0200"});
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheet.Reset();
        node = {true, 12, unit.ip(), unit.port()};
        c.before();
        const qsizetype shown = dialogs.messageTexts().size();
        sheet.BitBtn77->click();
        const QStringList messages = dialogs.messageTexts().mid(shown);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0] == refused, c.messageIsRefusal) << messages[0].toStdString();
        node = {true, 12, unit.ip(), unit.port()};
        EXPECT_TRUE(writesAfterARead().empty());
    }
}

// Refresh, then an untouched Send: each channel goes back with the pairs its
// reply counted. Control: replies that carry every pair they count.
TEST_F(TelePidPassTest, AnUntouchedSendWritesChannelsReadWholeAsTheirRepliesListedThem)
{
    setReply(5, {0x47, 0x43, 0x13, 0x05, 0x02, 0x00, 0x10, 0x1A, 0xBC, 0x00, 0x11, 0x1A, 0xBD});
    sheet.BitBtn79->click();
    sheet.BitBtn77->click();
    ASSERT_TRUE(unit.device().waitForRequestsWith(kTelePassWrite, 8, 2000ms));
    const std::vector<Bytes> sent = writes();
    ASSERT_EQ(sent.size(), 8u);
    EXPECT_EQ(Bytes(sent[1].begin(), sent[1].begin() + 9), (Bytes{0x47, 0x43, 0x12, 0x02, 0x01, 0x01, 0x00, 0x00, 0x21}));
    EXPECT_EQ(Bytes(sent[4].begin(), sent[4].begin() + 13),
              (Bytes{0x47, 0x43, 0x12, 0x05, 0x02, 0x00, 0x10, 0x1A, 0xBC, 0x00, 0x11, 0x1A, 0xBD}));
}

// A reply that counts more pairs than it carries is no read of the channel,
// though its pairs are listed: an untouched Send must not write the unit that
// channel cut, one pair of three, or 34 of the 40 a unit counts (a Send of 40
// pairs fits its datagram; a reply holds 34).
TEST_F(TelePidPassTest, AnUntouchedSendNeverWritesAChannelWhoseReplyCarriedFewerPairsThanItCounted)
{
    Bytes forty{0x47, 0x43, 0x13, 0x07, 40};
    for (int k = 0; k < 34; ++k)
        forty.insert(forty.end(), {0x01, std::uint8_t(k), 0x02, std::uint8_t(k)});
    struct Case {
        const char* what;
        int channel;
        Bytes reply;
        int counted;
    };
    const Case cases[] = {
        {"one pair of three", 5, {0x47, 0x43, 0x13, 0x05, 0x03, 0x00, 0x10, 0x1A, 0xBC, 0x00}, 3},
        {"34 pairs of 40", 7, forty, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setReply(c.channel, c.reply);
        sheet.BitBtn79->click();
        unit.device().clearReceived();
        sheet.BitBtn77->click();
        for (const Bytes& d : writesAfterARead()) {
            if (d[3] == c.channel) {
                EXPECT_GE(d[4], c.counted) << "channel written with " << int(d[4]) << " pairs";
            }
        }
        setReply(c.channel, {});
    }
}

// A channel may keep 64 pairs and its write carries them all: a unit that
// answers with every pair it counts, in a reply longer than 34 pairs, was read
// whole. Received into a buffer of 34 pairs, the reply counts as none: Refresh
// says nothing, and every Send is refused asking for a Refresh (the control
// above reads a reply that fits).
TEST_F(TelePidPassTest, AReplyCarryingAllFortyPairsItCountsIsAWholeRead)
{
    Bytes forty{0x47, 0x43, 0x13, 0x07, 40};
    for (int k = 0; k < 40; ++k)
        forty.insert(forty.end(), {0x01, std::uint8_t(k), 0x02, std::uint8_t(k)});
    setReply(7, forty);
    sheet.BitBtn79->click();
    EXPECT_TRUE(dialogs.messageTexts().empty()) << dialogs.messageTexts().join(" | ").toStdString();
    unit.device().clearReceived();
    sheet.BitBtn77->click();
    bool seven = false;
    for (const Bytes& d : writesAfterARead())
        if (d[3] == 7) {
            seven = true;
            Bytes expected = forty;
            expected[2] = 0x12;
            EXPECT_EQ(Bytes(d.begin(), d.begin() + std::ptrdiff_t(expected.size())), expected);
        }
    EXPECT_TRUE(seven) << "channel 7 not written; told: " << dialogs.messageTexts().join(" | ").toStdString();
}

TEST_F(TelePidPassTest, RowsAreAddedUpTo65EditedAndDeleted)
{
    addRow("2", "0fff", "0021");
    EXPECT_EQ(rows(), QStringList{"2 0x0fff 0x0021"});
    EXPECT_TRUE(sheet.BitBtn76->isEnabled());

    // Nothing selected: Edit and Delete ask for a row.
    sheet.BitBtn78->click();
    sheet.BitBtn76->click();
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{"Please Selected Program Number", "Please Selected Program Number"}));

    sheet.ListView9->setCurrentItem(sheet.ListView9->topLevelItem(0));
    dialogs.answerModal([](QDialog& d) {
        auto& box = static_cast<TAboutBox5&>(d);
        EXPECT_EQ(box.Texts().oldPid, "0fff");
        EXPECT_EQ(box.Texts().newPid, "0021");
        box.SetTexts({"6", "0100", "0200"});
        box.BitBtn1->click();
        return d.result();
    });
    sheet.BitBtn78->click();
    EXPECT_EQ(rows(), QStringList{"6 0x0100 0x0200"});

    while (sheet.ListView9->topLevelItemCount() < TeleMuxPidPassSheet::kMaxRows)
        new QTreeWidgetItem(sheet.ListView9, {"1", "0x0100", "0x0200"});
    const qsizetype shown = dialogs.messageTexts().size();
    sheet.BitBtn75->click();  // the 66th: no dialog, no message
    EXPECT_EQ(sheet.ListView9->topLevelItemCount(), TeleMuxPidPassSheet::kMaxRows);
    EXPECT_EQ(dialogs.messageTexts().size(), shown);

    sheet.ListView9->clear();
    addRow("1", "0100", "0200");
    sheet.ListView9->setCurrentItem(sheet.ListView9->topLevelItem(0));
    sheet.BitBtn76->click();
    EXPECT_EQ(sheet.ListView9->topLevelItemCount(), 0);
    EXPECT_FALSE(sheet.BitBtn76->isEnabled());
}

}  // namespace
