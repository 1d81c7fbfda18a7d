/*
 * Exercises the frame's table editors against the emulated unit: the stream parameters, the NIT
 * and the PID pass lists. The parameters and the PID pass lists are read first and then set, while
 * the NIT is built from the editor's fields and sent without awaiting an answer. What was not read
 * whole from the present unit is not written back, since it would overwrite what the unit holds.
 * Activating a frame that is active already keeps what was read and typed, whereas closing and
 * reopening it makes the parameters unread again.
 */
#include "TransmuxFixture.h"
#include "core/NitSection.h"
#include "core/TsPackets.h"
#include "editors/TfmNIT.h"
#include "editors/TransparentTransmitDialogs.h"
#include "editors/TransparentTransmitList.h"
#include "support/qt/DialogScript.h"
#include "widgets/EditHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <array>
#include <chrono>

#include <bitstream/mpeg/psi.h>
#include <bitstream/dvb/si/nit.h>

using namespace vek;
using namespace vek::test;

namespace {

// The row must exist, as topLevelItem() gives null beyond the last one; callers assert the row
// count first.
QStringList RowTexts(const QTreeWidget* list, int row)
{
    QStringList texts;
    for (int c = 0; c < list->columnCount(); ++c)
        texts << list->topLevelItem(row)->text(c);
    return texts;
}

DialogScript::ModalAnswer EnterPidPass(QString channel, QString oldPid, QString newPid)
{
    // Captures copies, because the answer runs later, when the dialog opens, and the arguments are
    // gone by then.
    return [=](QDialog& d) {
        // The cast to a reference throws when some other dialog opens, so a wrong dialog cannot be
        // filled in unnoticed.
        auto& dialog = dynamic_cast<TfrmTransparentTransmitTpl&>(d);
        EXPECT_FALSE(dialog.edtOutChId->isEnabled());
        EXPECT_EQ(dialog.lblInChIdRange->text(), "1..4");
        dialog.edtInChId->setText(channel);
        dialog.edtOldPid->setText(oldPid);
        dialog.edtNewPid->setText(newPid);
        dialog.OKBtn->click();
        return d.result();
    };
}

void AddCableRow(TfmNIT* nit, QString ts, QString onid, QString freq, QString rate, QString modulation)
{
    // The constructor appends the row to lvCable, which then owns and deletes it.
    auto* row = new QTreeWidgetItem(nit->lvCable, QStringList{ts, onid, freq, rate, modulation});
    (void)row;
}

}  // namespace

// --- stream parameters ---------------------------------------------------------------

TEST_F(TransmuxFrameTest, StreamParametersRoundTripThroughTheirSlices)
{
    frame.tabSystemShow();
    EXPECT_EQ(frame.edtStreamId->text(), "1");
    EXPECT_TRUE(frame.rbPidMap->isChecked());
    EXPECT_EQ(frame.edtOrgNetworkId->text(), QString::number(0x2011));
    EXPECT_TRUE(requests(B({0x47, 0x85, 0x01, 0x05})).empty()) << "the SDT is read on request only";
    EXPECT_FALSE(frame.btnSetSDT->isEnabled()) << "what was not read is not set";
    frame.btnGetSDT->click();

    frame.edtStreamId->setText("1");
    frame.btnSetStreamId->click();
    // The last four bytes are the id 1, low byte first. Bytes 7 and 8 of the nine-byte head give
    // the length of the value, 4 here and 1 in the SDT write further down.
    EXPECT_EQ(requests(B({0x47, 0x85, 0x02, 0x06})).back(), B({0x47, 0x85, 0x02, 0x06, 0x00, 0x01, 0x00, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00}));

    // 513 is 0x0201 and 4097 is 0x1001, so an id cut to its low byte would read back as 1.
    frame.edtStreamId->setText("513");
    frame.edtOrgNetworkId->setText("4097");
    frame.rbPidNotMap->setChecked(true);
    frame.rbSDT_Not_Send->setChecked(true);
    for (QPushButton* b : {frame.btnSetStreamId, frame.btnOrgNetworkIdSet, frame.btnPidMappingSet, frame.btnSetSDT})
        b->click();
    EXPECT_EQ(requests(B({0x47, 0x85, 0x0A, 0x01})).back(), B({0x47, 0x85, 0x0A, 0x01, 0x01}));
    EXPECT_EQ(requests(B({0x47, 0x85, 0x02, 0x05})).back(), B({0x47, 0x85, 0x02, 0x05, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00}));

    frame.SetActive(false);  // the page opened anew, not re-activated
    frame.SetActive(true);
    EXPECT_EQ(frame.edtStreamId->text(), "0");
    // Set to the opposite of what was sent, so the check at the end passes just when the read
    // moved the choice.
    frame.rbSDT_Send->setChecked(true);
    frame.tabSystemShow();
    frame.btnGetSDT->click();
    EXPECT_EQ(frame.edtStreamId->text(), "513");
    EXPECT_EQ(frame.edtOrgNetworkId->text(), "4097");
    EXPECT_TRUE(frame.rbPidNotMap->isChecked());
    EXPECT_TRUE(frame.rbSDT_Not_Send->isChecked());
}

TEST_F(TransmuxFrameTest, ShortParameterRepliesAreNotRead)
{
    // Values that differ from the 0 and the 5 that a short reply could leave in the edits.
    frame.edtStreamId->setText("12");
    frame.edtOrgNetworkId->setText("77");
    frame.rbSDT_Not_Send->setChecked(true);
    // Longer than the head, shorter than the values.
    unit.AnswerAlso(B({0x47, 0x85, 0x01, 0x06}), B({0x47, 0x85, 0x01, 0x06, 0x00, 0, 0, 0, 0, 0x05}));
    unit.AnswerAlso(B({0x47, 0x85, 0x01, 0x07}), B({0x47, 0x85, 0x01, 0x07, 0x00, 0, 0, 0, 0, 0x05, 0x00, 0x00}));
    unit.AnswerAlso(B({0x47, 0x85, 0x01, 0x05}), B({0x47, 0x85, 0x01, 0x05, 0x00, 0, 0, 0, 0}));
    unit.AnswerAlso(B({0x47, 0x85, 0x0A, 0x00}), B({0x47, 0x85, 0x0A, 0x00}));
    frame.tabSystemShow();
    frame.btnGetSDT->click();
    // No zero or default that a Set would write back.
    EXPECT_EQ(frame.edtStreamId->text(), "12");
    EXPECT_EQ(frame.edtOrgNetworkId->text(), "77");
    EXPECT_TRUE(frame.rbPidMap->isChecked());
    EXPECT_TRUE(frame.rbSDT_Not_Send->isChecked());
    for (QPushButton* b : {frame.btnSetStreamId, frame.btnOrgNetworkIdSet, frame.btnPidMappingSet, frame.btnSetSDT}) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        b->click();
    }
    EXPECT_TRUE(requests(B({0x47, 0x85, 0x02})).empty());
    EXPECT_TRUE(requests(B({0x47, 0x85, 0x0A, 0x01})).empty());
}

TEST_F(TransmuxFrameTest, ParameterSetsWaitForAReadSinceActivation)
{
    const std::array<QPushButton*, 4> sets = {frame.btnSetStreamId, frame.btnPidMappingSet, frame.btnOrgNetworkIdSet,
                                              frame.btnSetSDT};
    for (QPushButton* b : sets)
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // Showing the page reads three of the values and btnGetSDT the fourth, so both are needed
    // before the four buttons open.
    frame.tabSystemShow();
    frame.btnGetSDT->click();
    for (QPushButton* b : sets)
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();

    // Opening the page anew shows "0" and "Yes" again: no reading of the unit's.
    frame.SetActive(false);
    frame.SetActive(true);
    for (QPushButton* b : sets) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        b->click();
    }
    EXPECT_TRUE(requests(B({0x47, 0x85, 0x02})).empty());
    EXPECT_TRUE(requests(B({0x47, 0x85, 0x0A, 0x01})).empty());
}

TEST_F(TransmuxFrameTest, UnreadableIdsSendNothing)
{
    // The read comes first because a button that is still disabled would send nothing whatever the
    // text.
    frame.tabSystemShow();
    frame.edtStreamId->setText("1x");
    DialogScript dialogs;
    frame.btnSetStreamId->click();
    EXPECT_EQ(dialogs.messages().size(), 1u);
    EXPECT_TRUE(requests(B({0x47, 0x85, 0x02})).empty());
}

// --- NIT ---------------------------------------------------------------------------------

TEST_F(TransmuxFrameTest, NitWithTheNameUnderEachCableEntry)
{
    // The version counter outlives the frame; after a reset the section built here carries version
    // 1, checked below as 0xC1 | (1 << 1).
    TfmD85::ResetNitVersion();
    frame.fmNIT1->edtNetworkId->setText("4660");
    frame.fmNIT1->edtNetworkName->setText("DTV");
    // Read as hex: the section carries 0x83. The three digits ABC get a 0 in front and become the
    // bytes 0A BC.
    frame.fmNIT1->edtDescriptor_tag->setText("83");
    frame.fmNIT1->edtDescriptor_Content->setText("ABC");
    AddCableRow(frame.fmNIT1, "1", "2", "474", "6.875", "64 QAM");
    frame.cbPutDescriptorUnderTheFirstTSloop->setChecked(true);
    frame.fmNIT1->cbReplaceNitTable->click();

    frame.fmNIT1->btnSend->click();
    EXPECT_EQ(frame.fmNIT1->edtDescriptor_Content->text(), "0ABC");
    ASSERT_TRUE(unit.device().waitForRequests(1, std::chrono::seconds(5))) << "no answer is awaited";
    const auto sent = requests(B({0x47, 0x85, 0x0C}));
    ASSERT_EQ(sent.size(), 1u);
    const Bytes& d = sent[0];
    ASSERT_EQ(d.size(), 6u + 188u);
    EXPECT_EQ(Bytes(d.begin(), d.begin() + 6), B({0x47, 0x85, 0x0C, 0x01, 0x01, 0x01}));
    const auto sections = SectionsFromTsPackets(std::span(d).subspan(6));
    ASSERT_EQ(sections.size(), 1u);
    const Bytes& s = sections[0];
    ASSERT_TRUE(nit_validate(s.data()));
    EXPECT_TRUE(psi_check_crc(s.data()));
    // 4660 is 0x1234. Byte 5 is 0xC3: the two reserved bits, version 1 and the current/next bit.
    EXPECT_EQ(Bytes(s.begin() + 3, s.begin() + 6), B({0x12, 0x34, 0xC1 | (1 << 1)}));
    // The loop behind the section's first eight bytes is 4 long: tag, length 2 and the two content
    // bytes.
    EXPECT_EQ(Bytes(s.begin() + 8, s.begin() + 14), B({0xF0, 0x04, 0x83, 0x02, 0x0A, 0xBC}));
    // The descriptors of the transport stream take 18 bytes: 13 for the cable delivery descriptor
    // and 5 for the name. The name thus starts at 22 + 13 = 35.
    EXPECT_EQ(Bytes(s.begin() + 20, s.begin() + 22), B({0xF0, 18}));
    EXPECT_EQ(Bytes(s.begin() + 35, s.begin() + 40), B({0x40, 0x03, 'D', 'T', 'V'}));
}

// A descriptor text read from a file may be longer than the operator can
// type: an odd one is padded in front and goes into the section whole.
TEST_F(TransmuxFrameTest, AnOddDescriptorTextWiderThanTheEditGoesIntoTheNitWhole)
{
    // 131 digits get one in front and make 132, which is 66 bytes.
    const QString shown = QStringLiteral("A") + QString(130, QLatin1Char('B'));
    ShowWholeText(frame.fmNIT1->edtDescriptor_Content, shown);
    frame.fmNIT1->edtDescriptor_tag->setText("83");
    std::array<std::uint8_t, 1024> section{};
    ASSERT_GT(frame.BuildNitSectionFirstTsLoop(section), 0);
    EXPECT_EQ(frame.fmNIT1->edtDescriptor_Content->text(), QLatin1Char('0') + shown);
    // Tag at 10, length at 11, content from 12 on, so the last of the 66 bytes is section[12 +
    // 65].
    EXPECT_EQ(Bytes(section.begin() + 10, section.begin() + 13), B({0x83, 66, 0x0A}));
    EXPECT_EQ(section[12 + 65], 0xBB) << "the last digits";
}

TEST_F(TransmuxFrameTest, WithoutTheBoxTheEditorsOwnSectionIsSent)
{
    TfmNIT::ResetVersionCounter();
    frame.fmNIT1->edtNetworkName->setText("DTV");
    AddCableRow(frame.fmNIT1, "1", "2", "474", "6.875", "64 QAM");
    frame.fmNIT1->cbReplaceNitTable->click();
    frame.fmNIT1->btnSend->click();
    ASSERT_TRUE(unit.device().waitForRequests(1, std::chrono::seconds(5)));

    // Building a section moves the counter on, so it is reset again; the packets built here then
    // carry the same version as those sent.
    TfmNIT::ResetVersionCounter();
    std::array<std::uint8_t, TfmNIT::kPacketRoom> packets{};
    const int length = frame.fmNIT1->BuildNitPackets(packets);
    ASSERT_EQ(length, 188);
    Bytes expected = B({0x47, 0x85, 0x0C, 0x01, 0x01, 0x01});
    expected.insert(expected.end(), packets.begin(), packets.begin() + length);
    // The prefix 0x47 alone matches the editor's own request too, so the list would have two
    // entries if that one were still sent.
    EXPECT_EQ(requests(B({0x47})), std::vector<Bytes>{expected}) << "the editor's own 47 47 02 send is replaced";
}

TEST_F(TransmuxFrameTest, ANitBeyondOneSectionIsRefused)
{
    // With the name under each entry, one takes 6 + 13 + 202 = 221 bytes, and five take 1105, more
    // than the 1024 a NIT section may have.
    frame.fmNIT1->edtNetworkName->setText(QString(200, 'N'));
    for (int i = 0; i < 5; ++i)
        AddCableRow(frame.fmNIT1, QString::number(i), "1", "474", "6.875", "64 QAM");
    frame.cbPutDescriptorUnderTheFirstTSloop->setChecked(true);
    frame.fmNIT1->cbReplaceNitTable->click();
    DialogScript dialogs;
    frame.fmNIT1->btnSend->click();
    EXPECT_EQ(dialogs.messages().size(), 1u);
    EXPECT_TRUE(requests(B({0x47, 0x85, 0x0C})).empty());
}

// --- PID pass ----------------------------------------------------------------------------

TEST_F(TransmuxFrameTest, PidPassGetListsEveryChannelsItems)
{
    frame.TD85fmTransparentTransmit->btnGetTransparentTransmitTable->click();
    QTreeWidget* list = frame.TD85fmTransparentTransmit->lvTransparentTransmit;
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(RowTexts(list, 0), (QStringList{"0x0001", "0x1FFF", "0x0100"}));
    EXPECT_EQ(requests(B({0x47, 0x85, 0x13})).size(), 8u);
}

TEST_F(TransmuxFrameTest, PidPassSetSendsTheInputsListsInListOrder)
{
    auto* pass = frame.TD85fmTransparentTransmit;
    // The Get marks the channels as read, which Set demands; clearing the rows afterwards leaves
    // them read but empty.
    pass->btnGetTransparentTransmitTable->click();
    pass->btnClearClick();
    unit.device().clearReceived();
    pass->btnSetTransparentTransmitTable->click();
    // An empty list is sent too, with the count 0, as leaving it out would keep the old items at
    // the unit.
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(requests(B({0x47, 0x85, 0x12, c})), std::vector<Bytes>{B({0x47, 0x85, 0x12, c, 0x00})}) << c;

    unit.device().clearReceived();
    DialogScript dialogs;
    dialogs.answerModal(EnterPidPass("2", "1FFF", "0100")).answerModal(EnterPidPass("2", "0020", "1FFE"));
    pass->btnAdd->click();
    pass->btnAdd->click();
    pass->btnSetTransparentTransmitTable->click();
    // Count 2, then old and new PID for each row, high byte first. 0x1FFF stays ahead of 0x0020:
    // rows go in the order they were added and not by PID.
    EXPECT_EQ(requests(B({0x47, 0x85, 0x12, 0x02})),
              std::vector<Bytes>{B({0x47, 0x85, 0x12, 0x02, 0x02, 0x1F, 0xFF, 0x01, 0x00, 0x00, 0x20, 0x1F, 0xFE})});

    pass->btnGetTransparentTransmitTable->click();
    EXPECT_EQ(pass->lvTransparentTransmit->topLevelItemCount(), 2) << "what was set reads back";
}

TEST_F(TransmuxFrameTest, PidPassEntriesOutsideTheInputsAreRefusedInTheDialog)
{
    auto* pass = frame.TD85fmTransparentTransmit;
    pass->btnClearClick();
    DialogScript dialogs;
    // One above and one below the range 1 to 4, with PIDs that fit, so the channel is the sole
    // reason to refuse.
    dialogs.answerModal(EnterPidPass("5", "0100", "0100")).answerModal(EnterPidPass("0", "0100", "0100"));
    pass->btnAdd->click();
    pass->btnAdd->click();
    EXPECT_EQ(pass->lvTransparentTransmit->topLevelItemCount(), 0);
    EXPECT_EQ(dialogs.messageTexts(),
              (QStringList{"The input channel must be from 1 to 4", "The input channel must be from 1 to 4"}));
}

TEST_F(TransmuxFrameTest, PidPassSetRefusesMoreThanAListHolds)
{
    auto* pass = frame.TD85fmTransparentTransmit;
    pass->btnClearClick();
    for (int i = 0; i < 65; ++i)
        pass->AddItem(TTransparentTransmitEntry{.inputChannel = 3, .oldPid = std::uint16_t(i), .newPid = 1});
    DialogScript dialogs;
    pass->btnSetTransparentTransmitTable->click();
    EXPECT_EQ(dialogs.messages().size(), 1u);
    EXPECT_TRUE(requests(B({0x47, 0x85, 0x12})).empty()) << "no list is cut short at the unit";
}

TEST_F(TransmuxFrameTest, PidPassSetSendsOnlyTheChannelsReadWhole)
{
    auto* pass = frame.TD85fmTransparentTransmit;
    // Channel 2's reply is lost (another channel answers), channel 3's ends before its second item.
    unit.device().replyTo(B({0x47, 0x85, 0x13, 0x02}), B({0x47, 0x85, 0x13, 0x07, 0x00}));
    unit.device().replyTo(B({0x47, 0x85, 0x13, 0x03}), B({0x47, 0x85, 0x13, 0x03, 0x02, 0x00, 0x10, 0x00, 0x11}));
    {
        // Told at Get: an empty channel and one that did not come look alike.
        DialogScript atGet;
        pass->btnGetTransparentTransmitTable->click();
        EXPECT_EQ(atGet.messageTexts(), QStringList{"The PID pass lists of input channel 2, 3 did not come from the "
                                                    "unit; Set leaves them out."});
    }
    ASSERT_EQ(pass->lvTransparentTransmit->topLevelItemCount(), 1) << "nothing of the cut-short list is shown";

    unit.device().clearReceived();
    DialogScript dialogs;
    pass->btnSetTransparentTransmitTable->click();
    // Channel 1 goes with its one row and channel 4 with the count 0: an empty list that was read
    // may be written, one that did not come may not.
    EXPECT_EQ(requests(B({0x47, 0x85, 0x12})),
              (std::vector<Bytes>{B({0x47, 0x85, 0x12, 0x01, 0x01, 0x1F, 0xFF, 0x01, 0x00}),
                                  B({0x47, 0x85, 0x12, 0x04, 0x00})}))
        << "the unit keeps the lists of channels 2 and 3";
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"The PID pass lists of input channel 2, 3 were not read from this "
                                                  "unit and were not set. Press Get first."});
}

TEST_F(TransmuxFrameTest, PidPassRowsOutliveAReactivationButNotANewAddress)
{
    auto* pass = frame.TD85fmTransparentTransmit;
    pass->btnGetTransparentTransmitTable->click();
    // The frame is active already, so this must not reset the rows or forget that they were read.
    frame.SetActive(true);  // the monitor, when any unit comes online
    ASSERT_EQ(pass->lvTransparentTransmit->topLevelItemCount(), 1);
    unit.device().clearReceived();
    pass->btnSetTransparentTransmitTable->click();
    EXPECT_EQ(requests(B({0x47, 0x85, 0x12, 0x01})),
              std::vector<Bytes>{B({0x47, 0x85, 0x12, 0x01, 0x01, 0x1F, 0xFF, 0x01, 0x00})});

    // A new address drops the rows at once; sending them would give one unit's lists to another.
    frame.SetAddress("127.0.0.2", unit.port());
    EXPECT_EQ(pass->lvTransparentTransmit->topLevelItemCount(), 0);
    unit.device().clearReceived();
    DialogScript dialogs;
    pass->btnSetTransparentTransmitTable->click();
    EXPECT_TRUE(requests(B({0x47, 0x85, 0x12})).empty()) << "nothing was read from the new address";
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

TEST_F(TransmuxFrameTest, EditingAPidPassRowWhileAUnitComesOnlineKeepsTheEdit)
{
    auto* pass = frame.TD85fmTransparentTransmit;
    pass->btnGetTransparentTransmitTable->click();
    QTreeWidget* list = pass->lvTransparentTransmit;
    ASSERT_EQ(list->topLevelItemCount(), 1);
    list->setCurrentItem(list->topLevelItem(0));
    list->topLevelItem(0)->setSelected(true);
    const auto enter = EnterPidPass("3", "0040", "0041");
    DialogScript dialogs;
    dialogs.answerModal([&](QDialog& d) {
        // Reactivation must leave the row being edited alone, as the dialog's result is written to
        // it after OK.
        frame.SetActive(true);  // the online edge, inside the dialog's event loop
        return enter(d);
    });
    pass->btnModify->click();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(RowTexts(list, 0), (QStringList{"0x0003", "0x0040", "0x0041"}));
}

TEST_F(TransmuxFrameTest, AReactivationKeepsWhatTheOperatorEdits)
{
    frame.SetActive(true);
    frame.btnGetInput->click();
    // Typed over what was read, so a second read of the input block would bring the old values
    // back.
    frame.edtFreq->setText("1234");
    frame.edtStreamId->setText("77");
    const int inputRows = frame.tvInputProgram->topLevelItem(0)->childCount();
    unit.device().clearReceived();

    frame.SetActive(true);  // the monitor, when any unit comes online

    EXPECT_EQ(frame.edtFreq->text(), "1234");
    EXPECT_EQ(frame.edtStreamId->text(), "77");
    EXPECT_EQ(frame.tvInputProgram->topLevelItem(0)->childCount(), inputRows);
    EXPECT_TRUE(requests(B({0x47, 0x85, 0x03})).empty()) << "the input block was read from this unit already";
}
