/*
 * Exercises three modulator frames, an E1 adapter, the D75 and the D65 allocator, against emulated
 * units that record what they receive. A common fixture starts the unit, marks it as selected and
 * gives the frame its address; tests then click Get, Set or the configuration file buttons and
 * compare controls with request bytes. A rule runs through them: Set returns what the unit gave
 * wherever the operator changed nothing, and a unit that was not read is neither written to nor
 * saved. DialogScript stands in for the person at message and file dialogs.
 */
#include "devices/modulator/ModulatorRegistrations.h"
#include "devices/modulator/TfmD64Allocator.h"
#include "devices/modulator/TfmD75.h"
#include "devices/modulator/TfmE1Adapter.h"

#include "frames/TDevMange.h"
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"
#include "support/SelectionDouble.h"
#include "support/emulator/AdapterUnits.h"
#include "support/qt/DialogScript.h"
#include "widgets/LineChart.h"
#include "widgets/RadioGroup.h"
#include "widgets/TIPEdit.h"
#include "widgets/TYesNoShape.h"
#include "widgets/TfmMonitor2Out.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace vek;
using namespace vek::test;

namespace {

// A frame on its own, told the address of an emulated unit the main tree has selected.
template <class Frame>
class AdapterFrameTest : public ::testing::Test {
protected:
    // Ownership moves from the TfmDev pointer to the frame member. The cast is unchecked, so the
    // pointer passed in must really hold a Frame.
    AdapterFrameTest(UnitProfile profile, int kind, std::unique_ptr<TfmDev> made)
        : unit(std::move(profile)), frame(static_cast<Frame*>(made.release()))
    {
        selection.selectUnit(static_cast<std::uint8_t>(kind), unit.ip(), unit.port());
        frame->SetAddress(unit.ip(), unit.port());
        frame->LoadCaptions();
    }

    // Requests the unit received that begin with these bytes.
    std::vector<Bytes> sent(const Bytes& head)
    {
        std::vector<Bytes> out;
        // The size test comes before std::equal, which would otherwise read past a request shorter
        // than the head. Requests are kept in the order they arrived.
        for (const auto& r : unit.device().received())
            if (r.bytes.size() >= head.size() && std::equal(head.begin(), head.end(), r.bytes.begin()))
                out.push_back(r.bytes);
        return out;
    }

    // Declared before the frame so that it is built first and destroyed last: the frame never
    // outlives the unit or the selection it was set up with.
    HeadEndUnit unit;
    SelectionDouble selection;
    std::unique_ptr<Frame> frame;
};

class E1AdapterTest : public AdapterFrameTest<TfmE1Adapter> {
protected:
    E1AdapterTest()
        : AdapterFrameTest(AdapterUnits::E1Adapter(), TfmE1Adapter::kTreeKind,
                           std::unique_ptr<TfmDev>(CreateE1AdapterFrame(nullptr)))
    {
    }
    std::vector<bool> checked(const std::array<QCheckBox*, 4>& boxes) const
    {
        std::vector<bool> out;
        for (QCheckBox* b : boxes)
            out.push_back(b->isChecked());
        return out;
    }
    std::vector<bool> enabled(const std::array<QCheckBox*, 4>& boxes) const
    {
        std::vector<bool> out;
        for (QCheckBox* b : boxes)
            out.push_back(b->isEnabled());
        return out;
    }
    // Get, then Set with no box touched: the ASI-to-E1 switch bytes go back as
    // the unit gave them.
    void expectUntouchedSetSendsTheUnitsSwitches(const std::vector<Bytes>& switches)
    {
        // The same frame serves all the given switch sets in turn, so each Get must replace what
        // the one before it left behind.
        for (const Bytes& given : switches) {
            SCOPED_TRACE(::testing::PrintToString(given));
            Bytes reply = B({0x47, 0x50, 0x02});
            reply.insert(reply.end(), given.begin(), given.end());
            unit.AnswerAlso(B({0x47, 0x50, 0x02}), reply);
            frame->btnGet->click();
            // Drops the Get's requests, and those of earlier rounds, so the comparison sees this
            // Set alone.
            unit.device().clearReceived();
            frame->btnSet->click();
            // Set does not wait for an answer, so the test waits for the datagrams. It waits on
            // 0x01 and then looks at 0x00, which relies on 0x00 being sent first.
            ASSERT_TRUE(unit.device().waitForRequestsWith(B({0x47, 0x50, 0x01}), 1, std::chrono::seconds(5)));
            Bytes expected = B({0x47, 0x50, 0x00});
            expected.insert(expected.end(), given.begin(), given.end());
            EXPECT_EQ(sent(B({0x47, 0x50, 0x00})), std::vector<Bytes>{expected});
        }
    }
};

}  // namespace

TEST_F(E1AdapterTest, GetShowsBothDirectionsAndTheChainFollowsTheReadBoxes)
{
    EXPECT_EQ(enabled(frame->cbAsiToE1Ch), (std::vector{true, false, false, false})) << "at creation";
    frame->btnGet->click();
    EXPECT_EQ(checked(frame->cbAsiToE1Ch), (std::vector{true, true, false, false}));
    // A box can be used when the one before it is checked. Channels 1 and 2 are on, so box 3 is
    // open to the operator and box 4 is not; box 1 depends on nothing.
    EXPECT_EQ(enabled(frame->cbAsiToE1Ch), (std::vector{true, true, true, false}));
    EXPECT_EQ(checked(frame->cbE1ToAsiCh), (std::vector{true, false, false, false}));
    EXPECT_EQ(enabled(frame->cbE1ToAsiCh), (std::vector{true, true, false, false}));

    // Channel 1 off takes 2 to 4 with it; the other direction stays.
    frame->cbAsiToE1Ch[0]->click();
    EXPECT_EQ(checked(frame->cbAsiToE1Ch), (std::vector{false, false, false, false}));
    EXPECT_EQ(enabled(frame->cbAsiToE1Ch), (std::vector{true, false, false, false}));
    EXPECT_EQ(checked(frame->cbE1ToAsiCh), (std::vector{true, false, false, false}));

    unit.device().clearReceived();
    frame->btnSet->click();
    // Set awaits no answer: the datagrams may still be on their way.
    ASSERT_TRUE(unit.device().waitForRequestsWith(B({0x47, 0x50, 0x01}), 1, std::chrono::seconds(5)));
    // 0x00 carries the ASI-to-E1 switches, all off after the click. 0x01 carries the other
    // direction, which still holds the state that was read.
    EXPECT_EQ(sent(B({0x47, 0x50, 0x00})), (std::vector<Bytes>{B({0x47, 0x50, 0x00, 0, 0, 0, 0})}));
    EXPECT_EQ(sent(B({0x47, 0x50, 0x01})), (std::vector<Bytes>{B({0x47, 0x50, 0x01, 1, 0, 0, 0})}));
}

TEST_F(E1AdapterTest, AnUntouchedSetSendsSwitchesTheChainHoldsAsTheUnitGaveThem)
{
    // The last set holds a 2, which a check box cannot express as on or off. It comes back as 2
    // just because the byte read is kept beside the box.
    expectUntouchedSetSendsTheUnitsSwitches({Bytes{1, 1, 1, 1}, Bytes{1, 1, 0, 0}, Bytes{0, 0, 0, 0}, Bytes{2, 1, 1, 0}});
}

// The check-box chain is the operator's: a Get shows a unit with channel 1 off
// and 2 to 4 on, or with a gap, as it is, and an untouched Set leaves it so.
TEST_F(E1AdapterTest, AnUntouchedSetSendsSwitchesBehindAnOffChannelAsTheUnitGaveThem)
{
    expectUntouchedSetSendsTheUnitsSwitches({Bytes{0, 1, 1, 1}, Bytes{1, 0, 1, 0}});
}

TEST_F(E1AdapterTest, AMissingFirstReplyEndsGetAndSetSendsNothingUnread)
{
    unit.device().silentTo(B({0x47, 0x50, 0x02}));
    // Short time-outs on both blocks keep the test quick, whichever of them is asked.
    frame->Block(0).Exchange().getTimeoutMs = 50;
    frame->Block(1).Exchange().getTimeoutMs = 50;
    DialogScript dialogs;  // "getting failure"
    frame->btnGetClick();
    // The second direction is not asked for once the first has failed.
    EXPECT_TRUE(sent(B({0x47, 0x50, 0x03})).empty());
    EXPECT_FALSE(frame->btnSet->isEnabled());
    // Calls the handler directly, since click() does nothing on a disabled button. The handler has
    // to refuse by itself and not lean on the button's state.
    frame->btnSetClick();
    EXPECT_TRUE(sent(B({0x47, 0x50, 0x00})).empty());
    EXPECT_TRUE(sent(B({0x47, 0x50, 0x01})).empty());
}

TEST_F(E1AdapterTest, LampsFollowTheLockBytesTheReplyCarries)
{
    const QColor green(0, 128, 0), red(255, 0, 0);
    frame->RefreshStatus();
    const std::vector<QColor> full = {frame->shpAsiLock->brushColor(), frame->shpE1HLock[0]->brushColor(),
                                      frame->shpE1HLock[1]->brushColor(), frame->shpE1HLock[2]->brushColor(),
                                      frame->shpE1HLock[3]->brushColor()};
    EXPECT_EQ(full, (std::vector{green, green, red, green, red}));

    // Another command's echo paints nothing.
    unit.AnswerAlso(B({0x47, 0x50, 0x04}), B({0x47, 0x50, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00}));
    frame->RefreshStatus();
    EXPECT_EQ(frame->shpAsiLock->brushColor(), green);
    EXPECT_EQ(frame->shpE1HLock[0]->brushColor(), green);
}

// What a person reads on the page: each box's check state and whether it
// may be used, each lamp's colour.
std::vector<std::string> LooksOf(const TfmE1Adapter& page)
{
    std::vector<std::string> looks;
    // Qt's check state prints as 0 for unchecked and 2 for checked, so a look reads like the box's
    // name, 2 and perhaps "disabled". Strings let a failed comparison show which box differs.
    for (const auto* boxes : {&page.cbAsiToE1Ch, &page.cbE1ToAsiCh})
        for (const QCheckBox* box : *boxes)
            looks.push_back((box->objectName() + " " + QString::number(box->checkState()) +
                             (box->isEnabled() ? "" : " disabled"))
                                .toStdString());
    looks.push_back(page.shpAsiLock->brushColor().name().toStdString());
    for (const TYesNoShape* lamp : page.shpE1HLock)
        looks.push_back(lamp->brushColor().name().toStdString());
    return looks;
}

TEST_F(E1AdapterTest, AnotherUnitShowsThePageAsAFreshStartDoesAndTheSameUnitKeepsIt)
{
    // A second loopback address makes this a different unit for the frame. No answers are set up
    // on it, so a Get there fails.
    FakeDevice silent("127.0.0.2");
    const auto showSilent = [&](TfmE1Adapter& page) {
        page.Block(0).Exchange().getTimeoutMs = 50;
        page.Block(1).Exchange().getTimeoutMs = 50;
        page.SetAddress(silent.ip(), silent.port());
        DialogScript dialogs;  // "getting failure"
        page.btnGetClick();
    };
    // The yardstick: a frame that has met no unit but the silent one. The used frame must end up
    // looking the same, with nothing left from the unit it read before.
    std::unique_ptr<TfmE1Adapter> fresh(static_cast<TfmE1Adapter*>(CreateE1AdapterFrame(nullptr)));
    fresh->LoadCaptions();
    showSilent(*fresh);

    frame->btnGet->click();
    frame->RefreshStatus();
    const std::vector<std::string> read = LooksOf(*frame);
    // Setting the address it already has must not count as a change of unit, or the values on the
    // page would vanish at each activation.
    frame->SetAddress(unit.ip(), unit.port());  // the monitor re-activates the same unit
    EXPECT_EQ(LooksOf(*frame), read);

    showSilent(*frame);
    EXPECT_EQ(LooksOf(*frame), LooksOf(*fresh));
    EXPECT_FALSE(frame->btnSet->isEnabled());
    frame->btnSetClick();
    for (const auto& request : silent.received())
        EXPECT_FALSE(request.bytes.size() > 2 && request.bytes[2] <= 0x01) << "Set sends nothing unread";
}

namespace {

class D75Test : public AdapterFrameTest<TfmD75> {
protected:
    D75Test() : AdapterFrameTest(AdapterUnits::D75(), TfmD75::kTreeKind, std::make_unique<TfmD75>(nullptr)) {}

    QString writeFile(const char* text)
    {
        // The name is fixed, so a second call in the same test replaces the first file's contents.
        const QString path = dir.filePath("unit.cfg");
        QFile file(path);
        // An ASSERT cannot be used in a function that returns a value, so a file that fails to
        // open is reported and the test carries on.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(D75Test, GetShowsTheBlockAndSetSendsItBackThenReadsAgain)
{
    frame->btnGet->click();
    EXPECT_EQ(frame->edtPMTPID->text(), "1FF");
    EXPECT_EQ(frame->cbPowSet->currentText(), "3");
    EXPECT_EQ(frame->edtStreng->text(), "75");
    // The value is 0x80000001; read as a signed number it would show as -2147483647.
    EXPECT_EQ(frame->edtrx_frames->text(), "2147483649") << "unsigned";
    EXPECT_EQ(frame->cbTxRefch->currentText(), "30");
    EXPECT_EQ(frame->cbRxRefch->currentText(), "24");
    EXPECT_EQ(frame->cbbandRateCtrl->currentText(), "2048Kbps");
    // The control holds the address with its first part in the highest byte: 0x0A010203 is
    // 10.1.2.3.
    EXPECT_EQ(frame->ipAddr->GetIP(), 0x0A010203u);
    EXPECT_TRUE(frame->chkuserServiceCtrl->isChecked());

    // Counters typed over are not the operator's to write.
    frame->edtrx_frames->setText("5");
    unit.device().clearReceived();
    frame->btnSet->click();
    const std::vector<Bytes> sets = sent(B({0x47, 0x75, 0x02}));
    ASSERT_EQ(sets.size(), 1u);
    // Skips the three head bytes. The whole block must equal the one read, so the 5 typed into the
    // counter above has to be missing from it.
    EXPECT_EQ(Bytes(sets[0].begin() + 3, sets[0].end()), AdapterUnits::D75Block());
    EXPECT_EQ(sent(B({0x47, 0x75, 0x01})).size(), 1u) << "the unit's state read back";
}

TEST_F(D75Test, AConfigurationFileFillsTheBlockReadFromTheUnit)
{
    DialogScript dialogs;
    // The keys differ in base: pid is hexadecimal, so 20 is sent as 0x20, while refch0 is decimal,
    // so 54 shows as 36 and is sent as 0x36.
    const QString path = writeFile("[Params]\npid=20\npowSet=5\nrefch0=54\nipaddr=192.168.1.9\n");
    // Without a Get there is no block for the file's values to go into, so the load stops before
    // it asks for a file.
    frame->btnLoadCfgClick();
    EXPECT_EQ(dialogs.messages().size(), 1u) << "nothing read yet: told, and no dialog";
    EXPECT_TRUE(dialogs.files().empty());

    frame->btnGet->click();
    dialogs.answerFile(path);
    frame->btnLoadCfgClick();
    EXPECT_EQ(frame->edtPMTPID->text(), "20");
    EXPECT_EQ(frame->cbPowSet->currentText(), "5");
    EXPECT_EQ(frame->cbTxRefch->currentText(), "36");
    EXPECT_EQ(frame->ipAddr->GetIP(), 0xC0A80109u);
    EXPECT_EQ(frame->edtStreng->text(), "75") << "what the file has no key for stays";

    unit.device().clearReceived();
    frame->btnSet->click();
    const std::vector<Bytes> sets = sent(B({0x47, 0x75, 0x02}));
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0][3], 0x20);
    // 3 skips the head bytes and 68 is the place of this value inside the block.
    EXPECT_EQ(sets[0][3 + 68], 0x36);
    EXPECT_EQ(sets[0][3 + 12], 9) << "192.168.1.9 as 09 01 A8 C0";

    // A file with an address that is none changes nothing.
    frame->btnGet->click();
    // The pid here is usable and the mask has three parts. The load is all or nothing, so the good
    // pid must not get through either.
    dialogs.answerFile(writeFile("[Params]\npid=30\nipmask=255.255.0\n"));
    frame->btnLoadCfgClick();
    EXPECT_EQ(frame->edtPMTPID->text(), "20") << "as the unit holds it since the Set";
    // One message from the load before the first Get and one for this file; the successful load in
    // between gave none.
    EXPECT_EQ(dialogs.messages().size(), 2u);
}

TEST_F(D75Test, SavingWritesTheControlsAsSetWouldSendThem)
{
    DialogScript dialogs;
    frame->btnGet->click();
    frame->cbTxRefch->setCurrentText("30");
    const QString path = dir.filePath("saved.cfg");
    dialogs.answerFile(path);
    frame->btnSaveCfgClick();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is opened without Qt's text mode, so the line ends arrive as stored and the \r\n
    // checks mean something.
    const QString text = QString::fromLatin1(file.readAll());
    EXPECT_TRUE(text.contains("pid=1FF\r\n"));
    // The combo box shows hexadecimal 30, which the file holds as decimal 48, matching the base
    // the load expects for refch0.
    EXPECT_TRUE(text.contains("refch0=48\r\n"));
    EXPECT_TRUE(text.contains("ipaddr=10.1.2.3\r\n"));
}

// A save takes the controls into the block: a Load Cfg cancelled afterwards
// shows the saved edit, and Set sends it.
TEST_F(D75Test, ASavedEditStaysThroughACancelledLoad)
{
    DialogScript dialogs;
    frame->btnGet->click();
    frame->edtPMTPID->setText("20");
    // Two answers are queued in the order the dialogs come: a path for the save, then an empty
    // one, which cancels the load.
    dialogs.answerFile(dir.filePath("saved.cfg")).answerFile(QString());
    frame->btnSaveCfg->click();
    frame->btnLoadCfg->click();
    EXPECT_EQ(frame->edtPMTPID->text(), "20");
    unit.device().clearReceived();
    frame->btnSet->click();
    const std::vector<Bytes> sets = sent(B({0x47, 0x75, 0x02}));
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0][3], 0x20);
}

TEST_F(D75Test, ASaveOfAUnitNotReadRefusesAndKeepsTheOldFile)
{
    const char* const kept = "[Params]\npid=20\nipaddr=192.168.1.9\n";
    const QString path = writeFile(kept);
    const struct {
        const char* what;
        bool get;
    } cases[] = {{"no Get", false}, {"the Get unanswered", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TfmD75 fresh(nullptr);
        fresh.SetAddress(unit.ip(), unit.port());
        fresh.LoadCaptions();
        // Keeps the unanswered Get from holding the test for the full time-out.
        fresh.Block().Exchange().getTimeoutMs = 100;
        DialogScript dialogs;
        unit.SetSilent(true);
        if (c.get)
            fresh.btnGet->click();
        // The unit speaks again before the save, so the refusal comes from the missing read and
        // not from a unit that is still silent.
        unit.SetSilent(false);
        // A path is on offer, so a save that went ahead would overwrite the file compared below.
        dialogs.offerFile(path);
        fresh.btnSaveCfg->click();
        // After "Getting failure" when the Get went unanswered.
        ASSERT_FALSE(dialogs.messageTexts().isEmpty());
        EXPECT_EQ(dialogs.messageTexts().last(),
                  "The parameters of this unit are not read; they were not written. Press \"Get\" first.");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray(kept));
    }
}

namespace {

class D65Test : public AdapterFrameTest<TfmD64Allocator> {
protected:
    D65Test()
        : AdapterFrameTest(AdapterUnits::D65(), TfmD64Allocator::kTreeKind,
                           std::make_unique<TfmD64Allocator>(nullptr))
    {
    }
};

}  // namespace

TEST_F(D65Test, GetSelectsEachOutputsInputAndSetKeepsTheUnitsBytes)
{
    Bytes block = AdapterUnits::D65Block();
    block[2] = 7;  // no such input: shows unknown and goes back as read
    // The lambda runs once, on the spot, and its result is the fixed reply; a later change to
    // block would not reach the unit.
    unit.AnswerAlso(B({0x47, 0x65, 0x03}), [&] {
        Bytes reply = B({0x47, 0x65, 0x03});
        reply.insert(reply.end(), block.begin(), block.end());
        return reply;
    }());
    frame->btnGet->click();
    // Inputs are counted from 1 in the block and from 0 in the group: the second byte is 2, so
    // item 1 is selected. The 7 matches no item and gives -1.
    EXPECT_EQ(frame->rgOUTChannel[1]->itemIndex(), 1);
    EXPECT_EQ(frame->rgOUTChannel[2]->itemIndex(), -1);

    unit.device().clearReceived();
    frame->btnSet->click();
    const std::vector<Bytes> sets = sent(B({0x47, 0x65, 0x04}));
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0], B({0x47, 0x65, 0x04, 1, 2, 7, 2, 2, 1, 0x5A, 0xA5}));
}

TEST_F(D65Test, TheMonitorPollsOnlyOnItsTabAndKeepsTheHighestRate)
{
    // The device list is shared by the whole program, so the entry is taken out again at the end
    // and later tests do not find it.
    GetDevMange().Add(unit.ip(), TfmD64Allocator::kTreeKind);
    frame->RefreshStatus();
    // With the parameter tab in front a refresh sends no 0x10, so the rates cost no traffic while
    // nobody sees them.
    EXPECT_TRUE(sent(B({0x47, 0x65, 0x10})).empty()) << "parameters shown";

    frame->pgc->setCurrentWidget(frame->tabMonitor);
    frame->RefreshStatus();
    EXPECT_EQ(frame->fmMonitor->edtCurStream1->text(), "A Current Bitrate: 1.468Mbps");
    EXPECT_EQ(frame->fmMonitor->edtMaxStream2->text(), "B Max Bitrate: 2.937Mbps");
    const QPointF last = frame->fmMonitor->Series1->at(frame->fmMonitor->Series1->count() - 1);
    // The chart plots Mbps, while the highest rates are held in thousandths of that: 1468 there is
    // 1.468 here.
    EXPECT_DOUBLE_EQ(last.y(), 1.468);

    // A cut reply plots nothing; the highest rate outlives the page.
    unit.AnswerAlso(B({0x47, 0x65, 0x10}), B({0x47, 0x65, 0x10, 0x03}));
    const int points = frame->fmMonitor->Series1->count();
    const QPointF before = frame->fmMonitor->Series1->at(points - 1);
    frame->RefreshStatus();
    EXPECT_EQ(frame->fmMonitor->Series1->at(points - 1), before);
    TfmD64Allocator other(nullptr);
    other.LoadCaptions();
    // This second frame has polled nothing, so the highest rates must be kept outside any single
    // frame.
    EXPECT_EQ(other.fmMonitor->MaxRates(), (std::pair{1468, 2937}));
    GetDevMange().Remove(unit.ip(), TfmD64Allocator::kTreeKind);
}
