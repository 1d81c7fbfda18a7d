// A remux page shows one unit's programs and PID pass entries: selecting
// another unit of the same type empties them, re-activating keeps them.
#include "core/DeviceLink.h"
#include "devices/ipqam/FirstGenerationRemuxPage.h"
#include "devices/ipqam/IpqamFrame.h"
#include "devices/ipqam/IpqamRemuxPage.h"
#include "devices/ipqam/RemuxScramblerPage.h"
#include "devices/ipqam/TfmD4FMul.h"
#include "devices/ipqam/TfmD86Mul.h"
#include "editors/TransparentTransmitList.h"
#include "frames/TDevMange.h"
#include "SilentUnitWaits.h"
#include "support/emulator/IpqamUnits.h"
#include "support/TestWaits.h"
#include "support/qt/DialogScript.h"
#include "shell/PageLooks.h"
#include "widgets/ProgramDisplay.h"
#include "widgets/TreeHelpers.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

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


// What a control shows and whether the operator may use it.
constexpr QLatin1StringView kDisabled(" (disabled)");
QString ShownAndUsable(QWidget* widget)
{
    const QString look = LookOf(widget);
    return widget->isEnabled() ? look : look + kDisabled;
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

// A card's remux page serves the output whose tab is shown, and its
// scrambler the card of its page: once another unit is selected, the output
// shown (OUT01) is the one served, and the scrambler's Refresh sends to the
// silent new unit what it sends in a frame that never showed a unit.
TEST(RemuxUnitChange, AnotherUnitIsServedAsByAFrameThatShowedNone)
{
    for (int type : {0x91, 0x4A, 0x4D, 0x4F, 0x90, 0x4C, 0x86}) {
        SCOPED_TRACE(type);
        HeadEndUnit a(IpqamUnit(type));
        HeadEndUnit b(IpqamUnit(type), "127.0.0.31");
        b.SetSilent(true);
        const SilentUnitWaits waits(b.ip());
        auto newFrame = [type](const HeadEndUnit& unit) {
            std::unique_ptr<IpqamFrame> frame(static_cast<IpqamFrame*>(CreateIpqamFrame(type, nullptr)));
            frame->SetAddress(unit.ip(), unit.port());
            frame->LoadCaptions();
            return frame;
        };
        // What B receives when the first card's scrambler Refresh is pressed.
        auto refreshedAtB = [&b](IpqamRemuxPage& remux) {
            b.device().clearReceived();
            DialogScript dialogs;
            remux.scrambler->btnRefresh->click();
            EXPECT_TRUE(b.device().waitUntilTaken(std::chrono::milliseconds(kAnsweredWaitMs)));
            std::vector<Bytes> sent;
            for (const auto& r : b.device().received())
                sent.push_back(r.bytes);
            return sent;
        };
        std::vector<Bytes> fresh;
        const std::unique_ptr<IpqamFrame> freshFrame = newFrame(b);
        if (auto* remux = dynamic_cast<IpqamRemuxPage*>(freshFrame->CardPage(0)->remuxPage)) {
            fresh = refreshedAtB(*remux);
            ASSERT_FALSE(fresh.empty());
            EXPECT_EQ(fresh.front().at(3), 1) << "card 1's page reads card 1";
        }

        std::unique_ptr<IpqamFrame> frame = newFrame(a);
        GetDevMange().Add(a.ip(), type);
        frame->SetActive(true);
        frame->Timer1->stop();
        IpqamCardPage& card = *frame->CardPage(0);
        card.TabSet1->setCurrentIndex(1);  // OUT02
        GetDevMange().Remove(a.ip(), type);

        frame->SetAddress(b.ip(), b.port());
        EXPECT_EQ(card.TabSet1->currentIndex(), 0);
        auto* remux = dynamic_cast<IpqamRemuxPage*>(card.remuxPage);
        auto* firstGeneration = dynamic_cast<FirstGenerationRemuxPage*>(card.remuxPage);
        ASSERT_TRUE(remux || firstGeneration);
        EXPECT_EQ(remux ? remux->Output() : firstGeneration->Output(), 1) << "the output shown is served";
        if (remux) {
            EXPECT_EQ(refreshedAtB(*remux), fresh);
        }
    }
}

// After a working unit's reads, a silent unit of the type shows on the remux
// page (the mux mode and output parameters of the first generation, the
// scrambler sheet's channels and program boxes of the second) what a frame
// that opened the silent unit first shows, or nothing where a value is unknown.
TEST(RemuxUnitChange, ASilentUnitLooksAsInAFrameThatOpenedItFirst)
{
    for (int type : {0x90, 0x4C, 0x86, 0x91, 0x4A, 0x4D, 0x4F}) {
        SCOPED_TRACE(type);
        HeadEndUnit a(IpqamUnit(type));
        HeadEndUnit b(IpqamUnit(type), "127.0.0.31");
        b.SetSilent(true);
        const SilentUnitWaits waits(b.ip());
        DialogScript dialogs;  // what the reads of the working unit may say
        auto newFrame = [type](const HeadEndUnit& unit) {
            std::unique_ptr<IpqamFrame> frame(static_cast<IpqamFrame*>(CreateIpqamFrame(type, nullptr)));
            frame->SetAddress(unit.ip(), unit.port());
            frame->LoadCaptions();
            return frame;
        };
        const std::unique_ptr<IpqamFrame> fresh = newFrame(b);
        const std::map<QString, QString> freshLooks =
            LookOfPage(*fresh->CardPage(0)->remuxPage->Widget(), ShownAndUsable);

        std::unique_ptr<IpqamFrame> frame = newFrame(a);
        GetDevMange().Add(a.ip(), type);
        frame->SetActive(true);
        frame->Timer1->stop();
        RemuxPagePlug* remux = frame->CardPage(0)->remuxPage;
        remux->LoadMuxState();
        remux->GetParams();
        if (auto* second = dynamic_cast<IpqamRemuxPage*>(remux))
            second->scrambler->btnRefresh->click();
        ASSERT_NE(LookOfPage(*remux->Widget(), ShownAndUsable), freshLooks) << "the working unit's values show";
        GetDevMange().Remove(a.ip(), type);

        frame->SetAddress(b.ip(), b.port());
        const std::map<QString, QString> after = LookOfPage(*remux->Widget(), ShownAndUsable);
        std::set<QString> names;
        for (const auto* looks : {&after, &freshLooks})
            for (const auto& entry : *looks)
                names.insert(entry.first);
        for (const QString& name : names) {
            const QString shown = after.count(name) ? after.at(name) : QString();
            const QString freshShown = freshLooks.count(name) ? freshLooks.at(name) : QString();
            // A value the block shows unknown (nothing) is no value of the last unit's.
            if (shown.isEmpty() || shown == kDisabled)
                EXPECT_EQ(shown.endsWith(kDisabled), freshShown.endsWith(kDisabled)) << name.toStdString();
            else
                EXPECT_EQ(shown, freshShown) << name.toStdString();
        }
    }
}
