// The twelve-input multiplexer's program trees against its emulated unit:
// list reads, routing programs to A and B through the unit's route table,
// unrouting, program edits and the PID pass list's row limit.
#include "devices/mux/FourOutMuxTimeout.h"
#include "devices/mux/TfmMul12In2Out.h"
#include "frames/TDevMange.h"
#include "editors/PidPass2OutList.h"
#include "support/HeadEndEmulator.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/Mul12In2OutUnit.h"
#include "support/qt/DialogScript.h"
#include "widgets/ItemData.h"
#include "widgets/dialogs/TAboutBox13.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace vek::test {
namespace {

// Runs the real frame against an emulated unit at address 0x60. Tests click the frame's buttons,
// then compare the datagrams the unit received, the tree texts and the messages told.
class Mux60RoutingTest : public ::testing::Test {
protected:
    Mux60RoutingTest()
    {
        SetFourOutMuxTimeout(kAnsweredWaitMs);
        selection.selectUnit(0x60, unit.ip(), unit.port());
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        frame.SetActive(true);
        frame.SetItemTimeouts(kAnsweredWaitMs, kAnsweredWaitMs);
        frame.SetRouteTableTimeout(kAnsweredWaitMs);
        // Comes last, so that nothing sent during setup counts in a test's exact comparison of
        // datagrams.
        unit.device().clearReceived();
    }
    ~Mux60RoutingTest() override
    {
        frame.SetActive(false);
        // The device list and the timeout live outside the fixture, so both are put back for the
        // tests that follow.
        GetDevMange().Remove(unit.ip(), 0x60);
        SetFourOutMuxTimeout(savedTimeout);
    }

    std::vector<Bytes> received() const
    {
        std::vector<Bytes> out;
        for (const auto& r : const_cast<HeadEndUnit&>(unit).device().received())
            out.push_back(r.bytes);
        return out;
    }
    // Byte 1 is the unit address and byte 2 the command. The commands met here are 0x03 for an
    // input's list, 0x04 and 0x05 for reading and writing the route table, 0x07 for a program edit
    // and 0x08 for an output's list.
    std::vector<Bytes> receivedWith(std::uint8_t command) const
    {
        std::vector<Bytes> out;
        for (const Bytes& r : received())
            if (r.size() > 2 && r[1] == 0x60 && r[2] == command)
                out.push_back(r);
        return out;
    }
    // The route table the two write datagrams carried; empty without them.
    Bytes writtenRoutes() const
    {
        // Exactly two writes are expected, so a test that routes twice has to clear the received
        // datagrams in between; four writes would give an empty table.
        const std::vector<Bytes> writes = receivedWith(0x05);
        if (writes.size() != 2)
            return {};
        // Drops the nine-byte head of each part and joins them in the order sent, which gives the
        // table as one piece, indexed by (input - 1) * 128 + index.
        Bytes table(writes[0].begin() + 9, writes[0].end());
        table.insert(table.end(), writes[1].begin() + 9, writes[1].end());
        return table;
    }
    // One datagram of a route-table reply carrying tableBytes zero bytes.
    static FakeDevice::Reply routeDatagram(std::size_t tableBytes)
    {
        Bytes d = {0x47, 0x60, 0x04, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00};
        d.resize(9 + tableBytes, 0);
        return FakeDevice::Reply{d, {}, {}};
    }
    // Channels are children of the tree's one root node and count from 1, so channel 12 is child
    // 11.
    QTreeWidgetItem* channel(QTreeWidget* tree, int n) const { return tree->topLevelItem(0)->child(n - 1); }
    QTreeWidgetItem* refreshInput(int n)
    {
        // The refresh button works on the current node, so the channel has to be selected before
        // the click.
        frame.tvInputProgram->setCurrentItem(channel(frame.tvInputProgram, n));
        frame.btnRefreshInput->click();
        return channel(frame.tvInputProgram, n);
    }
    // The operator clicks into a tree: it becomes the one Unselect and Modify act on.
    void workIn(QTreeWidget* tree, QTreeWidgetItem* node)
    {
        // Selecting a node in code does not tell the frame which tree is in use; the focus event
        // does. It is sent directly, so it has been handled when this returns.
        tree->setCurrentItem(node);
        QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(tree, &focus);
    }
    static QStringList texts(const QTreeWidgetItem* node)
    {
        QStringList out;
        for (int i = 0; i < node->childCount(); ++i)
            out << node->child(i)->text(0);
        return out;
    }

    // Initialised before the constructor body changes the timeout, so it holds the value to
    // restore. The unit is declared before the frame and therefore outlives it.
    int savedTimeout = FourOutMuxTimeout();
    HeadEndUnit unit{Mul12In2OutUnit()};
    SelectionDouble selection;
    DialogScript dialogs;
    TfmMul12In2Out frame{nullptr};
};

TEST_F(Mux60RoutingTest, OnlineActivationReadsBothOutputsThenTheIpOutputs)
{
    // The constructor activated the frame before the unit was in the device list. Switching it off
    // makes the next SetActive(true) a fresh activation, this time with the unit listed.
    frame.SetActive(false);
    GetDevMange().Add(unit.ip(), 0x60);
    frame.SetActive(true);
    const std::vector<Bytes> sent = received();
    ASSERT_GE(sent.size(), 24u);
    // Inputs 1 to 12 are read twice, once per output tree: k = 11 asks for input 12 and k = 12
    // starts again at input 1. The request is the same in both rounds.
    for (std::size_t k = 0; k < 24; ++k)
        EXPECT_EQ(sent[k], (Bytes{0x47, 0x60, 0x08, std::uint8_t(k % 12 + 1), 0x00})) << k;
    EXPECT_EQ(sent[24], (Bytes{0x47, 0x60, 0x01, 13, 0x00}));

    EXPECT_EQ(channel(frame.tvOut1Program, 1)->text(0), "CH1 Program Count1");
    EXPECT_EQ(texts(channel(frame.tvOut1Program, 1)), QStringList{"Program 1 Prg 1.1 "});
    EXPECT_EQ(texts(channel(frame.tvOut2Program, 1)), QStringList{"Program 2 Prg 1.2 "});
    EXPECT_EQ(texts(channel(frame.tvOut2Program, 12)), QStringList{"Program 1 Prg 12.1 "});
    EXPECT_EQ(channel(frame.tvOut1Program, 5)->text(0), "CH5 Program Count0");
    // The table keeps the unit's whole list for the input, although the trees show just the
    // programs routed to their output.
    EXPECT_EQ(frame.OutputTable(12).programCount, 128u);
}

// Input texts come from command 0x03 and trim the stored name, so the arrow follows directly;
// output texts keep its trailing blank.
TEST_F(Mux60RoutingTest, RefreshInputShowsEveryProgramWithItsRoute)
{
    QTreeWidgetItem* ch1 = refreshInput(1);
    EXPECT_EQ(received(), (std::vector<Bytes>{{0x47, 0x60, 0x03, 0x01}}));
    EXPECT_EQ(ch1->text(0), "CH1 Program Count3");
    EXPECT_EQ(texts(ch1), (QStringList{"Program 1 Prg 1.1-->A", "Program 2 Prg 1.2-->B", "Program 3 Prg 1.3"}));
    // A list of several datagrams.
    QTreeWidgetItem* ch5 = refreshInput(5);
    ASSERT_EQ(ch5->childCount(), 40);
    EXPECT_EQ(ch5->child(39)->text(0), "Program 40 Prg 5.40");
    // Only a channel node is refreshed.
    unit.device().clearReceived();
    // With a program node selected the click must send nothing, hence the cleared record before
    // it.
    frame.tvInputProgram->setCurrentItem(ch1->child(0));
    frame.btnRefreshInput->click();
    EXPECT_TRUE(received().empty());
}

// The wire repeats and reorders the datagrams of a program list: the input
// shows the unit's programs, or keeps what it showed when a part is missing.
TEST_F(Mux60RoutingTest, AProgramListRepeatedOrSwappedOnTheWireShowsTheUnitsProgramsOrNone)
{
    const Bytes request = {0x47, 0x60, 0x03, 0x05};
    std::vector<ProgramRecord> programs;
    QStringList unitsTexts;
    for (int i = 0; i < Mul12In2OutProgramCount(5); ++i) {
        programs.push_back(Mul12In2OutProgram(5, i));
        // arg() replaces both %1 marks with the same number, giving for example "Program 40 Prg
        // 5.40".
        unitsTexts << QStringLiteral("Program %1 Prg 5.%1").arg(i + 1);
    }
    // The emulator's own reply is cut into its datagrams here, so that the cases can repeat, drop
    // or swap real parts.
    const std::vector<FakeDevice::Reply> parts = Mul12In2OutListReply(request, programs);
    ASSERT_GE(parts.size(), 2u);
    struct Case {
        const char* what;
        std::vector<std::size_t> delivered;  // parts by position
        bool shown;
    };
    const Case cases[] = {
        {"the first twice, the second lost", {0, 0}, false},
        {"in order", {0, 1}, true},
        {"the first repeated", {0, 0, 1}, true},
        {"swapped", {1, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FakeDevice::Reply> replies;
        for (std::size_t k : c.delivered)
            replies.push_back(parts[k]);
        // Cases name just the first two parts. Further ones follow in order, so what a case tests
        // is confined to the start of the list.
        for (std::size_t k = 2; k < parts.size(); ++k)
            replies.push_back(parts[k]);
        unit.device().onPrefix(request, FakeDevice::Sequence(replies), 1);
        // A list with a lost part is given up after the full wait, so that case gets a short one;
        // the others end once the parts are there.
        SetFourOutMuxTimeout(c.shown ? kAnsweredWaitMs : 50);
        QTreeWidgetItem* ch5 = channel(frame.tvInputProgram, 5);
        const QStringList before = texts(ch5);
        refreshInput(5);
        EXPECT_EQ(texts(ch5), c.shown ? unitsTexts : before);
    }
}

// In the unit's initial table, programs 1, 2 and 3 of input 1 hold routes 1, 2 and 0. Moving
// program 2 to A and then program 3 to B touches bytes 1 and 2.
TEST_F(Mux60RoutingTest, SelectRoutesConsecutiveProgramsAndRefillsBothOutputs)
{
    QTreeWidgetItem* ch1 = refreshInput(1);
    frame.btnRefreshCha->click();
    frame.btnRefreshChb->click();
    unit.device().clearReceived();
    frame.tvInputProgram->setCurrentItem(ch1->child(1));
    frame.btnSelectChaPrg->click();
    // The selection moves on to the next program after a successful route, which is why the second
    // click below needs no new selection.
    EXPECT_EQ(frame.tvInputProgram->currentItem(), ch1->child(2));
    Bytes expected = Mul12In2OutRouteTable();
    expected[1] = 1;
    EXPECT_EQ(writtenRoutes(), expected);
    const std::vector<Bytes> sent = received();
    // One route change takes five datagrams in a fixed order: read the table, write it in two
    // parts, read it back, then read the input's output list. The list comes last because the
    // trees may change only after the table read back holds the route.
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0], (Bytes{0x47, 0x60, 0x04, 0x00, 0x00}));
    EXPECT_EQ(sent[3], (Bytes{0x47, 0x60, 0x04, 0x00, 0x00}));  // the table read back
    EXPECT_EQ(sent[4], (Bytes{0x47, 0x60, 0x08, 0x01, 0x01}));

    unit.device().clearReceived();
    frame.btnSelectChbPrg->click();
    // The expected table still has the first change in it: the second write must build on what the
    // unit holds now, not on the table from before.
    expected[2] = 2;
    EXPECT_EQ(writtenRoutes(), expected);
    EXPECT_EQ(ch1->child(2)->text(0), "Program 3 Prg 1.3-->B");
    EXPECT_EQ(NodeImage(ch1->child(2)), 4);
    // Program 2 has left B for A, and program 3 is the one program left on B.
    EXPECT_EQ(texts(channel(frame.tvOut1Program, 1)), (QStringList{"Program 1 Prg 1.1 ", "Program 2 Prg 1.2 "}));
    EXPECT_EQ(texts(channel(frame.tvOut2Program, 1)), QStringList{"Program 3 Prg 1.3 "});
    EXPECT_EQ(channel(frame.tvOut2Program, 1)->text(0), "CH1 Program Count1");
    EXPECT_TRUE(dialogs.messages().empty());
}

// Image 3 marks a channel of the input tree, 6 an unrouted program, 4 a routed one, and 0 a
// program in an output tree.
TEST_F(Mux60RoutingTest, RoutedAndUnroutedProgramsShowTheirImages)
{
    TImageList images;
    // Seven separate icons have seven different cache keys, and a copy keeps its key, so comparing
    // keys tells which image a node got.
    for (int k = 0; k < 7; ++k) {
        QPixmap pixmap(4, 4);
        pixmap.fill(QColor::fromHsv(k * 40, 255, 255));
        images << QIcon(pixmap);
    }
    frame.SetImageList(&images);
    QTreeWidgetItem* ch1 = refreshInput(1);
    EXPECT_EQ(ch1->icon(0).cacheKey(), images[3].cacheKey());
    EXPECT_EQ(ch1->child(2)->icon(0).cacheKey(), images[6].cacheKey());
    frame.tvInputProgram->setCurrentItem(ch1->child(2));
    frame.btnSelectChbPrg->click();
    EXPECT_EQ(ch1->child(2)->icon(0).cacheKey(), images[4].cacheKey());
    // B already held program 2, so the newly routed program 3 is its second child.
    EXPECT_EQ(channel(frame.tvOut2Program, 1)->child(1)->icon(0).cacheKey(), images[0].cacheKey());
}

TEST_F(Mux60RoutingTest, UnselectRereadsOnlyTheTreeWorkedIn)
{
    QTreeWidgetItem* ch1 = refreshInput(1);
    // Puts program 3 on A beside program 1, so that A still has a program to show, and to select,
    // after the unselect below.
    frame.tvInputProgram->setCurrentItem(ch1->child(2));
    frame.btnSelectChaPrg->click();
    frame.btnRefreshChb->click();
    ASSERT_EQ(channel(frame.tvOut1Program, 1)->childCount(), 2);
    const QStringList shownB = texts(channel(frame.tvOut2Program, 1));

    unit.device().clearReceived();
    workIn(frame.tvOut1Program, channel(frame.tvOut1Program, 1)->child(0));
    frame.btnUnSelect->click();
    Bytes expected = Mul12In2OutRouteTable();
    // Program 1 loses its route, program 3 keeps the one given above, and byte 1 stays 2 for
    // program 2 on B.
    expected[0] = 0;
    expected[2] = 1;
    EXPECT_EQ(writtenRoutes(), expected);
    // A single list read for input 1: the other output's tree must stay as it was, which the
    // comparison with shownB confirms.
    EXPECT_EQ(receivedWith(0x08), (std::vector<Bytes>{{0x47, 0x60, 0x08, 0x01, 0x01}}));
    QTreeWidgetItem* a1 = channel(frame.tvOut1Program, 1);
    EXPECT_EQ(texts(a1), QStringList{"Program 3 Prg 1.3 "});
    // The removed program's node is gone, so the selection lands on the program that remains.
    EXPECT_EQ(frame.tvOut1Program->currentItem(), a1->child(0));
    EXPECT_EQ(texts(channel(frame.tvOut2Program, 1)), shownB);
    EXPECT_EQ(ch1->child(0)->text(0), "Program 1 Prg 1.1");
    EXPECT_EQ(NodeImage(ch1->child(0)), 6);

    // The input tree was worked in last: nothing to unselect.
    unit.device().clearReceived();
    workIn(frame.tvInputProgram, ch1->child(1));
    frame.btnUnSelect->click();
    EXPECT_TRUE(received().empty());
}

// A write replaces the unit's whole table, so a partial read must never be written back: that
// would overwrite routes of other inputs. Each refused case therefore expects no write, no list
// read, unchanged trees and one message.
TEST_F(Mux60RoutingTest, ARouteChangeWritesOnlyOverTheUnitsWholeTable)
{
    struct Case {
        const char* what;
        std::function<void()> unitAnswers;
        int input, index;
        int changedAt;  // -1: nothing written, the trees stay
    };
    // 500 + 400 = 900 bytes would not even fill the first write datagram. 1000 + 400 = 1400 bytes
    // end before input 12, whose row starts at 11 * 128 = 1408; its index 127 needs byte 1535.
    const std::vector<Case> cases = {
        {"no table comes", [&] { unit.device().silentTo({0x47, 0x60, 0x04}, 1); }, 1, 2, -1},
        {"the second datagram is lost",
         [&] { unit.device().onPrefix({0x47, 0x60, 0x04}, FakeDevice::Sequence({routeDatagram(1000)}), 1); }, 1, 2, -1},
        {"a table the first write datagram holds",
         [&] { unit.device().onPrefix({0x47, 0x60, 0x04}, FakeDevice::Sequence({routeDatagram(500), routeDatagram(400)}), 1); },
         1, 2, -1},
        {"a table without the input's row",
         [&] { unit.device().onPrefix({0x47, 0x60, 0x04}, FakeDevice::Sequence({routeDatagram(1000), routeDatagram(400)}), 1); },
         12, 127, -1},
        {"the last byte of input 12", [] {}, 12, 127, 1535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // These answers apply to the route table command, so the list reads that follow still get
        // the unit's normal replies.
        c.unitAnswers();
        frame.SetRouteTableTimeout(c.changedAt < 0 ? 50 : kAnsweredWaitMs);
        QTreeWidgetItem* ch = refreshInput(c.input);
        ASSERT_GT(ch->childCount(), c.index);
        const QString before = ch->child(c.index)->text(0);
        frame.btnRefreshChb->click();
        const QStringList shownB = texts(channel(frame.tvOut2Program, c.input));
        unit.device().clearReceived();
        // Messages pile up over the cases; mid(told) below leaves just those of this click.
        const qsizetype told = dialogs.messageTexts().size();
        frame.tvInputProgram->setCurrentItem(ch->child(c.index));
        frame.btnSelectChbPrg->click();
        if (c.changedAt < 0) {
            EXPECT_TRUE(receivedWith(0x05).empty());
            EXPECT_TRUE(receivedWith(0x08).empty());
            EXPECT_EQ(ch->child(c.index)->text(0), before);
            EXPECT_EQ(texts(channel(frame.tvOut2Program, c.input)), shownB);
            EXPECT_EQ(dialogs.messageTexts().mid(told), QStringList{"getting failure"});
            continue;
        }
        // The refused cases before this one wrote nothing, so the unit still holds its initial
        // table with one byte to change.
        Bytes expected = Mul12In2OutRouteTable();
        expected[std::size_t(c.changedAt)] = 2;
        EXPECT_EQ(writtenRoutes(), expected);
        EXPECT_EQ(channel(frame.tvOut2Program, c.input)->child(1)->text(0), "Program 128 Prg 12.128 ");
    }
}

// The wire repeats and reorders the two datagrams of the route table read:
// "Select B" writes the unit's own table with the one byte changed, or
// nothing, and then the failure is told.
TEST_F(Mux60RoutingTest, ARouteTableRepeatedOrSwappedOnTheWireWritesTheUnitsTableOrNothing)
{
    const Bytes table = Mul12In2OutRouteTable();
    const Bytes head = {0x47, 0x60, 0x04, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00};
    Bytes a = head;
    a.insert(a.end(), table.begin(), table.begin() + 1000);
    Bytes b = head;
    b.insert(b.end(), table.begin() + 1000, table.end());
    struct Case {
        const char* what;
        std::vector<Bytes> delivered;
        bool written;
    };
    // A repeated part must neither stand in for the missing one nor spoil a read that the other
    // part completes later. Part a has 1000 table bytes and b has 536, so length decides the
    // place, not arrival.
    const Case cases[] = {
        {"in order", {a, b}, true},
        {"swapped", {b, a}, true},
        {"the first repeated", {a, a, b}, true},
        {"the first repeated, the second lost", {a, a}, false},
        {"the second repeated, the first lost", {b, b}, false},
    };
    QTreeWidgetItem* ch1 = refreshInput(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FakeDevice::Reply> replies;
        for (const Bytes& d : c.delivered)
            replies.push_back({d, {}, {}});
        // Only the read before the write; the table read back is the unit's own.
        unit.device().onPrefix({0x47, 0x60, 0x04}, FakeDevice::Sequence(replies), 1);
        frame.SetRouteTableTimeout(c.written ? kAnsweredWaitMs : 50);
        unit.device().clearReceived();
        const qsizetype told = dialogs.messageTexts().size();
        // Selected again in each case, so that a case does not depend on where the previous click
        // left the selection.
        frame.tvInputProgram->setCurrentItem(ch1->child(2));
        frame.btnSelectChbPrg->click();
        if (!c.written) {
            EXPECT_TRUE(receivedWith(0x05).empty());
            EXPECT_EQ(ch1->child(2)->text(0), "Program 3 Prg 1.3");
            EXPECT_EQ(dialogs.messageTexts().mid(told), QStringList{"getting failure"});
            continue;
        }
        Bytes expected = table;
        expected[2] = 2;
        EXPECT_EQ(writtenRoutes(), expected);
        EXPECT_EQ(ch1->child(2)->text(0), "Program 3 Prg 1.3-->B");
        EXPECT_EQ(dialogs.messageTexts().mid(told), QStringList{});
        // The unit's table as it was, for the next case.
        unit.device().clearReceived();
        // Output nodes follow list order, so program 3 is the last child of B. Unselecting it
        // takes its byte from 2 back to 0.
        workIn(frame.tvOut2Program, channel(frame.tvOut2Program, 1)->child(channel(frame.tvOut2Program, 1)->childCount() - 1));
        frame.btnUnSelect->click();
        // The next case compares against the initial table, so going on after a failed restore
        // would give misleading results.
        ASSERT_EQ(writtenRoutes(), table);
    }
}

// The unit does not answer a route write: the table read back after it says
// whether the route was taken. When it was not, or the table does not come
// back, the trees keep what the unit reported last and the failure is told.
TEST_F(Mux60RoutingTest, ARouteTheUnitDoesNotHoldIsToldAndNotShown)
{
    struct Case {
        const char* what;
        std::function<void()> unitAnswers;
    };
    const Case cases[] = {
        {"the write is lost", [&] { unit.device().silentTo({0x47, 0x60, 0x05}, 2); }},
        {"the table read back does not come",
         [&] {
             // The order of these two calls matters: the read before the write has to get the full
             // table of zeros, and the silence has to meet the read after it. Otherwise no write
             // would be sent at all.
             unit.device().silentTo({0x47, 0x60, 0x04}, 1);
             unit.device().onPrefix({0x47, 0x60, 0x04}, FakeDevice::Sequence({routeDatagram(1000), routeDatagram(536)}), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTreeWidgetItem* ch = refreshInput(1);
        frame.btnRefreshChb->click();
        const QString before = ch->child(2)->text(0);
        const QStringList shownB = texts(channel(frame.tvOut2Program, 1));
        c.unitAnswers();
        frame.SetRouteTableTimeout(50);
        unit.device().clearReceived();
        const qsizetype told = dialogs.messageTexts().size();
        frame.tvInputProgram->setCurrentItem(ch->child(2));
        frame.btnSelectChbPrg->click();
        // Both writes went out and both reads were made, so the failure is found by the second
        // read. Without a confirmed route, no list is read.
        EXPECT_EQ(receivedWith(0x05).size(), 2u);
        EXPECT_EQ(receivedWith(0x04).size(), 2u);
        EXPECT_TRUE(receivedWith(0x08).empty());
        EXPECT_EQ(ch->child(2)->text(0), before);
        EXPECT_EQ(NodeImage(ch->child(2)), 6);
        EXPECT_EQ(texts(channel(frame.tvOut2Program, 1)), shownB);
        // The selection stays on the program whose route failed, unlike after a success, so the
        // operator can try it again.
        EXPECT_EQ(frame.tvInputProgram->currentItem(), ch->child(2));
        // A route not confirmed after the write has its own text; a table that cannot be read
        // before it gives "getting failure".
        EXPECT_EQ(dialogs.messageTexts().mid(told), QStringList{"Setting failure"});
        frame.SetRouteTableTimeout(kAnsweredWaitMs);
    }
}

TEST_F(Mux60RoutingTest, ModifyProgramSendsTheEditAndShowsTheUnitsList)
{
    frame.btnRefreshCha->click();
    QTreeWidgetItem* a1 = channel(frame.tvOut1Program, 1);
    unit.device().clearReceived();
    workIn(frame.tvOut1Program, a1->child(0));
    // Set up before the click, because the dialog is modal and has to be answered while the click
    // is still being handled.
    dialogs.answerModal([](QDialog& d) {
        auto& box = dynamic_cast<TAboutBox13&>(d);
        std::vector<ProgramInfoRow> rows = box.Rows();
        rows.at(0).value = "Sport";
        box.SetRows(rows);
        return int(QDialog::Accepted);
    });
    frame.btnModifPrg->click();
    const std::vector<Bytes> edits = receivedWith(0x07);
    ASSERT_EQ(edits.size(), 1u);
    const Bytes& edit = edits[0];
    ASSERT_GT(edit.size(), 8u);
    // Bytes 4 and 5 hold the length, high byte first. It counts what follows them, hence the total
    // minus 6.
    const std::size_t counted = std::size_t(edit[4] << 8 | edit[5]);
    EXPECT_EQ(counted, edit.size() - 6);
    EXPECT_EQ(Bytes(edit.begin(), edit.begin() + 4), (Bytes{0x47, 0x60, 0x07, 0x01}));
    // The program's index counts from 1 on the wire, so the first program is sent as 1, not 0.
    EXPECT_EQ(Bytes(edit.begin() + 6, edit.begin() + 8), (Bytes{0x00, 0x01}));
    // The new name must come from the unit: the list is read again after the edit, and the tree
    // shows that reply.
    EXPECT_EQ(receivedWith(0x08), (std::vector<Bytes>{{0x47, 0x60, 0x08, 0x01, 0x00}}));
    EXPECT_EQ(texts(channel(frame.tvOut1Program, 1)), QStringList{"Program 1 Sport"});
}

TEST_F(Mux60RoutingTest, ModifyWithoutAnOutputProgramAsksForOne)
{
    frame.btnRefreshCha->click();
    QTreeWidgetItem* ch1 = refreshInput(1);
    struct Case {
        const char* what;
        std::function<void()> select;
    };
    // Neither choice names a program of an output: the first node is a channel, and in the second
    // case the tree last worked in is the input tree, even though an output node is still
    // selected.
    const std::vector<Case> cases = {
        {"a channel node", [&] { workIn(frame.tvOut1Program, channel(frame.tvOut1Program, 1)); }},
        {"a program of the input tree", [&] { workIn(frame.tvInputProgram, ch1->child(0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.select();
        unit.device().clearReceived();
        const qsizetype told = dialogs.messageTexts().size();
        frame.btnModifPrg->click();
        EXPECT_EQ(dialogs.messageTexts().mid(told), QStringList{"Please Select Program Number"});
        EXPECT_TRUE(received().empty());
    }
}

TEST_F(Mux60RoutingTest, AListThatDoesNotComeKeepsWhatTheTreeShows)
{
    frame.btnRefreshCha->click();
    const QStringList shown = texts(channel(frame.tvOut1Program, 1));
    ASSERT_EQ(shown.size(), 1);
    // From here on the second refresh gets no reply at all and runs into the short timeout set
    // below.
    unit.SetSilent(true);
    SetFourOutMuxTimeout(30);
    frame.btnRefreshCha->click();
    EXPECT_EQ(texts(channel(frame.tvOut1Program, 1)), shown);
    EXPECT_EQ(channel(frame.tvOut1Program, 1)->text(0), "CH1 Program Count1");
    // A failed parse sets the count of its target table to 0, so the 3 shows that the failed read
    // did not reach the stored table.
    EXPECT_EQ(frame.OutputTable(1).programCount, 3u);
}

TEST_F(Mux60RoutingTest, PidPassSetRefusesAnInputWithMoreRowsThanItsList)
{
    frame.fmPidPass->btnGetTransparentTransmitTable->click();
    // One row more than input 3 may have, with PIDs from 0x100 to 0x140, none of them twice.
    for (int k = 0; k < 65; ++k)
        frame.fmPidPass->AddItem({3, 0, 1, std::uint16_t(0x100 + k), std::uint16_t(0x100 + k)});
    unit.device().clearReceived();
    frame.fmPidPass->btnSetTransparentTransmitTable->click();
    // The set is refused as a whole: no datagram leaves, not even for the first 64 rows.
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Input channel 3 takes at most 64 PIDs"});
}

}  // namespace
}  // namespace vek::test
