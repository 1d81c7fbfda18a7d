// A remux page shows one unit's programs and PID pass entries: selecting
// another unit of the same type empties them, re-activating keeps them.
#include "devices/ipqam/IpqamFrame.h"
#include "devices/ipqam/TfmD4FMul.h"
#include "devices/ipqam/TfmD86Mul.h"
#include "editors/TransparentTransmitList.h"
#include "frames/TDevMange.h"
#include "support/emulator/IpqamUnits.h"
#include "support/qt/DialogScript.h"
#include "widgets/ProgramDisplay.h"
#include "widgets/TreeHelpers.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace vek;
using namespace vek::test;

namespace {

// What a remux page shows of its unit.
struct ShownOfUnit {
    int programNodes = 0;
    int outputNodes = 0;
    int passRows = 0;
};

ShownOfUnit ShownOn(QWidget* page)
{
    ShownOfUnit shown;
    auto* input = page->findChild<QTreeWidget*>("TreeView1");
    auto* output = page->findChild<QTreeWidget*>("tvOut");
    for (QTreeWidgetItem* node : AllNodes(input))
        shown.programNodes += MuxNodeDataOf(node) ? 1 : 0;
    shown.outputNodes = output->topLevelItemCount();
    shown.passRows = page->findChild<TfmTransparentTransmit*>("fmTransparentTransmit1")->lvTransparentTransmit->topLevelItemCount();
    return shown;
}

}  // namespace

TEST(RemuxUnitChange, AnotherUnitEmptiesTheTreesAndPassRowsReactivationKeepsThem)
{
    for (int type : {0x91, 0x4A, 0x4D, 0x4F, 0x90, 0x4C, 0x86}) {
        SCOPED_TRACE(type);
        HeadEndUnit a(IpqamUnit(type));
        HeadEndUnit b(IpqamUnit(type));
        std::unique_ptr<IpqamFrame> frame(static_cast<IpqamFrame*>(CreateIpqamFrame(type, nullptr)));
        frame->SetAddress(a.ip(), a.port());
        frame->LoadCaptions();
        GetDevMange().Add(a.ip(), type);
        frame->SetActive(true);
        frame->Timer1->stop();

        RemuxPagePlug* remux = frame->CardPage(0)->remuxPage;
        remux->LoadMuxState();
        QWidget* page = remux->Widget();
        page->findChild<TfmTransparentTransmit*>("fmTransparentTransmit1")->AddItem({1, 0, 1, 0x100, 0x200});
        if (auto* d4f = dynamic_cast<TfmD4FMul*>(page))
            d4f->btnInputSelectGetClick();
        const ShownOfUnit before = ShownOn(page);
        ASSERT_GT(before.programNodes, 0);
        ASSERT_GT(before.outputNodes, 0);

        // The monitor re-activates the shown frame whenever a unit comes online.
        GetDevMange().Remove(a.ip(), type);
        frame->SetAddress(a.ip(), a.port());
        frame->SetActive(true);
        frame->Timer1->stop();
        const ShownOfUnit kept = ShownOn(page);
        EXPECT_EQ(kept.programNodes, before.programNodes);
        EXPECT_EQ(kept.outputNodes, before.outputNodes);
        EXPECT_EQ(kept.passRows, 1);

        frame->SetAddress(b.ip(), b.port());
        const ShownOfUnit after = ShownOn(page);
        EXPECT_EQ(after.programNodes, 0);
        EXPECT_EQ(after.outputNodes, 0);
        EXPECT_EQ(after.passRows, 0);
        if (auto* d4f = dynamic_cast<TfmD4FMul*>(page)) {
            EXPECT_EQ(d4f->TreeView1->topLevelItem(0)->childCount(), 0) << "the input list is the old unit's";
            EXPECT_EQ(d4f->lstInSelect->count(), 0);
        }
        if (auto* d86 = dynamic_cast<TfmD86Mul*>(page)) {
            for (int k = 1; k <= TfmD86Mul::kSlots; ++k)
                EXPECT_EQ(d86->Selector(k)->currentIndex(), -1) << "slot " << k;
            DialogScript dialogs;
            d86->Button1->click();
            EXPECT_EQ(dialogs.messageTexts(),
                      QStringList{"The source channels were not read from the unit: nothing was sent."});
        }
        EXPECT_EQ(b.device().receivedCount(), 0u) << "nothing of unit A reaches unit B";
    }
}
