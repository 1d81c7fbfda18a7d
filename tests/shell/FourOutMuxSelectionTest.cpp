// Selecting a four-output multiplexer (kinds 11 and 15) in the main window
// shows its own page, which reads the selected unit in the selection's order;
// selecting any other node stops the page's monitor.
#include "MainWindowFixture.h"

#include "devices/mux/FourOutMuxTimeout.h"
#include "devices/mux/TfmMux_4Out.h"
#include "support/HeadEndEmulator.h"
#include "support/emulator/FourOutMuxUnits.h"

#include <QTimer>
#include <QTreeWidget>

using namespace vek;
using namespace vek::test;

namespace {

class FourOutMuxSelection : public MainWindowFixture {
protected:
    // What the page asked: not the version, alarm and status polls.
    std::vector<Bytes> sentTo(HeadEndUnit& unit) const
    {
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            if (!(r.bytes.size() >= 2 && r.bytes[0] == 0x47 &&
                  (r.bytes[1] == 0x95 || r.bytes[1] == 0x97 || r.bytes[1] == 0x10)))
                out.push_back(r.bytes);
        return out;
    }
};

TEST_F(FourOutMuxSelection, BothKindsShowThePageReadingTheSelectedUnit)
{
    create();
    SetFourOutMuxTimeout(kAnsweredWaitMs);
    const DevNodeId point = w->Tree().addFreqPoint("P");
    auto* page = dynamic_cast<TfmMux_4Out*>(w->Page(FirstGenPage::FourOutMux));
    ASSERT_NE(page, nullptr);
    for (int kind : {11, 15}) {
        SCOPED_TRACE(kind);
        auto state = FourOutMuxState::Plausible();
        HeadEndUnit unit(FourOutMuxUnit(kind, state));
        click(point);
        EXPECT_FALSE(page->Timer1->isActive());
        unit.device().clearReceived();
        click(unitOn(unit.device(), kind, point, true));
        EXPECT_EQ(visibleTabs(), QStringList{page->SheetName()});
        std::vector<Bytes> sent = sentTo(unit);
        ASSERT_EQ(sent.size(), 17u);
        EXPECT_EQ(sent[0], (Bytes{0x47, 0x0F}));
        EXPECT_EQ(sent[1], (Bytes{0x47, 0x47, 0x08, 0x01, 0x00}));
        EXPECT_EQ(sent[16], (Bytes{0x47, 0x47, 0x08, 0x08, 0x00}));
        EXPECT_EQ(page->tvOut1Program->topLevelItem(0)->child(0)->child(0)->text(0), "Program 1 CCTV-1");
        EXPECT_TRUE(page->Timer1->isActive());

        // Offline: the page is set up, nothing but the list format is read.
        click(point);
        unit.device().clearReceived();
        click(unitOn(unit.device(), kind, point, false));
        EXPECT_EQ(sentTo(unit), (std::vector<Bytes>{{0x47, 0x0F}}));
        EXPECT_EQ(page->tvOut1Program->topLevelItem(0)->child(0)->childCount(), 0);
    }
    click(point);
    EXPECT_FALSE(page->Timer1->isActive()) << "another node stops the monitor";
    EXPECT_TRUE(dialogs.messages().empty());
}

}  // namespace
