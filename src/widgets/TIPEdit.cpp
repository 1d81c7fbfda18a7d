/*
 * Edits an IPv4 address in four line edits that behave as one control. The address is held twice:
 * as the shown texts, which GetIP and GetBlank read, and in values_, which GetField reads and
 * which takes over a typed number only when its field is left. Typing passes through eventFilter,
 * which filters keys and moves between fields, then fieldEdited, which applies the maximum;
 * fieldLeft applies the whole range. New values set by code are shown through quietly, so that
 * they raise changed once.
 */
#include "widgets/TIPEdit.h"

#include "platform/Guard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace vek {

TIPEdit::TIPEdit(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setFocusPolicy(Qt::StrongFocus);
    // One line of text: a grid's spare height is no reason to grow.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    ranges_.fill(FieldRange(0, 255));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            layout->addWidget(new QLabel(".", this));
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("edtOctet%1").arg(i + 1));
        field->setFrame(false);
        field->setMaxLength(3);
        field->setAlignment(Qt::AlignCenter);
        field->installEventFilter(this);
        connect(field, &QLineEdit::textChanged, this, [this] {
            if (updating_)
                changedWhileUpdating_ = true;
            else
                RunGuarded([this] { emit changed(this); });
        });
        // textEdited comes only from typing, not from setText, so fieldEdited can correct the text
        // without calling itself.
        connect(field, &QLineEdit::textEdited, this, [this, i] { fieldEdited(i); });
        layout->addWidget(field, 1);
        fields_[i] = field;
    }
    setFocusProxy(fields_[0]);
    resize(sizeHint());
    showStoredFields();
}

TIPEdit* TIPEdit::CreateIn(QWidget* panel)
{
    if (auto* frame = qobject_cast<QFrame*>(panel))
        frame->setFrameShape(QFrame::NoFrame);
    auto* edit = new TIPEdit(panel);
    edit->setObjectName(QStringLiteral("ipEdit"));  // found as the panel's; a caller may name it
    QLayout* layout = panel->layout();
    if (!layout) {
        layout = new QHBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(edit);
    return edit;
}

// Runs apply with the change signal held back, then signals once if any text changed.
template <class F>
void TIPEdit::quietly(F apply)
{
    // Showing a new address can change four texts; slots hear of it once, when GetIP already gives
    // the complete address.
    updating_ = true;
    changedWhileUpdating_ = false;
    apply();
    updating_ = false;
    if (changedWhileUpdating_)
        RunGuarded([this] { emit changed(this); });
}

void TIPEdit::showStoredFields()
{
    quietly([this] {
        for (int i = 0; i < 4; ++i)
            fields_[i]->setText(QString::number(values_[i]));
    });
}

// Each field shifts the earlier ones up by 8 bits: 1, 2, 3 and 4 give 0x01020304. An empty text
// converts to 0.
std::uint32_t TIPEdit::GetIP() const
{
    std::uint32_t address = 0;
    for (QLineEdit* field : fields_)
        address = address << 8 | (field->text().toUInt() & 0xFF);
    return address;
}

void TIPEdit::SetIP(std::uint32_t value)
{
    if (value == GetIP())
        return;
    for (int i = 0; i < 4; ++i)
        values_[i] = std::uint8_t(value >> (24 - 8 * i));
    showStoredFields();
}

int TIPEdit::GetField(int index) const { return index >= 0 && index < 4 ? values_[index] : 0; }

void TIPEdit::SetField(int index, int value)
{
    if (index < 0 || index >= 4 || values_[index] == std::uint8_t(value))
        return;
    values_[index] = std::uint8_t(value);
    showStoredFields();
}

std::uint16_t TIPEdit::GetFieldRange(int index) const { return index >= 0 && index < 4 ? ranges_[index] : 0; }

void TIPEdit::SetFieldRange(int index, std::uint16_t range)
{
    // The range 224 to 239 is packed as 0xEFE0. Its high byte must not be below its low byte, or
    // the clamp in fieldLeft would have no valid bounds.
    if (index < 0 || index >= 4 || (range >> 8) < (range & 0xFF) || ranges_[index] == range)
        return;
    ranges_[index] = range;
}

bool TIPEdit::GetBlank() const
{
    return std::all_of(fields_.begin(), fields_.end(), [](QLineEdit* f) { return f->text().isEmpty(); });
}

void TIPEdit::Clear()
{
    quietly([this] {
        for (QLineEdit* field : fields_)
            field->clear();
    });
}

void TIPEdit::SetFieldFocus(int index)
{
    if (index >= 0 && index < 4)
        moveTo(index);
}

int TIPEdit::fieldIndex(const QObject* object) const
{
    for (int i = 0; i < 4; ++i)
        if (fields_[i] == object)
            return i;
    return -1;
}

// Moving the focus sends the old field a FocusOut, so fieldLeft runs for it within this call. The
// selected text is replaced by the next digit typed; callers that want the cursor at one end set
// it afterwards.
void TIPEdit::moveTo(int index)
{
    fields_[index]->setFocus(Qt::TabFocusReason);
    fields_[index]->selectAll();
}

void TIPEdit::fieldEdited(int index)
{
    QLineEdit* field = fields_[index];
    if (field->text().isEmpty())
        return;
    // Only the maximum can be applied while typing: with a range of 224 to 239, the 2 and 22 on
    // the way to 224 are below the minimum but not yet wrong.
    if (field->text().toInt() > maxOf(index))
        field->setText(QString::number(maxOf(index)));
    if (field->text().size() == 3 && field->cursorPosition() == 3 && index < 3)
        moveTo(index + 1);
}

void TIPEdit::fieldLeft(int index)
{
    QLineEdit* field = fields_[index];
    int value = -1;
    if (!field->text().isEmpty()) {
        // In a range of 224 to 239, 5 becomes 224; in 0 to 255, 007 is rewritten as 7. A blank
        // field skips this, keeps its stored value and reports -1.
        value = std::clamp(field->text().toInt(), minOf(index), maxOf(index));
        if (field->text() != QString::number(value))
            field->setText(QString::number(value));
        values_[index] = std::uint8_t(value);
    }
    RunGuarded([&] { emit fieldChanged(this, index, value); });
}

bool TIPEdit::eventFilter(QObject* watched, QEvent* event)
{
    const int index = fieldIndex(watched);
    if (index < 0)
        return QFrame::eventFilter(watched, event);
    QLineEdit* field = fields_[index];
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Swallowed in every case, so a separator typed in a blank or last field is dropped
        // instead of reaching the text.
        if (text == "." || text == " ") {
            if (index < 3 && !field->text().isEmpty())
                moveTo(index + 1);
            return true;
        }
        if (key->key() == Qt::Key_Backspace && field->cursorPosition() == 0 && !field->hasSelectedText() &&
            index > 0) {
            moveTo(index - 1);
            fields_[index - 1]->end(false);
            return true;
        }
        if (key->key() == Qt::Key_Left && field->cursorPosition() == 0 && index > 0) {
            moveTo(index - 1);
            fields_[index - 1]->end(false);
            return true;
        }
        if (key->key() == Qt::Key_Right && field->cursorPosition() == field->text().size() && index < 3) {
            moveTo(index + 1);
            fields_[index + 1]->home(false);
            return true;
        }
        // Digits and control keys (Backspace, copy and paste) only.
        for (QChar c : text)
            if (c.unicode() >= 0x20 && !(c >= u'0' && c <= u'9'))
                return true;
        break;
    }
    case QEvent::InputMethod: {
        // An input method's text is typing too: its digits alone go in.
        auto* input = static_cast<QInputMethodEvent*>(event);
        const QString commit = input->commitString();
        QString digits;
        for (QChar c : commit)
            if (c >= u'0' && c <= u'9')
                digits += c;
        if (digits == commit)
            break;
        QInputMethodEvent kept(input->preeditString(), input->attributes());
        kept.setCommitString(digits, input->replacementStart(), input->replacementLength());
        // The new event comes back through this filter, but now digits equals commit, so it goes
        // on to the field; the original is swallowed.
        QCoreApplication::sendEvent(field, &kept);
        return true;
    }
    case QEvent::FocusIn: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Getting the focus back from another window or a popup is not an entry, and hadFocus_
        // keeps moves between the four fields from counting as one.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !hadFocus_) {
            hadFocus_ = true;
            RunGuarded([this] { emit entered(this); });
        }
        break;
    }
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        // Runs before exited, so that its slots read the number already brought into range.
        fieldLeft(index);
        // focusWidget already names the widget that gets the focus; if it is another field of this
        // control, the operator is still inside.
        QWidget* next = QApplication::focusWidget();
        if (!next || !isAncestorOf(next)) {
            hadFocus_ = false;
            RunGuarded([this] { emit exited(this); });
        }
        break;
    }
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace vek
