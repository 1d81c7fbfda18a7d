// The new 4-in-1 encoder (0x57) against its emulated unit: the channel
// record over byte fixtures, the exit limits, the common fields, the aspect
// ratios beside the block, the monitor and the multiplexing profile.
#include "devices/encoder/EncoderMulPage.h"
#include "devices/encoder/TfmNew4In1ChParam.h"
#include "devices/encoder/TfmNew4In1Encoder.h"

#include "SptsEncoderFixture.h"
#include "support/emulator/New4In1EncoderUnit.h"
#include "support/qt/DialogScript.h"
#include "support/qt/Typing.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TIPEdit.h"
#include "widgets/TfmMonitor1Out.h"
#include "widgets/TreeHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <cstring>

using namespace vek;
using namespace vek::test;

namespace {

// The unit's reply repeats these three bytes and then carries the block, as holds() builds it.
const Bytes kNew4In1Get = {0x47, 0x57, 0x03};

class New4In1Test : public SptsEncoderTest<TfmNew4In1Encoder> {
protected:
    New4In1Test() : SptsEncoderTest(New4In1EncoderUnit()) {}

    // Pages count from 1, and each channel's record takes 100 bytes of the block. Hue is byte 56
    // of a record, so page 2 has it at 100 + 56 = 156; the common fields start at 400, after the
    // fourth record.
    TfmNew4In1ChParam* page(int n) { return frame.ChannelPage(n); }
    Bytes stored() const { return unit.BlockOf(kNew4In1Get); }
    // The unit answers Get with this block from now on.
    void holds(const Bytes& block) { unit.AnswerAlso(kNew4In1Get, Join(kNew4In1Get, block)); }
    // Cuts the three header bytes off the latest 0x04 request. With no such request the result is
    // empty, so a comparison fails cleanly and at() throws.
    Bytes lastWrittenBlock()
    {
        const std::vector<Bytes> sets = requestsOf(0x04);
        return sets.empty() ? Bytes{} : Bytes(sets.back().begin() + 3, sets.back().end());
    }
    // The exit limits act when a field loses focus, which setting its text does not bring about.
    // The event is sent directly, so the field need not hold the focus, and sendEvent returns only
    // after it has been handled.
    static void leave(QLineEdit* edit)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit, &out);
    }

    // Lives as long as the test, so its messages add up over several clicks.
    DialogScript dialogs;
};

TEST_F(New4In1Test, GetShowsTheUnitAndAnUnchangedSetSendsTheBlockBackAsRead)
{
    frame.btnGet->click();
    EXPECT_EQ(frame.ipEdit->GetIP(), 0x0A010203u);
    EXPECT_EQ(frame.edtPort->text(), "38500");
    EXPECT_EQ(frame.edtSystemCountRate->text(), "38.5");
    EXPECT_EQ(frame.edtorg_network_id->text(), "1F");
    EXPECT_EQ(frame.edttrans_stream_id->text(), "2A");
    EXPECT_TRUE(frame.chkOut_Enable->isChecked());
    EXPECT_FALSE(frame.chkSDT_insert->isChecked());
    EXPECT_EQ(page(1)->edtVideoPID->text(), "101");
    EXPECT_EQ(page(1)->cbAudioSamplingFreq->currentText(), "44.1K");
    EXPECT_EQ(page(1)->cbAudioLayer->currentText(), "Layer2");
    EXPECT_EQ(page(1)->scbVideoHue->GetPosition(), -5);
    EXPECT_EQ(page(2)->cbAspect_ratio->currentText(), "16:9");
    EXPECT_EQ(page(3)->rbVBR->isChecked(), true);

    clearRequests();
    frame.btnSet->click();
    EXPECT_EQ(lastWrittenBlock(), stored());
    // The aspect ratios go out before the block.
    EXPECT_EQ(commandsSent(), (std::vector<int>{0x72, 0x04}));
    // One byte for each channel after the command; the 1 in second place is channel 2's 16:9.
    EXPECT_EQ(requestsOf(0x72).front(), (Bytes{0x47, 0x57, 0x72, 0, 1, 0, 0}));
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(New4In1Test, ChannelRecordBytesShowAndGoBackAsTheUnitReadsThem)
{
    // Each case lies in channel 1's record, which starts at 0, so the offset is the same in the
    // block and in the record.
    struct Case {
        const char* what;
        std::size_t at;
        Bytes bytes;
        std::function<void()> checkShown;
        Bytes written;  // what Set sends back
    };
    TfmNew4In1ChParam* p = page(1);
    // Two signed encodings meet here. Hue is sign and magnitude: 0x85 is the sign bit and 5, so
    // -5. Gain is two's complement: 0xF5 is 245 - 256 = -11. Layer 3 showing as Layer1 means that
    // the wire value is not the item's place in the list. What the lists and boxes cannot express
    // must still go back byte for byte.
    const std::vector<Case> cases = {
        {"hue 5", 56, {0x05}, [&] { EXPECT_EQ(p->scbVideoHue->GetPosition(), 5); }, {0x05}},
        {"hue -5", 56, {0x85}, [&] { EXPECT_EQ(p->scbVideoHue->GetPosition(), -5); }, {0x85}},
        {"hue -127", 56, {0xFF}, [&] { EXPECT_EQ(p->scbVideoHue->GetPosition(), -127); }, {0xFF}},
        // 0x80 reads 128, beyond the bar: unknown, never the bar's end.
        {"hue 0x80", 56, {0x80}, [&] { EXPECT_EQ(p->scbVideoHue->Edit()->text(), "unknown"); }, {0x80}},
        {"gain -11", 99, {0xF5}, [&] { EXPECT_EQ(p->scbAudio_gain->GetPosition(), -11); }, {0xF5}},
        {"resolution 3, no item's", 36, {3, 0, 0, 0}, [&] { EXPECT_EQ(p->cbResolution->currentIndex(), -1); },
         {3, 0, 0, 0}},
        {"layer 3", 40, {3, 0, 0, 0}, [&] { EXPECT_EQ(p->cbAudioLayer->currentText(), "Layer1"); }, {3, 0, 0, 0}},
        // The unit reads any non-zero value as VBR or on: shown so, back as read.
        {"VBR 2", 52, {2}, [&] { EXPECT_TRUE(p->rbVBR->isChecked()); }, {2}},
        {"broadcast 1", 32, {1, 0, 0, 0}, [&] { EXPECT_TRUE(p->chkBroadcast->isChecked()); }, {1, 0, 0, 0}},
        {"broadcast 7", 32, {7, 0, 0, 0}, [&] { EXPECT_EQ(p->chkBroadcast->checkState(), Qt::Checked); },
         {7, 0, 0, 0}},
        {"broadcast in the top byte", 32, {0, 0, 0, 1},
         [&] { EXPECT_EQ(p->chkBroadcast->checkState(), Qt::Checked); }, {0, 0, 0, 1}},
        {"muxer 0", 48, {0, 0, 0, 0}, [&] { EXPECT_EQ(p->chkMuxer->checkState(), Qt::Unchecked); }, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the plain block each time, so the previous case's bytes do not linger.
        Bytes block = New4In1Block();
        std::copy(c.bytes.begin(), c.bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(c.at));
        holds(block);
        // The Set builds on what was last read, so each case needs its own Get.
        frame.btnGet->click();
        c.checkShown();
        clearRequests();
        frame.btnSet->click();
        EXPECT_EQ(Slice(lastWrittenBlock(), c.at, c.written.size()), c.written);
    }
}

TEST_F(New4In1Test, HueBarWritesSignAndMagnitude)
{
    frame.btnGet->click();
    // The sign is bit 7 and the other seven bits hold the size: -127 is 0x80 + 0x7F = 0xFF. Zero
    // goes out as 0x00, without the sign bit.
    for (const auto& [position, byte] : std::vector<std::pair<int, int>>{{-5, 0x85}, {-127, 0xFF}, {0, 0}, {127, 0x7F}}) {
        page(2)->scbVideoHue->SetPosition(position);
        clearRequests();
        frame.btnSet->click();
        EXPECT_EQ(lastWrittenBlock().at(100 + 56), byte) << position;
    }
    // Seven bits of size reach no further than 127, hence the bar's lower end.
    EXPECT_EQ(page(2)->scbVideoHue->GetMin(), -127);
}

TEST_F(New4In1Test, ANameOfItsFieldsLengthGoesWholeAndALongerOneIsRefused)
{
    frame.btnGet->click();
    page(4)->edtprovider_name->setText(QStringLiteral("ABCDEFGHIJKLMNOPQRSTU"));
    frame.btnSet->click();
    const Bytes written = lastWrittenBlock();
    // The field is bytes 57 to 77 of the record, and the 21 letters fill it with no room for a
    // terminator.
    EXPECT_EQ(Slice(written, 300 + 57, 21), Bytes(reinterpret_cast<const std::uint8_t*>("ABCDEFGHIJKLMNOPQRSTU"),
                                                  reinterpret_cast<const std::uint8_t*>("ABCDEFGHIJKLMNOPQRSTU") + 21));
    // Hands the written block back as the unit's answer, so the next Get has to read a name that
    // nothing terminates.
    holds(written);
    frame.btnGet->click();
    EXPECT_EQ(page(4)->edtprovider_name->text(), "ABCDEFGHIJKLMNOPQRSTU");

    // The first name has 25 letters for 21 bytes. The second has only seven, so it is its
    // characters and not its length that are refused.
    for (const char* typed : {"ABCDEFGHIJKLMNOPQRSTUVWXY", "Новости"}) {
        SCOPED_TRACE(typed);
        page(4)->edtprovider_name->setText(QString::fromUtf8(typed));
        // Earlier messages are still in the script's list, so only the difference counts.
        const qsizetype told = dialogs.messageTexts().size();
        clearRequests();
        frame.btnSet->click();
        EXPECT_EQ(dialogs.messageTexts().size(), told + 1) << "refused with a word";
        EXPECT_TRUE(requestsOf(0x04).empty()) << "nothing is sent";
    }
}

TEST_F(New4In1Test, CommonFieldsGoOutAsTheUnitReadsThem)
{
    frame.btnGet->click();
    // The rate is sent in thousandths and the rest is cut, not rounded: 12.3456 becomes 12345,
    // where rounding would give 12346.
    frame.edtSystemCountRate->setText("12.3456");
    clearRequests();
    frame.btnSet->click();
    const Bytes written = lastWrittenBlock();
    // The address goes out in reading order, unlike the numbers after it, which have their low
    // byte first.
    EXPECT_EQ(Slice(written, 400, 4), (Bytes{10, 1, 2, 3}));
    EXPECT_EQ(Slice(written, 404, 4), (Bytes{0x64, 0x96, 0, 0}));  // 38500
    EXPECT_EQ(Slice(written, 408, 4), (Bytes{0x39, 0x30, 0, 0}));   // 12345
    EXPECT_EQ(Slice(written, 418, 2), (Bytes{0x5A, 0xA5}));        // the unit's own, as read
}

TEST_F(New4In1Test, ExitLimitsClampWhatTheOperatorLeaves)
{
    struct Case {
        std::function<QLineEdit*()> edit;
        const char* typed;
        const char* shown;
    };
    // PIDs are read as hex and end at 1FFF; text that is no number, or a negative one, becomes
    // 0000. A PID within the limits stays as typed, so 1ff is neither padded nor put in capitals.
    // Bit rates are decimal from 1000 to 10000, ports end at 65535, and both lose their fraction.
    const std::vector<Case> cases = {
        {[&] { return page(1)->edtVideoPID; }, "2000", "1FFF"},
        {[&] { return page(1)->edtAudioPID; }, "xyz", "0000"},
        {[&] { return page(2)->edtPMTPID; }, "1ff", "1ff"},
        {[&] { return page(3)->edtPCRPID; }, "-1", "0000"},
        {[&] { return page(1)->edtSystemBitRate; }, "500", "1000"},
        {[&] { return page(1)->edtSystemBitRate; }, "12000", "10000"},
        {[&] { return page(1)->edtSystemBitRate; }, "2500.9", "2500"},
        {[&] { return frame.edtPort; }, "70000", "65535"},
        {[&] { return frame.edtPort; }, "12.7", "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit* edit = c.edit();
        TypeText(edit, QString::fromLatin1(c.typed));
        leave(edit);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown));
    }
}

TEST_F(New4In1Test, AspectRatiosThatDoNotComeAreUnknownAndNotWritten)
{
    unit.AnswerAlso({0x47, 0x57, 0x71}, {0x47, 0x57, 0x71});  // the echo alone
    frame.Side().timeoutMs = 50;
    frame.btnGet->click();
    clearRequests();
    frame.btnSet->click();
    // The missing ratios hold back only their own command; the block is still written.
    EXPECT_TRUE(requestsOf(0x72).empty());
    EXPECT_EQ(requestsOf(0x04).size(), 1u);
}

TEST_F(New4In1Test, AnotherUnitShowsNoRateModeOfTheLastOne)
{
    frame.btnGet->click();
    // Proves that a rate mode was showing before the address changes; otherwise the loop below
    // would pass without any reset.
    ASSERT_TRUE(page(3)->rbVBR->isChecked());
    frame.SetAddress("127.0.0.9", unit.port());
    for (int n = 1; n <= 4; ++n) {
        // Radio buttons that exclude each other cannot both be cleared by clicks, so the page
        // itself has to empty the pair.
        EXPECT_FALSE(page(n)->rbVBR->isChecked()) << "channel " << n;
        EXPECT_FALSE(page(n)->rbCBR->isChecked()) << "channel " << n;
    }
}

TEST_F(New4In1Test, SetSendsNothingBeforeAGoodGet)
{
    frame.btnSet->click();
    EXPECT_TRUE(requestsOf(0x04).empty());
    EXPECT_TRUE(requestsOf(0x72).empty());
}

TEST_F(New4In1Test, MonitorPollsOnlyOnItsTabWhileOnline)
{
    frame.SetActive(true);
    // The test calls the tick itself and need not wait for a timer.
    frame.Timer1Timer();  // offline: the tick polls nothing
    frame.pgc->setCurrentWidget(frame.tabMonitor);
    frame.Timer1Timer();
    EXPECT_TRUE(requestsOf(0x10).empty());

    // Being listed in the device manager is what makes the unit online. From here the tab decides:
    // a tick on the multiplexing tab asks nothing, and one on the monitor tab asks once.
    GetDevMange().Add(unit.ip(), TfmNew4In1Encoder::kType);
    frame.pgc->setCurrentWidget(frame.tabMul);
    frame.Timer1Timer();
    EXPECT_TRUE(requestsOf(0x10).empty());
    frame.pgc->setCurrentWidget(frame.tabMonitor);
    frame.Timer1Timer();
    ASSERT_EQ(requestsOf(0x10).size(), 1u);
    EXPECT_EQ(requestsOf(0x10).front(), (Bytes{0x47, 0x57, 0x10}));
    frame.SetActive(false);
}

TEST_F(New4In1Test, MultiplexingUsesTheUnitsCommands)
{
    const MulCommandProfile& p = frame.mux->Profile();
    EXPECT_EQ(p.type, 0x57);
    EXPECT_EQ(p.readSwitchCmd, 0x01);
    EXPECT_EQ(p.writeSwitchCmd, 0x02);
    EXPECT_EQ(p.readInputCmd, 0x06);
    EXPECT_EQ(p.sendProgramCmd, 0x07);
    EXPECT_EQ(p.outputChannelCmd, 0x08);
    EXPECT_EQ(p.channels, 5);
    EXPECT_EQ(p.stride, 32);
    EXPECT_EQ(p.outputListTimeoutMs, 30000);

    // Channel 4, program index 1: byte 3 x 32 + 1 = 97 of the switch table.
    EncoderMulPage* mux = frame.mux;
    mux->edtTimeout->setText("2");
    QTreeWidgetItem* ch4 = GetChannelNode(mux->tvInputProgram, 4);
    mux->tvInputProgram->setCurrentItem(ch4);
    // The refresh fills the node that is current, so channel 4 is chosen first.
    mux->btnRefreshInput->click();
    // Stops the test here if the programs did not arrive, before child(1) could give a null item.
    ASSERT_EQ(ch4->childCount(), 2);
    mux->tvInputProgram->setCurrentItem(ch4->child(1));
    clearRequests();
    mux->btnSelectPrg->click();
    EXPECT_EQ(requestsOf(0x01).front(), (Bytes{0x47, 0x57, 0x01, 0x02, 0x00}));
    const std::vector<Bytes> writes = requestsOf(0x02);
    ASSERT_EQ(writes.size(), 1u);
    // The header's last two bytes are the table's length, 5 channels x 32 = 160, sent as A0 00.
    // The table itself starts at byte 9, hence the 9 + 97 below.
    EXPECT_EQ(Slice(writes[0], 0, 9), (Bytes{0x47, 0x57, 0x02, 0x02, 0x00, 0x01, 0x00, 0xA0, 0x00}));
    EXPECT_EQ(writes[0].at(9 + 97), 1);
    const std::vector<Bytes> outputs = requestsOf(0x08);
    // Searched for among all 0x08 requests, since the selection may send others besides channel
    // 4's.
    EXPECT_NE(std::find(outputs.begin(), outputs.end(), Bytes{0x47, 0x57, 0x08, 0x04, 0x01}), outputs.end())
        << "the channel is applied";

    // The program send: 47 57 07 channel, length, byte 6 zero, then the place in the output list from 1.
    QTreeWidgetItem* out4 = GetChannelNode(mux->tvOut1Program, 4);
    ASSERT_EQ(out4->childCount(), 1);
    // Stands in for the operator's editing: it changes the record and returns true to accept it.
    mux->Helper().SetProgramEditor([](ProgramRecord& r) {
        std::strcpy(r.name, "Renamed");
        return true;
    });
    mux->tvOut1Program->setCurrentItem(out4->child(0));
    clearRequests();
    mux->btnModifPrg->click();
    const std::vector<Bytes> sends = requestsOf(0x07);
    ASSERT_EQ(sends.size(), 1u);
    // The [] below does not check its index, so the length has to be certain first.
    ASSERT_GT(sends[0].size(), 8u);
    EXPECT_EQ(Slice(sends[0], 0, 4), (Bytes{0x47, 0x57, 0x07, 0x04}));
    EXPECT_EQ(sends[0][6], 0);
    EXPECT_EQ(sends[0][7], 1);
}

}  // namespace
