/*
 * Keeps exclusive radio buttons in a grid, each with an integer beside it. A button's position in
 * buttons_ is also its id in group_ and the position of its value in values_, so the three must
 * grow and empty together. Adding an item or setting the column count lays the whole grid out
 * again.
 */
#include "widgets/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace vek {

RadioGroup::RadioGroup(QWidget* parent) : RadioGroup(QString(), parent) {}

RadioGroup::RadioGroup(const QString& title, QWidget* parent)
    : QGroupBox(title, parent), group_(new QButtonGroup(this)), layout_(new QGridLayout(this))
{
    group_->setExclusive(true);
    connect(group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        // Moving the check from one item to another toggles two buttons; only the newly checked
        // one signals, so clicked goes out once.
        if (checked)
            emit clicked();
    });
}

void RadioGroup::addItem(const QString& text, int value)
{
    auto* button = new QRadioButton(text, this);
    button->setObjectName(QStringLiteral("rbItem%1").arg(buttons_.size()));
    group_->addButton(button, int(buttons_.size()));
    buttons_.append(button);
    values_.append(value);
    relayout();
}

void RadioGroup::clearItems()
{
    qDeleteAll(buttons_);  // deleting a button removes it from the group and the layout
    buttons_.clear();
    values_.clear();
}

int RadioGroup::count() const { return int(buttons_.size()); }

QString RadioGroup::itemText(int index) const
{
    return index >= 0 && index < count() ? buttons_[index]->text() : QString();
}

int RadioGroup::itemValue(int index) const
{
    return index >= 0 && index < count() ? values_[index] : 0;
}

QRadioButton* RadioGroup::button(int index) const
{
    return index >= 0 && index < count() ? buttons_[index] : nullptr;
}

int RadioGroup::itemIndex() const { return group_->checkedId(); }

void RadioGroup::setItemIndex(int index)
{
    if (index < 0 || index >= count())
        index = -1;
    if (index == itemIndex())
        return;
    if (index >= 0) {
        buttons_[index]->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its last button.
    group_->setExclusive(false);
    if (QAbstractButton* checked = group_->checkedButton())
        checked->setChecked(false);
    group_->setExclusive(true);
    // The toggled handler skips unchecking, so this signal has to be sent by hand.
    emit clicked();
}

void RadioGroup::setColumns(int columns)
{
    columns_ = std::max(1, columns);
    relayout();
}

// Rounds up: 5 items in 2 columns give 3 per column, so items 0 to 2 fill column 0 and items 3 and
// 4 column 1.
void RadioGroup::relayout()
{
    // Items run down the columns, as in the class library's radio group.
    const int perColumn = (count() + columns_ - 1) / columns_;
    for (QRadioButton* button : buttons_)
        layout_->removeWidget(button);
    for (int i = 0; i < count(); ++i)
        layout_->addWidget(buttons_[i], perColumn ? i % perColumn : 0, perColumn ? i / perColumn : 0);
}

}  // namespace vek
