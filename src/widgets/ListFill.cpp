/*
 * Fills combo boxes, list widgets and radio groups through one wrapper, and looks entries up by
 * value or text. ValueItems holds one control and tests combo, then list, then falls through to
 * the group, so its methods must keep those three branches in step. The fill functions block the
 * control's signals for the whole clear, append and select sequence. Blockers may nest, since each
 * restores the state it found.
 */
#include "widgets/ListFill.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>

namespace vek {

int ValueItems::count() const
{
    if (combo_)
        return combo_->count();
    if (list_)
        return list_->count();
    return group_->count();
}

int ValueItems::valueAt(int index) const
{
    if (combo_)
        return combo_->itemData(index).toInt();
    // A row outside the list gives 0, the same as an entry whose value is 0; check against count()
    // where the difference matters.
    if (list_)
        return list_->item(index) ? list_->item(index)->data(Qt::UserRole).toInt() : 0;
    return group_->itemValue(index);
}

QString ValueItems::textAt(int index) const
{
    if (combo_)
        return combo_->itemText(index);
    if (list_)
        return list_->item(index) ? list_->item(index)->text() : QString();
    return group_->itemText(index);
}

void ValueItems::append(const QString& text, int value) const
{
    if (combo_) {
        combo_->addItem(text, value);
    } else if (list_) {
        // Passing the list as parent inserts the item at once, so its value is stored only after
        // the row exists.
        auto* item = new QListWidgetItem(text, list_);
        item->setData(Qt::UserRole, value);
    } else {
        group_->addItem(text, value);
    }
}

QObject* ValueItems::control() const
{
    if (combo_)
        return combo_;
    if (list_)
        return list_;
    return group_;
}

void ValueItems::clear() const
{
    if (combo_)
        combo_->clear();
    else if (list_)
        list_->clear();
    else
        group_->clearItems();
}

void ValueItems::selectQuietly(int index) const
{
    if (combo_) {
        const QSignalBlocker blocker(combo_);
        combo_->setCurrentIndex(index);
    } else if (list_) {
        const QSignalBlocker blocker(list_);
        list_->setCurrentRow(index);
    } else {
        const QSignalBlocker blocker(group_);
        group_->setItemIndex(index);
    }
}

namespace {

void Refill(ValueItems list, std::span<const ValueText> entries)
{
    list.clear();
    AddStrings(list, entries);
    // On an empty combo box, index 0 has no entry and the selection stays at none.
    list.selectQuietly(0);
}

}  // namespace

void FillCombo(QComboBox* combo, std::span<const ValueText> entries)
{
    // Clearing and appending move the current index too: keep every handler out.
    const QSignalBlocker blocker(combo);
    Refill(combo, entries);
}

void FillRadioGroup(RadioGroup* group, std::span<const ValueText> entries)
{
    const QSignalBlocker blocker(group);
    Refill(group, entries);
}

void AddStrings(ValueItems list, std::span<const ValueText> entries)
{
    // The first entry of an empty combo box becomes current: no handler may
    // run (and send to a unit) in the middle of a fill.
    const QSignalBlocker blocker(list.control());
    for (const ValueText& entry : entries)
        list.append(entry.text, entry.value);
}

void FillStrings(ValueItems list, std::span<const TextValue> table, FillSelection selection)
{
    const QSignalBlocker blocker(list.control());
    list.clear();
    for (const TextValue& record : table)
        list.append(QString::fromUtf8(record.text), record.value);
    // With None no index is set here, though a combo box may make its first added entry current by
    // itself.
    if (selection == FillSelection::First)
        list.selectQuietly(0);
}

// Unlike AddStrings, this holds no signals back, so adding to an empty combo box can run its
// handlers.
void AddItemValue(ValueItems list, const QString& text, int value) { list.append(text, value); }

// Turns the -1 of a failed search into 0, so a caller cannot tell an unknown value from a match at
// entry 0.
int IndexOfValue(ValueItems list, int value) { return std::max(FindIndexOfValue(list, value), 0); }

int FindIndexOfValue(ValueItems list, int value)
{
    // For values 5, 7, 7 a search for 7 gives 1 and a search for 9 gives -1.
    for (int i = 0; i < list.count(); ++i)
        if (list.valueAt(i) == value)
            return i;
    return -1;
}

int ItemValue(const QComboBox* combo)
{
    const int index = combo->currentIndex();
    // itemData() without a selection would convert to 0, which could pass for a real value.
    return index < 0 ? -1 : combo->itemData(index).toInt();
}

QRadioButton* RadioButtonOfValue(const RadioGroup* group, int value)
{
    for (int i = 0; i < group->count(); ++i)
        if (group->itemValue(i) == value)
            return group->button(i);
    return nullptr;
}

int FindValueByName(const QString& text, std::span<const TextValue> table)
{
    const QByteArray bytes = text.toUtf8();
    // Compares UTF-8 bytes, so case and spaces count.
    for (const TextValue& record : table)
        if (bytes == record.text)
            return record.value;
    return -1;
}

const char* FindNameByValue(int value, std::span<const TextValue> table)
{
    for (const TextValue& record : table)
        if (record.value == value)
            return record.text;
    return nullptr;
}

void SetCheckedQuiet(QAbstractButton* box, bool checked)
{
    const QSignalBlocker blocker(box);
    box->setChecked(checked);
}

}  // namespace vek
