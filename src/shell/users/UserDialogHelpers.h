#pragma once
// Small helpers of the sign-in form and the user-setting dialog.
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

class QLineEdit;
class QWidget;

namespace vek {

// Edits waiting for input are sky blue, edits in use white.
inline constexpr std::uint32_t kEditWaitingColour = 0xF0CAA6;  // BGR sky blue
inline constexpr std::uint32_t kEditInUseColour = 0xFFFFFF;

// Names and passwords are 8-bit (Latin-1) characters in the user table: one
// character of an edit is one byte of the table, so a name never grows past
// its entry. A text with a character the table cannot hold has no table form
// (nullopt): it is never stored and matches no name or password.
std::optional<std::string> ToTableText(const QString& text);
QString FromTableText(const std::string& text);

// The background of an edit or combo box in every state (enabled or not).
void SetEditColour(QWidget* edit, std::uint32_t bgr);

// Keeps names and passwords inside the dialog: copy and cut are swallowed and
// the edit's context menu is off.
void BlockCopyOut(QLineEdit* edit);

}  // namespace vek
