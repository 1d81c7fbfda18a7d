/*
 * Exercises the input side of the transmux frame against the emulated unit: reading the block into
 * the controls, editing, and writing it back. Most tests change a control or the unit's answer,
 * click a button and then look at the datagrams the unit logged or at the dialogs raised. A Set is
 * found by its head 47 85 04, and the block after it is compared with what was read, so bytes
 * without a control are covered too. The fixture activates the frame first, which means each test
 * starts from controls already filled by a read.
 */
#include "TransmuxFixture.h"
#include "platform/Guard.h"
#include "support/qt/DialogScript.h"
#include "widgets/RadioGroup.h"
#include "widgets/TYesNoShape.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vek;
using namespace vek::test;

namespace {

// Cuts the three head bytes off the i-th Set, so that indexes into the result are offsets in the
// block. A missing Set makes at() throw instead of reading past the end.
Bytes SetBlock(const std::vector<Bytes>& sets, std::size_t i) { return Bytes(sets.at(i).begin() + 3, sets.at(i).end()); }

}  // namespace

TEST_F(TransmuxFrameTest, ActivationReadsTheInputBlockAndSetSendsItBackAsRead)
{
    EXPECT_EQ(frame.edtTuner0Freq1->text(), "12000");
    EXPECT_EQ(frame.edtTuner0Freq2->text(), "10600");
    EXPECT_EQ(frame.edtTuner0SymbolRate->text(), "27.5");
    EXPECT_EQ(frame.edtTuner1SymbolRate->text(), "6.875");
    EXPECT_EQ(frame.edtFreq->text(), "474");
    EXPECT_EQ(frame.edtSymbol_rate->text(), "6.875");
    EXPECT_EQ(frame.edtRf->text(), "3.5");
    EXPECT_EQ(frame.cbQamMode->currentText(), "64 QAM");
    EXPECT_EQ(frame.rbTuner0VolLnb->itemText(frame.rbTuner0VolLnb->itemIndex()), "Horizontal (18V)");
    EXPECT_EQ(frame.rgTuner022KHz->itemText(frame.rgTuner022KHz->itemIndex()), "ON");
    EXPECT_EQ(frame.rgNitInsert->itemText(frame.rgNitInsert->itemIndex()), "Enable");
    EXPECT_EQ(frame.rgFreqReverse->itemText(frame.rgFreqReverse->itemIndex()), "No");

    frame.btnSetInput->click();
    const auto sets = requests(B({0x47, 0x85, 0x04}));
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(SetBlock(sets, 0), TransmuxInputBlock()) << "lock bits and reserved bytes go back as read";
}

TEST_F(TransmuxFrameTest, DecimalEditsAreScaledExactly)
{
    struct Case {
        QLineEdit* edit;
        const char* text;
        std::size_t offset;
        std::uint32_t value;
        std::size_t width;
    };
    // The frequency is sent in hundredths, symbol rates in thousandths and the RF level in tenths:
    // 858.25 becomes 85825, 1.001 becomes 1001 and 3.5 becomes 35. A value cut off after inexact
    // floating-point scaling could come out one too low, which an exact comparison catches.
    const Case cases[] = {
        {frame.edtFreq, "474", 32, 47400, 4},
        {frame.edtFreq, "858.25", 32, 85825, 4},
        {frame.edtSymbol_rate, "6.875", 36, 6875, 4},
        {frame.edtRf, "3.5", 42, 35, 1},
        {frame.edtTuner0SymbolRate, "1.001", 8, 1001, 4},
    };
    for (const Case& c : cases) {
        unit.device().clearReceived();
        c.edit->setText(QString::fromLatin1(c.text));
        frame.btnSetInput->click();
        const auto sets = requests(B({0x47, 0x85, 0x04}));
        ASSERT_EQ(sets.size(), 1u) << c.text;
        const Bytes block = SetBlock(sets, 0);
        // Puts the field together low byte first: 41 4F 01 00 at offset 32 gives 0x14F41, which is
        // 85825.
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < c.width; ++i)
            value |= std::uint32_t(block[c.offset + i]) << (8 * i);
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST_F(TransmuxFrameTest, AChoiceNoItemCarriesShowsUnknownAndGoesBackAsRead)
{
    Bytes block = TransmuxInputBlock();
    // No item of the mode list stands for 9. The changed block is put behind the reply's head and
    // read with Get, so the frame meets the value the way it would from a unit.
    block[43] = 9;
    Bytes reply = B({0x47, 0x85, 0x03});
    reply.insert(reply.end(), block.begin(), block.end());
    unit.AnswerAlso(B({0x47, 0x85, 0x03}), reply);
    frame.btnGetInput->click();
    // Index -1 leaves the list without a choice, and the placeholder shows in its place. Set must
    // then take the byte from the last read, since there is no item to take it from.
    EXPECT_EQ(frame.cbQamMode->currentIndex(), -1);
    EXPECT_EQ(frame.cbQamMode->placeholderText(), "unknown");
    frame.btnSetInput->click();
    const auto sets = requests(B({0x47, 0x85, 0x04}));
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(SetBlock(sets, 0)[43], 9) << "the unit's mode, not the first item";
}

TEST_F(TransmuxFrameTest, LnbDifferenceOutsideItsRangeStopsSet)
{
    struct Case {
        const char* sat;
        const char* lnb;
        bool tuner2;
        bool sent;
    };
    // The sign of the difference is ignored and both limits are allowed. For the first tuner 11550
    // against 10600 gives exactly 950 and passes, 11549 gives 949 and is refused, and 10600
    // against 12000 gives -1400 and passes. For the second tuner 5150 against 7301 is 2151 apart,
    // one too many, while 12750 against 10600 gives exactly 2150 and passes.
    const Case cases[] = {
        {"12000", "10600", false, true}, {"11550", "10600", false, true}, {"11549", "10600", false, false},
        {"10600", "12000", false, true}, {"5150", "7301", true, false},   {"12750", "10600", true, true},
    };
    const QString message = "The difference between the Sat.Freq and the LNB Freq must be from 950 to 2150MHz";
    for (const Case& c : cases) {
        unit.device().clearReceived();
        // Reads the unit again to put both tuners back to its values, so only the pair under test
        // can stop the Set. The read itself is not counted, as the check looks for the Set head
        // alone.
        frame.btnGetInput->click();
        QLineEdit* sat = c.tuner2 ? frame.edtTuner1Freq1 : frame.edtTuner0Freq1;
        QLineEdit* lnb = c.tuner2 ? frame.edtTuner1Freq2 : frame.edtTuner0Freq2;
        sat->setText(QString::fromLatin1(c.sat));
        lnb->setText(QString::fromLatin1(c.lnb));
        DialogScript dialogs;
        frame.btnSetInput->click();
        EXPECT_EQ(requests(B({0x47, 0x85, 0x04})).size(), c.sent ? 1u : 0u) << c.sat << " " << c.lnb;
        EXPECT_EQ(dialogs.messageTexts(), c.sent ? QStringList{} : QStringList{message}) << c.sat << " " << c.lnb;
    }
}

TEST_F(TransmuxFrameTest, SetWaitsForARead)
{
    frame.SetActive(false);
    EXPECT_TRUE(frame.edtFreq->text().isEmpty());
    EXPECT_FALSE(frame.btnSetInput->isEnabled()) << "emptied controls are nothing the unit holds";
}

// Emptied controls choose nothing: a first item is no mode or switch the unit gave.
TEST_F(TransmuxFrameTest, EmptiedChoicesShowNoItem)
{
    // Without a choice to lose, the checks for -1 below would prove nothing.
    ASSERT_EQ(frame.cbQamMode->currentText(), "64 QAM");  // the control: read from the unit
    frame.SetActive(false);
    for (QComboBox* combo : {frame.cbQamMode, frame.cbCenterFreqMode})
        EXPECT_EQ(combo->currentIndex(), -1) << combo->objectName().toStdString();
    for (RadioGroup* group : {frame.rbTuner0VolLnb, frame.rgTuner022KHz, frame.rbTuner1VolLnb, frame.rgTuner122KHz,
                              frame.rgNitInsert, frame.rgFreqReverse, frame.rgEncodeMode})
        EXPECT_EQ(group->itemIndex(), -1) << group->objectName().toStdString();
}

TEST_F(TransmuxFrameTest, LeavingDecimalEditsClampsThemAndKeysAreFiltered)
{
    struct Case {
        QLineEdit* edit;
        void (TfmD85::*exit)();
        const char* typed;
        const char* shown;
    };
    // Covers the limits and the step of each field. The frequency stays within 48 to 870, and text
    // that is no number ends at the lower limit; 473.3 becomes 473.25. The RF level moves in
    // halves, so 3.7 becomes 3.5, and 16.7 ends at 16. Symbol rates stop at 6.952 for the output,
    // at 1 from below for the first tuner and at 45 from above for the second.
    const Case cases[] = {
        {frame.edtFreq, &TfmD85::edtFreqExit, "900", "870"},
        {frame.edtFreq, &TfmD85::edtFreqExit, "473.3", "473.25"},
        {frame.edtFreq, &TfmD85::edtFreqExit, "abc", "48"},
        {frame.edtRf, &TfmD85::edtRfExit, "16.7", "16"},
        {frame.edtRf, &TfmD85::edtRfExit, "3.7", "3.5"},
        {frame.edtSymbol_rate, &TfmD85::edtSymbol_rateExit, "7", "6.952"},
        {frame.edtTuner0SymbolRate, &TfmD85::edtTuner0SymbolRateExit, "0.5", "1"},
        {frame.edtTuner1SymbolRate, &TfmD85::edtTuner1SymbolRateExit, "46", "45"},
    };
    for (const Case& c : cases) {
        // Setting the text does not move the focus, so the exit handler is called directly in the
        // next step.
        c.edit->setText(QString::fromLatin1(c.typed));
        (frame.*c.exit)();
        EXPECT_EQ(c.edit->text(), c.shown) << c.typed;
    }

    frame.edtSymbol_rate->clear();
    // Real key events are needed here because setText would bypass the key filter. Of the keys
    // typed, the point before any digit, the second point and the letter are dropped, which leaves
    // 1.23.
    QTest::keyClicks(frame.edtSymbol_rate, ".1.2.3x");
    EXPECT_EQ(frame.edtSymbol_rate->text(), "1.23") << "a first point and a second point are dropped";
    frame.edtTuner0Freq1->clear();
    // This edit takes whole numbers, so even a point after a digit is dropped and 12a.5 ends as
    // 125.
    QTest::keyClicks(frame.edtTuner0Freq1, "12a.5");
    EXPECT_EQ(frame.edtTuner0Freq1->text(), "125");
}

TEST_F(TransmuxFrameTest, StatusLightsTheLockedInputs)
{
    frame.RefreshStatus();
    // The lamps' names do not follow the inputs they show here; the message on each check gives
    // the input.
    EXPECT_EQ(frame.spAsi1->brushColor(), QColor(Qt::green)) << "QPSK IN 1";
    EXPECT_EQ(frame.spAsi2->brushColor(), QColor(Qt::red)) << "ASI IN 1";
    EXPECT_EQ(frame.spQpsk->brushColor(), QColor(Qt::green)) << "QPSK IN 2";
    EXPECT_EQ(frame.spAsi3->brushColor(), QColor(Qt::red)) << "ASI IN 2";

    // A reply that stops short of the lock bits changes nothing.
    unit.AnswerAlso(B({0x47, 0x85, 0x03}), B({0x47, 0x85, 0x03, 0x00, 0x00}));
    // The answer now holds just two block bytes behind its head, so the green lamp must come from
    // the earlier refresh.
    frame.RefreshStatus();
    EXPECT_EQ(frame.spAsi1->brushColor(), QColor(Qt::green));
}

TEST_F(TransmuxFrameTest, TimeoutEditChangesTheSharedTimeout)
{
    frame.edtTransMux_Timeout->setText("7");
    frame.edtTransMux_TimeoutChange();
    // The edit is in seconds and the shared value in milliseconds. It outlives the frame, and the
    // fixture sets it to 3000 again for the next test.
    EXPECT_EQ(TransMuxTimeout(), 7000);
    frame.edtTransMux_Timeout->setText("x");
    DialogScript dialogs;
    // The handler fails on text that is no number; run under the guard, that failure ends as one
    // message instead of leaving the test.
    RunGuarded([&] { frame.edtTransMux_TimeoutChange(); });
    EXPECT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(TransMuxTimeout(), 7000) << "an unreadable text keeps the value";
}
