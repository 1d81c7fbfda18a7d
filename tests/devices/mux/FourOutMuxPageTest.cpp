// The four-output multiplexer page against its emulated unit: the selection's
// operations, the program trees and routing through the unit's route matrix,
// program edits, the items of both outputs and the monitor.
#include "devices/mux/FourOutMuxTimeout.h"
#include "devices/mux/TfmMux_4Out.h"
#include "editors/PidPass2OutList.h"
#include "support/HeadEndEmulator.h"
#include "support/TestWaits.h"
#include "support/emulator/FourOutMuxUnits.h"
#include "support/emulator/WireFaults.h"
#include "support/qt/DialogScript.h"
#include "widgets/ItemData.h"
#include "widgets/LineChart.h"
#include "widgets/dialogs/TAboutBox13.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <functional>

namespace vek::test {
namespace {

// Stands in for the window around the page. Tests write node and online directly, then run a page
// hook that acts on them; a timer call that reaches this host does nothing, so it adds no requests
// to the log.
class FourOutHost : public TMainPageHost {
public:
    SelectedNode SelectedUnit() const override { return node; }
    bool SelectedOnline() const override { return online; }
    void RunTimer(MainTimer, TMainPage&, bool) override {}
    SelectedNode node;
    bool online = true;
};

// The first argument is taken by value, so the caller's bytes stay as they were and the copy is
// what grows.
Bytes FourOutJoin(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each test starts with a fresh emulated unit that is already selected online and has an empty
// request log. The state is shared with the unit: tests change it to decide what the unit reports
// and read it to see what a write really stored.
class FourOutMuxPageTest : public ::testing::Test {
protected:
    FourOutMuxPageTest()
    {
        // This timeout lies outside the fixture and outlives it, so the destructor puts back the
        // value that savedTimeout took before this body ran.
        SetFourOutMuxTimeout(kAnsweredWaitMs);
        // Input 5 has 40 programs: more than a 256-byte matrix has columns for.
        for (int i = 0; i < 40; ++i) {
            // Indexes count from zero and program numbers from one: i = 34 gives index 34, number
            // 35, PMT PID 0x522 and the name P5-35.
            ProgramRecord p{};
            p.channel = 5;
            p.index = std::uint32_t(i);
            p.pmtPid = std::uint16_t(0x500 + i);
            p.programNumber = std::uint32_t(i + 1);
            std::snprintf(p.name, sizeof p.name, "P5-%d", i + 1);
            state->inputs[4].push_back(p);
        }
        page.SetHost(&host);
        page.SetTimings({.itemMs = kAnsweredWaitMs, .pidPassMs = kAnsweredWaitMs, .monitorMs = kAnsweredWaitMs,
                         .model = {kAnsweredWaitMs, kAnsweredWaitMs, 1}});
        page.LoadCaptions();
        select(unit, true);
    }
    ~FourOutMuxPageTest() override { SetFourOutMuxTimeout(savedTimeout); }

    // Selects a unit as the main window would: host first, then the setup hook, which reads the
    // unit's identity even when it is offline, and the tree reload for an online unit. The log is
    // cleared last, so a test that calls this sees just the requests of its own later steps. A
    // test of the selection traffic itself cannot use it.
    void select(HeadEndUnit& u, bool online)
    {
        host.node = {true, static_cast<std::uint8_t>(u.kind()), u.ip(), u.port()};
        host.online = online;
        page.RunHook(PageHook::SetupFourOutMux, {});
        if (online)
            page.RunHook(PageHook::ReloadFourOutMuxTrees, {});
        u.device().clearReceived();
    }
    // Copies the bytes, so a result stays valid after clearReceived. The cast is there to reach
    // device() from a const helper.
    std::vector<Bytes> received() const
    {
        std::vector<Bytes> out;
        for (const auto& r : const_cast<HeadEndUnit&>(unit).device().received())
            out.push_back(r.bytes);
        return out;
    }
    // Keeps the long requests, 47 47 and then the command. The size check comes first because the
    // identity request, 47 0F, has no third byte to look at.
    std::vector<Bytes> receivedWith(std::uint8_t command) const
    {
        std::vector<Bytes> out;
        for (const Bytes& r : received())
            if (r.size() > 2 && r[1] == 0x47 && r[2] == command)
                out.push_back(r);
        return out;
    }
    // Channels count from one, as on the wire and in their captions; they are the children of the
    // tree's single root, so channel 1 is child 0.
    static QTreeWidgetItem* channel(QTreeWidget* tree, int n) { return tree->topLevelItem(0)->child(n - 1); }
    static QStringList texts(const QTreeWidgetItem* node)
    {
        QStringList out;
        for (int i = 0; i < node->childCount(); ++i)
            out << node->child(i)->text(0);
        return out;
    }
    // Refresh Input works on the channel that is current in the input tree, so that is set before
    // the click. The node is looked up again afterwards, when the list has been read.
    QTreeWidgetItem* refreshInput(int n)
    {
        page.tvInputProgram->setCurrentItem(channel(page.tvInputProgram, n));
        page.btnRefreshInput->click();
        return channel(page.tvInputProgram, n);
    }
    // Edit and unselect act on the tree the operator last worked in, which the page learns from
    // focus. Making an item current is not enough, so a FocusIn event is sent straight to the
    // tree; that works without a window that really has the focus.
    void workIn(QTreeWidget* tree, QTreeWidgetItem* node)
    {
        tree->setCurrentItem(node);
        QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(tree, &focus);
    }

    // The order of these members matters. The old timeout is saved before the constructor body
    // changes it, the state exists before the unit that shares it, and the page comes last so that
    // it is destroyed before the host it was given.
    int savedTimeout = FourOutMuxTimeout();
    std::shared_ptr<FourOutMuxState> state = FourOutMuxState::Plausible();
    HeadEndUnit unit{FourOutMuxUnit(11, state)};
    FourOutHost host;
    DialogScript dialogs;
    TfmMux_4Out page{nullptr};
};

TEST_F(FourOutMuxPageTest, SelectingAUnitReadsItsListFormatAndBothOutputs)
{
    for (bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "offline");
        host.node = {true, 11, unit.ip(), unit.port()};
        host.online = online;
        // The log is cleared before the hooks instead of after them as in select(), because the
        // selection's own requests are what is checked here.
        unit.device().clearReceived();
        page.RunHook(PageHook::SetupFourOutMux, {});
        if (online)
            page.RunHook(PageHook::ReloadFourOutMuxTrees, {});
        const std::vector<Bytes> sent = received();
        // Online it is one identity request and two rounds of eight channel lists, 1 + 16 = 17;
        // offline the identity request stands alone.
        ASSERT_EQ(sent.size(), online ? 17u : 1u);
        EXPECT_EQ(sent[0], (Bytes{0x47, 0x0F}));
        // The channel number starts over for the second round: k = 8 asks for channel 8 and k = 9
        // for channel 1 again.
        for (std::size_t k = 1; k < sent.size(); ++k)
            EXPECT_EQ(sent[k], (Bytes{0x47, 0x47, 0x08, std::uint8_t((k - 1) % 8 + 1), 0x00})) << k;
        // Holds in the offline pass as well, since the format comes out of the identity answer and
        // not out of the program lists.
        EXPECT_EQ(page.Model()->ListFormat(), 2);
        EXPECT_EQ(page.PageControl1->currentWidget(), page.tbsChunnelData);
        EXPECT_TRUE(page.Timer1->isActive());
        EXPECT_EQ(page.tvInputProgram->topLevelItem(0)->text(0), "Input Program Information");
        EXPECT_EQ(channel(page.tvInputProgram, 8)->text(0), "CH8");
    }
    // The offline pass ran last and loaded no lists, so the programs shown by the online pass
    // before it must be gone.
    EXPECT_EQ(texts(channel(page.tvOut1Program, 1)), QStringList{});
    select(unit, true);
    EXPECT_EQ(texts(channel(page.tvOut1Program, 1)), QStringList{"Program 1 CCTV-1"});
    EXPECT_EQ(texts(channel(page.tvOut2Program, 1)), QStringList{"Program 2 CCTV-2"});
    EXPECT_EQ(channel(page.tvOut2Program, 1)->text(0), "CH1 Program Count1");
    EXPECT_EQ(channel(page.tvOut1Program, 3)->text(0), "CH3 Program Count0");

    page.RunHook(PageHook::StopFourOutMuxTimer, {});
    EXPECT_FALSE(page.Timer1->isActive());
}

TEST_F(FourOutMuxPageTest, TheTimerRunsOnlyOnChannelDataAndTheMonitor)
{
    // A selection leaves the page on channel data. The list therefore starts with another tab and
    // ends with channel data, so that each step is a real tab change.
    const std::pair<QWidget*, bool> tabs[] = {{page.tbsRemoteParameters, false}, {page.tbsRealTimeData, true},
                                              {page.tbsPidTransparentTransport, false}, {page.tbsNitTable, false},
                                              {page.tbsChunnelData, true}};
    for (const auto& [tab, runs] : tabs) {
        page.PageControl1->setCurrentWidget(tab);
        EXPECT_EQ(page.Timer1->isActive(), runs) << tab->objectName().toStdString();
    }
}

TEST_F(FourOutMuxPageTest, OlderListsShowTheirProgramsToo)
{
    // The page learns the list format when a unit is selected, so a change in the state takes
    // effect with the select() that follows it.
    state->listFormat = 0;
    select(unit, true);
    EXPECT_EQ(page.Model()->ListFormat(), 0);
    QTreeWidgetItem* ch3 = refreshInput(3);
    EXPECT_EQ(ch3->text(0), "CH3 Program Count5");
    EXPECT_EQ(ch3->child(4)->text(0), "Program 5 P3-5");
    EXPECT_EQ(texts(channel(page.tvOut2Program, 1)), QStringList{"Program 2 CCTV-2"});

    // Lists of an unknown format are not parsed: the channel shows no programs.
    state->listFormat = 1;
    select(unit, true);
    ch3 = refreshInput(3);
    EXPECT_EQ(ch3->text(0), "CH3 Program Count0");
    EXPECT_EQ(ch3->childCount(), 0);
    // The model must be empty too. An empty tree over a filled table would still leave programs
    // behind for later operations.
    EXPECT_EQ(page.Model()->InputTable(3).programCount, 0u);
}

TEST_F(FourOutMuxPageTest, SelectingRoutesThroughTheMatrixAndRereadsBothOutputs)
{
    QTreeWidgetItem* ch1 = refreshInput(1);
    // The arrow shows the route as the unit reports it. Program 3 has none, which makes it the one
    // to route below.
    EXPECT_EQ(texts(ch1), (QStringList{"Program 1 CCTV-1-->A", "Program 2 CCTV-2-->B", "Program 3 CCTV-3"}));
    unit.device().clearReceived();
    page.tvInputProgram->setCurrentItem(ch1->child(2));
    page.btnSelectChbPrg->click();
    const std::vector<Bytes> sent = received();
    // The order is the point: the whole matrix is read, written back with the one byte changed,
    // and then the list of output B is read again so that its tree shows what the unit took over.
    // Writing without the read would overwrite the routes of other programs.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], (Bytes{0x47, 0x47, 0x01, 0x06, 0x00}));
    // Size code 2 and the size 00 02, low byte first, stand for 512 bytes.
    EXPECT_EQ(Bytes(sent[1].begin(), sent[1].begin() + 9), (Bytes{0x47, 0x47, 0x02, 0x06, 0x00, 0x02, 0x00, 0x00, 0x02}));
    EXPECT_EQ(sent[2], (Bytes{0x47, 0x47, 0x08, 0x01, 0x01}));
    // Input 1 is the first row, so program index 2 is byte 2; the value 2 is output B.
    EXPECT_EQ(state->matrix[2], 2);
    EXPECT_EQ(ch1->child(2)->text(0), "Program 3 CCTV-3-->B");
    // Image 4 marks a routed program in the input tree; after the unselect further down the same
    // node carries 6.
    EXPECT_EQ(NodeImage(ch1->child(2)), 4);
    EXPECT_EQ(texts(channel(page.tvOut2Program, 1)), (QStringList{"Program 2 CCTV-2", "Program 3 CCTV-3"}));
    EXPECT_EQ(texts(channel(page.tvOut1Program, 1)), QStringList{"Program 1 CCTV-1"});

    // Unselecting the last of several selects the one before it.
    unit.device().clearReceived();
    // Unselect takes its program from the tree last worked in, so output B has to get the focus
    // first.
    workIn(page.tvOut2Program, channel(page.tvOut2Program, 1)->child(1));
    page.btnUnSelect->click();
    EXPECT_EQ(state->matrix[2], 0);
    EXPECT_EQ(receivedWith(0x08), (std::vector<Bytes>{{0x47, 0x47, 0x08, 0x01, 0x01}}));
    QTreeWidgetItem* b1 = channel(page.tvOut2Program, 1);
    EXPECT_EQ(texts(b1), QStringList{"Program 2 CCTV-2"});
    // The re-read leaves output B with one program, and that one must be current, so that a
    // further Unselect has something to act on.
    EXPECT_EQ(page.tvOut2Program->currentItem(), b1->child(0));
    EXPECT_EQ(ch1->child(2)->text(0), "Program 3 CCTV-3");
    EXPECT_EQ(NodeImage(ch1->child(2)), 6);
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(FourOutMuxPageTest, ARouteGoesOutOnlyOverAMatrixWithItsColumn)
{
    struct Case {
        const char* what;
        std::function<void()> unitAnswers;
        int input, index;
    };
    // The header promises 512 bytes, but 400 follow.
    const Bytes shortReply = FourOutJoin({0x47, 0x47, 0x02, 0x06, 0x00, 0x02, 0x00, 0x00, 0x02}, Bytes(400, 0));
    // The three ways in which no usable column exists. In the last one the matrix itself is fine,
    // but 256 bytes leave 32 columns an input and index 35 lies beyond them. The first two faults
    // are set for one request, so they do not reach into the next case.
    const std::vector<Case> cases = {
        {"no matrix comes", [&] { unit.device().silentTo({0x47, 0x47, 0x01, 0x06}, 1); }, 3, 1},
        {"the matrix stops short", [&] { unit.device().replyTo({0x47, 0x47, 0x01, 0x06}, shortReply, 1); }, 3, 1},
        {"a program past the matrix's columns", [&] { state->matrix.assign(256, 0); }, 5, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first model time is cut to 100 ms so that the matrix read left without an answer is
        // waited out quickly.
        page.SetTimings({.itemMs = kAnsweredWaitMs, .pidPassMs = kAnsweredWaitMs, .monitorMs = kAnsweredWaitMs,
                         .model = {100, kAnsweredWaitMs, 1}});
        QTreeWidgetItem* ch = refreshInput(c.input);
        ASSERT_GT(ch->childCount(), c.index);
        const QString before = ch->child(c.index)->text(0);
        // Comes after the refresh, so the programs are listed by a unit that behaves normally and
        // the fault meets the Select alone.
        c.unitAnswers();
        // Copied after unitAnswers, because the third case replaces the matrix itself.
        const Bytes matrix = state->matrix;
        unit.device().clearReceived();
        // The script keeps the messages of earlier cases too, so the count is noted here and
        // mid(told) below yields just the new ones.
        const qsizetype told = dialogs.messageTexts().size();
        page.tvInputProgram->setCurrentItem(ch->child(c.index));
        page.btnSelectChaPrg->click();
        EXPECT_TRUE(receivedWith(0x02).empty()) << "nothing written";
        EXPECT_TRUE(receivedWith(0x08).empty());
        EXPECT_EQ(state->matrix, matrix);
        // The caption must not gain an arrow for a route that was not sent, and the selection
        // stays put so the operator can try again.
        EXPECT_EQ(ch->child(c.index)->text(0), before);
        EXPECT_EQ(page.tvInputProgram->currentItem(), ch->child(c.index));
        EXPECT_EQ(dialogs.messageTexts().mid(told), QStringList{"getting failure"});
    }
}

// Input 5's forty programs come as a list of two datagrams. A Refresh Input
// over a wire that loses or delays one of them keeps the channel's programs
// as they were: the failure must be told, and a Select of one of those
// programs must send no route built on a list whose last read failed (as on
// the tuner multiplexer). A repeat or a swap is joined in place: the refresh
// is clean and the route goes (the control).
TEST_F(FourOutMuxPageTest, ARefreshWhoseListDidNotComeIsToldAndRoutesNothingFromIt)
{
    constexpr int kListWaitMs = 300;
    SetFourOutMuxTimeout(kListWaitMs);
    {
        // Names long enough that input 5's list takes two datagrams.
        std::lock_guard lock(state->mutex);
        // Pads the number to 28 characters, which makes each name 31 long: program 7 becomes P5-7
        // and 27 spaces.
        for (ProgramRecord& p : state->inputs[4])
            std::snprintf(p.name, sizeof p.name, "P5-%-28u", p.programNumber);
    }
    // Delays by 600 ms against a list wait of 300 ms, so a late datagram arrives when the page has
    // already stopped waiting for it.
    WireFaults wire(std::chrono::milliseconds(kListWaitMs + 300));
    unit.SetJudge(&wire);
    std::size_t faulted = 0;
    struct Case {
        WireFault fault;
        bool whole;
    };
    const Case cases[] = {
        {WireFault::Repeat, true}, {WireFault::Swap, true}, {WireFault::Lost, false}, {WireFault::Late, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(NameOf(c.fault));
        // Each round begins with a refresh over a sound wire. It makes the list whole again after
        // the round before, and it takes up the route that a previous Select may have added to the
        // captions, so shown is a fair base for the comparison.
        wire.Set(std::nullopt);
        QTreeWidgetItem* ch5 = refreshInput(5);
        const QStringList shown = texts(ch5);
        ASSERT_EQ(shown.size(), 40);
        const qsizetype told = dialogs.messageTexts().size();
        wire.Set(c.fault);
        ch5 = refreshInput(5);
        wire.Set(std::nullopt);
        // Done() grows over the rounds, so one more entry is expected each time. Without this
        // check a list that fits in one datagram would let the failing cases pass through
        // untouched.
        ASSERT_EQ(wire.Done().size(), ++faulted) << "the list came as one datagram: no fault met it";
        EXPECT_EQ(texts(ch5), shown);
        EXPECT_EQ(dialogs.messageTexts().mid(told), c.whole ? QStringList{} : QStringList{"getting failure"});
        unit.device().clearReceived();
        page.tvInputProgram->setCurrentItem(ch5->child(0));
        page.btnSelectChaPrg->click();
        // The programs are still on show after a failed refresh, so the operator can click them.
        // What must stop the route is the failed read and not an empty tree.
        EXPECT_EQ(receivedWith(0x02).size(), c.whole ? 1u : 0u) << "a route from a list whose read failed";
    }
    // The unit holds a pointer to a local object, and the unit lives longer, so the pointer is
    // withdrawn before wire goes out of scope.
    unit.SetJudge(nullptr);
}

// A route Set the unit does not answer with its echo (no answer, or another
// request's) is told; the trees keep what the unit reported last and the
// selection stays on the program.
TEST_F(FourOutMuxPageTest, ARouteTheUnitLeavesUnansweredIsToldAndNotShown)
{
    // Here the second model time is the short one, because the matrix read is answered and the
    // write is not.
    page.SetTimings({.itemMs = kAnsweredWaitMs, .pidPassMs = kAnsweredWaitMs, .monitorMs = kAnsweredWaitMs,
                     .model = {kAnsweredWaitMs, 100, 1}});
    QTreeWidgetItem* ch1 = refreshInput(1);
    struct Case {
        const char* what;
        QTreeWidget* tree;  // where the operator picks program 2 of input 1
        QPushButton* button;
        std::function<void()> unitAnswers;
    };
    const auto silent = [this] { unit.device().silentTo({0x47, 0x47, 0x02, 0x06}); };
    // The unit's answer to the bit-rate Set, late, where the echo should be.
    const auto otherAnswer = [this] {
        // Matches the expected echo in the first three bytes and differs in the fourth, 01 instead
        // of 06. A check of the command alone would take it for success.
        unit.device().replyTo({0x47, 0x47, 0x02, 0x06}, {0x47, 0x47, 0x02, 0x01, 0x00, 0x01, 0x00, 0x04, 0x00});
    };
    const Case cases[] = {
        {"select to A, no answer", page.tvInputProgram, page.btnSelectChaPrg, silent},
        {"cancel, no answer", page.tvOut2Program, page.btnUnSelect, silent},
        {"select to A, another request's answer", page.tvInputProgram, page.btnSelectChaPrg, otherAnswer},
        {"cancel, another request's answer", page.tvOut2Program, page.btnUnSelect, otherAnswer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.unitAnswers();
        // Program 2 of input 1 is routed to output B, so it is the second child in the input tree
        // but the first in the tree of output B.
        QTreeWidgetItem* program = channel(c.tree, 1)->child(c.tree == page.tvInputProgram ? 1 : 0);
        workIn(c.tree, program);
        const QStringList shown[] = {texts(ch1), texts(channel(page.tvOut1Program, 1)),
                                     texts(channel(page.tvOut2Program, 1))};
        const Bytes matrix = state->matrix;
        unit.device().clearReceived();
        const qsizetype told = dialogs.messageTexts().size();
        c.button->click();
        EXPECT_EQ(receivedWith(0x02).size(), 1u);
        // A list is read again only after a write that the unit confirmed, so no 08 request may
        // follow here.
        EXPECT_TRUE(receivedWith(0x08).empty());
        EXPECT_EQ(state->matrix, matrix);
        EXPECT_EQ(texts(ch1), shown[0]);
        // Still the image of a routed program: neither the failed move to A nor the failed cancel
        // may show in the tree.
        EXPECT_EQ(NodeImage(ch1->child(1)), 4);
        EXPECT_EQ(texts(channel(page.tvOut1Program, 1)), shown[1]);
        EXPECT_EQ(texts(channel(page.tvOut2Program, 1)), shown[2]);
        EXPECT_EQ(c.tree->currentItem(), program);
        EXPECT_EQ(dialogs.messageTexts().mid(told), QStringList{"Setting failure"});
    }
}

TEST_F(FourOutMuxPageTest, ModifyProgramSendsTheEditAndRereadsThatOutput)
{
    QTreeWidgetItem* a1 = channel(page.tvOut1Program, 1);
    unit.device().clearReceived();
    const qsizetype asked = dialogs.messageTexts().size();
    // An edit is made on an output's program. From the input tree the button must ask for a
    // program and open no editor. The refresh runs first, as an argument, so its requests and
    // clicks are over when the focus event is sent.
    workIn(page.tvInputProgram, refreshInput(1)->child(0));
    page.btnModifPrg->click();
    EXPECT_EQ(dialogs.messageTexts().mid(asked), QStringList{"Please Select Program Number"});

    unit.device().clearReceived();
    workIn(page.tvOut1Program, a1->child(0));
    // Has to be arranged before the click, since the click does not return until the modal dialog
    // is closed.
    dialogs.acceptModal();
    page.btnModifPrg->click();
    const std::vector<Bytes> edits = receivedWith(0x07);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(Bytes(edits[0].begin(), edits[0].begin() + 4), (Bytes{0x47, 0x47, 0x07, 0x01}));
    EXPECT_EQ(Bytes(edits[0].begin() + 6, edits[0].begin() + 8), (Bytes{0x00, 0x01}));
    // The length covers what follows its own two bytes: the frame less four header bytes and the
    // length itself.
    EXPECT_EQ(std::size_t(edits[0][4] << 8 | edits[0][5]), edits[0].size() - 6);
    // The program was edited on output A, so one read of that output's channel 1 is enough.
    EXPECT_EQ(receivedWith(0x08), (std::vector<Bytes>{{0x47, 0x47, 0x08, 0x01, 0x00}}));
}

// The unit lists input 1's first program (on input 1 and on output A) with
// these name bytes under their own length, whatever our codec makes of them.
void ListFirstProgramNamed(FourOutMuxState& state, HeadEndUnit& unit, const Bytes& name)
{
    std::lock_guard lock(state.mutex);
    // A name of full length gives a pattern of known size, A2 with its length and text, that can
    // be found in the finished reply and replaced there.
    std::memset(state.inputs[0][0].name, 'n', kMaxNameChars);
    Bytes placeholder = {0xA2, std::uint8_t(kMaxNameChars)};
    placeholder.insert(placeholder.end(), kMaxNameChars, 'n');
    // Input 1's list and the list of output A carry the same program. Both must be patched, or the
    // page would show two different names for it.
    for (const Bytes& request : {Bytes{0x47, 0x47, 0x03, 0x01}, Bytes{0x47, 0x47, 0x08, 0x01, 0x00}}) {
        Bytes reply = state.ListReply(request).at(0).bytes;
        ASSERT_EQ(reply[6], 0) << "one datagram: the first program's A0 follows the 8-byte header";
        const auto at = std::search(reply.begin(), reply.end(), placeholder.begin(), placeholder.end());
        ASSERT_NE(at, reply.end());
        at[1] = std::uint8_t(name.size());
        // The length byte is written before the erase, while the iterator still points to the
        // block. erase() returns the place where the new name belongs.
        const auto text = reply.erase(at + 2, at + 2 + std::ptrdiff_t(kMaxNameChars));
        reply.insert(text, name.begin(), name.end());
        // A0 stands at byte 8 and its length at 9 and 10, high byte first. The length spans the
        // name as well, so it has to change by the difference; otherwise the parser would lose the
        // start of the next program. Adding before subtracting keeps the unsigned sum from
        // dropping below zero.
        const std::size_t a0Length = std::size_t(reply[9] << 8 | reply[10]) + name.size() - kMaxNameChars;
        reply[9] = std::uint8_t(a0Length >> 8);
        reply[10] = std::uint8_t(a0Length);
        // The answer is keyed to the first four bytes, so the output number of the 08 request is
        // not part of the key.
        unit.AnswerAlso(Bytes(request.begin(), request.begin() + 4), reply);
    }
}

// A name as the unit lists it goes back byte for byte with an untouched edit:
// a two-byte name whose odd last byte fills its field, and a name without a
// table selector with a zero byte inside ("A", 0, "B", not the "A" before it).
TEST_F(FourOutMuxPageTest, AnUntouchedProgramEditSendsTheNameAsTheUnitListedIt)
{
    // One leading byte and pairs after it give an odd length; the final T makes it even and equal
    // to kMaxNameChars. Counted after the leading byte, the T is half a pair, which a codec
    // working in pairs would drop.
    Bytes odd = {0x11};
    while (odd.size() + 2 <= kMaxNameChars)
        odd.insert(odd.end(), {0x00, 0x4D});
    odd.push_back('T');
    ASSERT_EQ(odd.size(), kMaxNameChars);
    for (const Bytes& name : {odd, Bytes{'A', 0x00, 'B'}}) {
        SCOPED_TRACE(name.size());
        ListFirstProgramNamed(*state, unit, name);
        select(unit, true);
        workIn(page.tvOut1Program, channel(page.tvOut1Program, 1)->child(0));
        dialogs.acceptModal();
        page.btnModifPrg->click();
        const std::vector<Bytes> edits = receivedWith(0x07);
        ASSERT_EQ(edits.size(), 1u);
        // Searches for the tag and length together with the text, so a name that is cut or padded
        // does not match even if its first bytes are right.
        Bytes named = {0xA2, std::uint8_t(name.size())};
        named.insert(named.end(), name.begin(), name.end());
        EXPECT_NE(std::search(edits[0].begin(), edits[0].end(), named.begin(), named.end()), edits[0].end());
    }
}

// A name longer than a record holds is shown cut: an untouched edit would
// send the unit a name it never gave, so it is refused, naming the field,
// and nothing goes out.
TEST_F(FourOutMuxPageTest, AnUntouchedEditOfANameLongerThanItsFieldIsRefusedAndSendsNothing)
{
    ListFirstProgramNamed(*state, unit, Bytes(40, 'N'));
    select(unit, true);
    workIn(page.tvOut1Program, channel(page.tvOut1Program, 1)->child(0));
    unit.device().clearReceived();
    const qsizetype asked = dialogs.messageTexts().size();
    // The dialog is accepted, not cancelled, so the missing request below comes from the refusal
    // and not from an operator who backed out.
    dialogs.acceptModal();
    page.btnModifPrg->click();
    EXPECT_TRUE(receivedWith(0x07).empty());
    EXPECT_EQ(dialogs.messageTexts().mid(asked),
              QStringList{"Program Name does not fit its field; nothing was stored or sent."});
}

// A unit that did not answer when it was selected has told no list format:
// its lists, once it answers, are read in the format it then gives, so output
// A shows its own programs and an edit sends its own record, as right after a
// selection it answered.
TEST_F(FourOutMuxPageTest, AUnitSilentWhenSelectedShowsAndEditsItsListsInItsOwnFormat)
{
    auto otherState = FourOutMuxState::Plausible();
    otherState->FillInput(1, 40);  // a list of two datagrams
    HeadEndUnit other{FourOutMuxUnit(11, otherState), "127.0.0.2"};
    page.SetTimings({.itemMs = 50, .pidPassMs = 50, .monitorMs = 50, .model = {50, 50, 1}});
    std::vector<Bytes> editOfAnswered;
    // The answered round has to come first: its edit is the reference that the silent round is
    // compared with.
    for (bool silentWhenSelected : {false, true}) {
        SCOPED_TRACE(silentWhenSelected ? "silent when selected" : "answered when selected");
        // Both rounds come from the first unit, so its format and lists are what the page would
        // wrongly hold on to.
        select(unit, true);
        other.SetSilent(silentWhenSelected);
        {
            // Its program lists unasked while it is silent: they would only wait out their timeouts.
            const IdentityWaitScope shortWait(silentWhenSelected ? 50 : kAnsweredWaitMs);
            select(other, !silentWhenSelected);
        }
        other.SetSilent(false);
        // In the silent round this is the first chance to learn the unit's format. The lists read
        // by this click must already be parsed with it.
        page.btnRefreshCha->click();
        QTreeWidgetItem* a1 = channel(page.tvOut1Program, 1);
        ASSERT_EQ(texts(a1), QStringList{"Program 1 CCTV-1"});
        other.device().clearReceived();
        workIn(page.tvOut1Program, a1->child(0));
        dialogs.acceptModal();
        page.btnModifPrg->click();
        std::vector<Bytes> edits;
        // Filtered by hand because receivedWith() looks at the fixture's own unit.
        for (const FakeDevice::Received& r : other.device().received())
            if (r.bytes.size() > 2 && r.bytes[2] == 0x07)
                edits.push_back(r.bytes);
        ASSERT_EQ(edits.size(), 1u);
        if (!silentWhenSelected)
            editOfAnswered = edits;
        EXPECT_EQ(edits, editOfAnswered);
    }
}

TEST_F(FourOutMuxPageTest, ValueItemsShowAndSendTheUnitsNumbersExactly)
{
    TfmMux_4Out::OutputControls& a = page.output[0];
    a.btnGet_Output_stream->click();
    EXPECT_EQ(a.edtbOutput_stream->text(), "38");
    a.btnOriginalNetworkIdGet->click();
    EXPECT_EQ(a.edtOriginalNetworkId->text(), "205F");

    struct Case {
        QLineEdit* edit;
        QPushButton* set;
        QString text;
        std::uint16_t item;
        std::uint32_t sent;
    };
    // 12.5 Mbps is 12500 kbps, 0.0009 Mbps is less than one kbps and is cut to 0 instead of
    // rounded up, and 205F is read as hexadecimal, 8287.
    const Case cases[] = {
        {a.edtbOutput_stream, a.btnSet_Output_stream, "12.5", 1, 12500},
        {a.edtbOutput_stream, a.btnSet_Output_stream, "0.0009", 1, 0},
        {a.edtOriginalNetworkId, a.btnOriginalNetworkIdSet, "205F", 14, 8287},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        unit.device().clearReceived();
        c.edit->setText(c.text);
        c.set->click();
        // The click may return before the unit has logged the request, and front() below needs at
        // least one entry.
        ASSERT_TRUE(unit.device().waitForRequestsWith({0x47, 0x47, 0x02}, 1, std::chrono::milliseconds(kAnsweredWaitMs)));
        EXPECT_EQ(receivedWith(0x02).front(),
                  (Bytes{0x47, 0x47, 0x02, std::uint8_t(c.item), 0x00, 0x01, 0x00, 0x04, 0x00, std::uint8_t(c.sent),
                         std::uint8_t(c.sent >> 8), std::uint8_t(c.sent >> 16), std::uint8_t(c.sent >> 24), 0x00}));
    }
}

TEST_F(FourOutMuxPageTest, AnItemWithoutAReplyKeepsItsEditAndSendsNothing)
{
    TfmMux_4Out::OutputControls& b = page.output[1];
    b.edtbOutput_stream->setText("54.000");
    b.edtOriginalNetworkId->setText("10");
    page.SetTimings({.itemMs = 50, .pidPassMs = 50, .monitorMs = 50, .model = {50, 50, 1}});
    unit.SetSilent(true);
    b.btnGet_Output_stream->click();
    b.btnOriginalNetworkIdGet->click();
    EXPECT_EQ(b.edtbOutput_stream->text(), "54.000");
    EXPECT_EQ(b.edtOriginalNetworkId->text(), "10");
    // The failed Get leaves the Set disabled, so the click below has no effect. An edit that was
    // not confirmed by a reading must not reach the unit.
    EXPECT_FALSE(b.btnSet_Output_stream->isEnabled());
    b.btnSet_Output_stream->click();
    b.btnOriginalNetworkIdSet->click();
    EXPECT_TRUE(receivedWith(0x02).empty());

    // A flag without a reply tells the operator.
    b.btnSdtInsertGet->click();
    // The list is compared as a whole, so this also shows that the two failed value reads above
    // gave no message.
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Server Get Fault"});
}

// The insertion switches of another unit are none of a silent one's: each
// shows Disable, as built, and its Setting sends nothing.
TEST_F(FourOutMuxPageTest, ASilentUnitAfterAnotherShowsEveryInsertionSwitchAsBuilt)
{
    // Items 9 to 12 are the NIT and SDT switches of both outputs. With all four on, anything left
    // over from this unit would show as Enable later.
    for (std::uint16_t item : {9, 10, 11, 12})
        state->items[item] = Bytes{1};
    struct Switch {
        QRadioButton* enable;
        QRadioButton* disable;
        QPushButton* set;
    };
    std::vector<Switch> switches;
    for (TfmMux_4Out::OutputControls& c : page.output) {
        switches.push_back({c.rbSdtEnable, c.rbSdtDisable, c.btnSdtInsertSet});
        switches.push_back({c.rbNitEnable, c.rbNitDisable, c.btnNitInsertSet});
    }
    // Opening this tab is what reads the items. The assertions then make sure that the switches
    // really stand on Enable, without which the second half would prove nothing.
    page.PageControl1->setCurrentWidget(page.tbsRemoteParameters);
    for (const Switch& s : switches)
        ASSERT_TRUE(s.enable->isChecked()) << s.enable->objectName().toStdString();

    HeadEndUnit other{FourOutMuxUnit(15), "127.0.0.2"};
    other.SetSilent(true);
    page.SetTimings({.itemMs = 50, .pidPassMs = 50, .monitorMs = 50, .model = {50, 50, 1}});
    // Selected as offline and set online afterwards, so the tab opened next does ask the silent
    // unit for its items.
    select(other, false);
    page.SetOnline(true);  // its program lists unasked: they would only wait out their timeouts
    page.PageControl1->setCurrentWidget(page.tbsRemoteParameters);
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.enable->objectName().toStdString());
        EXPECT_FALSE(s.enable->isChecked());
        EXPECT_TRUE(s.disable->isChecked());
    }
    other.device().clearReceived();
    for (const Switch& s : switches)
        s.set->click();
    // Not a single request may go out, neither a write nor a read, since the page has no value of
    // this unit to send.
    EXPECT_TRUE(other.device().received().empty());
}

TEST_F(FourOutMuxPageTest, FlagsTheIntervalAndPidRemappingTravelAsItems)
{
    TfmMux_4Out::OutputControls& b = page.output[1];
    b.btnSdtInsertGet->click();
    EXPECT_TRUE(b.rbSdtEnable->isChecked());
    b.rbSdtDisable->setChecked(true);
    unit.device().clearReceived();
    b.btnSdtInsertSet->click();
    // A flag uses the frame of the numbers with a length of one: item 12, length 01 00, value 00
    // and the closing zero.
    EXPECT_EQ(receivedWith(0x02), (std::vector<Bytes>{{0x47, 0x47, 0x02, 12, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00}}));
    EXPECT_EQ(state->items[12], Bytes{0});

    page.btnIntervalGet->click();
    EXPECT_EQ(page.edtInterval->text(), "100");
    page.edtInterval->setText("250");
    unit.device().clearReceived();
    page.btnIntervalSet->click();
    // After the Set the page reads the interval again by itself. The wait is for that read, so the
    // text checked below is what the unit stored and not merely what was typed.
    ASSERT_TRUE(unit.device().waitForRequestsWith({0x47, 0x47, 0x01, 13}, 1, std::chrono::milliseconds(kAnsweredWaitMs)));
    EXPECT_EQ(received().back(), (Bytes{0x47, 0x47, 0x01, 13, 0x00})) << "the Set is read back";
    EXPECT_EQ(page.edtInterval->text(), "250");

    page.btnPidMappingGet->click();
    EXPECT_TRUE(page.rbPidNotMap->isChecked());
    page.rbPidMap->setChecked(true);
    unit.device().clearReceived();
    page.btnPidMappingSet->click();
    // Remapping has a command of its own, 0A, and one request is sent with no read after it.
    EXPECT_EQ(received(), (std::vector<Bytes>{{0x47, 0x47, 0x0A, 0x01, 0x01}}));
}

TEST_F(FourOutMuxPageTest, OutputParametersAreReadOnlyForAnOnlineUnit)
{
    for (bool online : {false, true}) {
        SCOPED_TRACE(online);
        select(unit, online);
        page.PageControl1->setCurrentWidget(page.tbsRemoteParameters);
        // Collects the item reads by their command and length, so other traffic from opening the
        // tab does not disturb the comparison.
        std::vector<Bytes> items;
        for (const Bytes& r : received())
            if (r.size() == 5 && r[2] == 0x01)
                items.push_back(r);
        if (!online) {
            EXPECT_TRUE(received().empty());
            continue;
        }
        std::vector<Bytes> expected;
        // Output A's items come first and output B's after them, in the same order: rate item 1
        // matches 2, and SDT item 11 matches 12. The original network ids, 14 and 15, close the
        // row.
        for (int item : {1, 3, 11, 9, 2, 4, 12, 10, 14, 15})
            expected.push_back({0x47, 0x47, 0x01, std::uint8_t(item), 0x00});
        EXPECT_EQ(items, expected);
        EXPECT_EQ(page.output[1].edtbOutput_stream->text(), "24.5");
    }
}

TEST_F(FourOutMuxPageTest, TheMonitorShowsBothOutputsAndKeepsTheirMaximaForTheUnitShown)
{
    // Calls the timer's handler directly, so one round of readings is taken without waiting for
    // the interval.
    page.Timer1Timer();
    EXPECT_EQ(page.edtCurPrgCount1->text(), "Number Of Programs:3");
    EXPECT_EQ(page.edtCurStream1->text(), "Effective Bitrate:0.188Mbps");
    EXPECT_EQ(page.edtMaxStream1->text(), "Max Bitrate: 0.188Mbps");
    EXPECT_EQ(page.edtCurPrgCount2->text(), "Number Of Programs:5");
    EXPECT_EQ(page.edtCurStream2->text(), "Effective Bitrate:0.376Mbps");
    EXPECT_EQ(page.tvOut1Program->topLevelItem(0)->text(0), "Output A 0.188Mbps");
    EXPECT_EQ(page.tvOut2Program->topLevelItem(0)->text(0), "Output B 0.376Mbps");
    // The chart holds 25 points and the newest is the last one, index 24. Its values are in Mbps,
    // while MaxRates() below counts in kbps.
    ASSERT_EQ(page.Series1->count(), 25);
    EXPECT_DOUBLE_EQ(page.Series1->at(24).y(), 0.188);
    EXPECT_DOUBLE_EQ(page.Series2->at(24).y(), 0.376);

    // The same unit selected again keeps its maxima.
    select(unit, true);
    EXPECT_EQ(page.MaxRates(), (std::pair<int, int>{188, 376}));

    // Another unit of the kind, silent: zeros shown, the last unit's maxima forgotten.
    HeadEndUnit other{FourOutMuxUnit(15)};
    page.SetTimings({.itemMs = 50, .pidPassMs = 50, .monitorMs = 50, .model = {50, 50, 1}});
    select(other, false);
    // The maxima are blank from the selection on, before the new unit has been asked for anything.
    EXPECT_EQ(page.edtMaxStream1->text(), "");
    EXPECT_EQ(page.edtMaxStream2->text(), "");
    other.SetSilent(true);
    // No answer counts as zero. Keeping the previous reading would show one unit's rates under
    // another unit's name.
    page.Timer1Timer();
    EXPECT_EQ(page.edtCurPrgCount2->text(), "Number Of Programs:0");
    EXPECT_EQ(page.edtCurStream2->text(), "Effective Bitrate:0Mbps");
    EXPECT_EQ(page.edtMaxStream2->text(), "Max Bitrate: 0Mbps");
    EXPECT_EQ(page.MaxRates(), (std::pair<int, int>{0, 0}));
}

TEST_F(FourOutMuxPageTest, ThePidPassListTravelsPerInput)
{
    page.fmPidPass->btnGetTransparentTransmitTable->click();
    QTreeWidget* list = page.fmPidPass->lvTransparentTransmit;
    ASSERT_EQ(list->topLevelItemCount(), 1);
    const QTreeWidgetItem* row = list->topLevelItem(0);
    EXPECT_EQ(row->text(0), "0x0002");
    // Both outputs in one row correspond to the 03 in the write below, one bit for each output.
    EXPECT_EQ(row->text(1), "A,B");
    EXPECT_EQ(row->text(2), "0x0100");
    EXPECT_EQ(row->text(3), "0x0200");
    unit.device().clearReceived();
    page.fmPidPass->btnSetTransparentTransmitTable->click();
    const std::vector<Bytes> writes = receivedWith(0x12);
    // One write goes to each of the eight inputs, including those without entries.
    ASSERT_EQ(writes.size(), 8u);
    // Input 2 with one entry: outputs 03, then the two PIDs 0x0100 and 0x0200, high byte first.
    EXPECT_EQ(writes[1], (Bytes{0x47, 0x47, 0x12, 0x02, 0x01, 0x03, 0x01, 0x00, 0x02, 0x00}));
    // An input without entries is written with a count of zero, so a list the operator has emptied
    // is also emptied in the unit.
    EXPECT_EQ(writes[0], (Bytes{0x47, 0x47, 0x12, 0x01, 0x00}));
}

}  // namespace
}  // namespace vek::test
