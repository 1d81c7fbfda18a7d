#pragma once
// Catalog texts as the editors' controls take them.
#include "core/MessageCatalog.h"
#include "frames/CodedRows.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"

#include <QString>

#include <algorithm>
#include <cstdint>

namespace vek {

// A NIT id (network id, TS id, original network id) typed as text: one that
// does not fit its 16 bits is refused with the field's name, never cut.
inline std::uint16_t NitId16(long long value, MsgId field, const QString& text)
{
    if (value < 0 || value > 0xFFFF)
        throw ConvertError(CatalogFormat(MsgId::FmtNitIdDoesNotFit, CatalogText(field), text));
    return static_cast<std::uint16_t>(value);
}

// A value typed for a field that holds 0 to max: one beyond it is refused with
// the field's name and the text typed, never cut or masked.
// The same for a field that holds min to max, signed ones among them.
inline long long FieldValueWithin(long long value, long long min, long long max, const QString& field,
                                  const QString& text)
{
    if (value < min || value > max)
        throw ConvertError(CatalogFormat(MsgId::FmtFieldDoesNotFit, field + QLatin1Char(' ') + text));
    return value;
}

inline unsigned FieldValue(long long value, unsigned max, const QString& field, const QString& text)
{
    return static_cast<unsigned>(FieldValueWithin(value, 0, max, field, text));
}

// A hexadecimal number typed for the field named field: a text that is no
// number is refused with that name; one with more digits than 32 bits hold
// comes back as 2^32, which no field holds, for the field's own check.
inline long long TypedHexFor(const QString& text, const QString& field)
{
    return static_cast<long long>(std::min<std::uint64_t>(TypedHexNumber(text, field), 0x1'0000'0000ULL));
}

// The same for a field of 0 to max: every refusal names the field, whatever
// the text's digits.
inline unsigned HexFieldValue(const QString& text, unsigned max, const QString& field)
{
    return FieldValue(TypedHexFor(text, field), max, field, text);
}

}  // namespace vek
