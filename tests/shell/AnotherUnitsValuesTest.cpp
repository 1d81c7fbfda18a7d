// The walk over every block frame the main window can show: its page reads
// an emulated unit of its type, then the operator selects a unit of the same
// type that answers the monitor but none of the page's reads. Every value the
// page's blocks and side rows show must then be empty or "unknown": none may
// be the first unit's.
#include "MainWindowFixture.h"
#include "PageWalk.h"

#include "frames/TDevInfos.h"
#include "frames/TDevMange.h"
#include "frames/TfmBlockFrame.h"
#include "shell/mainwindow/DevPages.h"
#include "support/HeadEndEmulator.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TIPEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>

#include <map>
#include <optional>
#include <set>

using namespace vek;
using namespace vek::test;

namespace {

std::optional<QString> KnownShown(const QString& text)
{
    if (text.trimmed().isEmpty() || text == QLatin1String("unknown"))
        return std::nullopt;
    return text;
}

// The value a control shows; nullopt when it shows none ("unknown", empty,
// nothing chosen, partly checked). Controls of other kinds show none here.
std::optional<QString> ShownValue(QWidget* control)
{
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentIndex() < 0 ? std::nullopt : std::optional<QString>(combo->currentText());
    if (auto* radios = qobject_cast<RadioGroup*>(control))
        return radios->itemIndex() < 0 ? std::nullopt : std::optional<QString>(radios->itemText(radios->itemIndex()));
    if (auto* box = qobject_cast<QCheckBox*>(control))
        return box->checkState() == Qt::PartiallyChecked ? std::nullopt
                                                          : std::optional<QString>(box->isChecked() ? "on" : "off");
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->isChecked() ? std::optional<QString>("checked") : std::nullopt;
    if (auto* bar = qobject_cast<TExtrScrollBar*>(control))
        return bar->IsUnknown() ? std::nullopt : std::optional<QString>(QString::number(bar->GetPosition()));
    if (auto* ip = qobject_cast<TIPEdit*>(control))
        return ip->GetBlank() ? std::nullopt : std::optional<QString>(QString::number(ip->GetIP()));
    if (auto* spin = qobject_cast<QSpinBox*>(control))
        return KnownShown(spin->text());
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return KnownShown(edit->text());
    return std::nullopt;
}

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
