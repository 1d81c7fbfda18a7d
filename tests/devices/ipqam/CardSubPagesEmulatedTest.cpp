/*
 * Takes the card page of each member through its output, input and monitor tabs against an
 * emulated unit of the same type. Values are first read, then changed, sent and read back, so both
 * directions of the exchange are covered. The frame gets its address and captions and the unit is
 * registered before any tab is used.
 */
#include "devices/ipqam/CardBitrateMonitor.h"
#include "devices/ipqam/IpInputRow.h"
#include "devices/ipqam/IpInputTable.h"
#include "devices/ipqam/IpqamFrame.h"
#include "devices/ipqam/QamChannelGroup.h"
#include "devices/ipqam/QamPortGroup.h"
#include "frames/TDevMange.h"
#include "support/emulator/IpqamUnits.h"
#include "widgets/LineChart.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace vek;
using namespace vek::test;

// Each member's card page, through its tabs, against the emulated unit of
// its type: the outputs, the inputs and the monitor show what the unit holds.
TEST(IpqamCardSubPages, EmulatedUnitsServeTheOutputsInputsAndMonitorOfEveryMember)
{
    for (const IpqamMember& member : IpqamMembers()) {
        SCOPED_TRACE(member.className);
        HeadEndUnit unit(IpqamUnit(member.typeCode));
        // Declared after the unit, so the frame is destroyed first at the end of each pass.
        std::unique_ptr<IpqamFrame> frame(static_cast<IpqamFrame*>(CreateIpqamFrame(member.typeCode, nullptr)));
        frame->SetAddress(unit.ip(), unit.port());
        frame->LoadCaptions();
        GetDevMange().Add(unit.ip(), member.typeCode);
        // Where a member has several cards the second is used, so a page that ignored its card
        // number would show 474 instead of 570.
        const int cardNumber = member.cardCount > 1 ? 2 : 1;
        IpqamCardPage& card = *frame->CardPage(cardNumber - 1);

        card.PageControl1->setCurrentWidget(card.tabCh);
        auto* outputs = dynamic_cast<QamChannelGroup*>(card.channelGroup);
        ASSERT_NE(outputs, nullptr);
        QamPortGroup& port1 = *outputs->PortGroup(1);
        EXPECT_EQ(port1.edtsymbol_rate->text(), "6.875");
        EXPECT_EQ(port1.edtfrequency->text(), cardNumber == 2 ? "570" : "474");
        card.RefreshCardStatus();
        EXPECT_EQ(port1.frequencyCell[0]->text(), cardNumber == 2 ? "570MHz" : "474MHz");
        port1.edtfrequency->setText("700.25");
        outputs->btnSet->click();
        // Emptied so that the text can return only through Get; otherwise the typed value would
        // pass unread.
        port1.edtfrequency->clear();
        outputs->btnGet->click();
        EXPECT_EQ(port1.edtfrequency->text(), "700.25") << "the unit keeps what was set";

        auto* inputs = dynamic_cast<IpInputTable*>(card.inputTable);
        ASSERT_NE(inputs, nullptr);
        inputs->GetAll();
        inputs->RefreshInputStatus();
        IpInputRow& row1 = *inputs->Row(1);
        // Not every member's row has a port field, so the port round trip runs only where one
        // exists.
        if (row1.edtPort) {
            EXPECT_EQ(row1.edtPort->text(), "1235");
            row1.edtPort->setText("4000");
            inputs->btnSetClick();
            row1.edtPort->clear();
            inputs->GetAll();
            EXPECT_EQ(row1.edtPort->text(), "4000");
        }
        EXPECT_NE(row1.lblTotal->text().trimmed(), "0");

        card.PageControl1->setCurrentWidget(card.tabMonitor);
        // With the monitor tab in front, this refresh must add a sample; a gap at -100 would fail
        // the check below.
        card.RefreshCardStatus();
        auto* monitor = dynamic_cast<CardBitrateMonitor*>(card.monitor);
        ASSERT_NE(monitor, nullptr);
        EXPECT_GT(monitor->Series2->at(monitor->Series2->count() - 1).y(), 20.0);
        GetDevMange().Remove(unit.ip(), member.typeCode);
    }
}
