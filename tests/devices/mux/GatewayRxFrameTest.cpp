// The IP gateway receiver page (type 0x67) against its emulated unit: the
// input rows on card 1 with their status, the service address and the
// hidden pages.
#include "devices/ipqam/IpInputRow.h"
#include "devices/ipqam/IpInputTable.h"
#include "devices/mux/IpInputPages.h"
#include "devices/mux/MuxRegistrations.h"
#include "devices/mux/TfmIpDecoder.h"
#include "devices/mux/TfmD67.h"
#include "frames/TDevInfos.h"
#include "frames/TDevMange.h"
#include "IpInputFrameFixture.h"
#include "support/HeadEndEmulator.h"
#include "support/TestWaits.h"
#include "support/emulator/IpDecoderUnits.h"
#include "support/qt/DialogScript.h"
#include "widgets/TIPEdit.h"
#include "widgets/TYesNoShape.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace vek::test {
namespace {

constexpr std::uint32_t RxDotted(int a, int b, int c, int d) { return std::uint32_t(a << 24 | b << 16 | c << 8 | d); }

class GatewayRxFrameTest : public IpInputFrameFixture<TfmD67> {
protected:
    GatewayRxFrameTest() : IpInputFrameFixture(GatewayRxUnit()) {}

    IpInputRow* Row(int n) const { return frame.fmD67Channel_cfg1->Row(n); }

    // Makes the unit report the given reception byte for input 1, reads the table into the page,
    // then sends it back without an edit. The answer keeps inputs 2 to 12 at ordinary values, so a
    // difference can come from input 1 alone.
    void ExpectReceptionByteBack(std::uint8_t given)
    {
        SCOPED_TRACE(int(given));
        // A press's end an earlier test left armed is told here, not below.
        QCoreApplication::processEvents();
        // Messages may already be in the list from an earlier call in the same test, so only those
        // added after this count are checked at the end.
        const qsizetype told = dialogs.messageTexts().size();
        Bytes table{0x47, 0x67, 0x01};
        for (int n = 1; n <= 12; ++n) {
            const int port = 1233 + n;
            table.insert(table.end(), {std::uint8_t(n), 1, 1, 239, std::uint8_t(port), std::uint8_t(port >> 8),
                                       std::uint8_t(n == 1 ? given : n % 2), 2});
        }
        unit.AnswerAlso({0x47, 0x67, 0x01}, table);
        frame.btnGet->click();
        unit.device().clearReceived();
        frame.ipSetting->SetIpTable();
        unit.device().waitUntilTaken(std::chrono::seconds(5));
        const std::vector<Bytes> rows = Sent({0x47, 0x67, 0x02});
        ASSERT_EQ(rows.size(), 12u);
        // A Set row is the three command bytes, the row number and then the eight-byte record, so
        // the reception byte, seventh in the record, stands at index 10.
        EXPECT_EQ(int(rows[0].at(4 + 6)), int(given));
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.messageTexts().mid(told), QStringList{});
    }
};

TEST_F(GatewayRxFrameTest, TheOperatorSeesInputParamsAndNoSharedPages)
{
    QTabWidget* pages = frame.pgcIpDecoder;
    EXPECT_EQ(pages->currentWidget(), frame.tabIp);
    for (QWidget* hidden : {frame.tabMul, frame.tabIpSetting, frame.tabMonitor})
        EXPECT_FALSE(pages->isTabVisible(pages->indexOf(hidden))) << hidden->objectName().toStdString();
    EXPECT_TRUE(pages->isTabVisible(pages->indexOf(frame.TabParams)));
    EXPECT_EQ(frame.fmD67Channel_cfg1->RowCount(), 12);
    EXPECT_EQ(Row(12)->lblIp->text(), "IN12");
    EXPECT_EQ(frame.fmD67Channel_cfg1->findChild<QLabel*>("lblMode")->text(), "Anti Jitter");
    EXPECT_FALSE(frame.btnServiceAddressPsiEdit->isVisibleTo(&frame));
}

TEST_F(GatewayRxFrameTest, ActivationReadsTheShownInputRows)
{
    GetDevMange().Add(unit.ip(), TfmD67::kTypeCode);
    frame.SetActive(true);
    EXPECT_EQ(Sent({0x47, 0x67, 0x01}).size(), 2u) << "Get and the IP Setting page's Get";
    EXPECT_EQ(Sent({0x47, 0x67, 0x0A}).size(), 1u);
    EXPECT_EQ(Sent({0x47, 0x67, 0x03, 0x01}).size(), 12u);
    EXPECT_EQ(Row(12)->edtPort->text(), "1245");
    frame.SetActive(false);
    GetDevMange().Remove(unit.ip(), TfmD67::kTypeCode);
}

TEST_F(GatewayRxFrameTest, ARowShowsItsRecord)
{
    frame.fmD67Channel_cfg1->btnGet->click();
    EXPECT_EQ(Sent({0x47, 0x67, 0x03}).front(), B({0x47, 0x67, 0x03, 0x01, 0x01}));
    IpInputRow* row = Row(1);
    EXPECT_EQ(row->edtPort->text(), "1234");
    EXPECT_EQ(row->ipEdit->GetIP(), RxDotted(239, 1, 1, 1));
    EXPECT_TRUE(row->ipEdit->isEnabled());
    EXPECT_TRUE(row->chkMulticast->isChecked());
    EXPECT_EQ(row->cbMode->currentText(), "Disable");
    EXPECT_EQ(row->edtInputBitrateset->text(), "40");
    EXPECT_EQ(Sent({0x47, 0x67, 0x03}).size(), 12u);
}

TEST_F(GatewayRxFrameTest, BitrateIsSentInWholeKbitTruncated)
{
    frame.fmD67Channel_cfg1->btnGet->click();
    // The typed value is multiplied by 1000 and cut, not rounded: 0.9999 gives 999, which is 03
    // E7, and 38.5 gives 38500, which is 96 64. Rounding would send 1000 for the first.
    const std::pair<const char*, Bytes> cases[] = {{"0.9999", B({0x00, 0x00, 0x03, 0xE7})},
                                                   {"38.5", B({0x00, 0x00, 0x96, 0x64})}};
    for (const auto& [typed, word] : cases) {
        Row(1)->edtInputBitrateset->setText(typed);
        unit.device().clearReceived();
        frame.fmD67Channel_cfg1->btnSet->click();
        const std::vector<Bytes> rows = Sent({0x47, 0x67, 0x04});
        ASSERT_EQ(rows.size(), 12u) << typed;
        // The rate is the last word of the request, four bytes with the highest first, behind 21
        // bytes of command, card, row and other settings.
        EXPECT_EQ(Bytes(rows[0].begin() + 21, rows[0].end()), word) << typed;
    }
}

TEST_F(GatewayRxFrameTest, AnAddressReadFromTheUnitGoesBackAsRead)
{
    // Outside the multicast range that typing keeps to.
    Bytes reply = B({0x47, 0x67, 0x03, 0x01, 0x02, 0, 0, 0x04, 0xD3, 10, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x9C, 0x40});
    // Unlike the table of command 01, this record has its port and address highest byte first: 04
    // D3 is 1235 and 10, 0, 0, 1 reads as it stands. The closing 9C 40 is 40000, a rate of 40 on
    // the page.
    unit.AnswerAlso(B({0x47, 0x67, 0x03, 0x01, 0x02}), reply);
    frame.fmD67Channel_cfg1->btnGet->click();
    EXPECT_EQ(Row(2)->ipEdit->GetIP(), RxDotted(10, 0, 0, 1));
    EXPECT_FALSE(Row(2)->ipEdit->isEnabled()) << "unicast";
    unit.device().clearReceived();
    frame.fmD67Channel_cfg1->btnSet->click();
    const std::vector<Bytes> rows = Sent({0x47, 0x67, 0x04, 0x01, 0x02});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Bytes(rows[0].begin() + 9, rows[0].begin() + 13), B({10, 0, 0, 1}));
}

TEST_F(GatewayRxFrameTest, ReadAndWriteStopAtTheFirstSilentRow)
{
    frame.SetTimeoutCap(50);
    // A first full read fills the rows, so that the 777 typed next stands out: a read that went on
    // past row 5 would put the unit's port back over it.
    frame.fmD67Channel_cfg1->btnGet->click();
    Row(6)->edtPort->setText("777");
    unit.device().silentTo(B({0x47, 0x67, 0x03, 0x01, 0x05}));
    unit.device().silentTo(B({0x47, 0x67, 0x04, 0x01, 0x05}));
    unit.device().clearReceived();
    frame.fmD67Channel_cfg1->btnGet->click();
    // Rows 1 to 4 were answered and row 5 was asked once; a sixth request would mean a repeat or a
    // step past the silence.
    EXPECT_EQ(Sent({0x47, 0x67, 0x03}).size(), 5u);
    EXPECT_EQ(Row(6)->edtPort->text(), "777") << "rows after the silent one keep what they show";
    frame.fmD67Channel_cfg1->btnSet->click();
    EXPECT_EQ(Sent({0x47, 0x67, 0x04}).size(), 5u);
}

TEST_F(GatewayRxFrameTest, StatusIsReadOnEachTickWhileTheInputPageShows)
{
    frame.RefreshStatus();
    // One request for the card brings the status of its rows together, unlike the settings, which
    // are asked row by row.
    EXPECT_EQ(Sent({0x47, 0x67, 0x05}), std::vector<Bytes>{B({0x47, 0x67, 0x05, 0x01})});
    EXPECT_EQ(Row(3)->lblTotal->text(), "40.00");
    EXPECT_EQ(Row(3)->lblValid->text(), "38.50");
    EXPECT_EQ(Row(3)->lblJitter->text(), " 1.500ms");
    EXPECT_EQ(Row(3)->pbBuffer->value(), 8192);

    unit.device().clearReceived();
    // Leaving the input page ends the polling: the same tick then sends nothing of any kind to the
    // unit.
    frame.pgcIpDecoder->setCurrentWidget(frame.TabParams);
    frame.RefreshStatus();
    EXPECT_TRUE(Sent({0x47, 0x67}).empty());
}

TEST_F(GatewayRxFrameTest, ServiceAddressOnParams)
{
    frame.GroupBox2->btnSet->click();  // before a read: nothing goes out
    EXPECT_TRUE(Sent({0x47, 0x67, 0x0B}).empty());
    frame.GroupBox2->btnGet->click();
    EXPECT_EQ(frame.GroupBox2->ipEdit->GetIP(), RxDotted(192, 168, 1, 50));
    EXPECT_EQ(frame.GroupBox2->maskEdit->GetIP(), RxDotted(255, 255, 255, 0));
    frame.GroupBox2->maskEdit->SetIP(RxDotted(255, 255, 0, 0));
    frame.GroupBox2->btnSet->click();
    EXPECT_EQ(Sent({0x47, 0x67, 0x0B}),
              std::vector<Bytes>{B({0x47, 0x67, 0x0B, 50, 1, 168, 192, 0, 0, 255, 255})});
}

TEST_F(GatewayRxFrameTest, HiddenIpTableSendsIgmpAsChosen)
{
    frame.btnGet->click();
    EXPECT_EQ(frame.ipSetting->rows[0].cbIgmp->currentText(), "Ver2");
    // Index -1 is a combo box with nothing chosen, which the row sends as FF. Row 2 is left alone
    // and still carries the 02 that was read.
    frame.ipSetting->rows[0].cbIgmp->setCurrentIndex(-1);
    unit.device().clearReceived();
    frame.ipSetting->SetIpTable();
    const std::vector<Bytes> rows = Sent({0x47, 0x67, 0x02});
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0].back(), 0xFF) << "no choice";
    EXPECT_EQ(rows[1].back(), 0x02);
}

// Input 1's reception byte (1: multicast) as the unit gives it, then the IP
// table's Set untouched: its row carries the unit's byte.
TEST_F(GatewayRxFrameTest, AnUntouchedIpTableSendsTheReceptionByteAsTheUnitGaveIt)
{
    for (std::uint8_t given : {0, 1})
        ExpectReceptionByteBack(given);
}

// Only 1 shows multicast; 2 or FF shows unicast and goes back as read.
TEST_F(GatewayRxFrameTest, AnUntouchedIpTableSendsAReceptionByteNeitherButtonStandsForAsGiven)
{
    for (std::uint8_t given : {2, 0xFF})
        ExpectReceptionByteBack(given);
}

TEST_F(GatewayRxFrameTest, TheSetUnderThePagesThatHasNothingToSendIsDisabled)
{
    ExpectTheSetUnderThePagesIsDisabled(0x67);
}

TEST(IpDecoderFamilyRegistration, BothUnitsGetTheirOwnFrames)
{
    RegisterD67();
    const TDevInfo* rx = FindDevInfo(TfmD67::kTypeCode);
    ASSERT_NE(rx, nullptr);
    // The factory returns a plain pointer and is given no parent that would delete the frame, so
    // the test takes ownership.
    std::unique_ptr<TfmDev> receiver(rx->Factory(nullptr));
    EXPECT_NE(dynamic_cast<TfmD67*>(receiver.get()), nullptr);
    EXPECT_FALSE(rx->Deferred);
    std::unique_ptr<TfmDev> decoder(CreateIpDecoderFrame(nullptr));
    EXPECT_NE(dynamic_cast<TfmIpDecoder*>(decoder.get()), nullptr);
    EXPECT_EQ(decoder->GetDevType(), 0x59);
}

}  // namespace
}  // namespace vek::test
