// Pages that read a working unit on every tab, then handed a unit that has
// not answered yet: the lists a unit's mode, hardware or version fills, the
// rows and tabs its tables gave and the keys it held look as on a page that
// opened the silent unit first.
#include "devices/encoder/TfmD78.h"
#include "devices/encoder/TfmDA0.h"
#include "devices/modulator/TfmD68.h"
#include "devices/modulator/TfmD76.h"
#include "devices/modulator/TfmD83.h"
#include "devices/mux/TfmD89.h"
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"
#include "support/SelectionDouble.h"
#include "support/emulator/EveryUnit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek::test {
namespace {

// Returns a copy of the emulated profile of that kind, or a generic newer unit when the list has
// none.
UnitProfile ListHostProfile(int kind)
{
    for (UnitProfile& profile : EveryEmulatedUnit())
        if (profile.kind == kind)
            return profile;
    return HeadEndUnit::Newer(kind);
}

// "parent/name": the control named so inside the widget named parent.
QWidget* ControlAt(const TfmDev& frame, const std::string& path)
{
    // Splits at the first slash. "fmRegionAndDateTime1/cbTimeZone" searches only inside
    // fmRegionAndDateTime1, which keeps it apart from the control of the same name in
    // fmRegionAndDateTime2; a path without a slash searches the whole frame.
    const auto slash = path.find('/');
    const QObject* scope = &frame;
    if (slash != std::string::npos)
        scope = frame.findChild<QWidget*>(QString::fromStdString(path.substr(0, slash)));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A parent that is not found gives null just as a missing control does, and ListLookOf turns
    // that into "(missing)".
    return scope ? scope->findChild<QWidget*>(QString::fromStdString(name)) : nullptr;
}

// What the operator reads of a list, a table, a tab strip, an edit or a button.
std::string ListLookOf(const QWidget* widget)
{
    if (!widget)
        return "(missing)";
    // The enabled state is part of the look, so a control with the right content but wrongly
    // greyed out still counts as different.
    std::string look = widget->isEnabled() ? "" : "(disabled) ";
    if (const auto* list = qobject_cast<const QComboBox*>(widget)) {
        // Items A and B with the second chosen read "A|B| chosen 1"; an empty list reads " chosen
        // -1".
        for (int i = 0; i < list->count(); ++i)
            look += list->itemText(i).toStdString() + "|";
        look += " chosen " + std::to_string(list->currentIndex());
    } else if (const auto* table = qobject_cast<const QTreeWidget*>(widget)) {
        // Each cell ends in a comma and each row in a semicolon, so an added row shows even when
        // its cells are blank. Only top-level rows are read.
        for (int i = 0; i < table->topLevelItemCount(); ++i) {
            for (int c = 0; c < table->columnCount(); ++c)
                look += table->topLevelItem(i)->text(c).toStdString() + ",";
            look += ";";
        }
    } else if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            look += tabs->tabText(i).toStdString() + "|";
        look += " at " + std::to_string(tabs->currentIndex());
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        look += edit->text().toStdString();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        look += button->isChecked() ? "checked" : "clear";
    }
    // A widget of another class gives only its enabled state, so a new control in the table below
    // needs a branch here before its content is compared.
    return look;
}

// One page to test. The reads are pressed in the order given, and each listed control must look
// different afterwards, or the test stops before the unit is changed.
struct ListHost {
    const char* name;
    int kind;
    TfmDev* (*create)(QWidget*);
    std::vector<std::string> reads;     // buttons pressed for the working unit
    std::vector<std::string> controls;  // what the working unit changed
};

// Paths are object names of the pages' widgets, taken by ControlAt; renaming a widget means
// changing its path here too.
const ListHost kListHosts[] = {
    {"DVB-S modulator", 0x4B, CreateD4BFrame, {"btnGet"}, {"tabParam/cbConvRate", "tabParam/cbModuCodeSel"}},
    {"DVB-S2 modulator", 0x76, CreateD76Frame, {"btnGet"}, {"tabParam/cbConvRate", "tabParam/cbModuCodeSel"}},
    {"DTMB_T modulator", 0x68, CreateD68Frame, {"btnGet"}, {"cbTS_InputPort"}},
    {"ISDB-T modulator", 0x83, CreateD83Frame, {"btnGet"},
     {"tabParams/cbInterLenA", "tabParams/cbInterLenB", "tabParams/cbInterLenC"}},
    {"CI IRD",
     0x78,
     CreateD78Frame,
     {"btnGet", "tabBiss/btnBissGet", "fmIsdbTransparentTransmit1/btnGetTransparentTransmitTable"},
     {"tabParamOut1/cbInterleaveA", "tabParamOut1/cbInterleaveB", "tabParamOut1/cbInterleaveC",
      "tabParams/cbresolution", "tabBiss/edtucDescramblerKey", "tabBiss/edtucSK",
      "fmIsdbTransparentTransmit1/lvTransparentTransmit"}},
    {"ISDB-T remultiplexer",
     0x89,
     CreateD89Frame,
     {"btnGet", "fmLocal_time_offse_frame1/btnNit1Get", "fmD89Sfn/sfnGet", "fmD89DateTime/btnTotGet",
      "fmD89TransparentTransmit1/btnGetTransparentTransmitTable"},
     {"PageControl2/cbInterLenLayerA_out1", "PageControl2/cbInterLenLayerB_out1",
      "PageControl2/cbInterLenLayerC_out1", "PageControl2/cbInterLenLayerA_out2", "fmLocal_time_offse_frame1/lvNit",
      "fmRegionAndDateTime1/cbCountryCode", "fmRegionAndDateTime1/cbTimeZone", "fmRegionAndDateTime2/cbCountryCode",
      "fmRegionAndDateTime2/cbTimeZone", "fmD89Sfn/TabSet_sfn_out1",
      "fmD89TransparentTransmit1/lvTransparentTransmit"}},
    {"H.264 to MPEG-2 transcoder", 0xA0, CreateDA0Frame, {"btnGet"},
     {"tabParams/cbresolution", "tabParams/cbaudioSelect", "tabParams/cbav_seq"}},
};

// Made as the main window makes a page, then handed its unit.
std::unique_ptr<TfmDev> ListPageFor(const ListHost& host, const std::string& ip, int port)
{
    std::unique_ptr<TfmDev> frame(host.create(nullptr));
    // A placeholder address comes first, so the real one arrives as a change on a page that
    // already has its captions. The fresh page and the tested one both go through these steps,
    // which leaves the reads as the only difference between them.
    frame->SetAddress("127.0.0.1", 0);
    frame->LoadCaptions();
    frame->SetAddress(ip, port);
    return frame;
}

}  // namespace

// For each kind, a page that only ever had the silent unit is the reference. A second page reads
// the working unit, is handed the silent one, and must then match the reference control by
// control.
TEST(UnitChangeLists, AnotherUnitShowsWhatItsReadsFillAsAFreshPageDoes)
{
    for (const ListHost& host : kListHosts) {
        SCOPED_TRACE(host.name);
        SelectionDouble selection;
        FakeDevice silent("127.0.0.3");
        const auto kind = static_cast<std::uint8_t>(host.kind);
        // The selection is moved before the page gets its address, here and at each later change,
        // so that both name the same unit while the page reacts.
        selection.selectUnit(kind, silent.ip(), silent.port());
        const std::unique_ptr<TfmDev> fresh = ListPageFor(host, silent.ip(), silent.port());

        HeadEndUnit working(ListHostProfile(host.kind));
        selection.selectUnit(kind, working.ip(), working.port());
        const std::unique_ptr<TfmDev> frame = ListPageFor(host, working.ip(), working.port());
        for (const std::string& read : host.reads) {
            auto* button = qobject_cast<QAbstractButton*>(ControlAt(*frame, read));
            ASSERT_NE(button, nullptr) << read;
            // Nothing is waited for after the click: the looks are compared straight away, so the
            // read has to be complete when the click returns.
            button->click();
        }
        // Proves that the reads changed each control. Without this, a control they never touched
        // would pass the comparison at the end whether or not the page resets it.
        for (const std::string& control : host.controls)
            ASSERT_NE(ListLookOf(ControlAt(*frame, control)), ListLookOf(ControlAt(*fresh, control)))
                << control << ": the working unit shows it as a fresh page does";

        selection.selectUnit(kind, silent.ip(), silent.port());
        // No button is pressed after this, so whatever brings the controls back to the fresh look
        // has to happen within the address change itself.
        frame->SetAddress(silent.ip(), silent.port());
        for (const std::string& control : host.controls)
            EXPECT_EQ(ListLookOf(ControlAt(*frame, control)), ListLookOf(ControlAt(*fresh, control))) << control;
    }
}

}  // namespace vek::test
