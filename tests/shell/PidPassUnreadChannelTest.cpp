// The PID pass Get of every page that reads its lists one input channel per
// request: a channel the unit leaves unanswered shows no rows, just as an
// empty one does, so the operator is told which channel did not come.
#include "MainWindowFixture.h"
#include "PageWalk.h"

#include "editors/TransparentTransmitList.h"
#include "frames/DevFrameTable.h"
#include "frames/TDevMange.h"
#include "frames/TfmDev.h"
#include "support/RequestsSent.h"

#include <QApplication>

#include <chrono>

#include <ostream>
#include <vector>

using namespace vek;
using namespace vek::test;

namespace {

struct PidPassPage {
    const char* name;
    int kind;
    Bytes lostRead;  // the read of the channel left unanswered
    int channel;
};

void PrintTo(const PidPassPage& page, std::ostream* out) { *out << page.name; }

class PidPassUnreadChannel : public MainWindowFixture, public ::testing::WithParamInterface<PidPassPage> {
protected:
    // The shown page: the device frame, or the main window's own page.
    QWidget* Page() const
    {
        if (TfmDev* frame = GetCurDevFrame())
            return frame;
        return ShownPageOn(w->PageControl1->ActivePage());
    }
};

}  // namespace

TEST_P(PidPassUnreadChannel, TheMessageNamesTheChannelThatDidNotCome)
{
    const PidPassPage& p = GetParam();
    const ShortWaitScope shortWaits(kGuardWaitMs);
    create();
    auto profiles = EmulatedProfilesByKind();
    ASSERT_TRUE(profiles.count(p.kind));
    HeadEndUnit unit(profiles.at(p.kind));
    GetDevMange().Add(unit.ip(), p.kind);
    click(unitOn(unit.device(), p.kind, w->Tree().addFreqPoint("P"), true));
    QApplication::processEvents();
    QWidget* page = Page();
    ASSERT_NE(page, nullptr);
    // The list has no meta-object of its own: findChild would take any widget
    // for it. An ISDB layer list reads its table whole, not by channel.
    std::vector<TransparentTransmitList*> lists;
    for (QWidget* child : page->findChildren<QWidget*>()) {
        auto* list = dynamic_cast<TransparentTransmitList*>(child);
        if (list && !dynamic_cast<TfmIsdbTransparentTransmit*>(list))
            lists.push_back(list);
    }
    ASSERT_EQ(lists.size(), 1u);

    PrefixLoss loss(p.lostRead);
    unit.SetJudge(&loss);
    ShortWaitScope::WaitNotFor(p.lostRead);
    DialogScript told;
    lists[0]->btnGetTransparentTransmitTable->click();
    ShortWaitScope::WaitNotFor({});
    // A loaded machine may still hold the lost read in the unit's socket.
    EXPECT_TRUE(unit.device().waitUntilTaken(std::chrono::seconds(5)));
    unit.SetJudge(nullptr);
    GetDevMange().Remove(unit.ip(), p.kind);

    EXPECT_FALSE(RequestsSentWith(unit, p.lostRead).empty()) << "the channel's read went out";
    EXPECT_EQ(told.messageTexts(), QStringList{QStringLiteral("The PID pass lists of input channel %1 did not come "
                                                              "from the unit; Set leaves them out.")
                                                   .arg(p.channel)});

    // Every channel answered: nothing to tell.
    DialogScript quiet;
    GetDevMange().Add(unit.ip(), p.kind);
    lists[0]->btnGetTransparentTransmitTable->click();
    GetDevMange().Remove(unit.ip(), p.kind);
    EXPECT_TRUE(quiet.messageTexts().isEmpty()) << quiet.messageTexts().join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PidPassUnreadChannel,
    ::testing::Values(PidPassPage{"FourOutMux", 11, {0x47, 0x47, 0x13, 2}, 2},
                      PidPassPage{"TunerMux93", 0x93, {0x47, 0x93, 0x13, 2}, 2},
                      PidPassPage{"Mul12In2Out", 0x60, {0x47, 0x60, 0x13, 3}, 3},
                      PidPassPage{"EnMul", 13, {0x47, 0x48, 0x13, 2}, 2},
                      PidPassPage{"GatewayMux", 0x69, {0x47, 0x69, 0x10, 5}, 5},
                      PidPassPage{"TranscoderA0", 0xA0, {0x47, 0xA0, 0x4B, 2}, 2},
                      PidPassPage{"DecoderD78", 0x78, {0x47, 0x78, 0x4B, 1}, 1}),
    [](const ::testing::TestParamInfo<PidPassPage>& info) { return std::string(info.param.name); });
