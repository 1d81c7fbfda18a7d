// The walk over every block frame the main window can show: its page reads
// an emulated unit of its type, then the operator selects a unit of the same
// type that answers the monitor but none of the page's reads. Every value the
// page's blocks and side rows show must then be empty or "unknown": none may
// be the first unit's.
#include "MainWindowFixture.h"
#include "PageLooks.h"
#include "PageWalk.h"

#include "frames/TDevInfos.h"
#include "frames/TDevMange.h"
#include "frames/TfmBlockFrame.h"
#include "shell/mainwindow/DevPages.h"
#include "support/HeadEndEmulator.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TIPEdit.h"
#include "widgets/TYesNoShape.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTimer>

#include <map>
#include <optional>
#include <set>

using namespace vek;
using namespace vek::test;

namespace {

// Every control a block frame's blocks and side rows show values in.
std::vector<QWidget*> BoundControls(TfmBlockFrame& frame)
{
    std::vector<QWidget*> controls;
    for (std::size_t i = 0; i < frame.Blocks().Size(); ++i)
        for (const BoundField& f : frame.Block(i).Fields()) {
            if (f.codec == FieldCodec::ExclusiveBoxes)
                for (const BoxChoice& choice : f.boxes)
                    controls.push_back(choice.box);
            else if (f.control && f.codec != FieldCodec::Keep && f.codec != FieldCodec::Constant)
                controls.push_back(f.control);
        }
    for (const SideRow& row : frame.Side().Rows())
        controls.insert(controls.end(), row.controls.begin(), row.controls.end());
    return controls;
}

class AnotherUnitsValues : public MainWindowFixture {};

}  // namespace

TEST_F(AnotherUnitsValues, ABlockFrameShowsNoneOfTheLastUnitsValuesForASilentUnit)
{
    create();
    const ShortWaitScope shortWaits(kGuardWaitMs);
    const std::map<int, UnitProfile> emulated = EmulatedProfilesByKind();
    const DevNodeId point = w->Tree().addFreqPoint("walk");
    std::vector<std::string> caught;
    int walked = 0;

    for (int type : FrameTypes()) {
        const auto it = emulated.find(type);
        if (it == emulated.end())
            continue;
        SCOPED_TRACE("device type " + std::to_string(type));
        HeadEndUnit live(it->second);
        GetDevMange().Add(live.ip(), type);
        auto* frame = dynamic_cast<TfmBlockFrame*>(selectStill(unitOn(live.device(), type, point, true)));
        if (!frame || !frame->Blocks().HasLastRead()) {
            GetDevMange().Remove(live.ip(), type);
            click(point);
            continue;  // no block frame, or one that reads nothing on selection
        }
        ++walked;

        FakeDevice silent("127.0.0.3");
        GetDevMange().Add(silent.ip(), type);
        selectStill(unitOn(silent, type, point, true));
        std::string line;
        for (QWidget* control : BoundControls(*frame))
            if (const std::optional<QString> shown = ShownValue(control))
                line += " " + control->objectName().toStdString() + "=\"" + shown->toStdString() + "\"";
        if (!line.empty())
            caught.push_back("type " + std::to_string(type) + ":" + line);
        GetDevMange().Remove(silent.ip(), type);
        GetDevMange().Remove(live.ip(), type);
        click(point);
    }

    EXPECT_GT(walked, 10) << "the walk reached the block frames";
    std::string report;
    for (const std::string& line : caught)
        report += "\n  " + line;
    EXPECT_TRUE(caught.empty()) << "pages that show the last unit's values for a silent one:" << report;
}

// Two units of a type with other values, each shown whole and then left for
// a silent unit: what the page then shows must not depend on which unit came
// before. Side blocks, status labels, lamps, bars, program trees, item lists
// and captions count as much as the blocks' controls.
TEST_F(AnotherUnitsValues, APageShowsASilentUnitAlikeWhicheverUnitCameBefore)
{
    create();
    const ShortWaitScope shortWaits(kGuardWaitMs);
    const std::map<int, UnitProfile> units[2] = {EmulatedProfilesByKind(0), EmulatedProfilesByKind(1)};
    const DevNodeId point = w->Tree().addFreqPoint("walk");
    std::vector<std::string> caught;
    int walked = 0;

    for (int type : FrameTypes()) {
        if (!units[0].count(type) || !units[1].count(type) || type == kSerialLineType)
            continue;
        SCOPED_TRACE("device type " + std::to_string(type));
        std::map<QString, QString> looks[2];
        bool shown = true;
        for (int variant : {0, 1}) {
            HeadEndUnit live(units[variant].at(type));
            GetDevMange().Add(live.ip(), type);
            TfmDev* frame = selectStill(unitOn(live.device(), type, point, true));
            FakeDevice silent("127.0.0.3");
            GetDevMange().Add(silent.ip(), type);
            selectStill(unitOn(silent, type, point, true));
            if (frame)
                looks[variant] = LookOfPage(*frame);
            shown = shown && frame;
            GetDevMange().Remove(silent.ip(), type);
            GetDevMange().Remove(live.ip(), type);
            click(point);
        }
        if (!shown)
            continue;  // a page of the main window's own
        ++walked;
        std::string line;
        std::set<QString> names;
        for (const auto& looksOfOne : looks)
            for (const auto& entry : looksOfOne)
                names.insert(entry.first);
        for (const QString& name : names) {
            const QString look = looks[1].count(name) ? looks[1].at(name) : QString();
            const QString other = looks[0].count(name) ? looks[0].at(name) : QString();
            if (other != look)
                line += " " + name.toStdString() + "=\"" + look.left(60).toStdString() + "\" after the other unit's \"" +
                        other.left(60).toStdString() + "\"";
        }
        if (!line.empty())
            caught.push_back("type " + std::to_string(type) + ":" + line);
    }

    EXPECT_GT(walked, 10) << "the walk reached the frames";
    std::string report;
    for (const std::string& line : caught)
        report += "\n  " + line;
    EXPECT_TRUE(caught.empty()) << "pages that show a silent unit with the last unit's values:" << report;
}
