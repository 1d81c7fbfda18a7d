// The teletext multiplexer page against its emulated unit: the program trees
// in the three list formats, routing, program editing and the remote settings.
#include "TeleMuxPageFixture.h"

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;
using namespace vek::test::tele_mux;

namespace {

// The formats differ in the input request, which gains a fifth byte from format 1 on, and in the
// provider entry, which only format 2 carries. The output request is the same for all three.
TEST_F(TeleMuxPageTest, EachListFormatFillsBothTreesWithItsRequests)
{
    struct Case {
        std::uint32_t format;
        Bytes inputRequest;
        Bytes outputRequest;
        bool provider;  // the format carries A5
    };
    const Case cases[] = {
        {0, {0x47, 0x43, 0x03, 0x02}, {0x47, 0x43, 0x08, 0x01, 0x00}, false},
        {1, {0x47, 0x43, 0x03, 0x02, 0x00}, {0x47, 0x43, 0x08, 0x01, 0x00}, false},
        {2, {0x47, 0x43, 0x03, 0x02, 0x00}, {0x47, 0x43, 0x08, 0x01, 0x00}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format));
        // Each round counts requests from zero, so the log and the query counter are reset before
        // the page is opened again.
        unit.device().clearReceived();
        host.versionQueries = 0;
        open(c.format);
        EXPECT_EQ(page.TeleTableFormat(), c.format);
        EXPECT_EQ(host.versionQueries, 1);
        // The page-open read takes the newest form whatever the format.
        EXPECT_EQ(sent({0x47, 0x43, 0x23}).size(), 8u);
        // The node helper counts channels from 1 and programs from 0, so this is channel 3 and the
        // lines below are the first two programs of channel 1.
        EXPECT_EQ(node(page.TreeView8, 3)->text(0), "CH3 Program Count6");
        // In the input tree, image 4 marks a routed program and image 6 one that is not routed.
        // The first program of channel 1 is routed and therefore also appears in the output tree.
        EXPECT_EQ(NodeImage(node(page.TreeView8, 1, 0)), 4);
        EXPECT_EQ(NodeImage(node(page.TreeView8, 1, 1)), 6);
        EXPECT_EQ(node(page.TreeView9, 1)->text(0), "CH1 Program Count1");
        EXPECT_EQ(node(page.TreeView9, 1, 0)->text(0), "Program 1 News");
        EXPECT_EQ(node(page.TreeView9, 2)->text(0), "CH2 Program Count0");
        EXPECT_EQ(sent(c.outputRequest).size(), 1u);
        EXPECT_EQ(page.lvOutCa->topLevelItemCount(), 1);

        unit.device().clearReceived();
        inputChannel(2);
        ASSERT_EQ(sent({0x47, 0x43, 0x03}).size(), 1u);
        EXPECT_EQ(sent({0x47, 0x43, 0x03})[0], c.inputRequest);
        EXPECT_EQ(node(page.TreeView8, 2)->text(0), "CH2 Program Count3");
        EXPECT_EQ(TeleChildTexts(node(page.TreeView8, 2, 0)).contains("service provider: Tele"), c.provider);
        // The monitor's probing is switched off before the read and allowed again after it, in
        // that order and once each.
        EXPECT_EQ(host.probeAllowed, (std::vector<bool>{false, true}));
        host.probeAllowed.clear();
    }
    EXPECT_TRUE(dialogs.messages().empty());
}

// A failed read must leave the old view and table alone, and it must still switch the probing back
// on, or the monitor would stay off after the first timeout.
TEST_F(TeleMuxPageTest, AFailedInputReadSaysSoKeepsTheChannelAndLetsTheMonitorBack)
{
    for (std::uint32_t format : {1u, 2u}) {
        SCOPED_TRACE("format " + std::to_string(format));
        open(format);
        inputChannel(3);
        // A good read comes first, so that there are six programs which the failed one could
        // wrongly clear.
        ASSERT_EQ(node(page.TreeView8, 3)->childCount(), 6);
        silence({0x47, 0x43, 0x03});
        // These timeouts are shared and outlast the round, so the short wait is set back at the
        // end of the loop for the next format's good read.
        RunningPageTimeouts().out2TextMuxTimeoutMs = kTeleSilentWaitMs;
        host.probeAllowed.clear();
        const qsizetype before = dialogs.messageTexts().size();
        inputChannel(3);
        ASSERT_EQ(dialogs.messageTexts().size(), before + 1);
        EXPECT_TRUE(dialogs.messageTexts().back().contains("CH3 could not be read"));
        EXPECT_EQ(node(page.TreeView8, 3)->childCount(), 6);
        // The tree and the table behind it are checked separately, because either could be emptied
        // without the other.
        EXPECT_EQ(page.InputTable(3).programCount, 6u);
        EXPECT_EQ(host.probeAllowed, (std::vector<bool>{false, true}));
        std::lock_guard lock(state->mutex);
        state->silentPrefixes.clear();
        RunningPageTimeouts().out2TextMuxTimeoutMs = kAnsweredWaitMs;
    }
}

TEST_F(TeleMuxPageTest, AnOutputListOfThreeDatagramsIsReadWhole)
{
    {
        std::lock_guard lock(state->mutex);
        // The state's channel list is indexed from 0 but Routed takes the channel from 1, so
        // channels[3] and Routed(4, i) are the same channel. Each program gets its own PMT PID,
        // which ties a list position to its record.
        for (int i = 0; i < 80; ++i) {
            state->channels[3].push_back(TeleTextMuxState::Program(("Many-" + std::to_string(i)).c_str(),
                                                                   std::uint16_t(0x400 + 4 * i), std::uint16_t(i + 1)));
            state->Routed(4, i) = 1;
        }
    }
    open(2);
    EXPECT_EQ(node(page.TreeView9, 4)->text(0), "CH4 Program Count80");
    EXPECT_EQ(node(page.TreeView9, 4, 79)->text(0), "Program 80 Many-79");
    // The last program must have PID 0x400 + 316 = 0x53C. A list cut after the first or second
    // datagram would not reach it.
    EXPECT_EQ(page.OutputTable(4).programs[79].pmtPid, 0x400 + 4 * 79);
}

TEST_F(TeleMuxPageTest, SelectAndDeleteSendTheRouteTableOfTheFormatAndTheNotice)
{
    struct Case {
        std::uint32_t format;
        std::size_t length;
        std::size_t slotCount;
        std::size_t head;
    };
    // A route table is a head plus one byte for each slot of eight channels: 3 + 8 * 32 = 259 for
    // format 0, and 5 + 8 * 128 = 1029 for formats 1 and 2.
    const Case cases[] = {{0, 259, 32, 3}, {1, 1029, 128, 5}, {2, 1029, 128, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format));
        {
            std::lock_guard lock(state->mutex);
            // The round before changed the routes, so the table starts again with a single routed
            // program. The count of two ones below depends on this.
            state->route = {};
            state->Routed(1, 0) = 1;
        }
        open(c.format);
        unit.device().clearReceived();
        pauses.clear();
        page.TreeView8->setCurrentItem(node(page.TreeView8, 3, 5));
        page.BitBtn57->click();

        const auto routes = sent({0x47, 0x43, 0x06});
        ASSERT_EQ(routes.size(), 1u);
        ASSERT_EQ(routes[0].size(), c.length);
        if (c.head == 5) {
            // The longer head names the table's shape: 8 channels and 0x80 = 128 slots.
            EXPECT_EQ((Bytes{routes[0][3], routes[0][4]}), (Bytes{0x08, 0x80}));
        }
        // Channel 3 starts after two full channels. For format 0 the byte is 3 + 64 + 5 = 72, for
        // the others 5 + 256 + 5 = 266.
        EXPECT_EQ(routes[0][c.head + 2 * c.slotCount + 5], 1);  // program 5 of channel 3
        EXPECT_EQ(routes[0][c.head + 0], 1);                // channel 1's routed program stays
        // Exactly two ones, so the change set no other slot and lost none.
        EXPECT_EQ(std::count(routes[0].begin() + std::ptrdiff_t(c.head), routes[0].end(), 1), 2);
        EXPECT_EQ(sent({0x47, 0x43, 0x08, 0x03, 0x01}).size(), 1u);
        EXPECT_EQ(pauses, std::vector<int>{100});
        ASSERT_TRUE(arrived({0x43, 0x1A}));
        // The notice carries channel 3 and program index 5, counted from 0 like the slots.
        EXPECT_EQ(sent({0x43, 0x1A}), (std::vector<Bytes>{{0x43, 0x1A, 0x03, 0x00, 0x05}}));
        EXPECT_EQ(NodeImage(node(page.TreeView8, 3, 5)), 4);
        EXPECT_EQ(node(page.TreeView9, 3)->text(0), "CH3 Program Count1");
        // The last program of the channel: its previous sibling is selected next.
        EXPECT_EQ(page.TreeView8->currentItem(), node(page.TreeView8, 3, 4));

        unit.device().clearReceived();
        page.TreeView9->setCurrentItem(node(page.TreeView9, 3, 0));
        page.BitBtn60->click();
        ASSERT_EQ(sent({0x47, 0x43, 0x06}).size(), 1u);
        // The output tree shows this program as its first node, but the slot to clear is 5, its
        // place in the input list. Using the output position would clear slot 0 instead.
        EXPECT_EQ(sent({0x47, 0x43, 0x06})[0][c.head + 2 * c.slotCount + 5], 0);
        ASSERT_TRUE(arrived({0x43, 0x1B}));
        EXPECT_EQ(sent({0x43, 0x1B}), (std::vector<Bytes>{{0x43, 0x1B, 0x03, 0x00, 0x05}}));
        EXPECT_EQ(NodeImage(node(page.TreeView8, 3, 5)), 6);
        EXPECT_EQ(node(page.TreeView9, 3)->childCount(), 0);
    }
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(TeleMuxPageTest, RoutesThatCannotBeSentAreRefusedWithoutATrace)
{
    struct Case {
        const char* what;
        // Empty means that the host has no format word for the unit.
        std::optional<std::uint32_t> word;  // what the selection read
        bool identityAnswers;
        int program;
        const char* message;
    };
    {
        std::lock_guard lock(state->mutex);
        state->format = 0;
        // Channel 3 has six programs already, so it now holds 36, and index 32 is the first one
        // without a slot in format 0, whose slots run from 0 to 31.
        for (int i = 0; i < 30; ++i)
            state->channels[2].push_back(TeleTextMuxState::Program("More", std::uint16_t(0x800 + 4 * i), 0x99));
    }
    const Case cases[] = {
        {"no format read from this unit", std::nullopt, false, 5, "format of this unit is not known"},
        {"beyond the 32 slots of format 0", 0u, true, 32, "first 32 programs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard lock(state->mutex);
            state->identitySilent = !c.identityAnswers;
        }
        HeadEndUnit other{TeleTextMuxUnit(state), "127.0.0.2"};  // a unit of its own: no format kept
        open(other, c.word);
        other.device().clearReceived();
        page.TreeView8->setCurrentItem(node(page.TreeView8, 3, c.program));
        // Taken before the press, so the check afterwards shows that a refused route leaves the
        // tree as it was.
        const int image = NodeImage(node(page.TreeView8, 3, c.program));
        page.BitBtn57->click();
        ASSERT_FALSE(dialogs.messageTexts().isEmpty());
        EXPECT_TRUE(dialogs.messageTexts().back().contains(c.message)) << dialogs.messageTexts().back().toStdString();
        EXPECT_EQ(NodeImage(node(page.TreeView8, 3, c.program)), image);
        // Neither a route table nor a notice may go out. Notices start with 0x43 directly, while
        // the other commands have 0x47 in front, so the one-byte prefix does not match those.
        for (const auto& r : other.device().received())
            EXPECT_FALSE(StartsWith(r.bytes, {0x47, 0x43, 0x06}) || StartsWith(r.bytes, {0x43}));
    }
}

TEST_F(TeleMuxPageTest, AFailedIdentityReadKeepsTheFormatOfTheSameUnit)
{
    open(1);
    {
        std::lock_guard lock(state->mutex);
        state->identitySilent = true;
    }
    page.RunHook(PageHook::ReadTeleTextIdentity, {});  // the selection's read: nothing came
    // Now neither the unit nor the host can name the format, so the one kept from opening the page
    // is the only source.
    host.word.reset();
    page.RunHook(PageHook::ReadTeleTextIdentity, {});
    page.BitBtn61Click();
    EXPECT_EQ(page.TeleTableFormat(), 1u);
    unit.device().clearReceived();
    page.TreeView8->setCurrentItem(node(page.TreeView8, 2, 1));
    page.BitBtn57->click();
    ASSERT_EQ(sent({0x47, 0x43, 0x06}).size(), 1u);
    // 1029 bytes is the table with 128 slots per channel. Falling back to format 0 would have sent
    // 259.
    EXPECT_EQ(sent({0x47, 0x43, 0x06})[0].size(), 1029u);
}

TEST_F(TeleMuxPageTest, ARouteChangeWithoutReplyRestoresTheImageAndSaysSo)
{
    open(2);
    // Only the third wait is short, the one for the route reply, so the list reads keep their
    // normal time.
    page.SetTimings({kAnsweredWaitMs, kAnsweredWaitMs, kTeleSilentWaitMs, 100, 1, 10});
    silence({0x47, 0x43, 0x06});
    unit.device().clearReceived();
    page.TreeView8->setCurrentItem(node(page.TreeView8, 2, 1));
    page.BitBtn57->click();
    // The program was not routed before the press, so its image has to return to 6 when the change
    // is not confirmed.
    EXPECT_EQ(NodeImage(node(page.TreeView8, 2, 1)), 6);
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts()[0].contains("did not answer"));
    EXPECT_TRUE(sent({0x47, 0x43, 0x08}).empty()) << "nothing re-read";
    EXPECT_TRUE(arrived({0x43, 0x1A})) << "the notice goes out after every attempt";

    // Delete: the input node goes back to routed.
    page.TreeView9->setCurrentItem(node(page.TreeView9, 1, 0));
    page.BitBtn60->click();
    EXPECT_EQ(NodeImage(node(page.TreeView8, 1, 0)), 4);
    // The output node stays in the tree, as the unit has not confirmed that the route is gone.
    EXPECT_EQ(NodeImage(node(page.TreeView9, 1, 0)), 0);
}

// A read of the output or input lists that stopped at a silent channel read
// none of the channels behind it either: channel 3's programs still show,
// but a press on one sends nothing and says why until a whole read came.
TEST_F(TeleMuxPageTest, AListReadThatStoppedLeavesEveryChannelBehindItUnread)
{
    struct Case {
        const char* what;
        Bytes silent;  // empty: every channel answers
        bool input;    // Select on an input program, else Edit of an output program
    };
    // The fourth byte of each silent prefix is the channel, so channel 1 still answers and the
    // read stops at 2. Inputs are read with 0x23 here and outputs with 0x08.
    const Case cases[] = {
        {"output read stopped at channel 2, Edit", {0x47, 0x43, 0x08, 0x02}, false},
        {"input read stopped at channel 2, Select", {0x47, 0x43, 0x23, 0x02}, true},
        {"whole output read, Edit", {}, false},
        {"whole input read, Select", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard lock(state->mutex);
            state->route = {};
            // With one routed program in channel 3, its output node is index 0 while its input
            // node is index 1, as used below.
            state->Routed(3, 1) = 1;
            state->programWrites.clear();
        }
        // This first read is complete and fills both trees. The later, stopped read must withdraw
        // the right to edit although the old nodes still show.
        open(2);
        if (!c.silent.empty())
            silence(c.silent);
        page.SetTimings({kTeleSilentWaitMs, kTeleSilentWaitMs, kAnsweredWaitMs, 100, 1, 10});
        if (c.input)
            page.RunHook(PageHook::ReadTeleMuxInputs, {});
        else
            page.BitBtn61->click();
        page.SetTimings({kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, 100, 1, 10});
        {
            std::lock_guard lock(state->mutex);
            // The unit answers again before the press, so a missing write comes from the page's
            // own record of what it has read and not from a timeout.
            state->silentPrefixes.clear();
        }
        unit.device().clearReceived();
        const std::size_t told = dialogs.messages().size();
        QTreeWidgetItem* program = c.input ? node(page.TreeView8, 3, 1) : node(page.TreeView9, 3, 0);
        ASSERT_NE(program, nullptr) << "channel 3's programs still show";
        (c.input ? page.TreeView8 : page.TreeView9)->setCurrentItem(program);
        // The edit dialog opens only after a whole read. In the stopped case Edit ends in a
        // message, so no answer is prepared for a dialog.
        if (!c.input && c.silent.empty())
            dialogs.answerModal([](QDialog&) { return int(QDialog::Accepted); });
        (c.input ? page.BitBtn57 : page.BitBtn59)->click();

        const Bytes write = c.input ? Bytes{0x47, 0x43, 0x06} : Bytes{0x47, 0x43, 0x07};
        if (!c.silent.empty()) {
            EXPECT_TRUE(sent(write).empty());
            // Exactly one new message is expected, counted from before the press, because the list
            // also holds those of earlier rounds.
            EXPECT_EQ(dialogs.messageTexts().mid(qsizetype(told)), QStringList{CatalogText(MsgId::ProgramRecordNotRead)});
            continue;
        }
        EXPECT_TRUE(arrived(write));
        EXPECT_EQ(dialogs.messages().size(), told);
    }
}

TEST_F(TeleMuxPageTest, EditSendsTheProgramTlvOfTheFormat)
{
    for (std::uint32_t format : {1u, 2u}) {
        SCOPED_TRACE("format " + std::to_string(format));
        open(format);
        unit.device().clearReceived();
        page.TreeView9->setCurrentItem(node(page.TreeView9, 1, 0));
        dialogs.answerModal([](QDialog& d) {
            auto& box = dynamic_cast<TAboutBox13&>(d);
            std::vector<ProgramInfoRow> rows = box.Rows();
            // The row holds hexadecimal text, so 0123 must reach the unit as PID 0x123.
            rows[2].value = "0123";  // PMT PID
            box.SetRows(rows);
            return int(QDialog::Accepted);
        });
        page.BitBtn59->click();
        std::vector<Bytes> writes;
        {
            std::lock_guard lock(state->mutex);
            writes = state->programWrites;
            state->programWrites.clear();
        }
        ASSERT_EQ(writes.size(), 1u);
        const Bytes& w = writes[0];
        ASSERT_GE(w.size(), 8u);
        // Bytes 4 and 5 hold the length, high byte first, and count what follows them, so the
        // datagram is six bytes longer.
        const std::size_t length = std::size_t(w[4] << 8 | w[5]);
        EXPECT_EQ(w.size(), length + 6);
        EXPECT_EQ((Bytes{w[0], w[1], w[2], w[3], w[6], w[7]}), (Bytes{0x47, 0x43, 0x07, 0x01, 0x00, 0x01}));
        ProgramTable table{};
        CaSystemList ca{};
        // The written record is put behind the eight-byte head of a list with one program, so that
        // the list parser can read it back. The parser has to match the format, which is why the
        // call below chooses between two.
        Bytes list{0x47, 0x43, 0x07, 0x01, 0, 0, 0, 1};
        list.insert(list.end(), w.begin() + 8, w.end());
        format == 2 ? ParseProgramList(list, table, ca) : ParseProgramListC(list, table, ca);
        EXPECT_EQ(table.programs[0].pmtPid, 0x123);
        EXPECT_STREQ(table.programs[0].name, "News");
        // The name and the ECM PID were not edited, so they have to come back unchanged from the
        // record that was read.
        EXPECT_EQ(table.programs[0].ecmPids[0], 0x0601);
        EXPECT_EQ(sent({0x47, 0x43, 0x08}).size(), 8u) << "the output is read again";
    }
}

}  // namespace
