// The twelve-input two-output multiplexer page against its emulated unit:
// the item exchange, output parameters, IP outputs and the monitor.
#include "devices/mux/FourOutMuxTimeout.h"
#include "devices/mux/TfmMul12In2Out.h"
#include "frames/TDevMange.h"
#include "editors/PidPass2OutList.h"
#include "editors/TransparentTransmitDialogs.h"
#include "support/HeadEndEmulator.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/Mul12In2OutUnit.h"
#include "support/qt/DialogScript.h"
#include "widgets/LineChart.h"
#include "widgets/TIPEdit.h"
#include "widgets/TfmMonitor2Out.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace vek::test {
namespace {

// Drives the real page against an emulated unit of type 0x60 and judges it from two sides: the
// bytes the unit received and the texts the widgets then show. A press on a Get sends a request
// and puts the reply into the controls; a press on a Set sends the controls back. A test therefore
// clears the unit's record just before the step it judges. Modal dialogs and message boxes are
// answered and collected by the dialog script, so an answer must be scripted before the press that
// opens the dialog.
class Mul12In2OutTest : public ::testing::Test {
protected:
    // The address and captions are in place before the page is activated, and activation builds
    // the channel trees. The record is cleared last, so that nothing sent during the setup counts
    // in a test.
    Mul12In2OutTest()
    {
        selection.selectUnit(0x60, unit.ip(), unit.port());
        frame.SetAddress(unit.ip(), unit.port());
        frame.LoadCaptions();
        frame.SetActive(true);
        frame.SetItemTimeouts(kAnsweredWaitMs, kAnsweredWaitMs);
        unit.device().clearReceived();
    }
    // The device list is reached through a global accessor and outlives the fixture. An entry left
    // there by goOnline would show the unit online to the next test, so it is taken out even when
    // none was added.
    ~Mul12In2OutTest() override
    {
        frame.SetActive(false);
        GetDevMange().Remove(unit.ip(), 0x60);
    }
    // The monitor lists the unit online, and the frame's poll saw it.
    void goOnline()
    {
        GetDevMange().Add(unit.ip(), 0x60);
        frame.SetOnline(true);
    }

    // Whole requests in order of arrival, so a comparison with a list checks bytes, order and
    // count at once. The cast is there because the fixture is const here while the unit is used as
    // non-const.
    std::vector<Bytes> received() const
    {
        std::vector<Bytes> out;
        for (const auto& r : const_cast<HeadEndUnit&>(unit).device().received())
            out.push_back(r.bytes);
        return out;
    }
    // The unit stops answering; its waits are kept short.
    void silence()
    {
        // Call this after the reads a test needs answered: from here on each item exchange runs
        // into its 30 ms wait.
        unit.SetSilent(true);
        frame.SetItemTimeouts(30, 30);
    }

    // Members are destroyed in reverse order, so the frame goes first, while the unit, the
    // selection and the dialog script it was used with still exist. Keep the frame last.
    HeadEndUnit unit{Mul12In2OutUnit()};
    SelectionDouble selection;
    DialogScript dialogs;
    TfmMul12In2Out frame{nullptr};
};

// Each output parameter says what it is: its group's title and its labels.
TEST_F(Mul12In2OutTest, OutputParametersCarryTheirTitlesAndLabels)
{
    // Boxes are looked up by object name, so a renamed widget fails here as well as a wrong
    // caption. The space at the end of "Bit Rate " is part of the expected text.
    const std::pair<const char*, const char*> titles[] = {
        {"gbBitRateA", "Bit Rate "},   {"gbTS_IDA", "TS ID"},         {"gbSDT_InsertA", "SDT Insertion"},
        {"rgChaNitInsert", "NIT Insertion"}, {"gbBitRateB", "Bit Rate "}, {"rgChbNitInsert", "NIT Insertion"},
    };
    for (const auto& [name, title] : titles) {
        auto* box = frame.findChild<QGroupBox*>(QLatin1String(name));
        ASSERT_TRUE(box) << name;
        EXPECT_EQ(box->title(), title) << name;
    }
    const std::pair<const char*, const char*> labels[] = {
        {"lblOutputStreamA", "Output"}, {"lblMbpsA", "Mbps"}, {"lblTS_IDA", "TS ID"}, {"lblTS_IDB", "TS ID"},
    };
    for (const auto& [name, text] : labels) {
        auto* label = frame.findChild<QLabel*>(QLatin1String(name));
        ASSERT_TRUE(label) << name;
        EXPECT_EQ(label->text(), text) << name;
    }
}

// Each case presses Get, edits, then presses Set, and expects exactly those two requests. The Get
// must come first, since a Set of a value never read sends nothing, and the edit must follow it,
// or the reply would overwrite the edit.
TEST_F(Mul12In2OutTest, ItemRequestsAreLaidOutAsTheUnitReadsThem)
{
    TfmMul12In2Out::OutputControls& a = frame.output[0];
    TfmMul12In2Out::OutputControls& b = frame.output[1];
    struct Case {
        QPushButton* get;
        QPushButton* set;
        std::function<void()> edit;
        Bytes getRequest;
        Bytes setRequest;
    };
    // An item Set carries the item number, a count of 1 and the value's length, each as a
    // little-endian 16-bit word, then the value. 38100 is 0x94D4 and goes out as D4 94 00 00; a
    // stream id of -1 goes out as four bytes of FF; a switch is a single byte. PID mapping has a
    // command of its own, 0x0A, whose fourth byte is 0 to read and 1 to write.
    const std::vector<Case> cases = {
        // 38.1 Mbps is 38100 kbit/s exactly.
        {a.btnGet_Output_stream, a.btnSet_Output_stream, [&] { a.edtbOutput_stream->setText("38.1"); },
         {0x47, 0x60, 0x01, 0x01, 0x00},
         {0x47, 0x60, 0x02, 0x01, 0x00, 0x01, 0x00, 0x04, 0x00, 0xD4, 0x94, 0x00, 0x00}},
        {b.btnGetStreamId, b.btnSetStreamId, [&] { b.edtStreamId->setText("-1"); },
         {0x47, 0x60, 0x01, 0x04, 0x00},
         {0x47, 0x60, 0x02, 0x04, 0x00, 0x01, 0x00, 0x04, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {a.btnSdtInsertGet, a.btnSdtInsertSet, [&] { a.rbSdtDisable->setChecked(true); },
         {0x47, 0x60, 0x01, 0x0B, 0x00},
         {0x47, 0x60, 0x02, 0x0B, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00}},
        {b.btnNitInsertGet, b.btnNitInsertSet, [&] { b.rbNitEnable->setChecked(true); },
         {0x47, 0x60, 0x01, 0x0A, 0x00},
         {0x47, 0x60, 0x02, 0x0A, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01}},
        {frame.btnPidMappingGet, frame.btnPidMappingSet, [&] { frame.rbPidNotMap->setChecked(true); },
         {0x47, 0x60, 0x0A, 0x00},
         {0x47, 0x60, 0x0A, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.get->objectName().toStdString());
        unit.device().clearReceived();
        c.get->click();
        c.edit();
        c.set->click();
        EXPECT_EQ(received(), (std::vector<Bytes>{c.getRequest, c.setRequest}));
    }
    EXPECT_TRUE(dialogs.messages().empty());
}

// Gets are spread over both outputs, so a reply shown under the wrong output is caught. A whole
// rate is shown without decimals, "38" and not "38.000".
TEST_F(Mul12In2OutTest, GetShowsTheUnitsValues)
{
    frame.output[0].btnGet_Output_stream->click();
    frame.output[1].btnGetStreamId->click();
    frame.output[0].btnNitInsertGet->click();
    frame.output[1].btnSdtInsertGet->click();
    frame.btnPidMappingGet->click();
    EXPECT_EQ(frame.output[0].edtbOutput_stream->text(), "38");
    EXPECT_EQ(frame.output[1].edtStreamId->text(), "2");
    EXPECT_TRUE(frame.output[0].rbNitEnable->isChecked());
    EXPECT_TRUE(frame.output[1].rbSdtDisable->isChecked());
    EXPECT_TRUE(frame.rbPidMap->isChecked());
}

// Output A has the odd item numbers and B the even ones. All four of A are read first, as rate,
// stream id, SDT and NIT, then the same four of B: 1, 3, 11, 9 and 2, 4, 12, 10.
TEST_F(Mul12In2OutTest, ShowingOutputParametersReadsTheEightItemsInOrder)
{
    goOnline();
    frame.PageControl1->setCurrentWidget(frame.tbsRemoteParameters);
    std::vector<int> items;
    // Item Gets are five bytes long with command 0x01, and the fourth byte is the item number.
    // Anything else the page sends on being shown is left out of the order check.
    for (const Bytes& r : received())
        if (r.size() == 5 && r[2] == 0x01)
            items.push_back(r[3]);
    EXPECT_EQ(items, (std::vector<int>{1, 3, 11, 9, 2, 4, 12, 10}));
    EXPECT_EQ(frame.output[1].edtbOutput_stream->text(), "24.5");
}

TEST_F(Mul12In2OutTest, AGetWithoutReplyKeepsTheControls)
{
    // These values are put in by the test and not read from the unit, so they show that a failed
    // Get leaves the controls alone.
    TfmMul12In2Out::OutputControls& a = frame.output[0];
    a.rbNitEnable->setChecked(true);
    a.edtStreamId->setText("7");
    a.edtbOutput_stream->setText("54.000");
    silence();
    a.btnGetStreamId->click();
    a.btnGet_Output_stream->click();
    a.btnNitInsertGet->click();
    EXPECT_EQ(a.edtStreamId->text(), "7");
    EXPECT_EQ(a.edtbOutput_stream->text(), "54.000");
    EXPECT_TRUE(a.rbNitEnable->isChecked());
    // Three Gets fail in a row, yet the operator is told once: the list must hold exactly one
    // text.
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Server Get Fault"});
    // Nothing was read: the Settings send nothing.
    unit.device().clearReceived();
    a.btnSetStreamId->click();
    a.btnNitInsertSet->click();
    EXPECT_TRUE(received().empty());
}

TEST_F(Mul12In2OutTest, AFlagSetWithoutReplyTellsTheOperator)
{
    // The switch is read while the unit still answers. Without that read the Set would send
    // nothing, and there would be no missing reply to report.
    frame.output[0].btnSdtInsertGet->click();
    silence();
    frame.output[0].btnSdtInsertSet->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Server Set Fault"});
}

// The insertion switches and the IP output addresses of another unit are
// none of a silent one's: they show as built, and no Setting sends them.
TEST_F(Mul12In2OutTest, ASilentUnitAfterAnotherShowsTheSwitchesAndAddressesAsBuilt)
{
    // First fill the page from a unit that answers. The asserts make sure there are values to
    // lose; without them the later checks could pass on a page that was never filled. 0xEF010101
    // is 239.1.1.1.
    TfmMul12In2Out::OutputControls& a = frame.output[0];
    goOnline();
    frame.PageControl1->setCurrentWidget(frame.tbsRemoteParameters);
    frame.btnGetClick();
    ASSERT_TRUE(a.rbSdtEnable->isChecked());
    ASSERT_TRUE(a.rbNitEnable->isChecked());
    ASSERT_EQ(frame.ipOut[0].address->GetIP(), 0xEF010101u);

    HeadEndUnit other{Mul12In2OutUnit(), "127.0.0.2"};
    other.SetSilent(true);
    frame.SetItemTimeouts(30, 30);
    selection.selectUnit(0x60, other.ip(), other.port());
    frame.SetAddress(other.ip(), other.port());
    // The parameters tab is already the current one, and selecting it again would raise no change.
    // Leaving it and coming back makes the page show it anew for the second unit.
    frame.PageControl1->setCurrentWidget(frame.tbsChunnelData);
    frame.PageControl1->setCurrentWidget(frame.tbsRemoteParameters);
    frame.btnGetClick();

    const std::pair<QRadioButton*, QRadioButton*> switches[] = {{a.rbSdtEnable, a.rbSdtDisable},
                                                                {a.rbNitEnable, a.rbNitDisable}};
    for (const auto& [enable, disable] : switches) {
        EXPECT_FALSE(enable->isChecked()) << enable->objectName().toStdString();
        EXPECT_TRUE(disable->isChecked()) << disable->objectName().toStdString();
    }
    for (const TfmMul12In2Out::IpOutControls& ip : frame.ipOut)
        for (int i = 0; i < 4; ++i) {
            // The text and the number are checked separately: a field could show "0" and still
            // hold the last unit's octet, which a later Set would send.
            EXPECT_EQ(ip.address->FieldEdit(i)->text(), "0") << ip.pnlIp->objectName().toStdString() << " " << i;
            EXPECT_EQ(ip.address->GetField(i), 0) << ip.pnlIp->objectName().toStdString() << " " << i;
        }
    // The Gets above may have left requests at this unit, so its record is emptied before the Sets
    // are judged.
    other.device().clearReceived();
    a.btnSdtInsertSet->click();
    a.btnNitInsertSet->click();
    frame.btnSet->click();
    EXPECT_TRUE(other.device().received().empty());
}

// The six items go out in pairs, A before B: 13 and 16, then the addresses 14 and 17, then the
// ports 15 and 18. The edits touch A's address and B's port, so sent[2] and sent[5] are the
// requests to look into.
TEST_F(Mul12In2OutTest, IpOutputsGetThenSetInTheUnitsOrder)
{
    frame.btnGetClick();
    EXPECT_TRUE(frame.ipOut[0].chbEnable->isChecked());
    EXPECT_FALSE(frame.ipOut[1].chbEnable->isChecked());
    EXPECT_EQ(frame.ipOut[0].address->GetIP(), 0xEF010101u);
    EXPECT_EQ(frame.ipOut[1].address->GetIP(), 0xEF010102u);
    EXPECT_EQ(frame.ipOut[0].edtPort->text(), "1234");
    EXPECT_EQ(frame.ipOut[1].edtPort->text(), "1235");

    frame.ipOut[0].address->SetIP(0xC0A8010A);
    frame.ipOut[1].edtPort->setText("70000");
    unit.device().clearReceived();
    frame.btnSet->click();
    const std::vector<Bytes> sent = received();
    ASSERT_EQ(sent.size(), 6u);
    std::vector<int> items;
    for (const Bytes& r : sent)
        items.push_back(r[3]);
    EXPECT_EQ(items, (std::vector<int>{13, 16, 14, 17, 15, 18}));
    const Bytes addressA(sent[2].begin() + 9, sent[2].end());
    // 0xC0A8010A is 192.168.1.10. It travels as text with three digits to an octet and a closing
    // zero byte, 16 bytes in all; the explicit length keeps that zero in the expected string.
    EXPECT_EQ(std::string(addressA.begin(), addressA.end()), std::string("192.168.001.010\0", 16));
    // The port goes out unchanged as 32 bits.
    EXPECT_EQ(Bytes(sent[5].begin() + 7, sent[5].end()), (Bytes{0x04, 0x00, 0x70, 0x11, 0x01, 0x00}));
}

// Only B's port is bad, yet A's items are held back too. The page must check every field before
// the first request goes out, or the unit would be left with half of the new settings.
TEST_F(Mul12In2OutTest, ABadPortSendsNoIpOutputItem)
{
    frame.btnGetClick();
    frame.ipOut[1].edtPort->setText("12x");
    unit.device().clearReceived();
    frame.btnSet->click();
    EXPECT_TRUE(received().empty());
}

TEST_F(Mul12In2OutTest, MonitorShowsBothOutputsOnlyOnItsTabs)
{
    // One refresh feeds the monitor's boxes, the root lines of both output trees and the chart.
    // The chart keeps a fixed number of points, and the newest is the last.
    frame.RefreshStatus();
    TfmMonitor2Out& m = *frame.fmMonitor;
    // 0x1000 * 188 / 128 = 6016 -> 48.128 Mbps; 0x800 -> 3008 -> 24.064.
    EXPECT_EQ(m.edtCurPrgCount1->text(), "A Current Program Count: 3");
    EXPECT_EQ(m.edtCurStream1->text(), "A Current Bitrate: 48.128Mbps");
    EXPECT_EQ(m.edtCurStream2->text(), "B Current Bitrate: 24.064Mbps");
    EXPECT_EQ(frame.tvOut1Program->topLevelItem(0)->text(0), "Output A 48.128Mbps");
    EXPECT_EQ(frame.tvOut2Program->topLevelItem(0)->text(0), "Output B 24.064Mbps");
    EXPECT_EQ(m.Series1->count(), TfmMonitor2Out::kPoints);
    EXPECT_DOUBLE_EQ(m.Series1->at(TfmMonitor2Out::kPoints - 1).y(), 48.128);

    // The NIT tab does not show the monitor, so a refresh there must not ask the unit for
    // anything.
    frame.PageControl1->setCurrentWidget(frame.tbsNitTable);
    unit.device().clearReceived();
    frame.RefreshStatus();
    EXPECT_TRUE(received().empty());
}

TEST_F(Mul12In2OutTest, TheMonitorForgetsTheLastUnitsRatesAndMaxima)
{
    frame.RefreshStatus();
    TfmMonitor2Out& m = *frame.fmMonitor;
    ASSERT_EQ(m.edtMaxStream1->text(), "A Max Bitrate: 48.128Mbps");
    frame.SetAddress(unit.ip(), unit.port());  // the same unit: nothing changes
    EXPECT_EQ(m.edtMaxStream1->text(), "A Max Bitrate: 48.128Mbps");

    // Only a changed address clears the monitor. The series keeps its full length, and its points
    // go below zero to mark that there is no sample; a rate of 0 would be a real reading.
    frame.SetAddress("127.0.0.9", unit.port());
    for (const QLineEdit* box : {m.edtCurPrgCount1, m.edtCurStream1, m.edtMaxStream1, m.edtCurPrgCount2,
                                 m.edtCurStream2, m.edtMaxStream2})
        EXPECT_EQ(box->text(), "") << box->objectName().toStdString();
    EXPECT_EQ(m.MaxRates(), (std::pair<int, int>{0, 0}));
    EXPECT_EQ(m.Series1->count(), TfmMonitor2Out::kPoints);
    EXPECT_LT(m.Series1->at(TfmMonitor2Out::kPoints - 1).y(), 0) << "no point of the last unit is drawn";
}

// A second activation of an active page must not rebuild it: the typed port and the rate in the
// tree root both stay.
TEST_F(Mul12In2OutTest, ReactivationKeepsWhatTheOperatorSees)
{
    frame.RefreshStatus();
    frame.ipOut[0].edtPort->setText("999");
    frame.SetActive(true);
    EXPECT_EQ(frame.ipOut[0].edtPort->text(), "999");
    EXPECT_EQ(frame.tvOut1Program->topLevelItem(0)->text(0), "Output A 48.128Mbps");
}

// Each tree has one root with twelve children. Children count from 0 and captions from 1, so child
// 11 is CH12.
TEST_F(Mul12In2OutTest, ActivationBuildsTheTwelveChannelsOfEachTree)
{
    for (QTreeWidget* tree : {frame.tvInputProgram, frame.tvOut1Program, frame.tvOut2Program}) {
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree->topLevelItem(0);
        ASSERT_EQ(root->childCount(), TfmMul12In2Out::kChannels);
        EXPECT_EQ(root->child(11)->text(0), "CH12");
    }
    EXPECT_EQ(frame.tvInputProgram->topLevelItem(0)->text(0), "Input Program Information");
}

TEST_F(Mul12In2OutTest, TimeoutEditChangesTheSharedTimeout)
{
    // The box takes seconds and the shared timeout is in milliseconds, so 7 becomes 7000. It is
    // read through the free function because the value is not the frame's own.
    frame.edtMuxTimeout->setText("7");
    frame.edtMuxTimeoutChange();
    EXPECT_EQ(FourOutMuxTimeout(), 7000);
}

TEST_F(Mul12In2OutTest, PidPassGetShowsTheInputsItems)
{
    frame.fmPidPass->btnGetTransparentTransmitTable->click();
    QTreeWidget* list = frame.fmPidPass->lvTransparentTransmit;
    ASSERT_EQ(list->topLevelItemCount(), 1);
    const QTreeWidgetItem* row = list->topLevelItem(0);
    EXPECT_EQ((QStringList{row->text(0), row->text(1), row->text(2), row->text(3)}),
              (QStringList{"0x0002", "A,B", "0x0100", "0x0200"}));
    // One request goes out for each of the eight inputs, though only one input has an entry.
    EXPECT_EQ(received().size(), 8u);
}

TEST_F(Mul12In2OutTest, PidPassSetSendsEveryInputInListOrder)
{
    // Entries are added out of input order on purpose. Requests must go by input, 1 to 8, while
    // the two entries of input 3 keep the order in which they were added.
    frame.fmPidPass->btnGetTransparentTransmitTable->click();
    frame.fmPidPass->btnClearClick();
    frame.fmPidPass->AddItem({3, 0, 2, 0x0030, 0x0031});
    frame.fmPidPass->AddItem({1, 0, 1, 0x1FFF, 0x0100});
    frame.fmPidPass->AddItem({3, 0, 3, 0x0040, 0x0041});
    unit.device().clearReceived();
    frame.fmPidPass->btnSetTransparentTransmitTable->click();
    const std::vector<Bytes> sent = received();
    ASSERT_EQ(sent.size(), 8u);
    for (std::size_t n = 0; n < sent.size(); ++n)
        EXPECT_EQ(Bytes(sent[n].begin(), sent[n].begin() + 4), (Bytes{0x47, 0x60, 0x12, std::uint8_t(n + 1)}));
    // After the input number comes the count of entries, then five bytes for each: the output
    // choice and the old and new PID, high byte first, unlike the little-endian item values. An
    // input without entries is still sent, with a count of 0.
    EXPECT_EQ(sent[0], (Bytes{0x47, 0x60, 0x12, 1, 1, 1, 0x1F, 0xFF, 0x01, 0x00}));
    EXPECT_EQ(sent[1], (Bytes{0x47, 0x60, 0x12, 2, 0}));
    EXPECT_EQ(sent[2], (Bytes{0x47, 0x60, 0x12, 3, 2, 2, 0x00, 0x30, 0x00, 0x31, 3, 0x00, 0x40, 0x00, 0x41}));
}

// Inputs run from 1 to 8. "10" is refused because it reads as 16, and "9" and "0" lie just outside
// the range.
TEST_F(Mul12In2OutTest, PidPassDialogRefusesAnInputTheListsCannotHold)
{
    struct Case {
        QString input;
        bool taken;
        int channel;
    };
    // The input is read as hexadecimal.
    for (const Case& c : {Case{"9", false, 0}, Case{"0", false, 0}, Case{"8", true, 8}, Case{"10", false, 0}}) {
        SCOPED_TRACE(c.input.toStdString());
        frame.fmPidPass->btnClearClick();
        // The answer is scripted before the press, as the press returns only once the dialog is
        // closed. The cast relies on the Add button opening this dialog type and no other.
        dialogs.answerModal([&](QDialog& dialog) {
            auto& d = static_cast<TfrmTransparentTransmit&>(dialog);
            d.edtInChId->setText(c.input);
            d.edtOldPid->setText("1FFF");
            d.edtNewPid->setText("0100");
            return int(QDialog::Accepted);
        });
        frame.fmPidPass->btnAddClick();
        const auto entries = frame.fmPidPass->Entries();
        ASSERT_EQ(entries.size(), c.taken ? 1u : 0u);
        if (c.taken) {
            EXPECT_EQ(entries[0]->inputChannel, c.channel);
            EXPECT_EQ(entries[0]->oldPid, 0x1FFF);
        }
    }
    // The three refused inputs give one message each, and the accepted "8" gives none.
    EXPECT_EQ(dialogs.messages().size(), 3u);
}

TEST_F(Mul12In2OutTest, PidPassDialogRefusesAPidBeyondThirteenBits)
{
    struct Case {
        QString oldPid, newPid;
        bool taken;
    };
    // 0x1FFF is the largest 13-bit value. The old PID is tried one above it, then the new PID
    // alone is out of range, so both boxes are checked; both ends of the range are taken.
    for (const Case& c : {Case{"2000", "0100", false}, Case{"1FFF", "FFFF", false}, Case{"1FFF", "1FFF", true},
                          Case{"0", "0", true}}) {
        SCOPED_TRACE((c.oldPid + " " + c.newPid).toStdString());
        frame.fmPidPass->btnClearClick();
        dialogs.answerModal([&](QDialog& dialog) {
            auto& d = static_cast<TfrmTransparentTransmit&>(dialog);
            d.edtInChId->setText("1");
            d.edtOldPid->setText(c.oldPid);
            d.edtNewPid->setText(c.newPid);
            return int(QDialog::Accepted);
        });
        // Messages pile up over the cases, so each case compares with the count taken just before
        // its own press.
        const qsizetype asked = dialogs.messages().size();
        frame.fmPidPass->btnAddClick();
        EXPECT_EQ(frame.fmPidPass->Entries().size(), c.taken ? 1u : 0u);
        EXPECT_EQ(dialogs.messages().size(), asked + (c.taken ? 0 : 1));
    }
    EXPECT_EQ(dialogs.messageTexts().back(), "A PID runs from 0x0000 to 0x1FFF");
}

TEST_F(Mul12In2OutTest, PidPassModifyOfAnUnknownOutputShowsUnknownAndKeepsIt)
{
    // Output choice 0 matches none of the dialog's outputs.
    frame.fmPidPass->AddItem({2, 0, 0, 0x0100, 0x0200});
    QTreeWidgetItem* row = frame.fmPidPass->lvTransparentTransmit->topLevelItem(0);
    const QString rowOutput = row->text(1);
    frame.fmPidPass->lvTransparentTransmit->setCurrentItem(row);
    QString shown;
    dialogs.answerModal([&](QDialog& dialog) {
        const QComboBox* outputs = static_cast<TfrmTransparentTransmit&>(dialog).edtOutChId;
        // With nothing selected a combo box has index -1 and shows its placeholder, so that is the
        // text the operator sees. It is read inside the answer, while the dialog is still open.
        shown = outputs->currentIndex() < 0 ? outputs->placeholderText() : outputs->currentText();
        return int(QDialog::Accepted);
    });
    frame.fmPidPass->btnModifyClick();
    EXPECT_EQ(shown, "unknown");
    // Accepting the dialog without choosing an output must leave the stored 0 as it was, and not
    // replace it with an index from the box.
    EXPECT_EQ(frame.fmPidPass->Entries().at(0)->outputChoice, 0);
    EXPECT_EQ(frame.fmPidPass->lvTransparentTransmit->topLevelItem(0)->text(1), rowOutput);
}

TEST(Mul12In2OutMonitor, MaximaNeverGoDown)
{
    TfmMonitor2Out first(0x60);
    first.ResetChart();
    first.AddSample({.programsA = 1, .programsB = 1, .rateA = 9000, .rateB = 100});
    TfmMonitor2Out second(0x60);  // another page of the same type shares the maxima
    second.ResetChart();
    second.AddSample({.programsA = 1, .programsB = 1, .rateA = 10, .rateB = 200});
    // The maxima are kept per unit type and outlive a page, so other tests on type 0x60 may have
    // raised them already: hence at least, not equal. The second page's own rate of 10 is lower
    // than the first's 9000 and must not pull the maximum down.
    EXPECT_GE(second.MaxRates().first, 9000);
    EXPECT_GE(second.MaxRates().second, 200);
    // The current rate is the page's own: 10 * 8 / 1000 = 0.080 Mbps. A type with no samples yet
    // starts from zero, whatever type 0x60 has reached.
    EXPECT_EQ(second.edtCurStream1->text(), "A Current Bitrate: 0.080Mbps");
    EXPECT_EQ(TfmMonitor2Out(0x7F).MaxRates(), (std::pair<int, int>{0, 0}));
}

}  // namespace
}  // namespace vek::test
