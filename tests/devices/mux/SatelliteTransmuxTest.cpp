// The satellite transmux page (kind 16, wire 0x52) against its emulated
// units: the block's two layouts by the identity version, the LNB check,
// the lock lamps and the channel names.
#include "devices/mux/TfmQpskToTransMux.h"
#include "devices/mux/TransMuxTimeout.h"
#include "platform/CatalogText.h"
#include "support/HeadEndEmulator.h"
#include "support/OneAnswerFault.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/TransmuxMemberUnits.h"
#include "support/qt/DialogScript.h"
#include "widgets/RadioGroup.h"
#include "widgets/TYesNoShape.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace vek::test {
namespace {

// Compared in full with the dialog's text, so any change of the wording on the page must be made
// here too.
const QString kLnbMessage = "The difference between the Sat.Freq and the LNB Freq must be from 950 to 2150MHz";

// Holds an emulated unit, a selection pointing at it and an active page, in that order of
// declaration. The page is therefore destroyed first, and the destructor deactivates it while the
// unit is still there to answer.
class SatelliteTransmuxTest : public ::testing::Test {
protected:
    // The address, captions and wait must be set before SetActive(true), because activation is
    // what reads the unit. The received log is cleared last, so a test sees only the requests it
    // causes itself and not those of the activation.
    explicit SatelliteTransmuxTest(bool qamInput = false) : unit(SatelliteTransmuxUnit(qamInput))
    {
        selection.selectUnit(16, unit.ip(), unit.port());
        SetTransMuxTimeout(3000);
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        frame.SetParameterTimeout(kAnsweredWaitMs);
        frame.SetActive(true);
        unit.device().clearReceived();
    }
    ~SatelliteTransmuxTest() override { frame.SetActive(false); }

    // Gives the payload of each Set the unit received, in order of arrival. A Set is recognised by
    // 0x52 and 0x04 in its second and third bytes; those three leading bytes are cut off, so index
    // 0 of a result is byte 0 of the block. A datagram with nothing after them is not counted.
    std::vector<Bytes> sets() const
    {
        std::vector<Bytes> out;
        for (const auto& r : const_cast<HeadEndUnit&>(unit).device().received())
            if (r.bytes.size() > 3 && r.bytes[1] == 0x52 && r.bytes[2] == 0x04)
                out.push_back(Bytes(r.bytes.begin() + 3, r.bytes.end()));
        return out;
    }

    HeadEndUnit unit;
    SelectionDouble selection;
    TfmQpskToTransMux frame{nullptr};
};

// Runs the same setup against a unit whose block has the QAM input layout; the flag must reach the
// base constructor, since the page is already activated there.
class QamInputTransmuxTest : public SatelliteTransmuxTest {
protected:
    QamInputTransmuxTest() : SatelliteTransmuxTest(true) {}
};

TEST_F(SatelliteTransmuxTest, SatelliteUnitShowsItsTunerAndSetSendsTheBlockBackAsRead)
{
    EXPECT_FALSE(frame.ShowsQamInput());
    EXPECT_FALSE(frame.gbInTuner->isHidden());
    EXPECT_TRUE(frame.gbInQam->isHidden());
    EXPECT_EQ(frame.edtTunerFreq1->text(), "12000");
    EXPECT_EQ(frame.edtTunerFreq2->text(), "10600");
    EXPECT_EQ(frame.edtTunerSymbolRate->text(), "27.5");
    EXPECT_EQ(frame.edtFreq->text(), "474");
    EXPECT_EQ(frame.edtRf->text(), "3.5");
    EXPECT_EQ(frame.cbQamMode->currentText(), "64 QAM");
    EXPECT_EQ(frame.rbTunerVolLnb->itemText(frame.rbTunerVolLnb->itemIndex()), "Horizontal (18V)");

    // Declared before the click, so that a message box raised by Set is recorded for the check at
    // the end.
    DialogScript dialogs;
    frame.btnSetInput->click();
    const auto sent = sets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], SatelliteTransmuxBlock(false)) << "lock bits and spare bytes go back as read";
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

TEST_F(SatelliteTransmuxTest, LnbDifferenceOutsideItsRangeStopsSet)
{
    struct Case {
        const char* sat;
        const char* lnb;
        bool sent;
    };
    // The difference counts without its sign and both limits belong to the range. 11000 against
    // 10600 gives 400 and 11549 gives 949, one short of 950, so both are refused; 12000 gives 1400
    // and passes. 10600 against 12750 gives -2150, which passes as exactly 2150, while 13000 gives
    // 2400 and is too far.
    const Case cases[] = {{"11000", "10600", false}, {"12000", "10600", true}, {"11549", "10600", false},
                          {"10600", "12750", true},  {"13000", "10600", false}};
    for (const Case& c : cases) {
        unit.device().clearReceived();
        frame.edtTunerFreq1->setText(QString::fromLatin1(c.sat));
        frame.edtTunerFreq2->setText(QString::fromLatin1(c.lnb));
        // A new script for each pair keeps the message of a refused pair out of the next pair's
        // comparison.
        DialogScript dialogs;
        frame.btnSetInput->click();
        EXPECT_EQ(sets().size(), c.sent ? 1u : 0u) << c.sat << " " << c.lnb;
        EXPECT_EQ(dialogs.messageTexts(), c.sent ? QStringList{} : QStringList{kLnbMessage}) << c.sat << " " << c.lnb;
    }
}

// The emulated block has just the QPSK input locked, so one green lamp among three red ones also
// shows that no bit reaches a neighbour's lamp.
TEST_F(SatelliteTransmuxTest, LockBitsOfByte28LightTheLamps)
{
    frame.RefreshStatus();
    EXPECT_EQ(frame.spQpsk->brushColor(), QColor(Qt::green));
    for (TYesNoShape* lamp : {frame.spAsi1, frame.spAsi2, frame.spAsi3})
        EXPECT_EQ(lamp->brushColor(), QColor(Qt::red));
    EXPECT_EQ(frame.lblLamps[2]->text(), "QPSK");
}

TEST_F(SatelliteTransmuxTest, TreesNameTheInputsAndOutputs)
{
    // The QPSK channel sits third, before ASI 3, so the tree's order does not follow the ASI
    // numbers. The comparison is by prefix, which leaves room for further text after the name.
    const QStringList inputs = {"ASI IN 1", "ASI IN 2", "QPSK IN", "ASI IN 3"};
    const QStringList outputs = {"ASI OUT 1", "ASI OUT 2", "QPSK OUT", "ASI OUT 3"};
    for (int c = 0; c < 4; ++c) {
        EXPECT_TRUE(frame.tvInputProgram->topLevelItem(0)->child(c)->text(0).startsWith(inputs[c]));
        EXPECT_TRUE(frame.tvOut1Program->topLevelItem(0)->child(c)->text(0).startsWith(outputs[c]));
    }
}

TEST_F(SatelliteTransmuxTest, AUnitThatTurnsOutToHaveTheOtherInputGetsNoBlockOfTheFirstLayout)
{
    // The page was activated with the satellite identity and still holds that variant. Only now
    // does the unit's identity change, in bytes 8 and 9 of the reply, so the click on Set is the
    // first chance to notice it.
    Bytes identity = unit.IdentityReply();
    identity[2 + 6] = 0x66;
    identity[2 + 7] = 0x00;
    unit.AnswerAlso(B({0x47, 0x0F}), identity);
    DialogScript dialogs;
    frame.btnSetInput->click();
    EXPECT_TRUE(sets().empty()) << "tuner frequencies never land in the QAM input's fields";
    // Set ends in one message instead of a write, and the page has switched its layout by the time
    // the click returns.
    EXPECT_EQ(dialogs.messages().size(), 1u);
    EXPECT_TRUE(frame.ShowsQamInput()) << "the page reads the unit again";
}

TEST_F(QamInputTransmuxTest, QamInputUnitShowsItsInputAndSendsThePassThroughChoice)
{
    EXPECT_TRUE(frame.ShowsQamInput());
    EXPECT_FALSE(frame.gbInQam->isHidden());
    EXPECT_TRUE(frame.gbInTuner->isHidden());
    EXPECT_EQ(frame.cbInQamMode->currentText(), "256 QAM");
    EXPECT_EQ(frame.edtInQamFreq->text(), "474");
    EXPECT_EQ(frame.edtInQamSymbol_rate->text(), "6.875");
    EXPECT_EQ(frame.cbpassthroughCtrl->currentText(), "ASI2");

    // The index itself is what goes out: item 3 is expected as the value 3 in byte 29 of the
    // block.
    frame.cbpassthroughCtrl->setCurrentIndex(3);  // "Tuner"
    frame.edtInQamFreq->setText("858.25");
    DialogScript dialogs;
    frame.btnSetInput->click();
    const auto sent = sets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(dialogs.messageTexts().isEmpty()) << "no LNB check on a QAM input";
    // Starting from the block as read and changing only the edited fields proves that all other
    // bytes go back untouched. The frequency is sent in hundredths, low byte first: 858.25 becomes
    // 85825, or 0x14F41, hence 41 4F 01 from byte 4. Byte 7 keeps its value because the number
    // fits in three bytes.
    Bytes expected = SatelliteTransmuxBlock(true);
    expected[29] = 3;
    expected[4] = 0x41;  // 85825
    expected[5] = 0x4F;
    expected[6] = 0x01;
    EXPECT_EQ(sent[0], expected);
}

// The variant comes from the unit's identity version; a lost identity answer
// gives no version, so it is no sign of the satellite tuner. A QAM-input unit
// whose identity answer was lost must not have its QAM input's frequency and
// symbol rate shown as a tuner's, nor a Set of what shows go out.
TEST_F(QamInputTransmuxTest, ALostIdentityAnswerKeepsTheVariantTheUnitToldBefore)
{
    struct Case {
        const char* what;
        bool lost;
    };
    // The first case leaves the identity answered and serves as the control; both must end with
    // the same QAM input on show, so a failure in the second alone points at the lost answer.
    for (const Case c : {Case{"identity answered", false}, Case{"identity answer lost", true}}) {
        SCOPED_TRACE(c.what);
        // A lost answer has to be waited out, so the identity wait is cut to a quarter of the
        // normal one for this scope.
        IdentityWaitScope wait(kAnsweredWaitMs / 4);
        OneAnswerFault judge({0x47, 0x0F}, 1, c.lost ? AnswerFault::Lost : AnswerFault::Repeated);
        unit.SetJudge(&judge);
        DialogScript dialogs;
        frame.btnGetInput->click();
        // The judge is a local of this loop pass and the unit holds its address, so it must be
        // detached before the pass ends.
        unit.SetJudge(nullptr);
        // Confirms that the fault really struck an identity request; without this the checks below
        // could pass with nothing lost.
        EXPECT_TRUE(judge.Met());
        EXPECT_TRUE(frame.ShowsQamInput()) << "the unit's QAM input shown as a satellite tuner";
        EXPECT_TRUE(frame.gbInTuner->isHidden());
        EXPECT_EQ(frame.edtInQamFreq->text(), "474");
        // Repeats the check above only to add the wrongly shown values to the failure output.
        if (!frame.gbInTuner->isHidden())
            ADD_FAILURE() << "shown as the tuner: " << frame.edtTunerFreq1->text().toStdString() << " / "
                          << frame.edtTunerFreq2->text().toStdString() << " MHz, "
                          << frame.edtTunerSymbolRate->text().toStdString() << " Msymbol/s";
    }
}

// Shown afresh with its identity answer lost, the unit has told no variant:
// neither layout is shown as its own and Set sends nothing.
TEST_F(QamInputTransmuxTest, ALostIdentityAnswerOnAFreshShowingShowsNoVariant)
{
    IdentityWaitScope wait(kAnsweredWaitMs / 4);
    // Deactivating first is what sets this test apart from the previous one: there the page stayed
    // active and could keep the variant it knew, here it has to start over without one.
    frame.SetActive(false);
    OneAnswerFault judge({0x47, 0x0F}, 1, AnswerFault::Lost);
    unit.SetJudge(&judge);
    DialogScript dialogs;
    frame.SetActive(true);
    unit.SetJudge(nullptr);
    EXPECT_TRUE(judge.Met());
    EXPECT_EQ(dialogs.messageTexts(), QStringList{CatalogText(MsgId::VersionUnknownNothingShown)});
    for (const QLineEdit* edit : {frame.edtTunerFreq1, frame.edtTunerFreq2, frame.edtTunerSymbolRate})
        EXPECT_NE(edit->text(), "0") << "the QAM input's bytes shown as the tuner's";
    EXPECT_NE(frame.edtFreq->text(), "474") << "the output shown from a read no layout belongs to";
    // Drops the requests of the activation, so that the empty result below speaks for the click on
    // Set alone.
    unit.device().clearReceived();
    frame.btnSetInput->click();
    EXPECT_TRUE(sets().empty());
}

}  // namespace
}  // namespace vek::test
