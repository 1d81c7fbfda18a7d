#pragma once
// What a frame paints from its unit by code of its own — status lamps,
// status texts, rows a reported mode enables, shows or hides — looks again
// as the page was built when the unit changes, as on a page that never
// heard from a unit; so do values a page fills by code of its own (boxes,
// switches) that no block shows unknown. The looks are taken when registered: register once the
// page is built and captioned.
//
//   builtLooks_ = ShowAsBuiltForAnotherUnit(Views(), {.lamps = {shaInput1, shaInput2},
//                                                     .texts = {lblRate1},
//                                                     .layout = {lblsrrc, cbsrrc}});
#include "frames/UnitViews.h"

#include <vector>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace vek {

class TYesNoShape;

struct BuiltLooks {
    std::vector<TYesNoShape*> lamps{};  // their colour
    std::vector<QLabel*> texts{};       // their text (a picture goes with it)
    std::vector<QWidget*> layout{};     // whether each is enabled and shown
    std::vector<QComboBox*> choices{};  // the item chosen; never a list a block reads or writes
    std::vector<QLineEdit*> edits{};    // their text; never a box a block shows unknown
    std::vector<QAbstractButton*> checks{};  // whether checked (radio buttons too); never a block's own
    std::vector<ReadMark*> marks{};  // what lets the page write these back: dropped with their values
};

// Takes the looks now; the view gives them back on every change of unit.
[[nodiscard]] UnitView ShowAsBuiltForAnotherUnit(UnitViews& views, const BuiltLooks& widgets);

}  // namespace vek
