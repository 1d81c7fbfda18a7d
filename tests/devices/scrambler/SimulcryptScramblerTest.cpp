/*
 * Drives the scrambler page against an emulated head-end unit and checks both what the controls
 * show and the exact bytes the unit receives. The fixture builds the unit, an owner frame holding
 * its address, and the page; a test then presses Refresh, edits controls, presses Confirm and
 * picks the block out of the recorded requests. Confirm builds on the block last read, so a test
 * that writes has to read first. The block holds four channel records of 284 bytes, then from byte
 * 1136 one four-byte stream mask for each of 32 programs. AC tables travel separately, with
 * commands of their own. The tests of SimulcryptProgramTree alone need no unit.
 */
#include "devices/ipqam/IpqamMembers.h"
#include "devices/ipqam/MuxProgramRows.h"
#include "devices/scrambler/D70ChannelPage.h"
#include "devices/scrambler/SimulcryptProgramTree.h"
#include "devices/scrambler/TfmD91Scrambler.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "frames/TfmDev.h"
#include "support/HeadEndEmulator.h"
#include "support/RecordNameCases.h"
#include "support/RequestsSent.h"
#include "support/TestWaits.h"
#include "support/emulator/IpqamRemux.h"
#include "support/qt/DialogScript.h"
#include "widgets/TIPEdit.h"
#include "widgets/TYesNoShape.h"
#include "widgets/dialogs/TAboutBox10.h"
#include "widgets/dialogs/TAboutBox11.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vek;
using namespace vek::test;

namespace {

// The page takes its unit's address from its owner frame, so the tests need a frame they can point
// at the emulator. DevType comes from the argument, which lets one class serve each type byte a
// test asks for.
class SimulcryptOwnerFrame : public TfmDev {
public:
    explicit SimulcryptOwnerFrame(int typeCode) : TfmDev(nullptr) { DevType = typeCode; }
};

// Reads a number of width bytes, high byte first: 0x0F 0xA0 at width 2 gives 4000. Only a pointer
// goes on to LoadUInt, not the length, so callers assert the block's size before they use this.
std::uint32_t BeAt(const Bytes& b, std::size_t at, std::size_t width)
{
    return LoadUInt(b.data() + at, width, ByteOrder::BigEndian);
}

}  // namespace

// Nothing exists until a test calls Start, because type byte, card and output differ from test to
// test. The helpers below use unit or page directly and may be called only after it.
class SimulcryptScramblerTest : public ::testing::Test {
protected:
    // The AC table is kept outside the page, so rows read in one test would still be there for the
    // next one unless cleared.
    void SetUp() override { SharedAcTable().clear(); }
    void TearDown() override
    {
        // The page goes before the table is cleared, so no live page is left over a table emptied
        // behind its back.
        page.reset();
        SharedAcTable().clear();
    }

    // A test may call this again for another round: it then gets a fresh unit, and nothing written
    // in the round before remains. The shared AC table is not reset here, so loops that depend on
    // it clear it themselves. The assertion leaves only this function, not the test that called
    // it.
    void Start(int type, int card = 1, int output = 1)
    {
        this->type = type;
        UnitProfile profile = HeadEndUnit::Newer(type);
        // The unit is built from the profile, so the remux part has to be added before that.
        AddIpqamRemux(profile);
        unit = std::make_unique<HeadEndUnit>(profile);
        frame = std::make_unique<SimulcryptOwnerFrame>(type);
        frame->SetAddress(unit->ip(), unit->port());
        // The factory chooses the page by the member the type byte stands for. Should it return
        // another kind of page, the cast gives null and the assertion stops here, before the page
        // is used.
        page.reset(dynamic_cast<TfmD91Scrambler*>(CreateRemuxScrambler(IpqamMemberOf(type), nullptr)));
        ASSERT_TRUE(page);
        page->LoadCaptions();
        page->SetOwnerFrame(frame.get());
        // Card and output become bytes 3 and 4 of the requests the page sends, so they are set
        // before the first Refresh.
        page->SetCard(card);
        page->SetOutput(output);
        page->Block().Exchange().getTimeoutMs = kAnsweredWaitMs;
        page->Block().Exchange().setTimeoutMs = kAnsweredWaitMs;
        page->statusTimeoutMs = page->programTimeoutMs = page->acPieceTimeoutMs = kAnsweredWaitMs;
    }
    // A silent unit is waited for briefly; an answering one with a wide margin.
    void Silence(bool silent = true)
    {
        unit->SetSilent(silent);
        // Only the timeouts for reading are switched; setTimeoutMs stays as Start set it. With 50
        // ms a test of a missing reply ends quickly, while the wide margin keeps a slow machine
        // from failing the others.
        const int ms = silent ? 50 : kAnsweredWaitMs;
        page->Block().Exchange().getTimeoutMs = ms;
        page->statusTimeoutMs = page->programTimeoutMs = page->acPieceTimeoutMs = ms;
    }

    // Gives whole requests, header included, in the order the unit recorded them. A request counts
    // only with the lead byte 0x47, the type of the last Start and the given command. Shorter ones
    // are skipped before their bytes are looked at.
    std::vector<Bytes> Sent(int command) const
    {
        std::vector<Bytes> out;
        for (const auto& r : unit->device().received())
            if (r.bytes.size() >= 3 && r.bytes[0] == 0x47 && r.bytes[1] == type && r.bytes[2] == command)
                out.push_back(r.bytes);
        return out;
    }
    // The block of the last Confirm, without its header.
    Bytes Written() const
    {
        // The header is five bytes: 0x47, type, command, card and output. With no 0x1D recorded
        // the result is empty, so tests assert the size before they index into it.
        const auto sets = Sent(0x1D);
        return sets.empty() ? Bytes{} : Bytes(sets.back().begin() + 5, sets.back().end());
    }
    // Puts program i of input channel ch on output 1 of card 1.
    void Select(int ch, int i)
    {
        // Programs count from 0 here and from 1 on the wire: Select(1, 1) for type 0x91 sends 47
        // 91 0C 01 01 01 02. Only these 7 bytes are the request; the rest of the array is room.
        std::uint8_t request[16] = {0x47, std::uint8_t(type), 0x0C, 1, 1, std::uint8_t(ch), std::uint8_t(i + 1)};
        ASSERT_GT(UdpRequest(unit->ip(), unit->port(), request, sizeof request, 7, kAnsweredWaitMs), 0);
    }
    // Programs count from 0, but channels in Ch count from 1: Ch(1) belongs to cbAcIndex[0],
    // edtEcmPid[0] and the record at byte 0 of the block, Ch(2) to index 1 and byte 284.
    QTreeWidgetItem* ProgramNode(int j) const { return page->Programs().Program(j); }
    D70ChannelPage* Ch(int n) const { return page->Channel(n); }

    // Members are destroyed in reverse order, so page stays last: it holds a plain pointer to
    // frame and talks to unit.
    int type = 0;
    std::unique_ptr<HeadEndUnit> unit;
    std::unique_ptr<SimulcryptOwnerFrame> frame;
    std::unique_ptr<TfmD91Scrambler> page;
};

// One page class serves several type bytes, and the type must appear in each request. Card 2 and
// output 3 differ from the defaults and from each other, so swapped or fixed bytes would show.
// Comparing whole lists also proves that one Refresh sends each of these commands exactly once.
TEST_F(SimulcryptScramblerTest, EveryScramblerMemberGetsThePageWithItsTypeByte)
{
    for (int t : {0x91, 0x4A, 0x4D, 0x4F}) {
        SCOPED_TRACE(t);
        Start(t, 2, 3);
        page->btnRefresh->click();
        EXPECT_EQ(Sent(0x1C), (std::vector<Bytes>{B({0x47, t, 0x1C, 2, 3})}));
        EXPECT_EQ(Sent(0x1E), (std::vector<Bytes>{B({0x47, t, 0x1E, 2, 3})}));
        EXPECT_EQ(Sent(0x13), (std::vector<Bytes>{B({0x47, t, 0x13, 2, 3})}));
        EXPECT_EQ(Ch(1)->edtEcmgIp->text(), "10.1.2.3");
    }
}

TEST_F(SimulcryptScramblerTest, RefreshShowsTheBlockTheProgramsTheAcTableAndTheMasks)
{
    Start(0x91);
    EXPECT_FALSE(page->btnConfirm->isEnabled()) << "nothing read yet";
    page->btnRefresh->click();

    EXPECT_EQ(Ch(1)->edtEcmgIp->text(), "10.1.2.3");
    EXPECT_EQ(Ch(2)->edtEcmgIp->text(), "10.1.2.4");
    EXPECT_EQ(Ch(1)->edtSuper_CAS_ID->text(), "4AD10000");
    EXPECT_EQ(Ch(1)->edtEcmgPort->text(), "2000");
    EXPECT_EQ(Ch(1)->edtEcmChId->text(), "1");
    EXPECT_EQ(Ch(1)->edtEmmPid->text(), "100") << "no leading zeros on read";
    EXPECT_EQ(Ch(1)->cbEmmgCommType->currentIndex(), 1);
    EXPECT_EQ(Ch(1)->edtEmmgUdpPort->text(), "3000");
    EXPECT_EQ(Ch(1)->cbProtocol_version->currentText(), "3") << "the unit's version shows";
    EXPECT_TRUE(Ch(1)->cbEnable->isChecked());
    EXPECT_FALSE(Ch(2)->cbEnable->isChecked());
    // An AC choice list can be used only while its channel is enabled: channel 1 is on and channel
    // 2 is off, so the first is open and the second shut.
    EXPECT_TRUE(page->cbAcIndex[0]->isEnabled());
    EXPECT_FALSE(page->cbAcIndex[1]->isEnabled());
    EXPECT_EQ(page->edtCryptoPeriod->text(), "10");
    EXPECT_EQ(page->edtScramblerOutputStream->text(), "38.5");
    EXPECT_EQ(page->edtScramblerIp->GetIP(), 0xC0A80101u);
    EXPECT_TRUE(page->btnConfirm->isEnabled());

    QTreeWidgetItem* p0 = ProgramNode(0);
    ASSERT_NE(p0, nullptr);
    EXPECT_EQ(p0->text(0), "Prg Name: CH1 Program 1");
    // The first three children are information lines and the streams follow, so stream s is child
    // 3 + s. Five children mean two streams.
    ASSERT_EQ(p0->childCount(), 5);
    EXPECT_EQ(p0->child(0)->text(0), "Program Select03F3");
    EXPECT_EQ(p0->child(1)->text(0), "PMT PID: 0x0120");
    EXPECT_EQ(p0->child(2)->text(0), "PCR PID:0x0121");
    EXPECT_TRUE(p0->child(3)->text(0).endsWith(": 0x121"));
    // Bit s of a program's mask belongs to stream s. Mask 1 therefore checks child 3 and leaves
    // child 4 clear.
    EXPECT_EQ(p0->child(3)->checkState(0), Qt::Checked) << "mask 1: stream 0";
    EXPECT_EQ(p0->child(4)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(p0->checkState(0), Qt::Unchecked) << "not every stream scrambled";

    EXPECT_EQ(page->AcTable(), (std::vector<AcRow>{{"0", "AB", "1122"}}));
    ASSERT_EQ(page->cbAcIndex[0]->count(), 1);
    EXPECT_EQ(page->cbAcIndex[0]->itemText(0), "AB");
    EXPECT_EQ(page->cbAcIndex[0]->currentIndex(), 0) << "program 0 chose entry 0";
    EXPECT_EQ(page->edtEcmPid[0]->text(), "0200");
    EXPECT_EQ(page->edtEcmId[0]->text(), "0001");
    EXPECT_EQ(page->Edit45->text(), "CH1 Program 1");
}

// The page reads through its owner frame's address: the frame's change of
// unit blanks the block and sends nothing of it; the same unit again keeps it.
TEST_F(SimulcryptScramblerTest, TheOwnerFramesChangeOfUnitBlanksTheBlockAndTheSameUnitKeepsIt)
{
    Start(0x91);
    page->btnRefresh->click();
    frame->SetAddress(unit->ip(), unit->port());
    EXPECT_EQ(Ch(1)->edtEcmgIp->text(), "10.1.2.3") << "the same unit";
    EXPECT_EQ(page->edtCryptoPeriod->text(), "10");

    // A different port alone counts as another unit, even at the same IP. The block read from the
    // old one must not be written to the new one, so it is forgotten and Confirm has nothing to
    // build on.
    frame->SetAddress(unit->ip(), unit->port() + 1);
    EXPECT_EQ(Ch(1)->edtEcmgIp->text(), "");
    EXPECT_EQ(page->edtCryptoPeriod->text(), "");
    EXPECT_FALSE(page->Block().HasLastRead());
    page->btnConfirm->click();
    EXPECT_TRUE(Sent(0x1D).empty());
}

// Some bytes of the block have no control on the page. They must return exactly as read, so
// Confirm has to change a copy of the last block rather than build one from zeros.
TEST_F(SimulcryptScramblerTest, ConfirmSendsTheControlsAndKeepsWhatNoControlOwns)
{
    Start(0x91);
    page->btnRefresh->click();
    // The IP box holds the first octet in the highest byte, so 0x0A010203 goes out as the bytes
    // 10, 1, 2, 3.
    page->edtScramblerIp->SetIP(0x0A010203);
    page->edtScramblerOutputStream->setText("38.5");
    Ch(2)->edtEcmgPort->setText("4000");
    Ch(1)->edtEmmgUdpPort->setText("3001");
    page->btnConfirm->click();

    const Bytes b = Written();
    ASSERT_EQ(b.size(), TfmD91Scrambler::kBlockSize);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 4), (Bytes{10, 1, 2, 3})) << "ECMG address first octet first";
    EXPECT_EQ(Bytes(b.begin() + 1272, b.end()), (Bytes{10, 1, 2, 3})) << "scrambler address first octet first";
    // The box shows the rate in Mbps and the block carries a thousand times that: 38.5 becomes
    // 38500.
    EXPECT_EQ(BeAt(b, 1268, 4), 38500u);
    EXPECT_EQ(BeAt(b, 284 + 8, 2), 4000u);
    // Bytes 14 and 15 carry one EMMG port for both modes, and byte 20 tells which. With mode 1 the
    // number is taken from the UDP box.
    EXPECT_EQ(BeAt(b, 14, 2), 3001u) << "UDP mode: the UDP box's port";
    EXPECT_EQ(b[20], 1);
    // Checked in all four records, since a slip in the 284-byte step would first show in a later
    // channel.
    for (std::size_t c = 0; c < 4; ++c) {
        const std::size_t r = 284 * c;
        EXPECT_EQ(b[r + 16], 0xA5) << c;
        EXPECT_EQ(b[r + 19], 0x5A) << c;
        EXPECT_EQ(b[r + 22], 3) << "the unit's protocol version " << c;
        EXPECT_EQ(b[r + 23], 0xC3) << c;
        EXPECT_EQ(b[r + 283], 0x77) << c;
    }
    EXPECT_EQ(BeAt(b, 1136, 4), 1u) << "the shown mask";

    // The unit kept it: a second read shows it.
    page->btnRefresh->click();
    EXPECT_EQ(page->edtScramblerIp->GetIP(), 0x0A010203u);
    EXPECT_EQ(Ch(2)->edtEcmgPort->text(), "4000");
}

TEST_F(SimulcryptScramblerTest, NothingIsSentBeforeARead_AndAFieldThatDoesNotConvertSendsNothing)
{
    Start(0x4A);
    DialogScript dialogs;
    Silence();
    page->btnRefresh->click();
    EXPECT_FALSE(page->btnConfirm->isEnabled());
    // Qt ignores click() on a disabled button, so this press reaches no handler.
    page->btnConfirm->click();
    EXPECT_TRUE(Sent(0x1D).empty());
    EXPECT_EQ(Ch(1)->edtEcmgIp->text(), "") << "a failed read fills in nothing";
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});

    Silence(false);
    page->btnRefresh->click();
    // Each text fails in its own way: an address of three octets, a port above 65535 and an empty
    // number. The old text is put back after each, so that the next round is refused for its own
    // field alone.
    for (const auto& [box, text] : {std::pair{Ch(3)->edtEcmgIp, "10.1.2"}, std::pair{Ch(1)->edtEcmgPort, "70000"},
                                    std::pair{page->edtCryptoPeriod, ""}}) {
        const QString kept = box->text();
        box->setText(text);
        page->btnConfirm->click();
        EXPECT_TRUE(Sent(0x1D).empty()) << text;
        box->setText(kept);
    }
    // One message from the failed Refresh and one from each of the three refused Confirms.
    EXPECT_EQ(dialogs.messageTexts().size(), 4);

    // Another output's block never goes to this one.
    page->SetOutput(2);
    EXPECT_FALSE(page->btnConfirm->isEnabled());
}

// A second Refresh gets the programs but loses the block: the refilled tree
// must show the masks Confirm builds on, not every stream clear.
TEST_F(SimulcryptScramblerTest, ARefreshThatLosesTheBlockKeepsTheMasksItShows)
{
    Start(0x91);
    page->btnRefresh->click();
    ASSERT_EQ(ProgramNode(0)->child(3)->checkState(0), Qt::Checked);

    // Drops only requests that start with the block read command, so the other reads of the same
    // Refresh are still answered. The unit keeps a pointer to this local object, which is why the
    // judge is taken off again before the test can return.
    PrefixLoss blockLost(B({0x47, 0x91, 0x1C}));
    unit->SetJudge(&blockLost);
    page->Block().Exchange().getTimeoutMs = 50;
    DialogScript dialogs;
    page->btnRefresh->click();
    unit->SetJudge(nullptr);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
    ASSERT_GT(page->Programs().ProgramCount(), 0) << "the programs came";
    EXPECT_EQ(ProgramNode(0)->child(3)->checkState(0), Qt::Checked) << "mask 1: stream 0";
    // Calls the handler directly, so the write does not depend on whether the button is enabled
    // after the failed read.
    page->btnConfirmClick();
    const Bytes b = Written();
    ASSERT_EQ(b.size(), TfmD91Scrambler::kBlockSize) << "the kept block goes back";
    EXPECT_EQ(BeAt(b, 1136, 4), 1u) << "the unit's mask, not 0";
}

// A program's box means different things after a click and after a read. While the operator edits,
// one checked stream is enough to check it; after a Refresh it is checked only if all its streams
// are. What goes to the unit is the stream boxes, one bit each.
TEST_F(SimulcryptScramblerTest, ProgramAndStreamBoxesFollowEachOtherAndMakeTheMasks)
{
    Start(0x91);
    Select(1, 1);
    Select(2, 0);
    page->btnRefresh->click();
    ASSERT_EQ(page->Programs().ProgramCount(), 3);

    ProgramNode(1)->setCheckState(0, Qt::Checked);  // the operator's click on the program's box
    EXPECT_EQ(ProgramNode(1)->child(3)->checkState(0), Qt::Checked);
    EXPECT_EQ(ProgramNode(1)->child(4)->checkState(0), Qt::Checked);
    ProgramNode(2)->child(4)->setCheckState(0, Qt::Checked);  // one stream checks its program
    EXPECT_EQ(ProgramNode(2)->checkState(0), Qt::Checked);
    ProgramNode(0)->child(3)->setCheckState(0, Qt::Unchecked);  // the last checked stream clears it
    EXPECT_EQ(ProgramNode(0)->checkState(0), Qt::Unchecked);

    page->btnConfirm->click();
    const Bytes b = Written();
    ASSERT_EQ(b.size(), TfmD91Scrambler::kBlockSize);
    // Program j's mask stands at 1136 + 4 * j. Program 0 has lost its only checked stream and
    // gives 0, program 1 has both and gives 1 + 2 = 3, and program 2 has only its second stream
    // and gives 2.
    EXPECT_EQ(BeAt(b, 1136, 4), 0u);
    EXPECT_EQ(BeAt(b, 1140, 4), 3u);
    EXPECT_EQ(BeAt(b, 1144, 4), 2u);

    page->btnRefresh->click();
    EXPECT_EQ(ProgramNode(1)->checkState(0), Qt::Checked) << "all streams scrambled";
    EXPECT_EQ(ProgramNode(2)->checkState(0), Qt::Unchecked) << "one of two";
}

TEST_F(SimulcryptScramblerTest, OnlyThe32ProgramsTheBlockHoldsAreShownWithANote)
{
    Start(0x91);
    page->btnRefresh->click();
    EXPECT_TRUE(page->lblProgramLimit->isHidden());
    // Each call adds another entry even for the same input program, so the one already there plus
    // 32 make 33.
    for (int i = 0; i < 32; ++i)
        Select(1, 1);
    // The first Refresh has asked for programs too; without this its requests would be counted
    // with those of the second.
    unit->device().clearReceived();
    page->btnRefresh->click();
    EXPECT_EQ(page->Programs().ProgramCount(), 32);
    EXPECT_EQ(Sent(0x14).size(), 32u) << "program 33 has no place in the block: not read";
    EXPECT_FALSE(page->lblProgramLimit->isHidden());
    EXPECT_TRUE(page->lblProgramLimit->text().contains("33"));
}

// The program name is record text, one byte a character: the tree and the
// name box show it as the program dialog does.
TEST(SimulcryptProgramTree, ShowsRecordNamesAsTheProgramDialogDoes)
{
    for (const RecordNameCase& c : RecordNameCases()) {
        SCOPED_TRACE(c.what);
        const MuxProgramRecord r = RecordNamed(c.bytes);
        // Checks the program dialog's text first, so that a wrong expectation in the case table is
        // not taken for a fault of the tree.
        ASSERT_EQ(MuxProgramInfoRows(r, MuxRecordLayout::A)[0].value, c.shown);
        QTreeWidget view;
        SimulcryptProgramTree tree(&view, false);
        tree.Fill({r});
        ASSERT_EQ(tree.ProgramCount(), 1);
        EXPECT_EQ(tree.Program(0)->text(0), "Prg Name: " + c.shown);
        EXPECT_EQ(tree.ProgramName(0), c.shown);
    }
}

TEST_F(SimulcryptScramblerTest, ProgramRowsStoreIntoTheSelectedProgramOfTheirChannelOnly)
{
    Start(0x91);
    Select(1, 1);
    page->btnRefresh->click();
    // setChecked does not emit clicked, so the handler is called by hand to let the page follow
    // the new state. Without it the AC lists of channels not enabled by the unit could stay shut.
    for (int c = 0; c < 4; ++c) {
        Ch(c + 1)->cbEnable->setChecked(true);
        page->cbEnableClick(c + 1);
    }
    DialogScript dialogs;
    page->PrgTree->setCurrentItem(ProgramNode(1)->child(1));  // a line selects its program
    EXPECT_EQ(page->SelectedProgramIndex(), 1);
    page->PrgTree->setCurrentItem(ProgramNode(1));
    page->cbAcIndex[1]->setCurrentIndex(0);
    // Index 0 comes first so that going to -1 is a real change: a combo box signals only when its
    // index differs from before. No choice is stored as 255.
    page->cbAcIndex[0]->setCurrentIndex(0);
    page->cbAcIndex[0]->setCurrentIndex(-1);
    page->edtEcmPid[0]->setText("1F");
    page->edtEcmPidExit(0);
    page->edtEcmPid[2]->setText("1F");
    page->edtEcmPidExit(2);
    // 0x2000 is one above the highest PID, 0x1FFF. The leave check warns and stores nothing, so
    // the block keeps the value read.
    page->edtEcmPid[3]->setText("2000");
    page->edtEcmPidExit(3);
    page->edtEcmId[2]->setText("ABCD");
    page->edtEcmIdExit(2);
    EXPECT_EQ(page->edtEcmPid[0]->text(), "001F") << "channels 1 and 2 pad";
    EXPECT_EQ(page->edtEcmPid[2]->text(), "1F") << "channels 3 and 4 keep the text";
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Range Hex(0--1fff)"});

    // With the root selected the boxes store nothing.
    page->PrgTree->setCurrentItem(page->Programs().Root());
    // The root belongs to no program and gives -1. The edits that follow must be dropped, not
    // stored through that index or into the program selected before.
    EXPECT_EQ(page->SelectedProgramIndex(), -1);
    page->edtEcmId[0]->setText("EEEE");
    page->edtEcmIdExit(0);
    page->cbAcIndex[3]->setCurrentIndex(0);

    page->btnConfirm->click();
    const Bytes b = Written();
    ASSERT_EQ(b.size(), TfmD91Scrambler::kBlockSize);
    // In a channel's record the ECM IDs start at 24 and the ECM PIDs at 88, two bytes a program,
    // and the AC choices at 152, one byte a program. For program 1 of channel 3 the PID is thus at
    // 284 * 2 + 88 + 2 = 658.
    EXPECT_EQ(b[284 * 0 + 152 + 1], 255) << "cleared: none";
    EXPECT_EQ(b[284 * 1 + 152 + 1], 0);
    EXPECT_EQ(b[284 * 3 + 152 + 1], 255) << "as read; the root stored nothing";
    EXPECT_EQ(BeAt(b, 284 * 0 + 88 + 2, 2), 0x1Fu);
    EXPECT_EQ(BeAt(b, 284 * 2 + 88 + 2, 2), 0x1Fu);
    EXPECT_EQ(BeAt(b, 284 * 3 + 88 + 2, 2), 0u) << "refused: kept";
    EXPECT_EQ(BeAt(b, 284 * 2 + 24 + 2, 2), 0xABCDu);
    EXPECT_EQ(BeAt(b, 284 * 1 + 24 + 2, 2), 0u) << "another channel's array untouched";
    EXPECT_EQ(BeAt(b, 284 * 0 + 24 + 0, 2), 0x0001u) << "program 0 untouched";
}

TEST_F(SimulcryptScramblerTest, StatusShowsTheShownChannelsLampsAndTheInputRate)
{
    Start(0x91);
    page->btnRefresh->click();
    Ch(3)->cbEnable->setChecked(true);
    Ch(3)->cbEmmgCommType->setCurrentIndex(0);
    // Mode 0 takes the port from the TCP box, so that box needs a valid number or Confirm would
    // refuse the page.
    Ch(3)->edtEmmgTcpPort->setText("3000");
    page->btnConfirm->click();  // channel 3 on: its ECMG is up, by TCP its EMMG not

    struct Case {
        int tab;
        bool ecmg;
        bool emmg;
    };
    // One pair of lamps serves whichever channel's tab is open, so each tab change is followed by
    // a new status read. Channel 2 is off and shows both lamps red.
    for (const Case& c : {Case{0, true, true}, Case{1, false, false}, Case{2, true, false}}) {
        page->pgc->setCurrentIndex(c.tab);
        page->RefreshStatus();
        EXPECT_EQ(page->shpEcmg1->brushColor(), c.ecmg ? QColor(0, 128, 0) : QColor(255, 0, 0)) << c.tab;
        EXPECT_EQ(page->shpEmmg1->brushColor(), c.emmg ? QColor(0, 128, 0) : QColor(255, 0, 0)) << c.tab;
        EXPECT_EQ(page->lblEcmg1->text(), QStringLiteral("ECMG%1").arg(c.tab + 1));
    }
    EXPECT_EQ(page->Programs().Root()->text(0), "ASI IN (38.5 Mbps)");

    // Without a reply the lamps fall back to red, as nothing is known to be up, while the rate
    // keeps its last value until Reset sets it to 0.
    Silence();
    page->RefreshStatus();
    EXPECT_EQ(page->shpEcmg1->brushColor(), QColor(255, 0, 0));
    EXPECT_EQ(page->Programs().Root()->text(0), "ASI IN (38.5 Mbps)") << "no reply: the rate stays";
    page->Reset(true);
    EXPECT_EQ(page->Programs().Root()->text(0), "ASI IN (0 Mbps)");
}

TEST_F(SimulcryptScramblerTest, AcTableConfirmedInTheDialogGoesToTheUnitAndComesBack)
{
    Start(0x91, 1, 2);
    page->btnRefresh->click();
    DialogScript dialogs;
    // Runs in place of the operator once the dialog opens. The cast to a reference throws if some
    // other dialog appears, so a wrong one cannot pass unnoticed.
    dialogs.answerModal([](QDialog& d) {
        auto& box = dynamic_cast<TAboutBox10&>(d);
        box.SetRows({{"0", "AB", "1122"}, {"1", "Gold", "a0"}});
        box.btnConfirm->click();
        return box.result();
    });
    page->btnTableAC->click();
    // The upload awaits no reply: the unit may still be taking it.
    ASSERT_TRUE(unit->device().waitForRequestsWith(B({0x47, 0x91, 0x1F}), 1, std::chrono::seconds(10)));
    // After card, output and the bytes 0, 0, 1, each entry is its index, the name's length, the
    // name, the data's length and the data. The text "1122" becomes the two bytes 0x11 0x22, so
    // its length is 2.
    EXPECT_EQ(Sent(0x1F), (std::vector<Bytes>{B({0x47, 0x91, 0x1F, 1, 2, 0, 0, 1, 0, 2, 'A', 'B', 2, 0x11, 0x22, 1,
                                                  4, 'G', 'o', 'l', 'd', 1, 0xA0})}));
    // The choice lists take the new rows straight after the upload, without a Refresh, and for
    // channels that are not enabled too.
    EXPECT_EQ(page->cbAcIndex[2]->count(), 2);

    // Emptied so that the rows compared below can only have come from the unit. The data typed as
    // "a0" returns as "A0", because it travels as a byte and is written out again in capitals.
    page->AcTable().clear();
    page->btnRefresh->click();
    EXPECT_EQ(page->AcTable(), (std::vector<AcRow>{{"0", "AB", "1122"}, {"1", "Gold", "A0"}}));
    EXPECT_EQ(page->cbAcIndex[0]->itemText(1), "Gold");
}

// The AC table read for one output is that output's: once the page turns to
// another output or card whose table did not come, the dialog is not offered
// and nothing goes there (an empty upload would wipe the unit's own entries
// and re-point every program's AC choice); the operator is told why. Read
// there, the table read goes back where it came from.
TEST_F(SimulcryptScramblerTest, AnotherOutputOrCardIsSentNoneOfTheAcTableReadBefore)
{
    struct Case {
        const char* name;
        int card;
        int output;
        bool readThere;  // the new output's download answered
    };
    for (const Case c : {Case{"same output", 1, 1, false}, Case{"output 2", 1, 2, false},
                         Case{"card 2", 2, 1, false}, Case{"output 2 read", 1, 2, true}}) {
        SCOPED_TRACE(c.name);
        SharedAcTable().clear();
        Start(0x91);
        page->btnRefresh->click();
        ASSERT_EQ(page->AcTable(), (std::vector<AcRow>{{"0", "AB", "1122"}}));
        page->SetCard(c.card);
        page->SetOutput(c.output);
        if (c.readThere)
            page->btnRefresh->click();
        // Silenced only after the reads are done. The emulator still records what arrives, and the
        // upload awaits no reply, so it can be checked all the same.
        Silence();
        // Where no table was read, an offered dialog would be one no script answers.
        const bool read = (c.card == 1 && c.output == 1) || c.readThere;
        std::size_t offered = 0;
        DialogScript dialogs;
        if (read)
            dialogs.answerModal([&offered](QDialog& d) {
                auto& box = dynamic_cast<TAboutBox10&>(d);
                offered = box.Rows().size();
                box.btnConfirm->click();
                return box.result();
            });
        page->btnTableAC->click();
        if (read) {
            EXPECT_EQ(offered, 1u);
            ASSERT_TRUE(unit->device().waitForRequestsWith(B({0x47, 0x91, 0x1F}), 1, std::chrono::seconds(10)));
            const Bytes sent = Sent(0x1F).back();
            // Bytes 3 and 4 are the target. They must name the card and output now chosen, which
            // by this point are also those the table was read from.
            EXPECT_EQ(Bytes(sent.begin() + 3, sent.begin() + 5), B({c.card, c.output}));
            const Bytes row = B({'A', 'B', 2, 0x11, 0x22});
            EXPECT_NE(std::search(sent.begin(), sent.end(), row.begin(), row.end()), sent.end())
                << "the table read goes back where it was read";
            EXPECT_TRUE(dialogs.messageTexts().isEmpty());
        } else {
            EXPECT_TRUE(Sent(0x1F).empty()) << "an AC table went to an output whose own was never read";
            EXPECT_EQ(dialogs.messageTexts(), QStringList{QString::fromStdString(Msg(MsgId::GettingFailure))});
        }
        // The page goes before the next Start replaces the frame it points to and the unit it
        // reads from.
        page.reset();
        unit.reset();
    }
}

// A download that failed leaves the output's table unread, though the page
// keeps showing the rows read before: the unit may hold others by now, and a
// Set of the rows shown would overwrite them.
TEST_F(SimulcryptScramblerTest, AfterAFailedAcDownloadTheTableShownIsNotSetBack)
{
    struct Case {
        const char* name;
        bool failAfter;  // a second download, unanswered, after a whole one
    };
    for (const Case c : {Case{"download whole", false}, Case{"download failed after a whole one", true}}) {
        SCOPED_TRACE(c.name);
        SharedAcTable().clear();
        Start(0x91);
        page->btnRefresh->click();
        ASSERT_EQ(page->AcTable(), (std::vector<AcRow>{{"0", "AB", "1122"}}));
        if (c.failAfter) {
            // The unit answers again before the button is pressed, so a refusal there can come
            // only from the failed download and not from a unit that is still silent.
            Silence();
            ASSERT_FALSE(page->_get_ac());
            Silence(false);
        }
        DialogScript dialogs;
        // Where the table is unread, an offered dialog is one no script answers and fails.
        if (!c.failAfter)
            dialogs.answerModal([](QDialog& d) {
                auto& box = dynamic_cast<TAboutBox10&>(d);
                box.btnConfirm->click();
                return box.result();
            });
        page->btnTableAC->click();
        if (c.failAfter) {
            EXPECT_TRUE(Sent(0x1F).empty());
            EXPECT_EQ(dialogs.messageTexts(), QStringList{QString::fromStdString(Msg(MsgId::GettingFailure))});
            EXPECT_EQ(page->AcTable().size(), 1u) << "the rows shown stay";
        } else {
            ASSERT_TRUE(unit->device().waitForRequestsWith(B({0x47, 0x91, 0x1F}), 1, std::chrono::seconds(10)));
            EXPECT_TRUE(dialogs.messageTexts().isEmpty());
        }
        page.reset();
        unit.reset();
    }
}

TEST_F(SimulcryptScramblerTest, AnAcTableThatCannotBeEncodedIsRefusedBeforeAnythingIsSent)
{
    Start(0x91);
    page->btnRefresh->click();
    // The first row is sound and the second has an index that is no number. The whole table is
    // refused, so the unit never receives the sound row alone.
    page->AcTable() = {{"0", "AB", "11"}, {"x", "CD", "22"}};
    DialogScript dialogs;
    EXPECT_FALSE(page->_set_ac());
    EXPECT_TRUE(Sent(0x1F).empty());
    EXPECT_EQ(dialogs.messageTexts().size(), 1);
    // The lists still hold the one entry of the last read, although the table itself now has two
    // rows.
    EXPECT_EQ(page->cbAcIndex[0]->count(), 1) << "the choice lists stay";
}

TEST_F(SimulcryptScramblerTest, ADownloadedEntryWithoutDataKeepsItsRowSoChoicesStayOnTheirEntries)
{
    Start(0x91);
    page->btnRefresh->click();
    // Programs choose an entry by its place in the list. If the row without data were dropped on
    // download, "B" would move from place 1 to place 0, and a program that had chosen "A" would
    // show "B".
    page->AcTable() = {{"0", "A", ""}, {"1", "B", "22"}};
    ASSERT_TRUE(page->_set_ac());
    // The upload has to reach the unit before the download asks for the table, or the older one
    // could come back.
    ASSERT_TRUE(unit->device().waitForRequestsWith(B({0x47, 0x91, 0x1F}), 1, std::chrono::seconds(10)));
    page->AcTable().clear();
    ASSERT_TRUE(page->_get_ac());
    EXPECT_EQ(page->AcTable(), (std::vector<AcRow>{{"0", "A", ""}, {"1", "B", "22"}}));
    EXPECT_EQ(page->cbAcIndex[0]->count(), 2);

    Silence();
    EXPECT_FALSE(page->_get_ac());
    EXPECT_EQ(page->AcTable().size(), 2u) << "no reply: the table stays";
}

TEST_F(SimulcryptScramblerTest, LeaveChecksOfThePageAndItsChannels)
{
    Start(0x91);
    struct Case {
        QLineEdit* box;
        QString typed;
        QString shown;
        const char* message;  // nullptr: none
        std::function<void()> leave;
    };
    // Each row types a text, runs the leave handler and gives the text and message expected after
    // it. A warning leaves the text as typed. A port that is too high is instead cut to 64000
    // without a message, and an EMM PID is padded to four digits on channel 2 but not on channel
    // 4.
    const Case cases[] = {
        {page->edtCryptoPeriod, "4", "4", "input value very small", [&] { page->edtCryptoPeriodExit(); }},
        {page->edtCryptoPeriod, "5", "5", nullptr, [&] { page->edtCryptoPeriodExit(); }},
        {page->edtCryptoPeriod, "", "", "param not allow empty", [&] { page->edtCryptoPeriodExit(); }},
        {page->edtScramblerOutputStream, "", "", "param not allow empty",
         [&] { page->edtScramblerOutputStreamExit(); }},
        {Ch(1)->edtEcmgIp, "1.2.3.4444", "1.2.3.4444", "IP Address Error", [&] { Ch(1)->edtEcmgIpExit(); }},
        {Ch(2)->edtEcmgIp, "1.2.3.256", "1.2.3.256", "IP Address Error", [&] { Ch(2)->edtEcmgIpExit(); }},
        {Ch(1)->edtEmmgTcpPort, "70000", "64000", nullptr, [&] { Ch(1)->edtPortExit(Ch(1)->edtEmmgTcpPort); }},
        {Ch(2)->edtEmmPid, "1f", "001f", nullptr, [&] { Ch(2)->edtEmmPidExit(); }},
        {Ch(4)->edtEmmPid, "1f", "1f", nullptr, [&] { Ch(4)->edtEmmPidExit(); }},
        {page->edtEcmPid[1], "", "", "param not allow empty", [&] { page->edtEcmPidExit(1); }},
    };
    for (const Case& c : cases) {
        // A new script for each row, so that the messages of one are not counted with the next.
        DialogScript dialogs;
        c.box->setText(c.typed);
        c.leave();
        EXPECT_EQ(c.box->text(), c.shown) << c.typed.toStdString();
        EXPECT_EQ(dialogs.messageTexts(), c.message ? QStringList{c.message} : QStringList{}) << c.typed.toStdString();
    }
    EXPECT_TRUE(Sent(0x1D).empty()) << "checks only warn";
}

TEST(SimulcryptProgramTree, MasksShowAsStreamBoxesAndProgramsWithoutStreamsAreChecked)
{
    QTreeWidget widget;
    SimulcryptProgramTree tree(&widget, true);
    MuxProgramRecord three;
    // Does not fit in 16 bits, so a number cut to its low half would show as 0007.
    three.programNumber = 0x10007;
    three.streamCount = 3;
    three.streams[0] = {0x1E1, 2};
    three.streams[1] = {0x20, 0x1B};
    three.streams[2] = {0x100, 4};
    MuxProgramRecord none;
    // The program that could not be read still takes its place in the tree. Otherwise the last one
    // would move to index 2 and be matched with the wrong mask.
    tree.Fill({three, none, std::nullopt, three});
    ASSERT_EQ(tree.ProgramCount(), 4);
    EXPECT_EQ(tree.Program(0)->child(0)->text(0), "Program Select10007") << "32-bit number of layout B";
    EXPECT_TRUE(tree.Program(0)->child(3)->text(0).endsWith(": 0x1E1"));
    EXPECT_TRUE(tree.Program(0)->child(4)->text(0).endsWith(": 0x20"));
    EXPECT_EQ(tree.Program(2)->text(0), "Prg Name: unknown");

    SimulcryptProgramTree::Masks32 masks{};
    // Streams 0 and 2 of three are set and stream 1 is not, so the program's own box stays clear.
    masks[0] = 0b101;
    masks[2] = 0xFF;
    masks[3] = 0b111;
    masks[5] = 42;
    tree.ApplyMasks(masks);
    EXPECT_EQ(tree.Program(0)->child(3)->checkState(0), Qt::Checked);
    EXPECT_EQ(tree.Program(0)->child(4)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(tree.Program(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(tree.Program(1)->checkState(0), Qt::Checked) << "no streams";
    EXPECT_EQ(tree.Program(3)->checkState(0), Qt::Checked);

    // Masks takes the old values as its base: programs with records get theirs from the stream
    // boxes, while the unread one at index 2 and the one at index 5, beyond the tree, pass through
    // unchanged.
    const auto built = tree.Masks(masks);
    EXPECT_EQ(built[0], 0b101u);
    EXPECT_EQ(built[1], 0u) << "a program without streams sends 0";
    EXPECT_EQ(built[2], 0xFFu) << "an unread program keeps its mask";
    EXPECT_EQ(built[5], 42u) << "programs not shown keep theirs";
}

// Channel 1's EMMG mode (byte 20) and enable (byte 21) as the unit gives
// them: a mode no list item carries shows none and, like an enable other than
// 0 or 1 (which reads as on), goes back as given while untouched.
TEST_F(SimulcryptScramblerTest, EmmgModeAndEnableGoBackAsTheUnitGaveThemUntilChanged)
{
    struct Case {
        std::uint8_t mode, enable;
        int shownMode;     // -1: no item
        bool shownOn;
        std::function<void()> operatorDoes;  // nullptr: Confirm untouched
        std::uint8_t sentMode, sentEnable;
    };
    // In the fifth row the operator picks mode 0 and the odd enable value 2 still goes back. In
    // the last the box reads as on, so one click turns it off and sends 0 while mode 2 stays. The
    // lambdas look up Ch(1) when run, so they act on the page that Start made for that row.
    const Case cases[] = {
        {0, 0, 0, false, nullptr, 0, 0},
        {1, 1, 1, true, nullptr, 1, 1},
        {2, 2, -1, true, nullptr, 2, 2},
        {0xFF, 0x80, -1, true, nullptr, 0xFF, 0x80},
        {2, 2, -1, true, [&] { Ch(1)->cbEmmgCommType->setCurrentIndex(0); Ch(1)->edtEmmgTcpPort->setText("3000"); },
         0, 2},
        {2, 2, -1, true, [&] { Ch(1)->cbEnable->click(); }, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.mode) << " " << int(c.enable));
        Start(0x91);
        // Fetches the unit's block without the page. The same array is request and reply buffer: 5
        // bytes go out, and header plus block come back into it.
        std::uint8_t block[5 + TfmD91Scrambler::kBlockSize] = {0x47, 0x91, 0x1C, 1, 1};
        ASSERT_EQ(UdpRequestBuf(unit->ip(), unit->port(), block, 5, block, sizeof block, kAnsweredWaitMs),
                  int(sizeof block));
        // Turning the command into a set makes the reply a valid write for the same card and
        // output, with nothing changed but the two bytes under test.
        block[2] = 0x1D;
        block[5 + 20] = c.mode;
        block[5 + 21] = c.enable;
        std::uint8_t echo[16];
        ASSERT_GT(UdpRequestBuf(unit->ip(), unit->port(), block, sizeof block, echo, sizeof echo, kAnsweredWaitMs), 0);

        page->btnRefresh->click();
        EXPECT_EQ(Ch(1)->cbEmmgCommType->currentIndex(), c.shownMode);
        EXPECT_EQ(Ch(1)->cbEnable->isChecked(), c.shownOn);
        // Only mode 0 puts the port in the TCP box. Any other value uses the UDP box, even one
        // such as 2 or 0xFF that the mode list cannot show.
        EXPECT_EQ((c.mode != 0 ? Ch(1)->edtEmmgUdpPort : Ch(1)->edtEmmgTcpPort)->text(), "3000") << "the unit's port";
        if (c.operatorDoes)
            c.operatorDoes();
        // The test's own write above is recorded under 0x1D as well; Written takes the last one,
        // which is what this Confirm sends.
        page->btnConfirm->click();
        const Bytes b = Written();
        ASSERT_EQ(b.size(), TfmD91Scrambler::kBlockSize);
        EXPECT_EQ(b[20], c.sentMode);
        EXPECT_EQ(b[21], c.sentEnable);
        EXPECT_EQ(BeAt(b, 14, 2), 3000u) << "the port as given";
    }
}
