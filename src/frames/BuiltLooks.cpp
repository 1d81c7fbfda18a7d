/*
 * Copies how a page's widgets look at the moment of the call and registers a function with
 * UnitViews that puts those looks back. The function owns the copies and holds the widgets through
 * guarded pointers, so it can run many times and passes over widgets destroyed since. Values are
 * restored with the signals of lists, edits and buttons blocked, so the page's handlers do not
 * take them for the operator's input.
 */
#include "frames/BuiltLooks.h"

#include "widgets/TYesNoShape.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QString>

#include <utility>

namespace vek {

namespace {

// A widget with its look; the pointer turns null when the widget is destroyed.
template <class W, class Look>
using Kept = std::vector<std::pair<QPointer<W>, Look>>;

// The widget's own state, not what it takes from a disabled or unshown parent.
struct Layout {
    bool disabled;
    bool hidden;

    static Layout Of(const QWidget& widget)
    {
        // Qt sets the hidden state on a child that was merely never shown yet, so it counts only
        // together with the mark of an explicit show or hide. Reading isEnabled() or isHidden()
        // instead would store states nobody asked for.
        return {widget.testAttribute(Qt::WA_ForceDisabled),
                widget.testAttribute(Qt::WA_WState_ExplicitShowHide) && widget.testAttribute(Qt::WA_WState_Hidden)};
    }
};

}  // namespace

UnitView ShowAsBuiltForAnotherUnit(UnitViews& views, const BuiltLooks& widgets)
{
    Kept<TYesNoShape, QColor> lamps;
    for (TYesNoShape* lamp : widgets.lamps)
        lamps.emplace_back(lamp, lamp->brushColor());
    Kept<QLabel, QString> texts;
    for (QLabel* label : widgets.texts)
        texts.emplace_back(label, label->text());
    Kept<QComboBox, int> choices;
    for (QComboBox* list : widgets.choices)
        choices.emplace_back(list, list->currentIndex());
    Kept<QWidget, Layout> layout;
    for (QWidget* widget : widgets.layout)
        layout.emplace_back(widget, Layout::Of(*widget));
    Kept<QLineEdit, QString> edits;
    for (QLineEdit* edit : widgets.edits)
        edits.emplace_back(edit, edit->text());
    Kept<QAbstractButton, bool> checks;
    for (QAbstractButton* button : widgets.checks)
        checks.emplace_back(button, button->isChecked());
    // The lists are moved into the function, since the locals end with this call.
    return views.Add(
        [lamps = std::move(lamps), texts = std::move(texts), choices = std::move(choices),
                      layout = std::move(layout), edits = std::move(edits), checks = std::move(checks)] {
        for (const auto& [lamp, colour] : lamps)
            if (lamp)
                lamp->setBrushColor(colour);
        for (const auto& [label, text] : texts)
            if (label) {
                label->clear();  // a picture too: setText keeps it when the text is the same
                label->setText(text);
            }
        for (const auto& [list, index] : choices)
            if (list) {
                // Otherwise the page's handler for a changed choice would run.
                const QSignalBlocker quiet(list);
                list->setCurrentIndex(index);
            }
        for (const auto& [widget, look] : layout)
            if (widget) {
                widget->setDisabled(look.disabled);
                widget->setHidden(look.hidden);
            }
        for (const auto& [edit, text] : edits)
            if (edit) {
                const QSignalBlocker quiet(edit);
                edit->setText(text);
            }
        for (const auto& [button, checked] : checks)
            if (button) {
                // A radio button of a group none was checked in goes off only outside its group.
                const QSignalBlocker quiet(button);
                // Both kinds of exclusiveness, the group's and the button's own among its
                // siblings, are noted first, lifted for the one setChecked and then put back.
                // While either holds, Qt refuses to uncheck the checked button.
                QButtonGroup* group = button->group();
                const bool groupExclusive = group && group->exclusive();
                const bool exclusive = button->autoExclusive();
                if (group)
                    group->setExclusive(false);
                button->setAutoExclusive(false);
                button->setChecked(checked);
                button->setAutoExclusive(exclusive);
                if (group)
                    group->setExclusive(groupExclusive);
            }
        },
        widgets.marks);
}

}  // namespace vek
