// The pages with tuner inputs, after a status poll of a working unit, handed
// a unit that has not answered yet: its tuner gauges, input kinds and status
// lamps look as on a page that never polled, not as the last unit left them.
#include "devices/modulator/TfmD88.h"
#include "devices/mux/TfmD4E.h"
#include "devices/mux/TfmD93.h"
#include "devices/mux/TfmDA2.h"
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"
#include "support/SelectionDouble.h"
#include "support/emulator/EveryUnit.h"
#include "widgets/TYesNoShape.h"

#include <QColor>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <memory>

namespace vek::test {
namespace {

struct TunerHost {
    const char* name;
    int kind;
    TfmDev* (*create)(QWidget*);
    bool ownLamps;  // the page's lamps are held here too
};

// The four-tuner transmultiplexer's own lamps are held by its own test.
const TunerHost kHosts[] = {
    {"four-tuner transmultiplexer", 0x4E, CreateD4EFrame, false},
    {"4-in-1 QAM modulator", 0x88, CreateD88Frame, true},
    {"tuner multiplexer", 0x93, CreateD93Frame, true},
    {"tuner gateway", 0xA2, CreateDA2Frame, true},
};

struct StatusLooks {
    int gaugesAboveZero = 0;
    int lampsLit = 0;
    std::vector<std::string> panelsShown;
};

StatusLooks LooksOf(const TfmDev& frame)
{
    StatusLooks looks;
    for (const QProgressBar* gauge : frame.findChildren<QProgressBar*>())
        if (gauge->objectName().startsWith("ggeSignal") && gauge->value() != 0)
            ++looks.gaugesAboveZero;
    for (const TYesNoShape* lamp : frame.findChildren<TYesNoShape*>())
        if (lamp->brushColor() != QColor(Qt::white))
            ++looks.lampsLit;
    for (const QWidget* panel : frame.findChildren<QWidget*>())
        if (panel->objectName().startsWith("TfmD4D") && !panel->isHidden())
            looks.panelsShown.push_back(panel->objectName().toStdString());
    return looks;
}

// The emulated unit of the kind, with its status block.
UnitProfile EmulatedUnit(int kind)
{
    for (UnitProfile& profile : EveryEmulatedUnit())
        if (profile.kind == kind)
            return profile;
    return HeadEndUnit::Newer(kind);
}

}  // namespace

TEST(TunerStatusUnitChange, AnotherUnitShowsTheTunerStatusAsBeforeAnyPoll)
{
    for (const TunerHost& host : kHosts) {
        SCOPED_TRACE(host.name);
        SelectionDouble selection;
        FakeDevice silent("127.0.0.3");
        std::unique_ptr<TfmDev> frame(host.create(nullptr));
        frame->SetAddress(silent.ip(), silent.port());
        frame->LoadCaptions();
        const StatusLooks fresh = LooksOf(*frame);

        HeadEndUnit working(EmulatedUnit(host.kind));
        selection.selectUnit(static_cast<std::uint8_t>(host.kind), working.ip(), working.port());
        frame->SetAddress(working.ip(), working.port());
        frame->SetActive(true);
        frame->RefreshStatus();
        const StatusLooks polled = LooksOf(*frame);
        ASSERT_GT(polled.gaugesAboveZero, 0) << "the working unit's levels show";
        if (host.ownLamps) {
            ASSERT_GT(polled.lampsLit, fresh.lampsLit) << "the working unit's lamps show";
        }

        selection.selectUnit(static_cast<std::uint8_t>(host.kind), silent.ip(), silent.port());
        frame->SetAddress(silent.ip(), silent.port());
        const StatusLooks after = LooksOf(*frame);
        EXPECT_EQ(after.gaugesAboveZero, 0);
        EXPECT_EQ(after.panelsShown, fresh.panelsShown);
        if (host.ownLamps) {
            EXPECT_EQ(after.lampsLit, fresh.lampsLit);
        }
        frame->SetActive(false);
    }
}

}  // namespace vek::test
