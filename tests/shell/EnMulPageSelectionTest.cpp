/*
 * Drives the main window against an emulated kind 13 unit, from selecting its tree node to losing
 * it. The click shows the page and starts its read, so the unit is already running by then. Checks
 * on captions and trees prove the read reached the frame, and offline notices then test which
 * address and port the frame reacts to.
 */
#include "MainWindowFixture.h"

#include "devices/mux/EnMulMultiplexPart.h"
#include "devices/mux/EnMulProgramPage.h"
#include "devices/mux/TfmEnMulPage.h"
#include "devices/mux/TfmEn_Mul.h"
#include "devices/mux/TfmEnParams.h"
#include "platform/Colors.h"
#include "support/emulator/EnMulUnit.h"
#include "widgets/TYesNoShape.h"
#include "widgets/TreeHelpers.h"

#include <QLineEdit>
#include <QTreeWidget>

using namespace vek;
using namespace vek::test;

namespace {

class EnMulPageSelection : public MainWindowFixture {};

}  // namespace

TEST_F(EnMulPageSelection, AnOnlineKind13UnitShowsItsPageReadInFull)
{
    create();
    auto state = EnMulState::Plausible();
    HeadEndUnit unit(EnMulUnit(state));
    auto* page = static_cast<TfmEnMulPage*>(w->Page(FirstGenPage::SuperEncoder));
    ASSERT_NE(page, nullptr);
    page->LoadCaptions();  // as at the window's first showing
    const DevNodeId point = w->Tree().addFreqPoint("P");
    click(unitOn(unit.device(), 13, point, true));

    EXPECT_EQ(visibleTabs(), QStringList{"tabEn_Mul"});
    TfmEn_Mul* frame = page->Frame();
    EXPECT_EQ(frame->GetIp(), unit.ip());
    EXPECT_EQ(frame->ChannelPage(1)->edtProvider->text(), "Provider 2") << "its Get ran";
    QTreeWidgetItem* input5 = GetChannelNode(frame->multiplex->mux->tvInputProgram, 5);
    QTreeWidgetItem* output2 = GetChannelNode(frame->multiplex->mux->tvOut1Program, 2);
    // Both nodes are dereferenced next, so a missing one has to end the test here.
    ASSERT_TRUE(input5 && output2);
    EXPECT_EQ(input5->text(0), "CH5 Program Count3");
    EXPECT_EQ(output2->text(0), "CH2 Program Count1");

    // The first lamp's colour serves as the reference for the whole row, which therefore has to be
    // uniform.
    const QColor shown = frame->multiplex->lamps[0]->brushColor();
    // Only the port differs from the shown unit's, so matching by kind and IP alone would turn the
    // lamps red and fail.
    w->FrameNotice(13, unit.ip(), unit.port() + 1, false);
    for (TYesNoShape* lamp : frame->multiplex->lamps)
        EXPECT_EQ(lamp->brushColor(), shown) << "another unit behind the same address went offline";
    w->FrameNotice(13, unit.ip(), unit.port(), false);
    for (TYesNoShape* lamp : frame->multiplex->lamps)
        EXPECT_EQ(lamp->brushColor(), BgrColor(bgr::Red)) << "offline: all red";
}
