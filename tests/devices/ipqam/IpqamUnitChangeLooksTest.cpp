// An IPQAM frame that read a working unit and is then handed a silent one of
// its type: what it showed of the working unit (rates above the monitor
// chart, the service address, the input node the operator chose, the
// address on the scrambler sheet) looks as on
// a frame that never heard from a unit, and nothing shown is written.
#include "devices/ipqam/CardBitrateMonitor.h"
#include "devices/ipqam/IpqamCardPage.h"
#include "devices/ipqam/IpqamFrame.h"
#include "devices/ipqam/IpqamRemuxPage.h"
#include "devices/ipqam/RemuxScramblerPage.h"
#include "SilentUnitWaits.h"
#include "support/HeadEndEmulator.h"
#include "support/emulator/IpqamUnits.h"
#include "support/qt/DialogScript.h"
#include "widgets/TIPEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace vek;
using namespace vek::test;

namespace {

// A frame of type on working unit a, with the silent unit b of the type ready.
struct TwoUnits {
    explicit TwoUnits(int type)
        : a(IpqamUnit(type)), b(IpqamUnit(type), "127.0.0.33"), waits(b.ip()),
          frame(static_cast<IpqamFrame*>(CreateIpqamFrame(type, nullptr)))
    {
        b.SetSilent(true);
        frame->SetAddress(a.ip(), a.port());
        frame->LoadCaptions();
    }

    // The requests unit got with command byte command.
    static int Requests(HeadEndUnit& unit, int command)
    {
        int n = 0;
        for (const auto& r : unit.device().received())
            n += r.bytes.size() >= 3 && r.bytes[0] == 0x47 && r.bytes[2] == command ? 1 : 0;
        return n;
    }

    void ToSilentUnit() { frame->SetAddress(b.ip(), b.port()); }

    HeadEndUnit a;
    HeadEndUnit b;
    SilentUnitWaits waits;
    std::unique_ptr<IpqamFrame> frame;
};

constexpr int kAllMembers[] = {0x86, 0x90, 0x91, 0x4A, 0x4C, 0x4D, 0x4F};

}  // namespace

TEST(IpqamUnitChangeLooks, TheMonitorShowsNoRateOfTheLastUnit)
{
    for (int type : kAllMembers) {
        SCOPED_TRACE(type);
        TwoUnits units(type);
        auto* monitor = dynamic_cast<CardBitrateMonitor*>(units.frame->CardPage(0)->monitor);
        ASSERT_NE(monitor, nullptr);
        monitor->AddSample();
        ASSERT_FALSE(monitor->Label1->text().isEmpty()) << "the working unit's input rates show";
        ASSERT_FALSE(monitor->Label2->text().isEmpty());
        monitor->cbDirection->setCurrentIndex(1);  // OUTPUT: all but the 0x86 hide the second rate
        monitor->AddSample();
        units.ToSilentUnit();
        EXPECT_EQ(monitor->Label1->text(), "");
        EXPECT_EQ(monitor->Label2->text(), "");
        EXPECT_FALSE(monitor->Label2->isHidden()) << "as built";
    }
}

TEST(IpqamUnitChangeLooks, TheFramesServiceAddressIsBlankAndNotWrittenToAnotherUnit)
{
    for (int type : {0x86, 0x91, 0x4A, 0x4D}) {
        SCOPED_TRACE(type);
        TwoUnits units(type);
        units.frame->btnGet->click();
        ASSERT_FALSE(units.frame->edtIp->GetBlank()) << "the working unit's address shows";
        ASSERT_FALSE(units.frame->edtMask->GetBlank());
        units.ToSilentUnit();
        EXPECT_TRUE(units.frame->edtIp->GetBlank());
        EXPECT_TRUE(units.frame->edtMask->GetBlank());
        units.frame->btnGet->click();  // unanswered: the edits stay blank
        EXPECT_TRUE(units.frame->edtIp->GetBlank());
        units.frame->btnSet->setEnabled(true);  // as a stale button would be pressed
        {
            DialogScript dialogs;
            units.frame->btnSet->click();
        }
        EXPECT_EQ(TwoUnits::Requests(units.b, 0x19), 0);
    }
}

TEST(IpqamUnitChangeLooks, NoInputNodeChosenOnTheLastUnitStaysChosen)
{
    for (int type : {0x86, 0x90, 0x91, 0x4A, 0x4D, 0x4F}) {
        SCOPED_TRACE(type);
        TwoUnits units(type);
        RemuxPagePlug* remux = units.frame->CardPage(0)->remuxPage;
        ASSERT_NE(remux, nullptr);
        remux->LoadMuxState();
        auto* input = remux->Widget()->findChild<QTreeWidget*>("TreeView1");
        ASSERT_NE(input, nullptr);
        ASSERT_GT(input->topLevelItemCount(), 0);
        input->setCurrentItem(input->topLevelItem(0));
        ASSERT_FALSE(input->selectedItems().isEmpty());
        units.ToSilentUnit();
        EXPECT_TRUE(input->selectedItems().isEmpty());
        EXPECT_EQ(input->currentItem(), nullptr);
    }
}

TEST(IpqamUnitChangeLooks, TheScramblerSheetHoldsNoAddressOfTheLastUnit)
{
    for (int type : {0x91, 0x4A, 0x4D, 0x4F}) {
        SCOPED_TRACE(type);
        TwoUnits units(type);
        auto* remux = dynamic_cast<IpqamRemuxPage*>(units.frame->CardPage(0)->remuxPage);
        ASSERT_NE(remux, nullptr);
        auto* address = remux->scrambler->findChild<QLineEdit*>("edtIp");
        ASSERT_NE(address, nullptr);
        remux->tabScramblerShow();
        ASSERT_EQ(address->text().toStdString(), units.a.ip());
        units.ToSilentUnit();
        EXPECT_EQ(address->text(), "") << "as built, until the sheet is shown for this unit";
        remux->tabScramblerShow();
        EXPECT_EQ(address->text().toStdString(), units.b.ip());
    }
}
