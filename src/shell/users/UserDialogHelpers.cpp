/*
 * Converts text between the edits and the table's one-byte characters, recolours edits, and keeps
 * their text from being copied out by key, menu or drag.
 */
#include "shell/users/UserDialogHelpers.h"

#include "platform/Colors.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>

namespace vek {

namespace {

// Swallows Ctrl+C and Ctrl+X (and the platform's copy and cut keys).
class CopyOutFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut)) {
                // Accepting the ShortcutOverride stops a shortcut elsewhere from taking the key.
                // It then arrives as a KeyPress, which the true result keeps from the edit.
                event->accept();
                return event->type() == QEvent::KeyPress;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

// U+00E9 becomes the single byte 0xE9, while U+20AC gives nullopt.
std::optional<std::string> ToTableText(const QString& text)
{
    // QString::toLatin1 would turn every other character into '?'.
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            return std::nullopt;
    return text.toLatin1().toStdString();
}

QString FromTableText(const std::string& text)
{
    // The explicit size keeps zero bytes inside the text. Latin-1 maps each byte to the character
    // of the same number, so ToTableText gives the same bytes back.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

void SetEditColour(QWidget* edit, std::uint32_t bgr)
{
    QPalette palette = edit->palette();
    const QColor colour = BgrColor(bgr);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, colour);
        palette.setColor(group, QPalette::Window, colour);
        palette.setColor(group, QPalette::Button, colour);  // a combo box without an edit
    }
    edit->setPalette(palette);
    edit->setAutoFillBackground(true);
}

void BlockCopyOut(QLineEdit* edit)
{
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setDragEnabled(false);
    // The edit owns the filter and deletes it with itself.
    edit->installEventFilter(new CopyOutFilter(edit));
}

}  // namespace vek
