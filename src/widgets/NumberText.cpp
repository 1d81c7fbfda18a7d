/*
 * Converts between numbers and text, packs four 2-bit fields into a byte and tests replies; the
 * functions are independent and keep no state, and malformed address text gives zeros instead of
 * an error.
 */
#include "widgets/NumberText.h"

#include <QStringList>

#include <cstring>

namespace vek {
namespace {

// The low 8 bits of the field's leading integer, as atoi would read it.
std::uint8_t LeadingByte(const QString& field)
{
    int pos = 0;
    while (pos < field.size() && field[pos].isSpace())
        ++pos;
    bool negative = false;
    if (pos < field.size() && (field[pos] == u'-' || field[pos] == u'+'))
        negative = field[pos++] == u'-';
    unsigned low = 0;  // modulo 256 all the way: no overflow, same low bits
    // "300" runs through 3, 30 and 44; the first non-digit ends the number, so "12ab" gives 12 and
    // an empty field 0.
    for (; pos < field.size() && field[pos] >= u'0' && field[pos] <= u'9'; ++pos)
        low = (low * 10 + unsigned(field[pos].unicode() - u'0')) & 0xFF;
    // Negation modulo 256: "-1" gives 0xFF, and "-0" gives 0x100, which the mask brings back to 0.
    return std::uint8_t(negative ? (0x100 - low) & 0xFF : low);
}

}  // namespace

std::uint32_t IpTextToInt(const QString& text)
{
    std::array<std::uint8_t, 4> bytes{};
    const QStringList fields = text.split(u'.');
    for (int i = 0; i < 4 && i < fields.size(); ++i)
        bytes[i] = LeadingByte(fields[i]);
    std::uint32_t word;
    // Copying the bytes keeps the first field at the lowest address on any host, so the word's
    // numeric value depends on the byte order.
    std::memcpy(&word, bytes.data(), sizeof word);
    return word;
}

QString IntToText(int value) { return QString::number(value); }

QString IntListToText(std::span<const std::uint32_t> values)
{
    QStringList texts;
    for (std::uint32_t value : values)
        texts << QString::number(value);
    return texts.join(u',');
}

std::array<std::uint8_t, 4> Split2BitFields(std::uint8_t byte)
{
    return {std::uint8_t(byte >> 6 & 3), std::uint8_t(byte >> 4 & 3), std::uint8_t(byte >> 2 & 3),
            std::uint8_t(byte & 3)};
}

std::uint8_t Join2BitFields(unsigned a, unsigned b, unsigned c, unsigned d)
{
    return std::uint8_t((a & 3) << 6 | (b & 3) << 4 | (c & 3) << 2 | (d & 3));
}

bool IsReplyOk(int length, std::int32_t firstWord) { return length > 1 && firstWord != -1; }

}  // namespace vek
