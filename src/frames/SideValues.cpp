#include "frames/SideValues.h"

#include "platform/Convert.h"
#include "widgets/EditHelpers.h"
#include "widgets/ListFill.h"
#include "widgets/TExtrScrollBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

namespace vek {

QString UnknownText() { return QStringLiteral("unknown"); }

namespace {

// The unit's value of a list that has no item for it.
constexpr char kComboUnitValue[] = "vekUnitValue";
constexpr char kComboWatched[] = "vekUnitValueWatched";

// An item chosen (by the operator, or by code that shows one) replaces the
// unit's value.
void WatchComboChoice(QComboBox* combo)
{
    if (combo->property(kComboWatched).toBool())
        return;
    combo->setProperty(kComboWatched, true);
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                     [combo] { combo->setProperty(kComboUnitValue, QVariant()); });
}

}  // namespace

void ShowValue(QComboBox* combo, std::optional<int> value)
{
    const QSignalBlocker quiet(combo);
    combo->setPlaceholderText(UnknownText());
    const int index = value ? FindIndexOfValue(combo, *value) : -1;
    combo->setCurrentIndex(index);
    // A value no item carries shows unknown, and goes back as the unit gave it.
    combo->setProperty(kComboUnitValue, value && index < 0 ? QVariant(*value) : QVariant());
    WatchComboChoice(combo);
}

std::optional<int> KnownValue(const QComboBox* combo)
{
    if (combo->currentIndex() >= 0)
        return ItemValue(combo);
    const QVariant unitValue = combo->property(kComboUnitValue);
    return unitValue.isValid() ? std::optional<int>(unitValue.toInt()) : std::nullopt;
}

// Through the check state: a box left partly checked keeps drawing itself so
// when only setChecked(true) follows, as it counts as checked already.
void ShowCheckState(QCheckBox* box, bool checked)
{
    box->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    box->setTristate(false);
}

void ShowValue(QCheckBox* box, std::optional<bool> checked)
{
    const QSignalBlocker quiet(box);
    if (checked) {
        ShowCheckState(box, *checked);
        return;
    }
    box->setCheckState(Qt::PartiallyChecked);  // makes the box tristate
    // The operator's first click gives a value; clicks never bring "unknown"
    // back. One watch at a time: a box shown unknown for unit after unit
    // gathers no more.
    static constexpr char kWatched[] = "vekUnknownClickWatched";
    if (box->property(kWatched).toBool())
        return;
    box->setProperty(kWatched, true);
    QObject::connect(
        box, &QCheckBox::clicked, box,
        [box] {
            box->setTristate(false);
            box->setProperty(kWatched, false);
        },
        Qt::SingleShotConnection);
}

std::optional<bool> KnownChecked(const QCheckBox* box)
{
    if (box->checkState() == Qt::PartiallyChecked)
        return std::nullopt;
    return box->checkState() == Qt::Checked;
}

void ShowValue(TExtrScrollBar* bar, std::optional<int> value)
{
    const QSignalBlocker quiet(bar);
    // A value the bar cannot hold would show, and be set, as the range's end.
    if (value && (*value < bar->GetMin() || *value > bar->GetMax()))
        value.reset();
    if (value)
        bar->SetPosition(*value);
    else
        bar->SetUnknown();
}

std::optional<int> KnownValue(const TExtrScrollBar* bar)
{
    if (bar->IsUnknown())
        return std::nullopt;
    return bar->GetPosition();
}

void ShowValue(QLineEdit* edit, std::optional<int> value)
{
    const QSignalBlocker quiet(edit);
    edit->setPlaceholderText(UnknownText());
    ShowWholeText(edit, value ? QString::number(*value) : QString());
}

std::optional<int> KnownInt(const QLineEdit* edit)
{
    if (edit->text().trimmed().isEmpty())
        return std::nullopt;
    return TextToInt(edit->text());
}

namespace {

// Marks a spin edit whose shown value is no value of the unit's.
constexpr char kSpinUnknown[] = "vekUnknown";
constexpr char kSpinWatched[] = "vekUnknownWatched";

void ForgetSpinUnknown(QSpinBox* spin)
{
    spin->setProperty(kSpinUnknown, false);
    spin->setSpecialValueText(QString());
}

// Stepping or typing gives a value, even the minimum under "unknown" (typing
// it changes no value, so only the edit tells).
void WatchSpinChoice(QSpinBox* spin)
{
    if (spin->property(kSpinWatched).toBool())
        return;
    spin->setProperty(kSpinWatched, true);
    QObject::connect(spin, &QSpinBox::valueChanged, spin, [spin] { ForgetSpinUnknown(spin); });
    if (auto* edit = spin->findChild<QLineEdit*>())
        QObject::connect(edit, &QLineEdit::textEdited, spin, [spin] { ForgetSpinUnknown(spin); });
}

}  // namespace

void ShowValue(QSpinBox* spin, std::optional<int> value)
{
    const QSignalBlocker quiet(spin);
    // Qt would keep a value beyond the range at its end, and Set would write that.
    if (value && (*value < spin->minimum() || *value > spin->maximum()))
        value.reset();
    if (value) {
        ForgetSpinUnknown(spin);
        spin->setValue(*value);
        return;
    }
    WatchSpinChoice(spin);
    // The special text shows at the minimum only; the value under it is no choice.
    spin->setProperty(kSpinUnknown, true);
    spin->setSpecialValueText(UnknownText());
    spin->setValue(spin->minimum());
}

std::optional<int> KnownValue(const QSpinBox* spin)
{
    if (spin->property(kSpinUnknown).toBool())
        return std::nullopt;
    return spin->value();
}

}  // namespace vek
