#pragma once
// Text to number conversions of the pages. A text that does not convert throws
// ConvertError carrying the message the operator sees:
//   "'12a' is not a valid integer value", "'x' is not a valid floating point value".
// Slots run under Guarded (platform/Guard.h), which shows that message through
// the message gate and stops the handler, so nothing half-read is sent.
//
//   TextToInt(" 2007 ")          -> 2007         (decimal, 32-bit)
//   TextToFloat("6.875")         -> 6.875
//   TextToScaled("128.14", 2)    -> 12814        (decimal x 100 truncated, exact)
//   HexTextToInt(" 1f ")         -> 31           (hexadecimal with or without 0x; "" -> 0)
//   FloatToText(-19 / 10.0)      -> "-1.9"       (shortest text, 15 significant digits)
#include <QString>

#include <cstddef>
#include <cstdint>
#include <exception>

namespace vek {

class ConvertError : public std::exception {
public:
    explicit ConvertError(QString message);
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

[[noreturn]] void ThrowNotInteger(const QString& text);
[[noreturn]] void ThrowNotFloat(const QString& text);

// Decimal integer with optional sign and blanks around it.
int TextToInt(const QString& text);
double TextToFloat(const QString& text);
// The decimal number x 10^decimals truncated toward zero, from its digits.
std::int64_t TextToScaled(const QString& text, int decimals);

// Trims blanks; empty gives 0; "0x"/"0X" is optional. At most 32 bits: values
// from 0x80000000 come back negative, as the 32-bit words they fill.
int HexTextToInt(const QString& text);

QString FloatToText(double value);

// Upper-case hexadecimal without prefix or padding: 0x1ffe -> "1FFE".
QString HexText(unsigned value);

// The text of a fixed-size character field: up to its first NUL, never
// beyond its size.
QString FieldText(const char* field, std::size_t size);

}  // namespace vek
