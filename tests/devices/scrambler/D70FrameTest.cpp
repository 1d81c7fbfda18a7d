/*
 * Presses the frame's buttons, types into its boxes and checks two things: what the page then
 * shows and which datagrams reached the emulated unit. The usual path is a Refresh that fills the
 * boxes from the unit's block, versions and id tables, an edit or a forced fault, and then a
 * Confirm whose requests are compared byte by byte. Requests are told apart by their third byte:
 * 0x04 carries the block, 0x0B the protocol versions and 0x0C the ECM id tables. Failures are made
 * by changing the unit's state, adding a canned answer, dropping a fragment or swapping datagrams.
 */
#include "D70Fixture.h"
#include "../DeferredFrame.h"
#include "support/emulator/WireFaults.h"
#include "support/qt/DialogScript.h"
#include "support/qt/EventWait.h"
#include "support/qt/FramePoll.h"
#include "support/qt/ListOverWire.h"
#include "support/qt/Typing.h"

#include "devices/scrambler/D70ProgramTree.h"

#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

#include <functional>
#include <optional>

using namespace vek;
using namespace vek::test;

namespace {

TEST_F(D70Test, RefreshShowsEveryChannelTheBitrateAndTheVersions)
{
    frame.btnRefresh->click();

    EXPECT_EQ(ch(1)->edtEcmgIp->text(), "192.168.1.10");
    EXPECT_EQ(ch(1)->edtEcmgPort->text(), "5000");
    EXPECT_EQ(ch(1)->edtEcmChId->text(), "1");
    EXPECT_EQ(ch(1)->edtEmmPid->text(), "100");
    EXPECT_EQ(ch(1)->edtSuper_CAS_ID->text(), "4A020000");
    EXPECT_EQ(ch(1)->cbEmmgCommType->currentText(), "TCP");
    EXPECT_EQ(ch(1)->edtEmmgTcpPort->text(), "6000");
    EXPECT_TRUE(ch(1)->cbEnable->isChecked());
    EXPECT_EQ(ch(2)->cbEmmgCommType->currentText(), "UDP");
    EXPECT_EQ(ch(2)->edtEmmgUdpPort->text(), "6001");
    // Channel 2 runs over UDP, so its TCP port box is switched off.
    EXPECT_FALSE(ch(2)->edtEmmgTcpPort->isEnabled());
    EXPECT_FALSE(ch(2)->cbEnable->isChecked());
    EXPECT_EQ(frame.edtScramblerOutputStream->text(), "38.5");
    EXPECT_EQ(frame.edtCryptoPeriod->text(), "10");
    EXPECT_EQ(ch(1)->cbProtocol_version->currentText(), "2");
    EXPECT_EQ(ch(2)->cbProtocol_version->currentText(), "3");
    ASSERT_TRUE(frame.EcmIdTable(3).has_value());
    // Ids take two bytes each, low byte first, so entry 7 sits at bytes 14 and 15 of the table.
    EXPECT_EQ(LeAt(*frame.EcmIdTable(3), 2 * 7, 2), 0x307u);
    EXPECT_TRUE(frame.btnConfirm->isEnabled());
}

TEST_F(D70Test, ConfirmSendsFourFragmentsTheVersionsAndTheTablesAndKeepsWhatNoBoxOwns)
{
    frame.btnRefresh->click();
    const Bytes before = storedBlock();
    // Forgets the requests of the Refresh, so that what follows counts Confirm's alone.
    clearRequests();
    frame.btnConfirm->click();

    const std::vector<Bytes> fragments = requestsOf(0x04);
    ASSERT_EQ(fragments.size(), 4u);
    // Each fragment has a 6-byte header: three times 1000 bytes and then 432 make up the block of
    // 3432.
    const std::size_t sizes[] = {1006, 1006, 1006, 438};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(fragments[k].size(), sizes[k]) << k;
        // The last two header bytes are the fragment's number, counted from 1, and the total of 4.
        EXPECT_EQ(Bytes(fragments[k].begin(), fragments[k].begin() + 6), B({0x47, 0x70, 0x04, 0x01, int(k + 1), 4}));
    }
    EXPECT_EQ(storedBlock(), before) << "spares, ECM PIDs, AC choices and masks go back as read";
    // The four versions follow the header in channel order: 2 and 3 are the values Refresh shows
    // for channels 1 and 2.
    EXPECT_EQ(requestsOf(0x0B), (std::vector<Bytes>{B({0x47, 0x70, 0x0B, 0x01, 2, 3, 2, 2})}));
    const std::vector<Bytes> tables = requestsOf(0x0C);
    ASSERT_EQ(tables.size(), 4u);
    for (std::size_t c = 0; c < 4; ++c) {
        // A 5-byte header and 512 bytes of ids, which is 256 ids of two bytes.
        EXPECT_EQ(tables[c].size(), 517u);
        // The table's channel is counted from 0, unlike the fragment numbers above.
        EXPECT_EQ(Bytes(tables[c].begin(), tables[c].begin() + 5), B({0x47, 0x70, 0x0C, 0x01, int(c)}));
    }

    // Edited boxes reach their fields, little-endian but the address.
    ch(3)->edtEcmgIp->setText("10.1.2.3");
    ch(3)->edtEcmgPort->setText("65535");
    ch(3)->cbEmmgCommType->setCurrentIndex(1);
    ch(3)->edtEmmgUdpPort->setText("4660");
    frame.edtScramblerOutputStream->setText("1.0009");  // truncated to whole kbit/s
    frame.btnConfirm->click();
    const Bytes after = storedBlock();
    // Channel records are 792 bytes long and lie one after another, so channel 3 starts at byte
    // 1584.
    const std::size_t ch3 = 2 * 792;
    EXPECT_EQ(Bytes(after.begin() + ch3, after.begin() + ch3 + 4), B({10, 1, 2, 3}));
    EXPECT_EQ(LeAt(after, ch3 + 8, 2), 65535u);
    // 4660 is 0x1234, whose two bytes differ, so a swapped byte order would be noticed.
    EXPECT_EQ(LeAt(after, ch3 + 14, 2), 4660u);
    EXPECT_EQ(after[ch3 + 20], 1);
    // The rate lies behind the four channel records, in kbit/s: 1.0009 gives 1000.9 and is stored
    // as 1000.
    EXPECT_EQ(LeAt(after, 3424, 4), 1000u);
}

TEST_F(D70Test, ABoxThatDoesNotConvertStopsConfirmBeforeTheFirstDatagram)
{
    frame.btnRefresh->click();
    struct Case {
        QLineEdit* box;
        const char* text;
    };
    const Case cases[] = {
        {ch(4)->edtEcmgIp, "300.1.1.1"},  // never 255.255.255.255
        {ch(4)->edtEcmgIp, ""},
        {ch(2)->edtEcmgPort, "65536"},    // refused, not cut to 0
        {ch(3)->edtEcmgPort, "99999"},
        {frame.edtCryptoPeriod, "ten"},
        {frame.edtScramblerOutputStream, "fast"},
    };
    // One box at a time is made wrong while the others keep the values read, so the single message
    // can only come from that box.
    for (const Case& c : cases) {
        const QString kept = c.box->text();
        c.box->setText(QString::fromLatin1(c.text));
        clearRequests();
        DialogScript dialogs;
        frame.btnConfirm->click();
        EXPECT_EQ(dialogs.messageTexts().size(), 1) << c.text;
        // Not one request of any kind may go out, as a stop halfway could leave the unit with part
        // of the new settings.
        EXPECT_TRUE(requests().empty()) << c.text;
        // The good text goes back, or the next case would be stopped by this box instead of its
        // own.
        c.box->setText(kept);
    }
}

TEST_F(D70Test, ConfirmSendsNothingBeforeAGoodRead)
{
    EXPECT_FALSE(frame.btnConfirm->isEnabled());
    // A disabled button ignores click(), so the handler is called directly to show that it holds
    // back by itself.
    frame.btnConfirmClick();
    EXPECT_TRUE(requests().empty()) << "a block of zeros would reach the scrambler";
}

class D70LostFragmentTest : public D70Test {
protected:
    // Delegates so that one state object is made and handed to both the fixture and the lossy
    // profile.
    D70LostFragmentTest() : D70LostFragmentTest(ScramblerState::Plausible()) {}
    // Index 1 leaves out the second of the four fragments, so the gap is in the middle and the
    // last fragment still arrives.
    explicit D70LostFragmentTest(std::shared_ptr<ScramblerState> s) : D70Test(s, LosingFragment(s, 1)) {}
};

TEST_F(D70LostFragmentTest, AReadMissingAFragmentKeepsTheBoxesAndConfirmOff)
{
    // The missing fragment never comes, so this wait runs to its end and is kept short.
    frame.Block().Exchange().getTimeoutMs = 200;
    // Typed before the read, this text would be lost if a failed read filled or emptied the boxes.
    ch(1)->edtEcmgIp->setText("1.2.3.4");
    DialogScript dialogs;
    dialogs.answerModal(RunUntilClosed);
    frame.btnRefresh->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
    EXPECT_EQ(ch(1)->edtEcmgIp->text(), "1.2.3.4");
    EXPECT_FALSE(frame.btnConfirm->isEnabled());
    clearRequests();
    frame.btnConfirmClick();
    EXPECT_TRUE(requestsOf(0x04).empty());
}

// What an activation shows of the channel boxes the unit holds as TCP, UDP,
// on and off: the unit's own values, or "unknown" where the read failed.
void ExpectActivationShows(TfmD70& frame, const std::string& ip, const QStringList& modes,
                           const std::vector<Qt::CheckState>& enabled)
{
    DialogScript dialogs;
    // Listing the unit makes it count as online, without which an activation reads nothing. The
    // fixture's destructor takes it off again.
    GetDevMange().Add(ip, TfmD70::kType);
    frame.SetActive(true);
    QStringList shownModes;
    std::vector<Qt::CheckState> shownEnabled;
    for (int c : {1, 2}) {
        shownModes << frame.Channel(c)->cbEmmgCommType->currentText();
        // checkState() is needed because the third state, partially checked, stands for unknown,
        // and isChecked() has only two answers.
        shownEnabled.push_back(frame.Channel(c)->cbEnable->checkState());
    }
    EXPECT_EQ(shownModes, modes);
    EXPECT_EQ(shownEnabled, enabled);
}

TEST_F(D70Test, AnActivationShowsTheChannelsAsTheUnitHoldsThem)
{
    ExpectActivationShows(frame, unit.ip(), {"TCP", "UDP"}, {Qt::Checked, Qt::Unchecked});
}

TEST_F(D70LostFragmentTest, AnActivationWhoseReadFailedShowsUnknownNotDefaults)
{
    frame.Block().Exchange().getTimeoutMs = 200;
    // An empty mode and a half-checked box are neither TCP nor UDP, neither on nor off, so nobody
    // can take them for the unit's settings.
    ExpectActivationShows(frame, unit.ip(), {"", ""}, {Qt::PartiallyChecked, Qt::PartiallyChecked});
}

TEST_F(D70Test, AShortBlockIsNoRead)
{
    {
        const std::lock_guard lock(state->mutex);
        // The fragments carry 1000, 1000 and 500 bytes and none is lost, so only the total, short
        // of 3432, tells that the read is no good.
        state->block.resize(2500);  // three whole fragments, short of the block
    }
    frame.Block().Exchange().getTimeoutMs = 200;
    DialogScript dialogs;
    dialogs.answerModal(RunUntilClosed);
    frame.btnRefresh->click();
    EXPECT_FALSE(frame.btnConfirm->isEnabled());
    EXPECT_EQ(ch(1)->edtEcmgIp->text(), "");
}

TEST_F(D70Test, AVersionOrTableReadThatFailsIsUnknownAndLeftOutOfConfirm)
{
    // The version request is answered by its own header with no versions behind it.
    unit.AnswerAlso(B({0x47, 0x70, 0x0B, 0x00}), B({0x47, 0x70, 0x0B, 0x00}));
    // Table 2, which is channel 3's, comes with two bytes in place of 512.
    unit.AnswerAlso(B({0x47, 0x70, 0x0C, 0x00, 0x02}), B({0x47, 0x70, 0x0C, 0x00, 0x02, 1, 2}));
    frame.btnRefresh->click();
    EXPECT_EQ(ch(1)->cbProtocol_version->currentIndex(), -1);
    EXPECT_EQ(ch(1)->cbProtocol_version->placeholderText(), "unknown");
    EXPECT_FALSE(frame.EcmIdTable(2).has_value());

    clearRequests();
    frame.btnConfirm->click();
    // The block was read whole, so it still goes out although the versions and one table did not
    // come.
    EXPECT_EQ(requestsOf(0x04).size(), 4u);
    EXPECT_TRUE(requestsOf(0x0B).empty()) << "no zeros reach the unit as versions";
    std::vector<int> tables;
    for (const Bytes& r : requestsOf(0x0C))
        tables.push_back(r[4]);
    // Only the table that failed is left out; the tables on either side of it are still sent.
    EXPECT_EQ(tables, (std::vector<int>{0, 1, 3}));
}

// A value the operator gives where a read failed goes out, or Confirm says
// it stayed out: the versions travel four in one request, an ECM id with
// the rest of its channel's table.
TEST_F(D70Test, AValueGivenWhereAReadFailedIsSentOrTold)
{
    // Each case gives some values after the failed reads, then lists the version requests and
    // table numbers expected from Confirm and whether the operator is told.
    struct Case {
        const char* what;
        std::function<void(TfmD70&)> give;
        std::vector<Bytes> versionsSent;
        std::vector<int> tablesSent;
        bool told;
    };
    // Sends the focus-out event straight to the box, so its leave handling runs without the window
    // having to hold the real focus.
    const auto leave = [](QLineEdit* box) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    };
    const Case cases[] = {
        {"nothing given", [](TfmD70&) {}, {}, {0, 1, 3}, false},
        {"one version of four", [](TfmD70& f) { f.Channel(1)->cbProtocol_version->setCurrentIndex(1); }, {}, {0, 1, 3},
         true},
        {"all four versions",
         [](TfmD70& f) {
             // Indexes 1, 0, 1, 0 go to channels 1 to 4. Entry 0 is version 2 and entry 1 is
             // version 3, hence the bytes 3, 2, 3, 2 expected below.
             for (int n = 1; n <= 4; ++n)
                 f.Channel(n)->cbProtocol_version->setCurrentIndex(n % 2);
         },
         {B({0x47, 0x70, 0x0B, 0x01, 3, 2, 3, 2})}, {0, 1, 3}, false},
        {"an id for the table that did not come",
         [&](TfmD70& f) {
             // The array counts from 0, so box 2 belongs to table 2, the one answered too short.
             TypeText(f.edtEcmId[2], "0123");
             leave(f.edtEcmId[2]);
         },
         {}, {0, 1, 3}, true},
        {"an id for a table that came",
         [&](TfmD70& f) {
             // Table 1 was read, so the new id has its neighbours to travel with and nothing needs
             // telling.
             TypeText(f.edtEcmId[1], "0123");
             leave(f.edtEcmId[1]);
         },
         {}, {0, 1, 3}, false},
    };
    unit.AnswerAlso(B({0x47, 0x70, 0x0B, 0x00}), B({0x47, 0x70, 0x0B, 0x00}));
    unit.AnswerAlso(B({0x47, 0x70, 0x0C, 0x00, 0x02}), B({0x47, 0x70, 0x0C, 0x00, 0x02, 1, 2}));
    for (const Case& c : cases) {
        // Reads again for every case, so that values given in the last one do not count in this
        // one.
        frame.btnRefresh->click();
        frame.ShowProgram(0);
        ASSERT_EQ(frame.edtEcmId[2]->placeholderText(), "unknown") << c.what;
        DialogScript dialogs;
        c.give(frame);
        clearRequests();
        frame.btnConfirm->click();
        // The press tells once its waits are over.
        ProcessEventsUntil([&] { return !c.told || !dialogs.messages().empty(); });
        // Where no message is expected the wait above ends at once; this turn of the event loop
        // gives an unwanted one the chance to appear.
        QCoreApplication::processEvents();
        EXPECT_EQ(requestsOf(0x04).size(), 4u) << c.what;
        EXPECT_EQ(requestsOf(0x0B), c.versionsSent) << c.what;
        std::vector<int> tables;
        for (const Bytes& r : requestsOf(0x0C))
            tables.push_back(r[4]);
        EXPECT_EQ(tables, c.tablesSent) << c.what;
        EXPECT_EQ(dialogs.messageTexts(),
                  c.told ? QStringList{CatalogText(MsgId::ParamsNotReadPressGet)} : QStringList{})
            << c.what;
    }
}

// The program's ECM ids come from the unit's id tables: another unit's page
// shows none of the last unit's, as a page that read nothing.
TEST_F(D70Test, AnotherUnitShowsNoneOfTheLastUnitsEcmIds)
{
    frame.btnRefresh->click();
    frame.ShowProgram(0);
    // Without an id on show first, the empty boxes below would prove nothing.
    ASSERT_FALSE(frame.edtEcmId[0]->text().isEmpty());
    FakeDevice silent("127.0.0.3");
    // The new address alone has to empty the boxes; no activation or read follows it.
    frame.SetAddress(silent.ip(), silent.port());
    for (QLineEdit* box : frame.edtEcmId)
        EXPECT_EQ(box->text(), "");
}

// What the last unit's status and channel switches painted is none of a
// silent unit's: the lamp captions and the program rows of channels 3 and 4,
// which no reload touches, look as built.
TEST_F(D70Test, ASilentUnitAfterAnotherShowsTheLampCaptionsAndTheLastRowsAsBuilt)
{
    // Three widgets for each channel, so indexes 0 to 2 are channel 3 and 3 to 5 are channel 4.
    const std::vector<QWidget*> rows = {frame.cbAcIndex[2], frame.edtEcmPid[2], frame.edtEcmId[2],
                                        frame.cbAcIndex[3], frame.edtEcmPid[3], frame.edtEcmId[3]};
    // Taken before the first read, while nothing from a unit has touched the rows.
    std::vector<bool> built;
    for (const QWidget* row : rows)
        built.push_back(row->isEnabled());
    frame.btnRefresh->click();
    // The lamp captions follow the channel tab on show: tab 3 is channel 4, and a poll then names
    // ECMG4 and EMMG4.
    frame.pgc->setCurrentIndex(3);
    PollOnce(frame);
    ASSERT_EQ(frame.Label155->text(), "ECMG4");
    ASSERT_EQ(frame.Label258->text(), "EMMG4");
    // Index 4 is channel 4's ECM PID box. It must differ from its built state here, or its return
    // to that state could not be seen.
    ASSERT_NE(frame.edtEcmPid[3]->isEnabled(), built[4]) << "the unit's channel 4 is off";

    FakeDevice silent("127.0.0.3");
    // The silent unit never answers the status request, so the poll would otherwise sit out the
    // long wait.
    frame.statusTimeoutMs = 30;
    selection.selectUnit(TfmD70::kType, silent.ip(), silent.port());
    frame.SetAddress(silent.ip(), silent.port());
    PollOnce(frame);
    EXPECT_EQ(frame.Label155->text(), "ECMG1");
    EXPECT_EQ(frame.Label258->text(), "EMMG1");
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]->isEnabled(), built[i]) << rows[i]->objectName().toStdString();
}

TEST_F(D70Test, ActivationReloadsAndAReactivationKeepsTheEdits)
{
    GetDevMange().Add(unit.ip(), TfmD70::kType);
    frame.SetActive(true);
    EXPECT_EQ(frame.Edit38->text(), QString::fromStdString(unit.ip()));
    EXPECT_EQ(ch(1)->edtEcmgIp->text(), "192.168.1.10");
    ch(1)->edtEcmgIp->setText("10.0.0.9");
    // No SetActive(false) came between, so this is a reactivation and must not reload.
    frame.SetActive(true);
    EXPECT_EQ(ch(1)->edtEcmgIp->text(), "10.0.0.9");
    // The page is left first, so that the next activation counts as a new selection and not as a
    // reactivation.
    frame.SetActive(false);

    // Offline: the page is emptied and Confirm waits for a new read.
    GetDevMange().Remove(unit.ip(), TfmD70::kType);
    frame.SetActive(true);
    EXPECT_EQ(ch(1)->edtEcmgIp->text(), "");
    EXPECT_FALSE(frame.btnConfirm->isEnabled());
    frame.SetActive(false);
}

// Made at start-up like the main window's pages: nothing is built or sent
// until the first use, which then reads the unit and shows the captions.
TEST_F(D70Test, APageMadeAtStartWaitsForItsFirstUse)
{
    GetDevMange().Add(unit.ip(), TfmD70::kType);
    // The page is built only once, at its first use, so each kind of use needs a new page.
    for (const FirstUse& firstUse : kFirstUses) {
        SCOPED_TRACE(firstUse.name);
        std::unique_ptr<TfmD70> page = MakeDeferredFrame<TfmD70>();
        clearRequests();
        // The address, a status poll and the main window's close all reach the page before it has
        // any widgets. None of them may build it, touch a widget or send a request.
        PreparePage(*page, unit.ip(), unit.port(), nullptr);
        page->RefreshStatus();
        page->OnMainClose();
        EXPECT_EQ(page->btnRefresh, nullptr);
        EXPECT_EQ(page->findChild<QLineEdit*>(), nullptr);
        EXPECT_TRUE(requests().empty());

        // Set before the first use, because that use may already start the read.
        page->Block().Exchange().getTimeoutMs = kAnsweredWaitMs;
        page->Side().timeoutMs = kAnsweredWaitMs;
        page->tableTimeoutMs = kAnsweredWaitMs;
        page->listTimeoutMs = kAnsweredWaitMs;
        firstUse.use(*page);
        ASSERT_NE(page->btnRefresh, nullptr);
        EXPECT_EQ(page->btnRefresh->text(), "Refresh");
        EXPECT_EQ(page->pgc->tabText(3), "CH4 Property");
        // Only a use that leaves the page active is expected to have read the unit.
        if (page->IsActive()) {
            EXPECT_EQ(page->Channel(1)->edtEcmgIp->text(), "192.168.1.10");
            page->SetActive(false);
        }
    }
}

TEST_F(D70Test, LeaveChecksMendOrReportTheBoxes)
{
    // One box, the text typed into it, the text it must show after leave, the message expected and
    // the leave handler to call.
    struct Case {
        QLineEdit* box;
        const char* typed;
        const char* shown;
        const char* message;  // nullptr: none
        std::function<void()> leave;
    };
    // Ports are mended without a word: empty or 0 becomes 1, and 70000 becomes 64000. Channel 1
    // pads its EMM PID to four hex digits, while channel 3 leaves 1f as typed. Text that is
    // reported stays in the box to be corrected. Limits belong to their ranges: a crypto period of
    // 5 and rates of 1 and 64 pass, while 4, 0.5 and 64.1 are reported.
    const Case cases[] = {
        {ch(1)->edtEcmgPort, "", "1", nullptr, [&] { ch(1)->edtPortExit(ch(1)->edtEcmgPort); }},
        {ch(1)->edtEmmgTcpPort, "70000", "64000", nullptr, [&] { ch(1)->edtPortExit(ch(1)->edtEmmgTcpPort); }},
        {ch(2)->edtEmmgUdpPort, "0", "1", nullptr, [&] { ch(2)->edtPortExit(ch(2)->edtEmmgUdpPort); }},
        {ch(1)->edtEmmPid, "1f", "001f", nullptr, [&] { ch(1)->edtEmmPidExit(); }},
        {ch(1)->edtEmmPid, "2000", "2000", "Range Hex(0--1fff)", [&] { ch(1)->edtEmmPidExit(); }},
        {ch(3)->edtEmmPid, "1f", "1f", nullptr, [&] { ch(3)->edtEmmPidExit(); }},
        {ch(1)->edtSuper_CAS_ID, "4a", "0000004a", nullptr, [&] { ch(1)->edtSuper_CAS_IDExit(); }},
        {ch(2)->edtSuper_CAS_ID, "", "", "param not allow empty", [&] { ch(2)->edtSuper_CAS_IDExit(); }},
        {ch(1)->edtEcmgIp, "1.2.3", "1.2.3", "IP Address Error", [&] { ch(1)->edtEcmgIpExit(); }},
        {ch(1)->edtEcmgIp, ".1.2.3", ".1.2.3", "IP Address Error", [&] { ch(1)->edtEcmgIpExit(); }},
        {ch(2)->edtEcmgIp, "1.2.3.256", "1.2.3.256", "IP Address Error", [&] { ch(2)->edtEcmgIpExit(); }},
        {ch(2)->edtEcmgIp, "1.2.3.255", "1.2.3.255", nullptr, [&] { ch(2)->edtEcmgIpExit(); }},
        {ch(1)->edtEcmChId, "", "", "channel param not allow empty", [&] { ch(1)->edtEcmChIdExit(); }},
        {frame.edtCryptoPeriod, "4", "4", "input value very small", [&] { frame.edtCryptoPeriodExit(); }},
        {frame.edtCryptoPeriod, "5", "5", nullptr, [&] { frame.edtCryptoPeriodExit(); }},
        {frame.edtScramblerOutputStream, "0.5", "0.5", "out bitrate range(1--64)Mbps",
         [&] { frame.edtScramblerOutputStreamExit(); }},
        {frame.edtScramblerOutputStream, "64.1", "64.1", "out bitrate range(1--64)Mbps",
         [&] { frame.edtScramblerOutputStreamExit(); }},
        {frame.edtScramblerOutputStream, "64", "64", nullptr, [&] { frame.edtScramblerOutputStreamExit(); }},
        {frame.edtScramblerOutputStream, "1", "1", nullptr, [&] { frame.edtScramblerOutputStreamExit(); }},
    };
    for (const Case& c : cases) {
        TypeText(c.box, QString::fromLatin1(c.typed));
        DialogScript dialogs;
        // The handler is called directly, so each check runs once and at a known moment.
        c.leave();
        EXPECT_EQ(c.box->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(dialogs.messageTexts(), c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList{})
            << c.typed;
    }
}

TEST_F(D70Test, ChannelsThreeAndFourKeepOneChannelOnAndTheModeSwitchesThePortBoxes)
{
    // setChecked() emits no clicked signal, while click() acts like the operator's press. The
    // starting states are therefore set with the first and the guard is tried with the second.
    for (int n = 1; n <= 4; ++n)
        ch(n)->cbEnable->setChecked(false);
    ch(4)->cbEnable->setChecked(true);
    {
        DialogScript dialogs;
        // Channel 4 is the only one on, so the press is refused and the box comes back checked.
        ch(4)->cbEnable->click();
        EXPECT_EQ(dialogs.messageTexts(), QStringList{"not less than one channel!"});
        EXPECT_TRUE(ch(4)->cbEnable->isChecked());
    }
    for (int n = 1; n <= 4; ++n)
        ch(n)->cbEnable->setChecked(n == 1);
    {
        DialogScript dialogs;
        ch(1)->cbEnable->click();  // the guard is channels 3 and 4's alone
        EXPECT_TRUE(dialogs.messageTexts().isEmpty());
        EXPECT_FALSE(ch(1)->cbEnable->isChecked());
        // With channels 3 and 4 both on, switching 4 off still leaves one, and the guard lets it
        // pass.
        ch(3)->cbEnable->setChecked(true);
        ch(4)->cbEnable->setChecked(true);
        ch(4)->cbEnable->click();  // channel 3 stays on
        EXPECT_TRUE(dialogs.messageTexts().isEmpty());
        EXPECT_FALSE(ch(4)->cbEnable->isChecked());
    }

    ch(1)->edtEmmgTcpPort->setText("6000");
    // Entry 1 is UDP: the TCP port is emptied and switched off, and the UDP port can be typed.
    ch(1)->cbEmmgCommType->setCurrentIndex(1);
    EXPECT_EQ(ch(1)->edtEmmgTcpPort->text(), "");
    EXPECT_FALSE(ch(1)->edtEmmgTcpPort->isEnabled());
    EXPECT_TRUE(ch(1)->edtEmmgUdpPort->isEnabled());
}


// A unit's values wider than their boxes: a 16-bit ECM channel id and a rate
// with three decimals show whole and an untouched Confirm writes them back.
TEST_F(D70Test, ValuesWiderThanTheirBoxesShowWholeAndConfirmWritesThemBack)
{
    // The two values as the unit stores them and the texts their boxes must show.
    struct Case {
        const char* what;
        std::uint32_t ecmChannelId;
        std::uint32_t rateKbps;
        const char* idShown;
        const char* rateShown;
    };
    const Case cases[] = {
        {"values that fit", 1234, 38500, "1234", "38.5"},
        {"values wider than the boxes", 12345, 100125, "12345", "100.125"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The lock ends with this block, before the Refresh makes the unit answer from the
            // same state.
            const std::lock_guard lock(state->mutex);
            // The id is two bytes at offset 10 of channel 1's record, low byte first: 12345 is
            // 0x3039 and is stored as 0x39, 0x30.
            for (std::size_t i = 0; i < 2; ++i)
                state->block[10 + i] = std::uint8_t(c.ecmChannelId >> (8 * i));
            // The rate is in kbit/s, so 100125 is stored as 0x1D, 0x87, 0x01, 0x00 and shown as
            // 100.125.
            for (std::size_t i = 0; i < 4; ++i)
                state->block[3424 + i] = std::uint8_t(c.rateKbps >> (8 * i));
        }
        frame.btnRefresh->click();
        EXPECT_EQ(ch(1)->edtEcmChId->text(), c.idShown);
        EXPECT_EQ(frame.edtScramblerOutputStream->text(), c.rateShown);
        const Bytes before = storedBlock();
        frame.btnConfirm->click();
        // The whole block is compared, so a digit cut off by a box would show up here as a changed
        // byte.
        EXPECT_EQ(storedBlock(), before);
    }
}

// A program list of two datagrams that came swapped is refused: the tree
// stays empty, and Refresh and Parse Prg say the list did not come instead
// of showing an empty list as the unit's. Clean: the programs, no word.
TEST_F(D70Test, AProgramListThatDidNotComeWholeIsTold)
{
    {
        const std::lock_guard lock(state->mutex);
        state->programList.clear();
        for (std::uint16_t n = 1; n <= 30; ++n) {  // two datagrams, the second shorter
            // The entries differ only in their program number; 30 of them are enough to spill into
            // a second datagram.
            const Bytes e = ScramblerEntry(n, 0x100, 0x101, {0x02}, {0x101}, "Prg");
            state->programList.insert(state->programList.end(), e.begin(), e.end());
        }
    }
    WireFaults wire(std::chrono::milliseconds(0));
    unit.SetJudge(&wire);
    struct Case {
        const char* what;
        // A pointer to member lets one loop press either button of the same frame.
        QPushButton* TfmD70::*button;
        std::optional<WireFault> fault;
        int programs;
        QStringList messages;
    };
    // Each swapped case follows a clean one that filled the tree, so a count of 0 also shows that
    // the earlier 30 programs were taken away.
    const Case cases[] = {
        {"Refresh, clean wire", &TfmD70::btnRefresh, std::nullopt, 30, {}},
        {"Refresh, swapped", &TfmD70::btnRefresh, WireFault::Swap, 0, {"getting failure"}},
        {"Parse Prg, clean wire", &TfmD70::btnParsePrg, std::nullopt, 30, {}},
        {"Parse Prg, swapped", &TfmD70::btnParsePrg, WireFault::Swap, 0, {"getting failure"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogScript dialogs;
        dialogs.answerModal(RunUntilClosed);
        // The fault is set anew for every case; an empty one lets the datagrams through in order.
        wire.Set(c.fault);
        (frame.*c.button)->click();
        EXPECT_EQ(frame.Programs().ProgramCount(), c.programs);
        EXPECT_EQ(dialogs.messageTexts(), c.messages);
    }
    // The unit is a fixture member and outlives the local wire object, so it must let go of the
    // pointer before the test returns.
    unit.SetJudge(nullptr);
}

// Selecting the unit reads its program list too: one that did not come whole
// is told on the page (a box would take the operator's next input), instead
// of showing an empty unit untold. Clean: the programs, no word.
TEST_F(D70Test, ASelectionWhoseProgramListDidNotComeWholeTellsIt)
{
    {
        const std::lock_guard lock(state->mutex);
        state->programList.clear();
        for (std::uint16_t n = 1; n <= 30; ++n) {  // two datagrams, the second shorter
            const Bytes e = ScramblerEntry(n, 0x100, 0x101, {0x02}, {0x101}, "Prg");
            state->programList.insert(state->programList.end(), e.begin(), e.end());
        }
    }
    // Only a unit listed as online is read when it is selected.
    GetDevMange().Add(unit.ip(), TfmD70::kType);
    WireFaults wire(std::chrono::milliseconds(0));
    unit.SetJudge(&wire);
    for (const ListOverWire& c : CleanAndSwappedList(30)) {
        SCOPED_TRACE(c.what);
        DialogScript dialogs;
        wire.Set(c.fault);
        frame.SetActive(true);  // a fresh selection, not a reactivation
        EXPECT_EQ(frame.Programs().ProgramCount(), c.programs);
        EXPECT_EQ(dialogs.messageTexts(), QStringList{});
        // The pattern matches any text of at least one character, so an empty label becomes an
        // empty list and can be compared with the clean case's lack of messages.
        EXPECT_EQ(QStringList(frame.lblReadState->text()).filter(QRegularExpression(".")), c.messages);
        // Leaving the page makes the next round a new selection; a reactivation would not read the
        // list again.
        frame.SetActive(false);
    }
    // The wire object ends with this test while the unit lives on, so the pointer is taken back
    // first.
    unit.SetJudge(nullptr);
}

}  // namespace
