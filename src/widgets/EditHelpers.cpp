#include "widgets/EditHelpers.h"

#include "core/DecimalText.h"
#include "platform/Convert.h"
#include "platform/Guard.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cmath>

namespace vek {

int EditInt(const QLineEdit* edit) { return TextToInt(edit->text()); }
double EditFloat(const QLineEdit* edit) { return TextToFloat(edit->text()); }
std::int64_t EditScaled(const QLineEdit* edit, int decimals) { return TextToScaled(edit->text(), decimals); }
int EditHex(const QLineEdit* edit) { return HexTextToInt(edit->text()); }
void SetEditFloat(QLineEdit* edit, double value) { edit->setText(FloatToText(value)); }

double SnapToStep(double value, double step)
{
    if (!(step > 0))
        return value;
    return step * std::trunc((value + std::copysign(1e-8, value)) / step);
}

double ClampEditFloat(QLineEdit* edit, double min, double max, double step)
{
    const auto typed = ParseDecimal(edit->text().toStdString());
    double shown;
    if (!typed || *typed < min)
        shown = min;
    else if (*typed > max)
        shown = max;
    else
        shown = SnapToStep(*typed, step);
    SetEditFloat(edit, shown);
    return shown;
}

int ClampEditHex(QLineEdit* edit, int min, int max)
{
    int value = min;  // an unreadable text is below every limit
    bool readable = true;
    try {
        value = HexTextToInt(edit->text());
    } catch (const ConvertError&) {
        readable = false;
    }
    if (!readable || value < min || value > max) {
        value = !readable || value < min ? min : max;
        edit->setText(QString::asprintf("%.4X", unsigned(value)));
    }
    return value;
}

SnapEntry TenthsEntry(int tenths, std::int32_t code) { return {tenths / 10.0, code}; }

int CompareDoubles(double x, double y)
{
    if (x > y)
        return 1;
    return x == y ? 0 : -1;
}

int CompareDoubleKeys(const SnapEntry& a, const SnapEntry& b) { return CompareDoubles(a.value, b.value); }

void SortSnapTable(std::span<SnapEntry> table)
{
    std::stable_sort(table.begin(), table.end(),
                     [](const SnapEntry& a, const SnapEntry& b) { return CompareDoubleKeys(a, b) < 0; });
}

std::int32_t SnapEditToTable(QLineEdit* edit, std::span<const SnapEntry> table)
{
    if (table.empty())
        return -1;
    const double typed = EditFloat(edit);
    // A typed number that equals an entry up to binary noise keeps that entry.
    const double tolerance = 1e-9 * std::max(1.0, std::fabs(typed));
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const SnapEntry& e) { return e.value >= typed - tolerance; });
    const SnapEntry& chosen = found != table.end() ? *found : table.back();
    SetEditFloat(edit, chosen.value);
    return chosen.code;
}

namespace {

class ExitWatcher : public QObject {
public:
    ExitWatcher(QWidget* widget, std::function<void()> handler)
        : QObject(widget), widget_(widget), type_(widget->metaObject()), handler_(std::move(handler))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && IsLeave(*static_cast<QFocusEvent*>(event)) && Typed())
            RunGuarded(handler_);
        return false;
    }

private:
    // A line edit's text counts once the operator has changed it since it was
    // last shown (showing a value clears the mark): focus passing through a
    // unit's value, however far beyond what may be typed, leaves it as given.
    bool Typed() const
    {
        const auto* edit = qobject_cast<const QLineEdit*>(widget_);
        return !edit || edit->isModified();
    }

    bool IsLeave(const QFocusEvent& event) const
    {
        const auto reason = event.reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        // A widget gives up its focus while it is destroyed, on its own or with
        // the page around it. By then its own class is gone (it answers as a
        // bare QWidget) and the focus moves to no widget at all; the hook's
        // owner may be half destroyed, so nothing may run.
        if (widget_->metaObject() != type_)
            return false;
        return !(reason == Qt::OtherFocusReason && !QApplication::focusWidget());
    }

    QWidget* widget_;
    const QMetaObject* type_;
    std::function<void()> handler_;
};

class KeyFilter : public QObject {
public:
    KeyFilter(QWidget* widget, std::function<bool(QChar)> accept)
        : QObject(widget), accept_(std::move(accept))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (MovesOrEdits(*key))
            return false;
        const QString text = key->text();
        return std::any_of(text.begin(), text.end(), [this](QChar c) { return !accept_(c); });
    }

private:
    // Keys that move the focus or the cursor or edit around it: their text
    // ("\t", "\x7f", "\x01") is no typed character, so no filter sees them.
    static bool MovesOrEdits(const QKeyEvent& key)
    {
        switch (key.key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Delete:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Insert:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return true;
        default:
            return key.matches(QKeySequence::SelectAll);
        }
    }

    std::function<bool(QChar)> accept_;
};

constexpr char kLimitProperty[] = "vekTypingLimit";

}  // namespace

void SetEditTextWithin(QLineEdit* edit, const QString& text, int limit)
{
    // The edit's room shrinks with what the operator removes, back down to the
    // limit: a long stored text stays whole while untouched, but nothing the
    // operator types grows past the limit.
    if (!edit->property(kLimitProperty).isValid()) {
        QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] {
            const int typing = edit->property(kLimitProperty).toInt();
            const int kept = std::min(edit->maxLength(), static_cast<int>(edit->text().size()));
            edit->setMaxLength(std::max(typing, kept));
        });
    }
    edit->setProperty(kLimitProperty, limit);
    edit->setMaxLength(std::max(limit, static_cast<int>(text.size())));
    edit->setText(text);
}

void ShowWholeText(QLineEdit* edit, const QString& text)
{
    const QVariant typing = edit->property(kLimitProperty);
    SetEditTextWithin(edit, text, typing.isValid() ? typing.toInt() : edit->maxLength());
}

void ConnectExit(QWidget* widget, std::function<void()> handler)
{
    new ExitWatcher(widget, std::move(handler));
}

void InstallKeyFilter(QWidget* widget, std::function<bool(QChar)> accept)
{
    new KeyFilter(widget, std::move(accept));
}

bool IsHexKey(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

void SetEditNumeric(QLineEdit* edit)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]*"));
    edit->setValidator(new QRegularExpressionValidator(digits, edit));
}

void TKeyPress_Value16_Limit::Attach(QLineEdit* edit) { InstallKeyFilter(edit, IsHexKey); }

void TPortCheckTarget::PortEditExit(QLineEdit* edit) const { ClampEditFloat(edit, 0, 65535, 1); }

void TPortCheckTarget::Attach(QLineEdit* edit) const
{
    ConnectExit(edit, [this, edit] { PortEditExit(edit); });
}

const TPortCheckTarget& GetPortCheckTarget()
{
    static const TPortCheckTarget target;
    return target;
}

}  // namespace vek
