/*
 * Checks the program selection page of the 0x76 frame: how it reads program lists from a unit into
 * the input and output trees, and how the arrow buttons change the output. One fixture talks to an
 * emulated unit with three programs, the other to a scripted device that can send oversized,
 * damaged or no replies. A listing is read with up to three requests per program, for summary,
 * names and streams, and a failure in any of them must leave the input tree empty. The trees
 * belong to the current address, so the tests also change the unit between reading and selecting.
 */
#include "devices/modulator/BissProgramPage.h"
#include "devices/modulator/TfmD76.h"

#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"
#include "support/ListedNameCases.h"
#include "support/emulator/SatModulatorUnits.h"
#include "support/qt/DialogScript.h"
#include "widgets/ItemData.h"
#include "widgets/TreeHelpers.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

QStringList BissRootTexts(const QTreeWidget* tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(0);
    return out;
}

QStringList BissChildTexts(const QTreeWidgetItem* node)
{
    QStringList out;
    for (int i = 0; i < node->childCount(); ++i)
        out << node->child(i)->text(0);
    return out;
}

// Keeps whole requests whose third byte is 0x34. In these the fourth byte is the program index and
// the fifth is 1 to select or 0 to unselect.
std::vector<Bytes> BissSelectRequests(const FakeDevice& dev)
{
    std::vector<Bytes> out;
    for (const auto& r : dev.received())
        if (r.bytes.size() >= 3 && r.bytes[2] == 0x34)
            out.push_back(r.bytes);
    return out;
}

// The frame on an emulated 0x76 unit; its input parsed on demand.
class BissPageTest : public ::testing::Test {
protected:
    BissPageTest()
    {
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        page = frame.tabBissPrgSel;
    }

    HeadEndUnit unit{SatModulatorUnit(0x76)};
    TfmD76 frame{nullptr, kD76Member};
    BissProgramPage* page = nullptr;
};

// A scripted unit for replies the emulator never gives.
class BissPageScriptTest : public ::testing::Test {
protected:
    BissPageScriptTest()
    {
        frame.SetAddress(dev.ip(), dev.port());
        frame.LoadCaptions();
        page = frame.tabBissPrgSel;
        // Together these make the timeout 1 x 50 ms, so a test with an unanswered request does not
        // wait a real second.
        page->edtTimeout->setText("1");
        page->msPerTimeoutSecond = 50;
    }
    // A list of `count` programs, each of them SatInputProgram(i) with these streams.
    void answerList(std::uint8_t count, std::vector<std::pair<std::uint8_t, std::uint16_t>> streams)
    {
        // The rule keeps its own copies, as it runs after this call has returned. That includes
        // listedName, so a name set later has no effect until answerList is called again.
        dev.onAny([count, streams, listedName = listedName](const Bytes& request) {
            SatProgram p = SatInputProgram(request.size() > 3 ? request[3] : 0);
            p.streams = streams;
            if (listedName)
                p.name = p.provider = *listedName;
            // Byte 4 is read below, so a request under five bytes gets an empty list of replies
            // instead.
            if (request.size() < 5)
                return std::vector<FakeDevice::Reply>{};
            // Byte 4 names the part of the program being asked for, and byte 3 above its index.
            // Only the summary carries the program count.
            switch (request[4]) {
            case 1: return OneSatReply(SatSummaryReply(request, count, p));
            case 2: return OneSatReply(SatNamesReply(request, p));
            default: return OneSatReply(SatStreamsReply(request, p));
            }
        });
    }

    FakeDevice dev;
    TfmD76 frame{nullptr, kD76Member};
    BissProgramPage* page = nullptr;
    std::optional<std::string> listedName;  // every program's name and provider, when set
};

}  // namespace

TEST_F(BissPageTest, ParseInListsTheInputWithImagesAndTheProgramsOwnTexts)
{
    page->btnRefreshInput->click();
    EXPECT_EQ(page->tvInputProgram->topLevelItemCount(), 0) << "nothing parsed yet: an empty list";

    page->btnParseIn->click();
    ASSERT_EQ(BissRootTexts(page->tvInputProgram), (QStringList{"Sat-0", "Sat-1", "Sat-2"}));
    const int images[] = {6, 4, 6};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(NodeImage(page->tvInputProgram->topLevelItem(i)), images[i]);
        EXPECT_EQ(NodeValue(page->tvInputProgram->topLevelItem(i)), i);
    }
    // Six fixed rows come first, then one row per stream. Later tests rely on this when they look
    // for streams from child 6 on.
    EXPECT_EQ(BissChildTexts(page->tvInputProgram->topLevelItem(0)),
              (QStringList{"Prg Num: 0x0101", "Prg Name: Sat-0", "PMT PID: 0x0100", "PCR PID: 0x0101",
                           "service type: 0x0000", "service provider: Provider-0", "VideoPid 0x0101",
                           "AudioPid 0x0102"}));
}

TEST_F(BissPageTest, SelectAndUnselectMoveProgramsToAndFromTheOutput)
{
    page->btnParseIn->click();
    page->btnRefreshOut->click();
    EXPECT_EQ(BissRootTexts(page->tvOut1Program), QStringList{"Sat-1"});

    // The arrow acts on the current node of the input tree. The test does not refresh the output
    // afterwards, so the page has to do it.
    page->tvInputProgram->setCurrentItem(page->tvInputProgram->topLevelItem(2));
    page->btnTo->click();
    EXPECT_EQ(BissRootTexts(page->tvOut1Program), (QStringList{"Sat-1", "Sat-2"}));

    page->tvOut1Program->setCurrentItem(page->tvOut1Program->topLevelItem(0));
    page->btnUnSelect->click();
    EXPECT_EQ(BissRootTexts(page->tvOut1Program), QStringList{"Sat-2"});
    // Sat-1 was in row 0 of the output tree when it was unselected, yet the request carries 1: the
    // program's index is sent, not its row.
    EXPECT_EQ(BissSelectRequests(unit.device()),
              (std::vector<Bytes>{B({0x47, 0x76, 0x34, 2, 1}), B({0x47, 0x76, 0x34, 1, 0})}));
}

TEST_F(BissPageTest, ArrowsWithoutAProgramNodeSendNothingButRefresh)
{
    page->btnParseIn->click();
    // A detail row under a program, not the program itself, so the arrow has nothing to select.
    QTreeWidgetItem* child = page->tvInputProgram->topLevelItem(0)->child(0);
    page->tvInputProgram->setCurrentItem(child);
    page->btnTo->click();
    page->btnUnSelect->click();
    EXPECT_TRUE(BissSelectRequests(unit.device()).empty());
    // The test never clicked the output refresh, so Sat-1 is here although no select request was
    // sent.
    EXPECT_EQ(BissRootTexts(page->tvOut1Program), QStringList{"Sat-1"});
}

// The trees are the unit's own: after a change of unit they are empty, and
// "->" and "<-" send the next unit nothing of the last one's lists.
TEST_F(BissPageTest, AnotherUnitsProgramsAreNeverSelectedOnThisOne)
{
    page->btnParseIn->click();
    page->btnRefreshOut->click();
    // Both trees must hold something first, or finding them empty after the change of unit would
    // prove nothing.
    ASSERT_GT(page->tvInputProgram->topLevelItemCount(), 0);
    ASSERT_GT(page->tvOut1Program->topLevelItemCount(), 0);

    // A second loopback address makes this a different unit from the emulated one; it has no rules
    // for answering.
    FakeDevice silent("127.0.0.2");
    page->edtTimeout->setText("1");
    page->msPerTimeoutSecond = 50;
    frame.SetAddress(silent.ip(), silent.port());
    EXPECT_EQ(page->tvInputProgram->topLevelItemCount(), 0);
    EXPECT_EQ(page->tvOut1Program->topLevelItemCount(), 0);
    DialogScript dialogs;
    // Should a node have survived the change, it is made current, so that the arrows would really
    // send it and the test would fail.
    for (QTreeWidget* tree : {page->tvInputProgram, page->tvOut1Program})
        if (tree->topLevelItemCount() > 0)
            tree->setCurrentItem(tree->topLevelItem(0));
    page->btnTo->click();
    page->btnUnSelect->click();
    // Lets the device take in what was sent before its requests are searched; otherwise a late one
    // could be missed.
    silent.waitUntilTaken(std::chrono::seconds(5));
    EXPECT_TRUE(BissSelectRequests(silent).empty());
}

TEST_F(BissPageTest, RefreshInputKeepsTheAbsolutePosition)
{
    page->btnParseIn->click();
    QTreeWidgetItem* node = page->tvInputProgram->topLevelItem(1)->child(2);
    page->tvInputProgram->setCurrentItem(node);
    // The position is kept as a number because the refresh may replace the nodes, after which the
    // old pointer must not be used.
    const int position = AbsoluteIndexOf(page->tvInputProgram, node);
    page->btnRefreshInput->click();
    EXPECT_EQ(AbsoluteIndexOf(page->tvInputProgram, page->tvInputProgram->currentItem()), position);
    EXPECT_EQ(page->tvInputProgram->currentItem()->text(0), "PMT PID: 0x0110");
}

TEST_F(BissPageScriptTest, StreamKindsAreNamedByType)
{
    // Types 1, 3, 5 and 6 have names on the page; 0x1B has none and is shown by its number.
    answerList(1, {{1, 0x21}, {3, 0x22}, {5, 0x23}, {6, 0x24}, {0x1B, 0x25}});
    page->btnRefreshInput->click();
    ASSERT_EQ(page->tvInputProgram->topLevelItemCount(), 1);
    const QStringList children = BissChildTexts(page->tvInputProgram->topLevelItem(0));
    const QStringList streams = children.mid(6);
    EXPECT_EQ(streams, (QStringList{"VideoPid 0x0021", "AudioPid 0x0022", "private sections 0x0023",
                                    "pes private 0x0024", "type:0x1B 0x0025"}));
}

// Names and providers are DVB text: the trees show them in their tables,
// as the program dialogs do, not cut at a zero byte inside.
TEST_F(BissPageScriptTest, NamesInOtherTablesShowTheirCharacters)
{
    for (const ListedNameCase& c : ListedNameCases()) {
        SCOPED_TRACE(c.what);
        // Has to be set before answerList, which copies it into the rule; name and provider both
        // take it, so it should appear in three places.
        listedName = c.bytes;
        answerList(1, {{2, 0x21}});
        page->btnRefreshInput->click();
        ASSERT_EQ(page->tvInputProgram->topLevelItemCount(), 1);
        const QTreeWidgetItem* node = page->tvInputProgram->topLevelItem(0);
        EXPECT_EQ(node->text(0), c.shown);
        const QStringList children = BissChildTexts(node);
        EXPECT_TRUE(children.contains("Prg Name: " + c.shown)) << children.join('|').toStdString();
        EXPECT_TRUE(children.contains("service provider: " + c.shown)) << children.join('|').toStdString();
    }
}

TEST_F(BissPageScriptTest, CountsAreBoundedByTheTable)
{
    std::vector<std::pair<std::uint8_t, std::uint16_t>> many;
    for (int k = 0; k < 40; ++k)
        many.emplace_back(2, static_cast<std::uint16_t>(0x100 + k));
    // The unit claims 200 programs of 40 streams each. The page must stop at 128 programs and 32
    // streams, which with the six fixed rows gives 38 children.
    answerList(200, many);
    page->btnRefreshInput->click();
    EXPECT_EQ(page->tvInputProgram->topLevelItemCount(), 128);
    EXPECT_EQ(page->tvInputProgram->topLevelItem(0)->childCount(), 6 + 32);
}

TEST_F(BissPageScriptTest, AFailedReadStopsAndSaysSo)
{
    // The number of requests shows where the reading stopped: 1 for a bad summary, 2 for bad
    // names, 3 for bad streams.
    struct Case {
        const char* name;
        std::function<void(FakeDevice&)> script;
        std::size_t requests;
    };
    const SatProgram p = SatInputProgram(0);
    const Case cases[] = {
        {"silent", [](FakeDevice& d) { d.silentTo(B({0x47, 0x76})); }, 1},
        {"short summary",
         [](FakeDevice& d) { d.replyTo(B({0x47, 0x76, 0x31, 0, 1}), B({0x47, 0x76, 0x31, 0, 1, 3, 1, 1})); }, 1},
        {"short names",
         [p](FakeDevice& d) {
             // A good summary comes first, so that the failure is met only at the names.
             d.replyTo(B({0x47, 0x76, 0x31, 0, 1}), SatSummaryReply(B({0x47, 0x76, 0x31, 0, 1}), 3, p));
             Bytes names = SatNamesReply(B({0x47, 0x76, 0x31, 0, 2}), p);
             names.resize(300);
             d.replyTo(B({0x47, 0x76, 0x31, 0, 2}), names);
         },
         2},
        {"streams beyond the reply",
         [p](FakeDevice& d) {
             d.replyTo(B({0x47, 0x76, 0x31, 0, 1}), SatSummaryReply(B({0x47, 0x76, 0x31, 0, 1}), 3, p));
             d.replyTo(B({0x47, 0x76, 0x31, 0, 2}), SatNamesReply(B({0x47, 0x76, 0x31, 0, 2}), p));
             Bytes streams = SatStreamsReply(B({0x47, 0x76, 0x31, 0, 3}), p);
             // Byte 6 now announces nine streams, more than the reply was built with.
             streams[6] = 9;
             d.replyTo(B({0x47, 0x76, 0x31, 0, 3}), streams);
         },
         3},
    };
    // Long enough that an answer late on a loaded machine still counts: only
    // the silent case waits it out.
    page->msPerTimeoutSecond = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rules and received requests are dropped, so that each case counts only its own traffic.
        dev.clearRules();
        dev.clearReceived();
        c.script(dev);
        DialogScript dialogs;
        page->btnRefreshInput->click();
        // Programs read in part are not shown, even when the summary and names were good.
        EXPECT_EQ(page->tvInputProgram->topLevelItemCount(), 0);
        dev.waitUntilTaken(std::chrono::seconds(5));
        EXPECT_EQ(dev.receivedCount(), c.requests);
        // The dialog script is new for each case, so this means exactly one message per failed
        // refresh.
        EXPECT_EQ(dialogs.messageTexts().size(), 1);
    }
}

TEST_F(BissPageScriptTest, UnselectedProgramsStayOutOfTheOutputTree)
{
    // The unit lists two programs, but neither is selected, so reading them must add no node to
    // the output.
    answerList(2, {{2, 0x101}});
    page->btnRefreshOut->click();
    EXPECT_EQ(page->tvOut1Program->topLevelItemCount(), 0);
}
