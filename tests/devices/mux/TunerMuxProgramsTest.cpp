// The tuner multiplexer's program trees against its emulated unit: input and
// routed lists, selecting and unselecting programs per output, program edits.
#include "TunerMuxFixture.h"
#include "devices/mux/TunerMuxReplies.h"
#include "platform/CatalogText.h"
#include "support/emulator/TransmuxUnits.h"
#include "support/emulator/TunerMuxUnit.h"
#include "support/OneAnswerFault.h"
#include "support/emulator/WireFaults.h"
#include "widgets/dialogs/TAboutBox13.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>

namespace vek::test {
namespace {

// Checks the program lists first as bare bytes, through the list parser and the request builders,
// and then as the page's trees. The page tests share one path: refresh a channel, make one of its
// programs current, give the tree the focus with workIn(), press a button and look up the unit's
// log by command byte. Tree items are fetched anew with channel() after a refresh. The tests with
// a fault on the wire show that a program from a list whose read failed is neither routed nor
// unrouted until that list has been read again.
std::vector<ReplyBytes> Views(const std::vector<FakeDevice::Reply>& replies)
{
    std::vector<ReplyBytes> out;
    for (const auto& r : replies)
        out.emplace_back(r.bytes);
    return out;
}

TEST(TunerMuxListsTest, RoutedListsJoinInTheLayoutOneByteHigher)
{
    std::vector<ProgramRecord> programs;
    // Sixty programs make the reply span at least two datagrams, which the assertion below
    // confirms before the joining is tested.
    for (int i = 0; i < 60; ++i) {
        programs.push_back(TransmuxProgram(3, i));
        // The value cycles through 0 to 3 with one bit per output: program 3 gets 3 and is on
        // outputs 1 and 2, program 2 gets 2 and is not on output 1.
        programs.back().outputSelection = std::uint8_t(i % 4);
    }
    const Bytes request = {0x47, 0x93, 0x09, 0x03, 0x02};
    const std::vector<FakeDevice::Reply> reply = TunerMuxListReply(request, 9, programs, 1000);
    ASSERT_GE(reply.size(), 2u);
    // Byte 7 numbers the datagram, starting at 1, and byte 11 holds how many datagrams the reply
    // has.
    EXPECT_EQ(reply[0].bytes[7], 1);
    EXPECT_EQ(reply[0].bytes[11], reply.size());

    auto table = std::make_unique<ProgramTable>();
    ASSERT_TRUE(ParseTunerMuxRoutedList(Views(reply), *table));
    ASSERT_EQ(table->programCount, 60u);
    EXPECT_STREQ(table->programs[11].name, "CCTV-12");
    EXPECT_TRUE(RoutedTo(table->programs[3], 1));
    EXPECT_TRUE(RoutedTo(table->programs[3], 2));
    EXPECT_FALSE(RoutedTo(table->programs[2], 1));

    // A reply that stops before its last datagram is no list.
    std::vector<ReplyBytes> cut = Views(reply);
    cut.pop_back();
    EXPECT_FALSE(ParseTunerMuxRoutedList(cut, *table));
    // The table still held sixty programs from the parse above, so zero shows that a failed parse
    // empties it instead of leaving the old entries.
    EXPECT_EQ(table->programCount, 0u);
}

TEST(TunerMuxListsTest, RequestsAreLaidOutAsTheUnitReadsThem)
{
    // Command 0x05 routes and 0x06 unroutes. The program is passed as an index from 0 but sent as
    // a number from 1, so index 127 becomes 0x80.
    EXPECT_EQ(TunerMuxRouteRequest(5, 0, 2, true), (Bytes{0x47, 0x93, 0x05, 0x05, 0x01, 0x02}));
    EXPECT_EQ(TunerMuxRouteRequest(8, 127, 1, false), (Bytes{0x47, 0x93, 0x06, 0x08, 0x80, 0x01}));
    // 376 bytes are 0x0178, sent low byte first as 78 01.
    const Bytes nit = TunerMuxNitDatagram(2, Bytes(376, 0x47));
    EXPECT_EQ(Bytes(nit.begin(), nit.begin() + 6), (Bytes{0x47, 0x93, 0x04, 0x02, 0x78, 0x01}));
    // 0x10000 is one more than the two length bytes can hold; the builder answers with an empty
    // datagram rather than a wrapped length.
    EXPECT_TRUE(TunerMuxNitDatagram(1, Bytes(0x10000, 0)).empty());
    EXPECT_TRUE(TunerMuxPidFilterWrite(1, Bytes(1020, 0)).empty());
    // Monitor: both rates least significant byte first; a short reply is none.
    const Bytes monitor = {0x47, 0x93, 0x10, 0x50, 0xC3, 0, 0, 0x01, 0, 0, 0, 7, 9};
    const auto sample = ParseTunerMuxMonitor(monitor);
    ASSERT_TRUE(sample);
    // 50 C3 00 00 read from the low end is 0xC350, which is 50000.
    EXPECT_EQ(sample->rateA, 50000);
    EXPECT_EQ(sample->rateB, 1);
    EXPECT_EQ(sample->programsA, 7);
    EXPECT_EQ(sample->programsB, 9);
    // A full sample has thirteen bytes: three of header, two rates of four and two counts of one.
    // Twelve would lack the last count.
    EXPECT_FALSE(ParseTunerMuxMonitor(ReplyBytes(monitor).first(12)));
}

class TunerMuxProgramsTest : public TunerMuxFixture {
protected:
    explicit TunerMuxProgramsTest(std::size_t input1Programs = 2) : TunerMuxFixture(input1Programs) {}
    // Channels count from 1 and hang below the tree's single top item, so channel n is child n -
    // 1.
    QTreeWidgetItem* channel(QTreeWidget* tree, int n) const { return tree->topLevelItem(0)->child(n - 1); }
    // The channel is made current before the press because Refresh Input reads the current channel
    // only. The item is looked up again afterwards, as the one from before the refresh may be
    // gone.
    QTreeWidgetItem* refreshInput(int n)
    {
        frame.tvInputProgram->setCurrentItem(channel(frame.tvInputProgram, n));
        frame.btnRefreshInput->click();
        return channel(frame.tvInputProgram, n);
    }
    void workIn(QTreeWidget* tree, QTreeWidgetItem* node)
    {
        tree->setCurrentItem(node);
        // The page acts on the tree that has the focus. Sending the event by hand needs no active
        // window, and sendEvent() delivers it before returning, so a local event object is enough.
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
};

TEST_F(TunerMuxProgramsTest, AProgramOnBothOutputsShowsInBothTrees)
{
    EXPECT_EQ(texts(refreshInput(1)), (QStringList{"Program 1 CCTV-1-->A,B", "Program 2 CCTV-2-->B"}));
    EXPECT_EQ(receivedWith(0x03), (std::vector<Bytes>{{0x47, 0x93, 0x03, 0x01}}));
    frame.btnRefreshCha->click();
    frame.btnRefreshChb->click();
    EXPECT_EQ(texts(channel(frame.tvOut1Program, 1)), QStringList{"Program 1 CCTV-1"});
    EXPECT_EQ(texts(channel(frame.tvOut2Program, 1)), (QStringList{"Program 1 CCTV-1", "Program 2 CCTV-2"}));
    EXPECT_EQ(channel(frame.tvOut2Program, 1)->text(0), "CH1 Program Count2");
    EXPECT_EQ(receivedWith(0x09).front(), (Bytes{0x47, 0x93, 0x09, 0x01, 0x01}));
    // Eight channels for each of the two outputs.
    EXPECT_EQ(receivedWith(0x09).size(), 16u);
}

TEST_F(TunerMuxProgramsTest, SelectingTheLastProgramLeavesThePreviousSelected)
{
    // With channel 4 filled as well, the tree has a program below the last one of channel 3. The
    // selection is still expected to stay within channel 3.
    QTreeWidgetItem* ch4 = refreshInput(4);  // input 4 carries one program
    ASSERT_EQ(ch4->childCount(), 1);
    QTreeWidgetItem* ch3 = refreshInput(3);  // four programs
    ASSERT_EQ(ch3->childCount(), 4);
    frame.tvInputProgram->setCurrentItem(ch3->child(3));
    unit.device().clearReceived();
    frame.btnSelectChaPrg->click();
    // Child 3 goes out as program number 4; the last byte is the output, 1 for A.
    EXPECT_EQ(receivedWith(0x05), (std::vector<Bytes>{{0x47, 0x93, 0x05, 0x03, 0x04, 0x01}}));
    EXPECT_EQ(receivedWith(0x08), (std::vector<Bytes>{{0x47, 0x93, 0x08, 0x03}}));
    EXPECT_EQ(receivedWith(0x09).size(), 8u) << "Refresh A";
    // Routing has read the channel again, so its item is fetched anew.
    ch3 = channel(frame.tvInputProgram, 3);
    EXPECT_EQ(ch3->child(3)->text(0), "Program 4 CCTV-4-->A");
    EXPECT_EQ(frame.tvInputProgram->currentItem(), ch3->child(2));
    EXPECT_EQ(texts(channel(frame.tvOut1Program, 3)), QStringList{"Program 4 CCTV-4"});

    // The next press routes the program now selected.
    frame.btnSelectChbPrg->click();
    EXPECT_EQ(receivedWith(0x05).back(), (Bytes{0x47, 0x93, 0x05, 0x03, 0x03, 0x02}));
    // From child 2 the selection moves down to child 3. Above, it moved up from child 3, as no
    // program followed in that channel.
    EXPECT_EQ(frame.tvInputProgram->currentItem(), channel(frame.tvInputProgram, 3)->child(3));
}

TEST_F(TunerMuxProgramsTest, CancelUnselectsFromTheFocusedTreeAndRereadsEverything)
{
    refreshInput(1);
    frame.btnRefreshCha->click();
    frame.btnRefreshChb->click();
    struct Case {
        QTreeWidget* tree;  // null: the focus is elsewhere
        std::vector<Bytes> unselects;
    };
    // The cases run in this order on one unit and their effects add up: B loses program 2, then A
    // loses program 1, which leaves program 1 on B alone and program 2 on neither.
    const Case cases[] = {
        {nullptr, {}},
        {frame.tvOut2Program, {{0x47, 0x93, 0x06, 0x01, 0x02, 0x02}}},
        {frame.tvOut1Program, {{0x47, 0x93, 0x06, 0x01, 0x01, 0x01}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree ? c.tree->objectName().toStdString() : "no tree");
        QTreeWidget* tree = c.tree ? c.tree : frame.tvInputProgram;
        QTreeWidgetItem* ch1 = channel(tree, 1);
        // For an output tree the last program of channel 1 is chosen; without one, the channel
        // node of the input tree is chosen, which names no program to unselect.
        workIn(tree, c.tree ? ch1->child(ch1->childCount() - 1) : ch1);
        unit.device().clearReceived();
        frame.btnUnSelect->click();
        EXPECT_EQ(receivedWith(0x06), c.unselects);
        // Everything is read again even when nothing was unselected.
        EXPECT_EQ(receivedWith(0x08).size(), 8u);
        EXPECT_EQ(receivedWith(0x09).size(), 16u);
        if (c.tree) {
            // The program left its output: the place is kept as far as it still exists.
            EXPECT_EQ(c.tree->currentItem(), channel(c.tree, 1));
        }
    }
    EXPECT_EQ(texts(channel(frame.tvInputProgram, 1)), (QStringList{"Program 1 CCTV-1-->B", "Program 2 CCTV-2"}));
    EXPECT_EQ(channel(frame.tvOut1Program, 1)->childCount(), 0);
}

// Input 1 with forty programs: its input and routed lists come in several
// datagrams, over a wire that repeats, swaps, loses or delays one of them.
class TunerMuxFaultyWireTest : public TunerMuxProgramsTest {
protected:
    TunerMuxFaultyWireTest() : TunerMuxProgramsTest(40)
    {
        // This wait is not held by the page, so it would carry over into later tests; the base
        // fixture saved the old value and restores it in its destructor.
        SetTunerMuxListTimeout(kListWaitMs);
        unit.SetJudge(&wire);
    }
    // The judge is a member of this class and is destroyed before the base's unit, so the unit has
    // to let go of it first.
    ~TunerMuxFaultyWireTest() override { unit.SetJudge(nullptr); }

    static constexpr int kListWaitMs = 400;
    // A delayed datagram comes 300 ms after the 400 ms list wait has run out, so it counts as
    // missing.
    WireFaults wire{std::chrono::milliseconds(kListWaitMs + 300)};
};

TEST_F(TunerMuxFaultyWireTest, AProgramOfAListWhoseReadFailedIsNeitherRoutedNorUnrouted)
{
    struct Refresh {
        const char* name;
        QPushButton* button;
        QTreeWidget* tree;
        QPushButton* next;  // acts on the tree's selected program
        std::uint8_t command;
    };
    const Refresh refreshes[] = {
        {"Refresh Input", frame.btnRefreshInput, frame.tvInputProgram, frame.btnSelectChaPrg, 0x05},
        {"Refresh B", frame.btnRefreshChb, frame.tvOut2Program, frame.btnUnSelect, 0x06},
    };
    struct Case {
        WireFault fault;
        bool whole;  // the repeat dropped, the swapped parts put in their place
    };
    const Case cases[] = {
        {WireFault::Repeat, true}, {WireFault::Swap, true}, {WireFault::Lost, false}, {WireFault::Late, false}};
    for (const Refresh& refresh : refreshes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(refresh.name) + ", " + NameOf(c.fault));
            // Every case starts with a good read over an undisturbed wire. This also makes the
            // list usable again after a case whose read failed.
            wire.Set(std::nullopt);
            QTreeWidgetItem* ch1 = channel(refresh.tree, 1);
            refresh.tree->setCurrentItem(ch1);
            refresh.button->click();
            ch1 = channel(refresh.tree, 1);
            const QStringList shown = texts(ch1);
            ASSERT_GE(shown.size(), 2);
            workIn(refresh.tree, ch1->child(0));
            // Messages pile up over all cases; those from this index on belong to the present one.
            const qsizetype told = dialogs.messageTexts().size();

            wire.Set(c.fault);
            refresh.button->click();
            wire.Set(std::nullopt);
            // What the channel showed stays, told as not read again.
            ch1 = channel(refresh.tree, 1);
            EXPECT_EQ(texts(ch1), shown);
            const QStringList toldNow = dialogs.messageTexts().mid(told);
            if (c.whole) {
                EXPECT_TRUE(toldNow.isEmpty()) << toldNow.join(" | ").toStdString();
                continue;
            }
            // Joining the texts also checks that there is exactly one message.
            EXPECT_EQ(toldNow.join(" | ").toStdString(), "getting failure");
            // Its programs are not acted on until it is read again.
            workIn(refresh.tree, ch1->child(0));
            unit.device().clearReceived();
            refresh.next->click();
            EXPECT_TRUE(receivedWith(refresh.command).empty()) << "a program of a list whose read failed";
            // The refused press gives a second message. value() returns an empty string when there
            // is none, so the check fails without reading past the end.
            EXPECT_EQ(dialogs.messageTexts().value(told + 1).toStdString(), "getting failure");
        }
    }
}

// Output B's list comes in one answer, which the wire loses or holds back past
// its wait on the refresh after the program was chosen: the program shown is
// from a list the unit may since have changed, and Cancel leaves it routed.
// The same press once the list was read again unroutes it.
TEST_F(TunerMuxProgramsTest, CancelUnroutesNothingFromAListWhoseSingleAnswerWentAstray)
{
    constexpr int kListWaitMs = 300;
    SetTunerMuxListTimeout(kListWaitMs);
    refreshInput(1);
    frame.btnRefreshChb->click();
    const Bytes listOfB1{0x47, 0x93, 0x09, 0x01, 0x02};
    const Bytes unrouteFirst{0x47, 0x93, 0x06, 0x01, 0x01, 0x02};
    for (AnswerFault fault : {AnswerFault::Lost, AnswerFault::HeldBack}) {
        SCOPED_TRACE(fault == AnswerFault::Lost ? "lost" : "held back");
        // Held back for 600 ms, twice the list wait, the answer arrives after the page has given
        // up.
        OneAnswerFault wire(listOfB1, 1, fault, std::chrono::milliseconds(2 * kListWaitMs));
        unit.SetJudge(&wire);
        workIn(frame.tvOut2Program, channel(frame.tvOut2Program, 1)->child(0));
        frame.btnRefreshChb->click();
        // Without this check the empty log below could simply mean that the fault never struck.
        ASSERT_TRUE(wire.Met());
        unit.device().clearReceived();
        frame.btnUnSelect->click();
        unit.SetJudge(nullptr);
        EXPECT_TRUE(receivedWith(0x06).empty());
        EXPECT_EQ(dialogs.messageTexts().back(), CatalogText(MsgId::GettingFailure));
        // This read succeeds, so the next round starts from a valid list again.
        frame.btnRefreshChb->click();
    }
    workIn(frame.tvOut2Program, channel(frame.tvOut2Program, 1)->child(0));
    unit.device().clearReceived();
    frame.btnUnSelect->click();
    EXPECT_EQ(receivedWith(0x06), std::vector<Bytes>{unrouteFirst});
}

TEST_F(TunerMuxProgramsTest, ModifySendsTheEditOfTheFocusedOutputsRecord)
{
    QTreeWidgetItem* ch5 = refreshInput(5);
    frame.tvInputProgram->setCurrentItem(ch5->child(0));
    frame.btnSelectChbPrg->click();
    QTreeWidgetItem* b5 = channel(frame.tvOut2Program, 5);
    ASSERT_EQ(b5->childCount(), 1);
    workIn(frame.tvOut2Program, b5->child(0));
    unit.device().clearReceived();
    // Must be set up before the press, because the dialog opens and closes within click().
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
    // Guards the fixed offsets read below, up to index 9.
    ASSERT_GT(edit.size(), 9u);
    EXPECT_EQ(Bytes(edit.begin(), edit.begin() + 5), (Bytes{0x47, 0x93, 0x07, 0x05, 0x02}));
    // The length stands high byte first, unlike that of the NIT datagram, and leaves out the first
    // nine bytes: an edit of 40 bytes carries 31.
    EXPECT_EQ(std::size_t(edit[5] << 8 | edit[6]), edit.size() - 9);
    EXPECT_EQ(Bytes(edit.begin() + 7, edit.begin() + 10), (Bytes{0x01, 0x01, 0xA0}));
    // Only the list holding the edited program is read again: channel 5 of output B.
    EXPECT_EQ(receivedWith(0x09), (std::vector<Bytes>{{0x47, 0x93, 0x09, 0x05, 0x02}}));

    // Without a program of a focused output tree the operator is asked for one.
    workIn(frame.tvInputProgram, channel(frame.tvInputProgram, 5)->child(0));
    unit.device().clearReceived();
    frame.btnModifPrg->click();
    EXPECT_TRUE(receivedWith(0x07).empty());
    EXPECT_EQ(dialogs.messageTexts().back(), "Please Select Program Number");
}

}  // namespace
}  // namespace vek::test
