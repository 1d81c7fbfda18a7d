/*
 * Typed parameters are checked in two stages: single keys and text length while the operator
 * types, then the whole text on OK. Each stage picks its rule by the same integer kind, cast to
 * the enum. A kind outside the enum passes each key and gets the 16-character limit, but its text
 * is refused at the end.
 */
#include "widgets/dialogs/ParameterCheck.h"

#include "widgets/EditKeys.h"

namespace vek {

namespace {

// An explicit range, because QChar::isDigit also accepts the decimal digits of other scripts.
bool IsAsciiDigit(QChar key) { return key >= QChar('0') && key <= QChar('9'); }

bool IntegerIn(const QString& text, int min, int max)
{
    bool ok = false;
    // A failed conversion returns 0, which lies inside some of the ranges, so ok has to be tested
    // too. Text of blanks only fails here.
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= min && value <= max;
}

bool NumberIn(const QString& text, double min, double max)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && value >= min && value <= max;
}

// Two decimal digits from position 'at' (0-based); -1 when they are not digits.
int TwoDigits(const QString& text, int at)
{
    bool ok = false;
    const int value = text.mid(at, 2).toInt(&ok);
    return ok ? value : -1;
}

std::optional<QString> CheckDate(const QString& text)
{
    // The length test comes first and keeps the indexing in range. Both separators must be the
    // same, so 2001/01-01 is refused.
    if (text.size() < 10 || text[4] != text[7] || (text[4] != QChar('/') && text[4] != QChar('-')))
        return QString("Input Error，Example(2001/01/01)");
    const int month = TwoDigits(text, 5);
    // Text that is no number arrives as -1 and is caught by the lower bound; 2001/13/01 gives 13
    // and fails the upper one.
    if (month < 1 || month > 12)
        return QString("Input Month Error，Example(2001/01/01)");
    const int day = TwoDigits(text, 8);
    if (day < 1 || day > 31)
        return QString("Input Day Error，Example(2001/01/01)");
    return std::nullopt;
}

}  // namespace

bool ParameterKeyPasses(int kind, QChar key)
{
    if (IsEditKey(key))
        return true;
    switch (static_cast<ParameterKind>(kind)) {
    case ParameterKind::Address:
    case ParameterKind::Video:
    case ParameterKind::Audio:
        return IsAsciiDigit(key);
    case ParameterKind::Frequency:
    case ParameterKind::RfAtt:
    case ParameterKind::AvLevel:
        return IsAsciiDigit(key) || key == QChar('.');
    case ParameterKind::SerialNumber:
        return true;
    case ParameterKind::DateCode:
        return IsAsciiDigit(key) || key == QChar('-') || key == QChar('/');
    }
    return true;
}

int ParameterMaxLength(int kind, const QString& text)
{
    // With the point in second place 3 characters are enough, as in 9.5; otherwise 4 leave room
    // for 12.5. The size test guards the index.
    if (kind == int(ParameterKind::RfAtt) || kind == int(ParameterKind::AvLevel))
        return text.size() >= 2 && text[1] == QChar('.') ? 3 : 4;
    return 16;
}

std::optional<QString> CheckParameter(int kind, const QString& text)
{
    // Tested before the kind, so even the kinds without a range check need some text.
    if (text.isEmpty())
        return QString("Please Input Parameters Value");
    switch (static_cast<ParameterKind>(kind)) {
    case ParameterKind::Address:
        return IntegerIn(text, 0, 255) ? std::nullopt : std::optional<QString>("Input Value (0--255)");
    case ParameterKind::RfAtt:
        return NumberIn(text, 0, 16) ? std::nullopt : std::optional<QString>("Input Value (0--16)");
    case ParameterKind::Audio:
        return IntegerIn(text, 0, 100) ? std::nullopt : std::optional<QString>("Input Value (0--100)");
    case ParameterKind::AvLevel:
        // The sign in the message is not typed: -8 converts to a number below 8 and is refused.
        return NumberIn(text, 8, 22) ? std::nullopt : std::optional<QString>("Input Value -(8--22)");
    case ParameterKind::DateCode:
        return CheckDate(text);
    case ParameterKind::Frequency:
    case ParameterKind::Video:
    case ParameterKind::SerialNumber:
        return std::nullopt;
    }
    // An empty string still makes the optional hold a value, which is what sets this refusal apart
    // from nullopt.
    return QString();
}

}  // namespace vek
