// Pages that read a working unit, then handed a unit that has not answered
// yet: what the last unit's status and modes painted looks as on a page that
// opened the silent unit first.
#include "devices/encoder/TfmD78.h"
#include "devices/encoder/TfmD92.h"
#include "devices/encoder/TfmDA0.h"
#include "devices/modulator/TfmD88.h"
#include "devices/mux/TfmD4E.h"
#include "devices/mux/TfmD93.h"
#include "devices/mux/TfmDA2.h"
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"
#include "support/SelectionDouble.h"
#include "support/emulator/EveryUnit.h"
#include "support/qt/FramePoll.h"
#include "widgets/RadioGroup.h"
#include "widgets/TYesNoShape.h"

#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <map>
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

// Whether each caption and group is offered and shown, and each mode switch
// on: what a mode the unit reported shapes. A radio group's items are
// values, held elsewhere.
std::map<std::string, std::string> LayoutOf(const TfmDev& frame)
{
    std::map<std::string, std::string> layout;
    for (QWidget* widget : frame.findChildren<QWidget*>()) {
        std::string look;
        if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
            if (qobject_cast<RadioGroup*>(radio->parentWidget()))
                continue;
            look = radio->isChecked() ? "on" : "off";
        } else if (!qobject_cast<QLabel*>(widget) && !qobject_cast<QGroupBox*>(widget)) {
            continue;
        }
        look += widget->isEnabled() ? "" : " (disabled)";
        look += widget->isHidden() ? " (hidden)" : "";
        const std::string name = widget->objectName().toStdString();
        for (int n = 1; !name.empty() && !layout.emplace(n == 1 ? name : name + "#" + std::to_string(n), look).second;)
            ++n;
    }
    return layout;
}

struct ModeHost {
    const char* name;
    int kind;
    TfmDev* (*create)(QWidget*);
};

// The IRD and transcoders: the input kind's rows, the output rows by the IP
// output switch, the output mode, the hardware's own rows.
const ModeHost kModeHosts[] = {
    {"CI IRD", 0x78, CreateD78Frame},
    {"SD transcoder", 0x92, CreateD92Frame},
    {"H.264 to MPEG-2 transcoder", 0xA0, CreateDA0Frame},
};

}  // namespace

TEST(UnitChangeLooks, AnotherUnitShowsTheLayoutAsAFreshPageDoes)
{
    for (const ModeHost& host : kModeHosts) {
        SCOPED_TRACE(host.name);
        SelectionDouble selection;
        FakeDevice silent("127.0.0.3");
        selection.selectUnit(static_cast<std::uint8_t>(host.kind), silent.ip(), silent.port());
        std::unique_ptr<TfmDev> fresh(host.create(nullptr));
        fresh->SetAddress(silent.ip(), silent.port());
        fresh->LoadCaptions();

        std::unique_ptr<TfmDev> frame(host.create(nullptr));
        HeadEndUnit working(EmulatedUnit(host.kind));
        selection.selectUnit(static_cast<std::uint8_t>(host.kind), working.ip(), working.port());
        frame->SetAddress(working.ip(), working.port());
        frame->LoadCaptions();
        frame->findChild<QPushButton*>("btnGet")->click();

        selection.selectUnit(static_cast<std::uint8_t>(host.kind), silent.ip(), silent.port());
        frame->SetAddress(silent.ip(), silent.port());
        const std::map<std::string, std::string> freshLayout = LayoutOf(*fresh);
        for (const auto& [name, look] : LayoutOf(*frame))
            EXPECT_EQ(look, freshLayout.count(name) ? freshLayout.at(name) : "(none)") << name;
    }
}

TEST(UnitChangeLooks, AnotherUnitShowsTheTunerStatusAsBeforeAnyPoll)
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
        PollOnce(*frame);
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
