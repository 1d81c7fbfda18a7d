/*
 * Drives the scrambler page's program tree, panel and table editors against an emulated unit, and
 * compares what Confirm sends with the block the unit gave. The fixture's constructor selects the
 * unit, reads it and stops the workers, so a test body starts from a page already read and no
 * background requests. A test then acts on the tree, the panel or a menu action, and confirm()
 * clears the unit's log, presses the button and returns the one write it finds. That datagram
 * carries three command bytes before the block, which is why offsets into it start from 3.
 */
#include "pages/StandAloneScramblerPrograms.h"

#include "core/DeviceLink.h"

#include "core/PageTimeouts.h"
#include "devices/scrambler/D70ProgramTree.h"
#include "editors/TfrmEditDesc.h"
#include "pages/StandAloneScramblerConfig.h"
#include "pages/TfmStandAloneScramblerPage.h"
#include "widgets/TreeHelpers.h"
#include "widgets/progress/TfrmProgress.h"
#include "PageHostDouble.h"
#include "support/DeviceTest.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/ScramblerUnits.h"
#include "support/emulator/StandAloneScramblerUnit.h"
#include "support/emulator/WireFaults.h"
#include "support/qt/DialogScript.h"
#include "support/qt/RunUntilClosed.h"
#include "support/qt/Typing.h"

#include <bitstream/mpeg/psi.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

constexpr std::size_t kMasks = 3 + StandAloneScramblerConfig::kMasksAt;  // in the write datagram

// Programs numbered from 1, each with one video stream.
Bytes ManyPrograms(int count)
{
    // Each PID follows from the program number, so no two programs share one: program 36 gets
    // 0x0124, 0x0224 for its stream and the name P36.
    Bytes list;
    for (int i = 1; i <= count; ++i) {
        const Bytes e = ScramblerEntry(static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(0x100 + i), 0x1FFF,
                                       {0x02}, {static_cast<std::uint16_t>(0x200 + i)}, "P" + std::to_string(i));
        list.insert(list.end(), e.begin(), e.end());
    }
    return list;
}

// Each test gets its own unit, selection, host and page. The members are declared in the order
// they depend on each other, so the page is destroyed first, while the host and the unit it talks
// to still exist.
class ScramblerProgramsTest : public ::testing::Test {
public:
    explicit ScramblerProgramsTest(std::optional<Bytes> list = std::nullopt, bool twoChannels = false)
        : unit(StandAloneScramblerUnit(twoChannels, std::move(list)))
    {
        host.node = {true, 8, unit.ip(), unit.port()};
        // The section reads go to the port of the unit selected in the tree.
        selection.selectUnit(8, unit.ip(), unit.port());
        // The host goes in first, then the timeouts, then the hook: the hook reads the unit at
        // once and would otherwise run with the page's own waiting times.
        page.SetHost(&host);
        page.Config()->Block().Exchange().getTimeoutMs = kAnsweredWaitMs;
        page.Config()->Versions().timeoutMs = kAnsweredWaitMs;
        programs().listTimeoutMs = kAnsweredWaitMs;
        programs().sectionTimeoutMs = kAnsweredWaitMs;
        page.statusTimeoutMs = kAnsweredWaitMs;
        page.RunHook(PageHook::ResetScramblerPage, {});
        // Without this a worker could poll the status during a test and add requests to the log
        // that the test counts.
        page.StopWorkers();  // the test asks for the status itself
    }

    StandAloneScramblerPrograms& programs() { return *page.Programs(); }
    QTreeWidgetItem* program(int index) { return programs().Tree().Program(index); }
    void leave(QLineEdit* edit)
    {
        // The page takes over a typed PID when its field loses the focus. Sending the event
        // directly does this without depending on which window the desktop has made active.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    }
    std::vector<Bytes> sent(const Bytes& prefix)
    {
        // Returns copies of the logged requests that begin with the prefix, in the order received.
        // The length is compared before the bytes, since std::equal would read past the end of a
        // shorter request.
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            if (r.bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), r.bytes.begin()))
                out.push_back(r.bytes);
        return out;
    }
    // The block of the one configuration write "Confirm" sends.
    Bytes confirm()
    {
        // The log is emptied first so that an earlier write cannot pass for this one. No write
        // within five seconds, or more than one, gives an empty result, so callers check the size
        // before they index into it.
        unit.device().clearReceived();
        page.BitBtn21->click();
        unit.device().waitForRequestsWith({0x47, 0x40, 0x04}, 1, std::chrono::seconds(5));
        const std::vector<Bytes> writes = sent({0x47, 0x40, 0x04});
        return writes.size() == 1 ? writes[0] : Bytes{};
    }
    // Low byte first: the bytes 0xFF 0x01 give 0x01FF. The shift binds tighter than the bitwise
    // or, and at() throws instead of reading outside the datagram.
    static int Le16(const Bytes& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }

    HeadEndUnit unit;
    SelectionDouble selection;
    PageHostDouble host;
    TfmStandAloneScramblerPage page;
};

}  // namespace

TEST_F(ScramblerProgramsTest, TheTreeShowsTheUnitsProgramsWithTheBlocksMasks)
{
    ASSERT_EQ(programs().Tree().ProgramCount(), 3);
    QTreeWidgetItem* cctv = program(0);
    EXPECT_EQ(cctv->text(0), "Prg Name: CCTV-1");
    ASSERT_EQ(cctv->childCount(), 6);
    EXPECT_EQ(cctv->child(0)->text(0), "Program Select0001");
    EXPECT_EQ(cctv->child(1)->text(0), "PMT PID: 0x0100");
    EXPECT_EQ(cctv->child(2)->text(0), "PCR PID:0x0101");
    EXPECT_EQ(programs().Edit45->text(), "CCTV-1");
    EXPECT_EQ(GetNodeChecked(cctv), 1) << "mask 0x07";
    EXPECT_EQ(GetNodeChecked(program(2)), 0) << "mask 0";
    EXPECT_EQ(programs().edtEcmPid[0]->text(), "0200") << "program 0's ECM PID on channel 1";

    const Bytes block = confirm();
    ASSERT_EQ(block.size(), 523u);
    // One mask byte per program, one bit per stream. The third program has mask 0, and the fourth
    // byte belongs to a place the list of three does not fill.
    EXPECT_EQ(Bytes(block.begin() + kMasks, block.begin() + kMasks + 4), B({0x07, 0x06, 0x00, 0x00}));
}

TEST_F(ScramblerProgramsTest, SelectingTheUnitOfflineEmptiesTheTreeAndThePanel)
{
    // A program other than the first is selected beforehand, so the check for selection 0 below
    // proves a reset and not just a value that never moved.
    programs().Tree().Click(program(1));
    host.online = false;
    page.RunHook(PageHook::ResetScramblerPage, {});
    EXPECT_EQ(programs().Tree().ProgramCount(), 0);
    EXPECT_EQ(programs().SelectedProgram(), 0);
    EXPECT_TRUE(programs().Edit45->text().isEmpty());
    EXPECT_TRUE(programs().edtEcmPid[0]->text().isEmpty());
    EXPECT_EQ(page.TreeView4->topLevelItem(0)->text(0), "ASI IN (0 Mbps)");
}

TEST_F(ScramblerProgramsTest, CheckBoxesAndStreamClicksBuildTheMasks)
{
    struct Case {
        const char* what;
        int index;
        std::function<void(StandAloneScramblerPrograms&, QTreeWidgetItem*)> act;
        std::uint8_t mask;
    };
    // Children 0 to 2 of a program are its number, PMT PID and PCR PID, so the first stream is
    // child 3 and owns bit 0. Clearing it takes mask 0x07 to 0x06, and the program's box stays
    // checked because other streams are still scrambled.
    const Case cases[] = {
        {"checking an unchecked program of three streams scrambles all three", 1,
         [](StandAloneScramblerPrograms&, QTreeWidgetItem* p) {
             // This program is read with mask 0x06, so its box is already checked. It has to be
             // cleared first for the second call to be a real change from unchecked to checked.
             SetNodeChecked(p, false);
             SetNodeChecked(p, true);
         },
         0x07},
        {"clearing one stream of a scrambled program keeps it checked", 0,
         [](StandAloneScramblerPrograms& programs, QTreeWidgetItem* p) { programs.Tree().Click(p->child(3)); }, 0x06},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reading the unit again gives each case a fresh tree, free of the clicks of the case
        // before.
        page.RunHook(PageHook::ResetScramblerPage, {});
        page.StopWorkers();
        c.act(programs(), program(c.index));
        EXPECT_EQ(GetNodeChecked(program(c.index)), 1);
        const Bytes block = confirm();
        ASSERT_EQ(block.size(), 523u);
        EXPECT_EQ(block[kMasks + static_cast<std::size_t>(c.index)], c.mask);
    }
}

TEST_F(ScramblerProgramsTest, ProgramValuesGoIntoTheKeptBlock)
{
    // The box needs at least two entries, or index 1 could not be chosen further down.
    programs().cbAcIndex[2]->addItems({"AC-A", "AC-B"});
    programs().Tree().Click(program(1));
    EXPECT_EQ(programs().Edit45->text(), "News");
    EXPECT_EQ(programs().edtEcmPid[0]->text(), "0201");
    TypeText(programs().edtEcmPid[0], "1FF");
    leave(programs().edtEcmPid[0]);
    EXPECT_EQ(programs().edtEcmPid[0]->text(), "01FF");
    programs().cbAcIndex[2]->setCurrentIndex(1);
    // Qt emits activated for a choice made by the user, not for setCurrentIndex, so the signal is
    // sent by hand to stand for the user's pick.
    emit programs().cbAcIndex[2]->activated(1);

    const Bytes block = confirm();
    ASSERT_EQ(block.size(), 523u);
    // Offsets into the datagram: channel 1's values start right after the three command bytes,
    // channel 3's 280 bytes further on. ECM PIDs take two bytes per program from offset 22, so
    // program 1 is at 24. AC indexes take one byte per program from offset 86, so program 1 is at
    // 87.
    const std::size_t ch1 = 3;
    const std::size_t ch3 = 3 + 280;
    EXPECT_EQ(Le16(block, ch1 + 22 + 2), 0x01FF);
    EXPECT_EQ(Le16(block, ch1 + 22), 0x0200) << "program 0 as read";
    EXPECT_EQ(block[ch3 + 86 + 1], 1);
    EXPECT_EQ(block[ch3 + 86], 255) << "program 0 as read";

    DialogScript dialogs;
    // 0x2000 is one above 0x1FFF, the largest value of a 13-bit PID. The refusal shows a message
    // and the block keeps the 0x01FF entered before.
    TypeText(programs().edtEcmPid[0], "2000");
    leave(programs().edtEcmPid[0]);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Range Hex(0--1fff)"});
    EXPECT_EQ(Le16(confirm(), ch1 + 22 + 2), 0x01FF) << "a refused PID is not taken";
}

// Runs the fixture on a unit of two channels. Its block is 280 bytes long, so a write is 283 bytes
// instead of 523.
class TwoChannelProgramsTest : public ScramblerProgramsTest {
protected:
    TwoChannelProgramsTest() : ScramblerProgramsTest(std::nullopt, true) {}
};

TEST_F(TwoChannelProgramsTest, AChannelTheUnitLacksTakesNoProgramValues)
{
    programs().Tree().Click(program(1));
    EXPECT_TRUE(programs().edtEcmPid[2]->text().isEmpty());
    TypeText(programs().edtEcmPid[2], "0100");
    leave(programs().edtEcmPid[2]);
    const Bytes block = confirm();
    ASSERT_EQ(block.size(), 283u);
    // The unit's standard block is cut to the 280 bytes this unit has. Equality over the whole
    // length shows that the PID typed for the third channel did not spill into a neighbouring
    // field.
    const Bytes read = StandAloneScramblerBlock();
    EXPECT_EQ(Bytes(block.begin() + 3, block.end()), Bytes(read.begin(), read.begin() + 280));
}

// Forty programs are more than the block has places for, which puts the limit of 32 inside the
// list.
class ManyProgramsTest : public ScramblerProgramsTest {
protected:
    ManyProgramsTest() : ScramblerProgramsTest(ManyPrograms(40)) {}
};

TEST_F(ManyProgramsTest, OnlyTheFirst32ProgramsHaveMasksAndValues)
{
    ASSERT_EQ(programs().Tree().ProgramCount(), 40);
    // Index 31 is the last program with a place in the block, so it has a box that can be checked.
    // From index 32 on the state is -1, which means no box rather than an unchecked one.
    EXPECT_EQ(GetNodeChecked(program(31)), 0);
    EXPECT_EQ(GetNodeChecked(program(32)), -1) << "no box past the block's programs";
    programs().Tree().Click(program(35)->child(3));
    EXPECT_FALSE(programs().Tree().IsScrambled(program(35)->child(3)));
    programs().Tree().Click(program(35));
    EXPECT_EQ(programs().Edit45->text(), "P36");
    EXPECT_TRUE(programs().edtEcmPid[0]->text().isEmpty()) << "no place in the block";
    // The PID is valid but belongs to program 36, which has no place. The comparison of the whole
    // block at the end shows that it was not written anywhere.
    TypeText(programs().edtEcmPid[0], "0123");
    leave(programs().edtEcmPid[0]);
    SetNodeChecked(program(31), true);

    const Bytes block = confirm();
    ASSERT_EQ(block.size(), 523u);
    // One stream a program shows: the first two programs keep the bits of
    // the streams they do not list now, as the unit holds them; the check
    // on program 32 sets the bit of its one stream.
    Bytes expected = StandAloneScramblerBlock();
    // The masks start 240 bytes into the block, so program 32 is at 271. Its only stream is bit 0,
    // and every other byte must equal what the unit holds.
    expected[240 + 31] |= 0x01;
    EXPECT_EQ(Bytes(block.begin() + 3, block.end()), expected);
}

TEST(StandAloneScramblerListRoomTest, AListPastTheRoomOf65ProgramsShowsNothing)
{
    // The two sizes on either side of the limit: 65 programs still fit and are shown, 66 leave the
    // tree empty and bring up one message.
    for (const int count : {65, 66}) {
        SCOPED_TRACE(count);
        // The script must exist before the fixture, because the fixture's constructor already
        // reads the list and may show the message.
        DialogScript dialogs;
        // Deriving from the fixture locally lets the loop build it with a different list each
        // time. The empty TestBody is there because the class is abstract without one.
        struct Fixture : ScramblerProgramsTest {
            explicit Fixture(int n) : ScramblerProgramsTest(ManyPrograms(n)) {}
            void TestBody() override {}
        } f(count);
        EXPECT_EQ(f.programs().Tree().ProgramCount(), count == 65 ? 65 : 0);
        // A list the page has no room for is a read that failed, and told.
        EXPECT_EQ(dialogs.messageTexts().size(), count == 65 ? 0 : 1);
        const Bytes block = f.confirm();
        ASSERT_EQ(block.size(), 523u);
        if (count == 66) {
            EXPECT_EQ(block[kMasks], 0x07) << "without a list the masks go back as read";
        }
    }
}

TEST_F(ScramblerProgramsTest, AFailedBlockReadAfterTheListKeepsTheMasksRead)
{
    // The list still comes whole, but the configuration reply is cut to its three command bytes.
    // The tree is therefore rebuilt while no new block arrives, and the masks can come only from
    // the earlier read.
    unit.AnswerAlso({0x47, 0x40, 0x03, 0x00}, {0x47, 0x40, 0x03});
    DialogScript dialogs;
    dialogs.answerModal(RunUntilClosed);
    page.BitBtn24->click();
    ASSERT_EQ(programs().Tree().ProgramCount(), 3);
    EXPECT_EQ(GetNodeChecked(program(0)), 1);
    const Bytes block = confirm();
    ASSERT_EQ(block.size(), 523u);
    EXPECT_EQ(block[kMasks], 0x07) << "the tree's fresh list does not clear what the unit scrambles";
    EXPECT_EQ(block[kMasks + 1], 0x06);
}

TEST_F(ScramblerProgramsTest, RefreshAndParseReadInsideTheProgressDialog)
{
    // The timeouts are shared by the whole process, so the destructor puts the defaults back. That
    // also happens when an ASSERT leaves the test early, and later tests do not inherit the
    // changed wait.
    struct ParseTimeoutScope {
        ParseTimeoutScope() { RunningPageTimeouts().scramblerParseTimeoutMs = kAnsweredWaitMs; }
        ~ParseTimeoutScope() { RunningPageTimeouts() = PageTimeouts{}; }
    } parseTimeout;
    struct Case {
        QPushButton* button;
        std::uint8_t listCommand;
        const char* firstName;
    };
    // Both buttons follow the same course but ask for the list with different commands, 0x02 for
    // Refresh and 0x01 for Parse. The first name differs by one space, which shows which of the
    // two lists filled the tree.
    for (const Case& c : {Case{page.BitBtn24, 0x02, "Prg Name: CCTV-1"}, Case{page.BitBtn22, 0x01, "Prg Name:CCTV-1"}}) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        unit.device().clearReceived();
        DialogScript dialogs;
        int barMaximum = 0;
        int timeoutMs = 0;
        std::size_t listsInside = 0;
        // The limits are read before the dialog runs, the requests are counted after it has run
        // but before the handler returns. A list request sent only after the dialog had gone would
        // leave listsInside at 0.
        dialogs.answerModal([&](QDialog& d) {
            auto& progress = dynamic_cast<TfrmProgress&>(d);
            barMaximum = progress.barMaximum();
            timeoutMs = progress.timeoutMs();
            const int result = RunUntilClosed(d);
            listsInside = sent({0x47, 0x40, c.listCommand}).size();
            return result;
        });
        c.button->click();
        EXPECT_EQ(barMaximum, 13);
        // The dialog allows one second more than the list's own wait.
        EXPECT_EQ(timeoutMs, kAnsweredWaitMs + 1000);
        EXPECT_EQ(listsInside, 1u);
        EXPECT_EQ(sent({0x47, 0x40, 0x03, 0x00}).size(), 1u);
        EXPECT_EQ(sent({0x47, 0x40, 0x07}).size(), 1u);
        ASSERT_EQ(programs().Tree().ProgramCount(), 3);
        EXPECT_EQ(program(0)->text(0), c.firstName);
        EXPECT_TRUE(c.button->isEnabled());
    }
}

TEST_F(ScramblerProgramsTest, EditCatAndPmtReadTheTableAndWriteItAfterOk)
{
    QTreeWidget* tree = page.TreeView4;
    {
        DialogScript dialogs;
        dialogs.acceptModal();
        tree->setCurrentItem(programs().Tree().Root());
        programs().pmiScramblerCat->trigger();
        // The write awaits no answer: it may still be on its way.
        ASSERT_TRUE(unit.device().waitForRequestsWith({0x47, 0x40, 0x09, 0x00, 0x01}, 1, std::chrono::seconds(5)));
        const std::vector<Bytes> writes = sent({0x47, 0x40, 0x09, 0x00, 0x01});
        ASSERT_EQ(writes.size(), 1u);
        // The five matched bytes are command and PID, here PID 1 for the CAT. They leave 188
        // bytes, the size of one transport packet.
        EXPECT_EQ(writes[0].size(), 193u);
    }
    {
        DialogScript dialogs;
        dialogs.acceptModal();
        tree->setCurrentItem(program(0));
        programs().pmiScramblerPmt->trigger();
        // No wait is needed for the read: its answer has to be there before the editor can open.
        // The write after OK has no answer, so that one is waited for.
        EXPECT_EQ(sent({0x47, 0x40, 0x08, 0x01, 0x00}).size(), 1u);
        EXPECT_EQ(dialogs.modalTitles(), QStringList{"PMT 0x0100"});
        EXPECT_TRUE(unit.device().waitForRequestsWith({0x47, 0x40, 0x09, 0x01, 0x00}, 1, std::chrono::seconds(5)));
    }
    {
        DialogScript dialogs;  // no dialog, no request
        unit.device().clearReceived();
        tree->setCurrentItem(program(0)->child(3));
        programs().pmiScramblerPmt->trigger();
        EXPECT_TRUE(unit.device().received().empty()) << "a stream line has no PMT line";
    }
    {
        DialogScript dialogs;
        // No reply will come, so the test would sit out the full wait. A tenth of a second is
        // enough to reach the error message, and no editor may open after it.
        programs().sectionTimeoutMs = 100;  // the unit keeps no PMT for Radio
        tree->setCurrentItem(program(2));
        programs().pmiScramblerPmt->trigger();
        EXPECT_EQ(dialogs.messageTexts(), QStringList{"通讯错误"});
        EXPECT_TRUE(dialogs.modalTitles().isEmpty());
    }
}

// The unit's table: its reply to a section read, behind the 10-byte header.
Bytes HeldSection(const HeadEndUnit& unit, std::uint16_t pid)
{
    // One buffer serves both ways: the request goes out from its first five bytes and the reply
    // overwrites it. A reply of ten bytes or fewer carries no table and gives an empty result,
    // which callers must check for.
    Bytes reply(2048, 0);
    const std::uint8_t request[] = {0x47, 0x40, 0x08, static_cast<std::uint8_t>(pid >> 8),
                                    static_cast<std::uint8_t>(pid)};
    std::copy(std::begin(request), std::end(request), reply.begin());
    const int n = UdpRequest(unit.ip(), unit.port(), reply.data(), static_cast<int>(reply.size()),
                             static_cast<int>(sizeof request), 3000);
    return n > 10 ? Bytes(reply.begin() + 10, reply.begin() + n) : Bytes{};
}

// Receivers take a table again only when its version moves: OK on a CAT or
// PMT whose bytes changed leaves the unit holding it at the next version; an
// untouched OK leaves the unit's table exactly as it was.
TEST_F(ScramblerProgramsTest, EditCatAndPmtStepTheVersionOfAChangedTableOnly)
{
    using Step = std::function<void(QDialog&)>;
    const auto pressOk = [](QDialog& d) { d.findChild<QPushButton*>("OKBtn")->click(); };
    const auto editFirstDescriptor = [](QDialog& d) {
        auto* tree = d.findChild<QTreeWidget*>("tvCat");
        // The form's first four top-level rows are not descriptors, so the first descriptor is row
        // 4.
        tree->setCurrentItem(tree->topLevelItem(4));
        d.findChild<QPushButton*>("btnEditDesc")->click();
    };
    const auto addDescriptor = [](QDialog& d) { d.findChild<QPushButton*>("btnAddDes")->click(); };
    // Builds the answer for the descriptor dialog. An empty PID leaves the fields as they opened.
    // The captures are copies, because the returned function runs long after this call has ended.
    const auto descriptorDialog = [](QString pid, bool ok) {
        return [=](QDialog& d) {
            auto& edit = dynamic_cast<TfrmEditDesc&>(d);
            if (!pid.isEmpty())
                edit.Fill({"9", {}, "B00", pid, {}});
            ok ? edit.btnOk->click() : edit.btnCancel->click();
            return d.result();
        };
    };
    struct Case {
        const char* name;
        std::uint16_t pid;  // 1: the CAT
        Step inForm;
        std::function<int(QDialog&)> descriptor;  // the descriptor dialog, when one opens
        int version;  // -1: the unit's table stays as it was
    };
    // All cases work on the same unit, so what one writes is what the next one reads. The three
    // CAT cases that change nothing come before the one that does.
    const Case cases[] = {
        {"CAT, OK untouched", 0x0001, pressOk, nullptr, -1},
        {"CAT, descriptor OK untouched", 0x0001, editFirstDescriptor, descriptorDialog({}, true), -1},
        {"CAT, descriptor edit cancelled", 0x0001, editFirstDescriptor, descriptorDialog("1FF1", false), -1},
        {"CAT, a new EMM PID", 0x0001, editFirstDescriptor, descriptorDialog("1FF1", true), 4},
        {"PMT, OK untouched", 0x0100, pressOk, nullptr, -1},
        {"PMT, a CA descriptor added", 0x0100, addDescriptor, descriptorDialog("1234", true), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes before = HeldSection(unit, c.pid);
        ASSERT_FALSE(before.empty());
        DialogScript dialogs;
        // The first answer handles the table form. Its step may open the descriptor dialog from
        // inside, and that takes the second answer in the queue. OK is pressed afterwards unless
        // the step already closed the form with it.
        dialogs.answerModal([&](QDialog& d) {
            c.inForm(d);
            if (d.result() != QDialog::Accepted)
                pressOk(d);
            return d.result();
        });
        if (c.descriptor)
            dialogs.answerModal(c.descriptor);
        // The write of the case before has the same command and often the same PID, so it would
        // satisfy the wait below at once.
        unit.device().clearReceived();
        page.TreeView4->setCurrentItem(c.pid == 1 ? programs().Tree().Root() : program(0));
        (c.pid == 1 ? programs().pmiScramblerCat : programs().pmiScramblerPmt)->trigger();
        const Bytes write = {0x47, 0x40, 0x09, static_cast<std::uint8_t>(c.pid >> 8), static_cast<std::uint8_t>(c.pid)};
        // An untouched OK sends a write too. The table is read back only after the write has
        // arrived, since reading earlier would return the old table and prove nothing.
        ASSERT_TRUE(unit.device().waitForRequestsWith(write, 1, std::chrono::seconds(5)));
        const Bytes after = HeldSection(unit, c.pid);
        ASSERT_FALSE(after.empty());
        if (c.version < 0) {
            EXPECT_EQ(after, before);
            continue;
        }
        // section_length counts the bytes after the first three, so the whole section is that
        // value plus PSI_HEADER_SIZE. This is checked first because the CRC is looked up through
        // the same length.
        ASSERT_EQ(after.size(), std::size_t{psi_get_length(after.data())} + PSI_HEADER_SIZE);
        EXPECT_TRUE(psi_check_crc(after.data()));
        EXPECT_TRUE(c.pid == 1 ? cat_validate(after.data()) : pmt_validate(after.data()));
        EXPECT_EQ(psi_get_version(after.data()), c.version);
        if (c.pid == 1) {
            EXPECT_EQ(desc09_get_pid(cat_get_descl_const(after.data())), 0x1FF1);
        }
    }
}

// A program list of two datagrams that came swapped is refused: the tree
// stays empty, Refresh and Parse Prg say the list did not come, and Confirm
// then sends the unit's block as it was read. Clean: the forty programs, no word.
TEST_F(ManyProgramsTest, AProgramListThatDidNotComeWholeIsTold)
{
    struct ParseTimeoutScope {
        ParseTimeoutScope() { RunningPageTimeouts().scramblerParseTimeoutMs = kAnsweredWaitMs; }
        ~ParseTimeoutScope() { RunningPageTimeouts() = PageTimeouts{}; }
    } parseTimeout;
    // Stands between unit and page and decides how replies are delivered. With no fault set they
    // pass as they are, with Swap the two datagrams of the long list change places.
    WireFaults wire(std::chrono::milliseconds(0));
    unit.SetJudge(&wire);
    struct Case {
        const char* what;
        QPushButton* button;
        std::optional<WireFault> fault;
        int programs;
        QStringList messages;
    };
    const Case cases[] = {
        {"Refresh, clean wire", page.BitBtn24, std::nullopt, 40, {}},
        {"Refresh, swapped", page.BitBtn24, WireFault::Swap, 0, {"getting failure"}},
        {"Parse Prg, clean wire", page.BitBtn22, std::nullopt, 40, {}},
        {"Parse Prg, swapped", page.BitBtn22, WireFault::Swap, 0, {"getting failure"}},
    };
    // A clean case comes before each swapped one, so the tree holds forty programs when the bad
    // list arrives. A count of 0 then shows that the old list was cleared and not merely never
    // filled.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogScript dialogs;
        dialogs.answerModal(RunUntilClosed);
        wire.Set(c.fault);
        c.button->click();
        EXPECT_EQ(programs().Tree().ProgramCount(), c.programs);
        EXPECT_EQ(dialogs.messageTexts(), c.messages);
        if (c.fault) {
            // With an empty tree there are no boxes to build masks from, so Confirm must fall back
            // on the masks as read instead of sending zeros.
            const Bytes block = confirm();
            ASSERT_EQ(block.size(), 523u);
            EXPECT_EQ(Bytes(block.begin() + 3, block.end()), StandAloneScramblerBlock());
        }
    }
    unit.SetJudge(nullptr);
}
