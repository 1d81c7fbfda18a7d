/*
 * Drives the output side of a remux page against an emulated unit and checks both ends: what the
 * widgets show and which bytes reach the unit. Tests call Start() with a member type, work the
 * controls, then compare the frames that Sent() gives for one command byte. Those frames open with
 * 0x47, type, command, card and output, so a payload starts at index 5; the NIT upload has a
 * shorter header of its own. The parameter Set depends on a successful parameter read before it.
 * Forget() keeps earlier requests out of later counts, and a DialogScript has to be in place
 * before a click that opens a dialog.
 */
#include "RemuxPageFixture.h"

#include "devices/ipqam/RemuxScramblerPage.h"
#include "editors/TfmNIT.h"
#include "editors/TransparentTransmitDialogs.h"
#include "editors/TransparentTransmitList.h"
#include "support/RequestsSent.h"
#include "support/qt/DialogScript.h"
#include "widgets/TIPEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace vek;
using namespace vek::test;

namespace {

// Builds the expected PID pass frame for type 0x4A, card 1, output 1; those three are fixed here.
// Each PID is split into high and low byte, so old 0x100 and new 0x200 end the frame as 1, 0, 2,
// 0.
Bytes PidCommand(int command, int channel, int oldPid, int newPid)
{
    return B({0x47, 0x4A, command, 1, 1, channel, oldPid >> 8, oldPid & 0xFF, newPid >> 8, newPid & 0xFF});
}

}  // namespace

class RemuxOutputTest : public RemuxPageTest {
protected:
    QTreeWidget* PidList() const { return page->fmTransparentTransmit1->lvTransparentTransmit; }
    // Gives the channel, old PID and new PID columns as displayed. Row i has to exist:
    // topLevelItem() returns null past the last row, so tests check the row count first where it
    // is in doubt.
    QStringList Row(int i) const
    {
        QTreeWidgetItem* row = PidList()->topLevelItem(i);
        return {row->text(0), row->text(1), row->text(2)};
    }
};

TEST_F(RemuxOutputTest, ParametersShowTheUnitsBlockAndSetSendsTheControlsBigEndian)
{
    Start(0x4A);
    page->btnGetParams->click();
    EXPECT_EQ(page->edtStreamId->text(), "1");
    EXPECT_EQ(page->edtOrgNetworkId->text(), "1");
    EXPECT_TRUE(page->rbSDT_Send->isChecked());
    EXPECT_TRUE(page->rbNitInsertDi->isChecked());
    EXPECT_EQ(page->edtOut_ip_addr->GetIP(), 0xEF010101u);
    EXPECT_EQ(page->edtOut_port->text(), "1234");
    EXPECT_TRUE(page->chkout_ip_enable->isChecked());
    EXPECT_EQ(Sent(0x0B), (std::vector<Bytes>{B({0x47, 0x4A, 0x0B, 1, 1})}));

    // Both id boxes are read as hex. Five digits need more than 16 bits, so 1FFFF shows that the
    // id travels as a 32-bit value: 0, 1, 0xFF, 0xFF.
    page->edtOrgNetworkId->setText("1FFFF");
    page->edtStreamId->setText("abc");
    page->rbNitInsertEn->setChecked(true);
    page->rbSDT_Not_Send->setChecked(true);
    page->chkout_ip_enable->setChecked(false);
    page->edtOut_port->setText("65535");
    page->btnSetParams->click();
    const auto sets = Sent(0x0F);
    ASSERT_EQ(sets.size(), 1u);
    // After the five header bytes come five 32-bit values (TS id, network id, SDT, NIT, IP
    // address), the 16-bit port, the IP enable byte and a last byte: 24 payload bytes. "abc"
    // becomes 0, 0, 0x0A, 0xBC, and port 65535 becomes 0xFF, 0xFF, the largest value its field
    // holds.
    EXPECT_EQ(sets[0], B({0x47, 0x4A, 0x0F, 1, 1, 0, 0, 0x0A, 0xBC, 0, 1, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 1,
                          0xEF, 1, 1, 1, 0xFF, 0xFF, 0, 0}));
}

TEST_F(RemuxOutputTest, APortBeyondSixteenBitsIsRefusedNamingItsFieldAndNothingIsSent)
{
    Start(0x4A);
    page->btnGetParams->click();
    // 65536 is the first value past the field and would be sent as port 0 if cut to 16 bits; 70000
    // would become 4464 and -1 would become 65535. The refusal therefore has to come before the
    // value is narrowed.
    for (const char* port : {"70000", "65536", "-1"}) {
        SCOPED_TRACE(port);
        page->edtOut_port->setText(port);
        Forget();
        DialogScript dialogs;
        page->btnSetParams->click();
        EXPECT_EQ(dialogs.messageTexts(),
                  QStringList{QStringLiteral("Out port %1 does not fit its field; nothing was stored or sent.").arg(port)});
        EXPECT_EQ(SentCount(), 0u);
    }
}

TEST_F(RemuxOutputTest, AnUntouchedParameterSetSendsTheUnitsIdsWholeHoweverWide)
{
    // The TS ID box takes five digits as typed; the unit's 32-bit ids show whole.
    for (const std::uint32_t tsId : {0x1234u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(tsId);
        Start(0x4A);
        // The port bytes 0x04, 0xD2 are 1234. The first id fits the box's five digits and
        // 0xFFFFFFFF needs eight, so a box that cut its text while being filled would change the
        // block on the way back.
        const Bytes block = BlockOf({tsId, 0x12345678u, 1u, 0u, 0xEF010101u}, {0x04, 0xD2, 1, 0});
        EXPECT_EQ(UntouchedParameterSet(block), block);
    }
}

// An SDT or NIT value neither button stands for shows neither checked and
// goes back as the unit gave it; 1 and 0 show their buttons.
TEST_F(RemuxOutputTest, AnSdtOrNitValueNoButtonOffersShowsNeitherAndGoesBackAsGiven)
{
    struct Case {
        std::uint32_t sdt;
        std::uint32_t nit;
        bool sdtOn, sdtOff, nitOn, nitOff;
    };
    // 0x100 has a zero low byte: a page that looked only at that byte would take it for 0 and
    // check the "disable" button. 0xFFFFFFFF likewise has to survive the round trip in all four
    // bytes.
    const Case cases[] = {
        {1u, 0u, true, false, false, true},
        {2u, 255u, false, false, false, false},
        {0xFFFFFFFFu, 0x100u, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sdt);
        Start(0x4A);
        const Bytes block = BlockOf({0x1234u, 0x5678u, c.sdt, c.nit, 0xEF010101u}, {0x04, 0xD2, 1, 0});
        EXPECT_EQ(UntouchedParameterSet(block), block);
        EXPECT_EQ(page->rbSDT_Send->isChecked(), c.sdtOn);
        EXPECT_EQ(page->rbSDT_Not_Send->isChecked(), c.sdtOff);
        EXPECT_EQ(page->rbNitInsertEn->isChecked(), c.nitOn);
        EXPECT_EQ(page->rbNitInsertDi->isChecked(), c.nitOff);
    }
    // The operator's pick goes out as 1 or 0.
    page->rbSDT_Not_Send->click();
    page->rbNitInsertEn->click();
    Forget();
    page->btnSetParams->click();
    const auto sets = Sent(0x0F);
    ASSERT_EQ(sets.size(), 1u);
    // Index 13 is the five header bytes plus the two 4-byte ids. The eight bytes from there are
    // SDT, now 0, and NIT, now 1, replacing the 0xFFFFFFFF and 0x100 that the last case left on
    // the page.
    EXPECT_EQ(Bytes(sets[0].begin() + 13, sets[0].begin() + 21), B({0, 0, 0, 0, 0, 0, 0, 1}));
}

// The IP enable byte: 1 checks the box and 0 clears it; any other value
// shows unknown (a check box partly checked, 0x4F's radio button clear) and
// goes back as the unit gave it until the operator clicks the box.
TEST_F(RemuxOutputTest, AnIpEnableValueOtherThanOneOrZeroShowsUnknownAndGoesBackAsGiven)
{
    struct Case {
        int type;
        int ipEnable;
        Qt::CheckState shown;  // a radio button shows PartiallyChecked as clear
    };
    const Case cases[] = {
        {0x4A, 0, Qt::Unchecked},         {0x4A, 1, Qt::Checked},          {0x4A, 5, Qt::PartiallyChecked},
        {0x4A, 0xFF, Qt::PartiallyChecked}, {0x4F, 1, Qt::Checked},        {0x4F, 5, Qt::PartiallyChecked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.type << " " << c.ipEnable);
        Start(c.type);
        const Bytes block = BlockOf({0x1234u, 0x5678u, 1u, 0u, 0xEF010101u}, {0x04, 0xD2, c.ipEnable, 0});
        EXPECT_EQ(UntouchedParameterSet(block), block);
        // The widget behind chkout_ip_enable depends on the member type: only a QCheckBox has a
        // third state to compare. For the radio button the cast gives null, and a value such as 5
        // can only be expected as not checked.
        if (auto* box = qobject_cast<QCheckBox*>(page->chkout_ip_enable))
            EXPECT_EQ(box->checkState(), c.shown);
        else
            EXPECT_EQ(page->chkout_ip_enable->isChecked(), c.shown == Qt::Checked);
    }
    // The operator's click gives the box a value, sent as 1 or 0.
    Start(0x4A);
    // Loads the value 5 again on a fresh 0x4A page, since the last case in the table left a 0x4F
    // page with a radio button.
    UntouchedParameterSet(BlockOf({0x1234u, 0x5678u, 1u, 0u, 0xEF010101u}, {0x04, 0xD2, 5, 0}));
    page->chkout_ip_enable->click();
    Forget();
    page->btnSetParams->click();
    const auto sets = Sent(0x0F);
    ASSERT_EQ(sets.size(), 1u);
    // Index 27 is the enable byte: five header bytes, then 22 bytes of ids, SDT, NIT, address and
    // port. The expected value is taken from the box itself, so the test does not fix which state
    // a click on a partly checked box leads to, only that the 5 is gone.
    EXPECT_EQ(sets[0][5 + 22], page->chkout_ip_enable->isChecked() ? 1 : 0);
}

TEST_F(RemuxOutputTest, AFailedParameterReadKeepsTheShownValuesAndSaysSo)
{
    Start(0x4A);
    page->btnGetParams->click();
    EXPECT_EQ(page->lblParamsState->text(), "");
    // The first read has filled the page, so from here on a failure can be told apart from values
    // that were never loaded.
    unit->SetSilent(true);
    page->btnGetParams->click();
    EXPECT_EQ(page->lblParamsState->text(), "getting failure");
    EXPECT_EQ(page->edtStreamId->text(), "1");
    EXPECT_EQ(page->edtOut_port->text(), "1234");
    EXPECT_EQ(page->edtOut_ip_addr->GetIP(), 0xEF010101u);
    EXPECT_TRUE(page->rbSDT_Send->isChecked());

    // What is shown is no reading of the unit now: the Set waits for one.
    unit->SetSilent(false);
    EXPECT_FALSE(page->btnSetParams->isEnabled());
    // Calls the handler directly because QAbstractButton::click() does nothing on a disabled
    // button. The handler has to refuse by itself, not just rely on the button's state.
    page->btnSetParamsClick();
    EXPECT_TRUE(Sent(0x0F).empty());
    page->btnGetParams->click();
    EXPECT_EQ(page->lblParamsState->text(), "");
    page->btnSetParams->click();
    const auto sets = Sent(0x0F);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(Bytes(sets[0].begin() + 5, sets[0].end()),
              B({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0xEF, 1, 1, 1, 0x04, 0xD2, 1, 0}));
}

TEST_F(RemuxOutputTest, AParameterSetTheUnitDoesNotAnswerSaysSo)
{
    Start(0x4F);
    page->btnGetParams->click();
    ASSERT_TRUE(page->btnSetParams->isEnabled());
    // On 0x4F a Set makes two writes, 0x0F for the parameter block and 0x2E for the IP scrambler
    // flag. Losing the answer to either one has to give a single failure message.
    for (int lost : {0x0F, 0x2E}) {
        SCOPED_TRACE(lost);
        PrefixLoss judge(B({0x47, 0x4F, lost}));
        unit->SetJudge(&judge);
        DialogScript dialogs;
        page->btnSetParams->click();
        // The judge lives on this iteration's stack, so the unit has to let go of it before the
        // scope ends; otherwise the next request would reach a destroyed object.
        unit->SetJudge(nullptr);
        EXPECT_EQ(dialogs.messageTexts(), QStringList{"Setting failure"});
    }
    DialogScript dialogs;
    page->btnSetParams->click();
    EXPECT_TRUE(dialogs.messageTexts().isEmpty()) << "an answered Set says nothing";
}

TEST_F(RemuxOutputTest, AMissingIpScramblerReplyKeepsTheShownChoice)
{
    Start(0x4F);
    page->SetOutput(2);  // IP output off
    page->chkIPScrambler->setChecked(true);
    // The reply echoes the five header bytes and stops before the flag byte. The parameter block
    // itself still arrives, so this covers a read that succeeds in its first half and fails in its
    // second: the box keeps its check and the label reports the failure.
    unit->AnswerAlso(B({0x47, 0x4F, 0x2F}), B({0x47, 0x4F, 0x2F, 1, 2}));
    page->btnGetParams->click();
    EXPECT_FALSE(page->chkout_ip_enable->isChecked());
    EXPECT_TRUE(page->chkIPScrambler->isChecked());
    EXPECT_EQ(page->lblParamsState->text(), "getting failure");
}

TEST_F(RemuxOutputTest, APortThatIsNotANumberStopsTheSet)
{
    Start(0x4A);
    page->btnGetParams->click();
    Forget();
    DialogScript dialogs;
    // The port box is decimal, and trailing text makes the whole entry invalid: "12a" must not go
    // out as 12. Both the message and the zero count matter, as the check has to run before the
    // first write.
    page->edtOut_port->setText("12a");
    page->btnSetParams->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"'12a' is not a valid integer value"});
    EXPECT_EQ(SentCount(), 0u);
}

TEST_F(RemuxOutputTest, ReadingThePidMappingSendsNothingAndAClickSendsOneWrite)
{
    Start(0x4A);
    // A mapping value of 2 leaves both radio buttons clear while chkMul_ is still checked, as that
    // box follows any nonzero value. Loading moves these controls from code, and the empty 0x24
    // list shows that this does not count as an operator's click.
    unit->AnswerAlso(B({0x47, 0x4A, 0x23, 1, 1}), B({0x47, 0x4A, 0x23, 1, 1, 2}));
    page->LoadMuxState();
    EXPECT_TRUE(page->chkMul_->isChecked());
    EXPECT_FALSE(page->rbPidNotMap->isChecked()) << "2 is neither choice";
    EXPECT_FALSE(page->rbPidMap->isChecked());
    EXPECT_TRUE(Sent(0x24).empty());
    EXPECT_EQ(page->tvOut->topLevelItemCount(), 1) << "the output's programs are read with it";
    EXPECT_EQ(Channel(1)->childCount(), 2);

    page->rbPidMap->click();
    EXPECT_EQ(Sent(0x24), (std::vector<Bytes>{B({0x47, 0x4A, 0x24, 1, 1, 1})}));
    page->rbPidNotMap->click();
    EXPECT_EQ(Sent(0x24).back(), B({0x47, 0x4A, 0x24, 1, 1, 0}));
}

// The PID mapping byte: 1 checks "Yes", 0 "No"; any other value checks
// neither, so no button stands for a value the unit does not hold.
TEST_F(RemuxOutputTest, APidMappingValueNeitherButtonOffersShowsNeither)
{
    struct Case {
        int flag;
        bool map, notMap;
    };
    // 2 and 0xFF are nonzero, so a plain truth test would wrongly check "Yes" for them. Only
    // chkMul_ uses that looser rule.
    for (const Case& c : {Case{0, false, true}, Case{1, true, false}, Case{2, false, false}, Case{0xFF, false, false}}) {
        SCOPED_TRACE(c.flag);
        Start(0x4A);
        unit->AnswerAlso(B({0x47, 0x4A, 0x23, 1, 1}), B({0x47, 0x4A, 0x23, 1, 1, c.flag}));
        page->LoadMuxState();
        EXPECT_EQ(page->rbPidMap->isChecked(), c.map);
        EXPECT_EQ(page->rbPidNotMap->isChecked(), c.notMap);
        EXPECT_EQ(page->chkMul_->isChecked(), c.flag != 0);
        EXPECT_TRUE(Sent(0x24).empty());
    }
}

TEST_F(RemuxOutputTest, APidMappingSwitchTheUnitDoesNotTakeGoesBackAndSaysSo)
{
    for (int type : {0x4A, 0x4D, 0x4F, 0x91}) {
        for (bool silent : {true, false}) {
            SCOPED_TRACE(::testing::Message() << std::hex << type << (silent ? " silent" : " answering"));
            Start(type);
            page->LoadMuxState();
            ASSERT_TRUE(page->rbPidNotMap->isChecked()) << "the unit does not map";
            // Silence starts only after LoadMuxState(), so the page knows that the unit holds "No"
            // and has a value to return to when the write fails.
            unit->SetSilent(silent);
            device->SetTimeoutCap(100);  // the silent unit's one wait
            DialogScript dialogs;
            page->rbPidMap->click();
            EXPECT_EQ(Sent(0x24), (std::vector<Bytes>{B({0x47, type, 0x24, 1, 1, 1})}));
            if (silent) {
                EXPECT_EQ(dialogs.messageTexts(), QStringList{"Setting failure"});
                EXPECT_TRUE(page->rbPidNotMap->isChecked()) << "back to what the unit holds";
                EXPECT_FALSE(page->rbPidMap->isChecked());
            } else {
                EXPECT_TRUE(dialogs.messageTexts().isEmpty());
                EXPECT_TRUE(page->rbPidMap->isChecked());
            }
        }
    }
}

// With no successful read there is no known value to go back to. A failed write then has to clear
// the button just clicked as well, since leaving it checked would show a setting the unit never
// confirmed.
TEST_F(RemuxOutputTest, AFailedPidMappingWriteAfterAFailedReadShowsNeitherChoice)
{
    Start(0x4A);
    unit->SetSilent(true);
    device->SetTimeoutCap(100);
    page->LoadMuxState();
    EXPECT_FALSE(page->rbPidMap->isChecked()) << "no reading of the unit: not shown as \"No\"";
    EXPECT_FALSE(page->rbPidNotMap->isChecked());
    DialogScript dialogs;
    page->rbPidNotMap->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Setting failure"});
    EXPECT_FALSE(page->rbPidMap->isChecked());
    EXPECT_FALSE(page->rbPidNotMap->isChecked());
}

TEST_F(RemuxOutputTest, PidPassRowsAreAddedModifiedAndDeletedOnTheUnit)
{
    Start(0x4A);
    DialogScript dialogs;
    // A rejected dialog is the first step, so the list and the request count must both still be
    // empty when the accepted one follows.
    dialogs.rejectModal();
    page->fmTransparentTransmit1->btnAdd->click();
    EXPECT_EQ(PidList()->topLevelItemCount(), 0);
    EXPECT_EQ(SentCount(), 0u);

    // Checks how the page filled in the dialog before typing into it: the output box is locked to
    // the page's output, so only the source channel and the two PIDs are entered. TypePassEntry()
    // returns the accepting answer.
    dialogs.answerModal([](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmTransparentTransmitTpl&>(d);
        EXPECT_EQ(dialog.windowTitle(), "Transparent Transport Pass");
        EXPECT_EQ(dialog.lblInput_chunnel->text(), "Source");
        EXPECT_EQ(dialog.lblInChIdRange->text(), "1..12");
        EXPECT_FALSE(dialog.edtOutChId->isEnabled());
        EXPECT_EQ(dialog.edtOutChId->currentText(), "1") << "the page's output";
        return TypePassEntry("3", "100", "200")(d);
    });
    page->fmTransparentTransmit1->btnAdd->click();
    EXPECT_EQ(Sent(0x11), (std::vector<Bytes>{PidCommand(0x11, 3, 0x100, 0x200)}));
    // A row written from the dialog shows its channel as 0x0003, while one read from the unit
    // shows 3. The differing text tells the two sources apart in the checks below.
    EXPECT_EQ(Row(0), (QStringList{"0x0003", "0x0100", "0x0200"}));

    // Read back from the unit, the row shows its channel in decimal.
    page->pgcMul->setCurrentWidget(page->tabTransparentTransmit);
    // Showing the tab reads the list with one 0x10 request per input channel, twelve on this
    // member. Index 2 is therefore the request for channel 3, the channel that holds the entry.
    EXPECT_EQ(Sent(0x10).size(), 12u);
    EXPECT_EQ(Sent(0x10)[2], B({0x47, 0x4A, 0x10, 1, 1, 3}));
    ASSERT_EQ(PidList()->topLevelItemCount(), 1);
    EXPECT_EQ(Row(0), (QStringList{"3", "0x0100", "0x0200"}));

    // Modify: the old mapping goes, then the new one comes; Cancel sends nothing.
    PidList()->setCurrentItem(PidList()->topLevelItem(0));
    Forget();
    dialogs.rejectModal();
    page->fmTransparentTransmit1->btnModify->click();
    EXPECT_EQ(SentCount(), 0u);
    EXPECT_EQ(Row(0), (QStringList{"3", "0x0100", "0x0200"}));
    dialogs.answerModal(TypePassEntry("3", "100", "300"));
    page->fmTransparentTransmit1->btnModify->click();
    std::vector<Bytes> sent;
    // Collects every request in order of arrival. Sent() picks out one command at a time, which
    // would hide whether the delete (0x12) really came before the add (0x11).
    for (const auto& r : unit->device().received())
        sent.push_back(r.bytes);
    EXPECT_EQ(sent, (std::vector<Bytes>{PidCommand(0x12, 3, 0x100, 0x200), PidCommand(0x11, 3, 0x100, 0x300)}));
    EXPECT_EQ(Row(0), (QStringList{"0x0003", "0x0100", "0x0300"}));

    page->fmTransparentTransmit1btnGetTransparentTransmitTableClick();
    EXPECT_EQ(PidList()->topLevelItemCount(), 1) << "the unit holds the new mapping only";
    EXPECT_EQ(Row(0), (QStringList{"3", "0x0100", "0x0300"}));
}

TEST_F(RemuxOutputTest, ARowClearedWhileItsDialogIsOpenIsNeitherWrittenNorSent)
{
    Start(0x4A);
    DialogScript dialogs;
    dialogs.answerModal(TypePassEntry("3", "100", "200"));
    page->fmTransparentTransmit1->btnAdd->click();
    PidList()->setCurrentItem(PidList()->topLevelItem(0));
    Forget();
    dialogs.answerModal([&](QDialog& d) {
        // clear() deletes the tree items, including the one Modify started from. The page has to
        // notice this after the dialog returns and must not use the old pointer, nor send the
        // delete and add although the dialog was accepted.
        PidList()->clear();  // what a re-read of the list does meanwhile
        return TypePassEntry("3", "100", "300")(d);
    });
    page->fmTransparentTransmit1->btnModify->click();
    EXPECT_EQ(PidList()->topLevelItemCount(), 0);
    EXPECT_EQ(SentCount(), 0u);
}

TEST_F(RemuxOutputTest, DeleteAllDeletesEveryRowOnTheUnitLastRowFirst)
{
    Start(0x4A);
    DialogScript dialogs;
    for (const char* pid : {"10", "20", "30"}) {
        dialogs.answerModal(TypePassEntry("2", pid, pid));
        page->fmTransparentTransmit1->btnAdd->click();
    }
    EXPECT_EQ(page->fmTransparentTransmit1->btnClear->text(), "Delete All");
    Forget();
    page->fmTransparentTransmit1->btnClear->click();
    // Removing from the end keeps the positions of the remaining rows unchanged while the list
    // shrinks. Rows added as 10, 20, 30 are thus deleted as 0x30, 0x20, 0x10, with one 0x12
    // request each.
    EXPECT_EQ(Sent(0x12), (std::vector<Bytes>{PidCommand(0x12, 2, 0x30, 0x30), PidCommand(0x12, 2, 0x20, 0x20),
                                              PidCommand(0x12, 2, 0x10, 0x10)}));
    EXPECT_EQ(PidList()->topLevelItemCount(), 0);
    // Reads the list from the unit again: an empty widget alone would not prove that the unit
    // dropped the entries.
    page->fmTransparentTransmit1btnGetTransparentTransmitTableClick();
    EXPECT_EQ(PidList()->topLevelItemCount(), 0);
}

TEST_F(RemuxOutputTest, NitUploadSendsTheCardOutputAndPacketsAndReportsTheAnswer)
{
    Start(0x4A, 2);
    page->SetOutput(3);
    page->fmNIT1->cbReplaceNitTable->setChecked(true);
    // setChecked() does not emit clicked(), so the click handler is called by hand to bring the
    // page into the state an operator's click would give.
    page->fmNIT1->cbReplaceNitTableClick();
    EXPECT_TRUE(page->fmNIT1->rbToCh1->isHidden());
    DialogScript dialogs;
    page->fmNIT1->btnSend->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"NIT Table send success"});
    ASSERT_EQ(SentCount(), 1u);
    const Bytes sent = unit->device().received()[0].bytes;
    ASSERT_EQ(sent.size(), 4u + 188u);
    // The header here is four bytes: 0x47, 0x04, card 2, output 3. The fifth byte, 0x47, is the
    // sync byte of the single 188-byte transport packet that follows.
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 5), B({0x47, 0x04, 2, 3, 0x47}));

    // This answer has 0x4A where the request has 0x04, so it does not count as a confirmation
    // although card and output match. The script keeps the earlier message, hence two texts.
    unit->AnswerAlso(B({0x47, 0x04}), B({0x47, 0x4A, 2, 3}));
    page->fmNIT1->btnSend->click();
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{"NIT Table send success", "NIT Table send failure"}));
}

TEST_F(RemuxOutputTest, InputListMemberReadsAndWritesTheIpScramblerFlag)
{
    Start(0x4F);
    ASSERT_NE(page->chkIPScrambler, nullptr);
    page->btnGetParams->click();
    EXPECT_EQ(Sent(0x2F), (std::vector<Bytes>{B({0x47, 0x4F, 0x2F, 1, 1})}));
    EXPECT_TRUE(page->chkout_ip_enable->isChecked());
    EXPECT_FALSE(page->chkIPScrambler->isChecked());

    page->chkIPScrambler->setChecked(true);
    EXPECT_FALSE(page->chkout_ip_enable->isChecked()) << "one of the pair";
    page->btnSetParams->click();
    EXPECT_EQ(Sent(0x0F)[0][5 + 22], 0);
    EXPECT_EQ(Sent(0x2E), (std::vector<Bytes>{B({0x47, 0x4F, 0x2E, 1, 1, 1})}));

    page->btnGetParams->click();
    EXPECT_TRUE(page->chkIPScrambler->isChecked());
    EXPECT_FALSE(page->chkout_ip_enable->isChecked());

    // Its PID pass list spans the entries of its input list.
    page->fmTransparentTransmit1btnGetTransparentTransmitTableClick();
    // The input list is read once with 0x2B, and the pass list then asks once per entry: two 0x10
    // requests here, against twelve on a member with fixed channels.
    EXPECT_EQ(Sent(0x2B), (std::vector<Bytes>{B({0x47, 0x4F, 0x2B, 1, 1})}));
    EXPECT_EQ(Sent(0x10).size(), 2u);
}

// The IP scrambler byte of 0x4F: 1 checks it, 0 clears it; any other value
// shows it clear and goes back as the unit gave it with an untouched Set.
TEST_F(RemuxOutputTest, AnIpScramblerValueOtherThanOneOrZeroGoesBackAsGiven)
{
    for (const int flag : {0, 1, 5, 0xFF}) {
        SCOPED_TRACE(flag);
        Start(0x4F);
        unit->AnswerAlso(B({0x47, 0x4F, 0x2F, 1, 1}), B({0x47, 0x4F, 0x2F, 1, 1, flag}));
        page->btnGetParams->click();
        // Flags 5 and 0xFF look the same as 0 on the page, so the widget alone cannot tell what to
        // send. The page has to remember the byte it read for the Set below to return it.
        EXPECT_EQ(page->chkIPScrambler->isChecked(), flag == 1);
        Forget();
        page->btnSetParams->click();
        EXPECT_EQ(Sent(0x2E), (std::vector<Bytes>{B({0x47, 0x4F, 0x2E, 1, 1, flag})}));
    }
}

TEST_F(RemuxOutputTest, ShowingTheScramblerTabRefreshesTheScramblerOfTheCardAndOutput)
{
    Start(0x91);
    Online();
    page->SetCard(2);
    page->SetOutput(4);
    EXPECT_EQ(page->scrambler->findChild<QLabel*>("lblNotAvailable"), nullptr);
    // Choosing card and output only stores them. The scrambler is read when its tab is shown, and
    // both requests must then carry card 2 and output 4 rather than the values the page started
    // with.
    EXPECT_EQ(SentCount(), 0u) << "card and output alone send nothing";
    page->pgcMul->setCurrentWidget(page->tabScrambler);
    EXPECT_EQ(Sent(0x1C), (std::vector<Bytes>{B({0x47, 0x91, 0x1C, 2, 4})}));
    EXPECT_EQ(Sent(0x1E), (std::vector<Bytes>{B({0x47, 0x91, 0x1E, 2, 4})}));
}
