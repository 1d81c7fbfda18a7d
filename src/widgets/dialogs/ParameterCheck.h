#pragma once
// The value checks of the serial modulator's parameter dialog, one per input
// kind: which keys an edit lets through and what an OK accepts.
#include <QChar>
#include <QString>

#include <optional>

namespace vek {

enum class ParameterKind : int {
    Address = 1,     // integer 0..255
    Frequency = 2,   // digits and '.', not checked
    RfAtt = 3,       // number 0..16
    Video = 4,       // digits, not checked
    Audio = 5,       // integer 0..100
    AvLevel = 6,     // number 8..22 (typed without its minus sign)
    SerialNumber = 7,  // any text
    DateCode = 8,    // yyyy/mm/dd or yyyy-mm-dd
};

bool ParameterKeyPasses(int kind, QChar key);
// The longest text the edit takes for the text typed so far.
int ParameterMaxLength(int kind, const QString& text);
// The message for a refused value; nullopt when the value is accepted.
// An unknown kind refuses silently (an empty message).
std::optional<QString> CheckParameter(int kind, const QString& text);

}  // namespace vek
