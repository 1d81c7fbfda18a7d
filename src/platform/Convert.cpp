/*
 * Parses operator text into numbers and formats numbers back. A parse that fails goes through one
 * of the two throwing helpers, which quote the text in a ConvertError, so the caller gets no
 * number from it. Plain integers are parsed by Qt, decimals by the core decimal functions.
 */
#include "platform/Convert.h"

#include "core/DecimalText.h"

#include <cstring>
#include <limits>

namespace vek {

// utf8_ reads message_, not the moved-from parameter, so message_ must stay declared first.
ConvertError::ConvertError(QString message)
    : message_(std::move(message)), utf8_(message_.toUtf8())
{
}

void ThrowNotInteger(const QString& text)
{
    throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

void ThrowNotFloat(const QString& text)
{
    throw ConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

int TextToInt(const QString& text)
{
    bool ok = false;
    // Out of range counts as failure too: "2147483648" clears ok and throws.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        ThrowNotInteger(text);
    return value;
}

double TextToFloat(const QString& text)
{
    const auto value = ParseDecimal(text.toStdString());
    if (!value)
        ThrowNotFloat(text);
    return *value;
}

std::int64_t TextToScaled(const QString& text, int decimals)
{
    const auto value = ScaleDecimal(text.toStdString(), decimals);
    if (!value)
        ThrowNotFloat(text);
    return *value;
}

int HexTextToInt(const QString& text)
{
    QString digits = text.trimmed();
    if (digits.isEmpty())
        return 0;
    // A lone "0x" loses its prefix, leaves no digits and throws, while blank text has already
    // returned 0.
    if (digits.size() > 1 && digits[0] == u'0' && (digits[1] == u'x' || digits[1] == u'X'))
        digits = digits.mid(2);
    bool ok = false;
    // Plain hexadecimal digits only: toUInt would also take a sign or blanks.
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            ThrowNotInteger(text.trimmed());
    }
    const uint value = digits.toUInt(&ok, 16);
    if (!ok)
        ThrowNotInteger(text.trimmed());
    return static_cast<int>(value);
}

QString FloatToText(double value)
{
    return QString::fromStdString(FormatDecimal(value));
}

QString HexText(unsigned value) { return QString::number(value, 16).toUpper(); }

QString FieldText(const char* field, std::size_t size)
{
    // strnlen stops at size, so a completely filled field without a NUL is not read past its end.
    return QString::fromLatin1(field, static_cast<qsizetype>(::strnlen(field, size)));
}

}  // namespace vek
