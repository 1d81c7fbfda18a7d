// Pages whose status poll asks the unit off the UI thread, moved between a
// talking unit and a silent one while a poll's answer is still on its way:
// the page shows the new unit as a page that opened it first does, and the
// answer asked of the unit before never shows after the change.
#include "devices/encoder/TfmDA0.h"
#include "devices/modulator/TfmD83.h"
#include "devices/modulator/TfmD94.h"
#include "devices/mux/TfmD93.h"
#include "devices/mux/TfmDA2.h"
#include "devices/mux/TfmTsOverIp.h"
#include "ipqam/SilentUnitWaits.h"
#include "platform/PollWorker.h"
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/EveryUnit.h"
#include "support/qt/FramePoll.h"
#include "widgets/LineChart.h"
#include "widgets/TYesNoShape.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

// Named, so the unity build keeps these apart from the other tests' helpers.
namespace vek::test::polled_unit_change {

struct PolledKind {
    const char* name;
    int kind;
    TfmDev* (*create)(QWidget*);
};

void PrintTo(const PolledKind& kind, std::ostream* out) { *out << kind.name; }

const PolledKind kPolledKinds[] = {
    {"Transcoder", 0xA0, CreateDA0Frame},
    {"TunerGateway", 0xA2, CreateDA2Frame},
    {"TunerMux", 0x93, CreateD93Frame},
    {"AtscModulator", 0x94, CreateD94Frame},
    {"IsdbModulator", 0x83, CreateD83Frame},
    {"TsOverIp", TfmTsOverIp::kTreeKind, [](QWidget* owner) -> TfmDev* { return new TfmTsOverIp(owner); }},
};

// What the page's status shows, by control: lamps, texts, gauges, the
// values each chart line holds, and whether a control is shown.
using Looks = std::map<std::string, std::string>;

Looks LooksOf(const TfmDev& frame)
{
    Looks looks;
    for (QWidget* widget : frame.findChildren<QWidget*>()) {
        const std::string name = widget->objectName().toStdString();
        // The ISDB-T segment total follows the layer rows a block shows, not
        // the poll: held by the page's own tests.
        if (name.empty() || name.starts_with("qt_") || name == "editSegNumberTotal")
            continue;
        std::string look;
        if (auto* lamp = qobject_cast<TYesNoShape*>(widget))
            look = lamp->brushColor().name().toStdString();
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            look = edit->text().toStdString();
        else if (auto* label = qobject_cast<QLabel*>(widget))
            look = label->text().toStdString();
        else if (auto* gauge = qobject_cast<QProgressBar*>(widget))
            look = std::to_string(gauge->value());
        else if (auto* chart = qobject_cast<TChartView*>(widget))
            for (const ChartSeries* series : chart->series())
                for (const QPointF& point : series->points())
                    look += std::to_string(point.y()) + ' ';
        if (widget->isHidden())
            look += " (hidden)";
        looks[name] += look;
    }
    return looks;
}

// The controls that show otherwise than expected, one a line.
std::string Unlike(const Looks& shown, const Looks& expected)
{
    std::string lines;
    for (const auto& [name, look] : shown)
        if (const auto it = expected.find(name); it == expected.end() || it->second != look)
            lines += "\n  " + name + " shows \"" + look.substr(0, 120) + "\" where expected \"" +
                     (it == expected.end() ? std::string("(none)") : it->second.substr(0, 120)) + "\"";
    return lines;
}

UnitProfile EmulatedUnit(int kind)
{
    for (UnitProfile& profile : EveryEmulatedUnit())
        if (profile.kind == kind)
            return profile;
    return HeadEndUnit::Newer(kind);
}

// Until the poll's answer is handed to the UI thread, where it waits to be
// shown: the UI thread runs nothing meanwhile.
bool AnswerOnItsWay()
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnsweredWaitMs);
    while (AnyPollAskOut() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return !AnyPollAskOut();
}

class PolledUnitChange : public ::testing::TestWithParam<PolledKind> {
protected:
    std::unique_ptr<TfmDev> Page(const std::string& ip, int port)
    {
        std::unique_ptr<TfmDev> frame(GetParam().create(nullptr));
        Show(*frame, ip, port);
        frame->LoadCaptions();
        return frame;
    }
    void Show(TfmDev& frame, const std::string& ip, int port)
    {
        selection.selectUnit(static_cast<std::uint8_t>(GetParam().kind), ip, port);
        frame.SetAddress(ip, port);
    }

    SelectionDouble selection;
    FakeDevice silent{"127.0.0.3"};
    SilentUnitWaits quick{silent.ip()};
    HeadEndUnit talking{EmulatedUnit(GetParam().kind)};
};

TEST_P(PolledUnitChange, ALateAnswerOfTheLastUnitNeverShowsAndTheNewOneLooksAsInAFreshPage)
{
    // Pages that opened each unit first, before and after a poll.
    const Looks freshSilent = LooksOf(*Page(silent.ip(), silent.port()));
    std::unique_ptr<TfmDev> polledSilent = Page(silent.ip(), silent.port());
    PollOnce(*polledSilent);
    const Looks freshSilentPolled = LooksOf(*polledSilent);
    const Looks freshTalking = LooksOf(*Page(talking.ip(), talking.port()));
    std::unique_ptr<TfmDev> polledTalking = Page(talking.ip(), talking.port());
    PollOnce(*polledTalking);
    const Looks freshTalkingPolled = LooksOf(*polledTalking);
    ASSERT_NE(freshTalkingPolled, freshTalking) << "the talking unit's poll shows something";
    ASSERT_NE(freshTalkingPolled, freshSilentPolled);

    std::unique_ptr<TfmDev> frame = Page(talking.ip(), talking.port());
    PollOnce(*frame);
    ASSERT_EQ(Unlike(LooksOf(*frame), freshTalkingPolled), "");

    // The talking unit's answer comes once the silent unit is shown.
    frame->RefreshStatus();
    ASSERT_TRUE(AnswerOnItsWay());
    Show(*frame, silent.ip(), silent.port());
    EXPECT_EQ(Unlike(LooksOf(*frame), freshSilent), "") << "at once";
    EXPECT_TRUE(SettlePollAsks());
    EXPECT_EQ(Unlike(LooksOf(*frame), freshSilent), "") << "once the late answer came";
    PollOnce(*frame);
    EXPECT_EQ(Unlike(LooksOf(*frame), freshSilentPolled), "");

    // And back: the silent unit's lost answer comes once the talking one is shown.
    frame->RefreshStatus();
    ASSERT_TRUE(AnswerOnItsWay());
    Show(*frame, talking.ip(), talking.port());
    EXPECT_EQ(Unlike(LooksOf(*frame), freshTalking), "") << "at once";
    EXPECT_TRUE(SettlePollAsks());
    EXPECT_EQ(Unlike(LooksOf(*frame), freshTalking), "") << "once the late answer came";
    PollOnce(*frame);
    EXPECT_EQ(Unlike(LooksOf(*frame), freshTalkingPolled), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, PolledUnitChange, ::testing::ValuesIn(kPolledKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace vek::test::polled_unit_change
