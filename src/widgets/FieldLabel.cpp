/*
 * Finds the label that names a control and turns its text into a plain caption. A buddy anywhere
 * in the window wins; otherwise the layouts of the enclosing widgets are searched, nearest first,
 * for the item before the control. The caption is then looked up in the catalog, and the object
 * name stands in when there is no usable caption.
 */
#include "widgets/FieldLabel.h"

#include "platform/CatalogText.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QWidget>

namespace vek {

namespace {

QLabel* LabelAt(QLayoutItem* item) { return item ? qobject_cast<QLabel*>(item->widget()) : nullptr; }

// The label before the control in the layout that holds it, searched down
// from layout; nullptr when layout does not hold the control.
QLabel* LabelBefore(const QLayout* layout, const QWidget* control, bool& held)
{
    // indexOf sees only direct items, so nested layouts need the recursion below.
    const int index = layout->indexOf(const_cast<QWidget*>(control));
    if (index >= 0) {
        held = true;
        if (const auto* form = qobject_cast<const QFormLayout*>(layout))
            return qobject_cast<QLabel*>(form->labelForField(const_cast<QWidget*>(control)));
        if (const auto* grid = qobject_cast<const QGridLayout*>(layout)) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(index, &row, &column, &rows, &columns);
            // A control in row 2, column 1 takes the label at row 2, column 0; one in column 0 has
            // none.
            return column > 0 ? LabelAt(grid->itemAtPosition(row, column - 1)) : nullptr;
        }
        return index > 0 ? LabelAt(layout->itemAt(index - 1)) : nullptr;
    }
    for (int i = 0; i < layout->count(); ++i) {
        const QLayout* inner = layout->itemAt(i)->layout();
        if (!inner)
            continue;
        QLabel* label = LabelBefore(inner, control, held);
        if (held)
            return label;
    }
    return nullptr;
}

const QLabel* LabelOf(const QWidget* control)
{
    const QWidget* window = control->window();
    for (const QLabel* label : window->findChildren<const QLabel*>())
        if (label->buddy() == control)
            return label;
    for (const QWidget* holder = control->parentWidget(); holder; holder = holder->parentWidget()) {
        if (!holder->layout())
            continue;
        bool held = false;
        const QLabel* label = LabelBefore(holder->layout(), control, held);
        // held tells "found, but without a label" from "not in this layout". The first ends the
        // climb, so an outer layout cannot lend an unrelated label.
        if (held)
            return label;
    }
    return nullptr;
}

}  // namespace

QString FieldLabel(const QWidget* control)
{
    const QLabel* label = control ? LabelOf(control) : nullptr;
    if (!label)
        return control ? control->objectName() : QString();
    QString caption = label->text().remove(QLatin1Char('&')).trimmed();
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    // Trimmed again for a space before the colon: "&Port :" becomes "Port :", then "Port ", then
    // "Port".
    caption = caption.trimmed();
    if (caption.isEmpty())
        return control->objectName();
    const std::optional<MsgId> entry = EntryOfEnglish(caption.toStdString());
    return entry ? CatalogText(*entry) : caption;
}

}  // namespace vek
