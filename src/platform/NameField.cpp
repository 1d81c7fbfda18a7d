/*
 * Turns typed names into field bytes and field bytes into shown text, for DVB names and for record
 * names. Both typed paths run the same way: the core encoder returns bytes with a refusal, Refuse
 * turns the refusal into a ConvertError, and only then are the bytes used. The OrTell variants
 * catch that error and show its message. The field setters encode before they write, so a refused
 * name leaves the field untouched.
 */
#include "platform/NameField.h"

#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"

#include <algorithm>

namespace vek {

namespace {

// Returns normally for any refusal other than these two, so callers run it before they take the
// encoded bytes.
void Refuse(NameRefusal refusal, const QString& field)
{
    if (refusal == NameRefusal::Character)
        throw ConvertError(CatalogFormat(MsgId::FmtNameCharNotHeld, field));
    if (refusal == NameRefusal::Length)
        throw ConvertError(CatalogFormat(MsgId::FmtFieldDoesNotFit, field));
}

}  // namespace

std::vector<std::uint8_t> DvbNameBytes(const QString& typed, const QString& field, std::size_t maxBytes,
                                       std::span<const std::uint8_t> asRead)
{
    EncodedName name = EncodeDvbName(typed.toStdString(), maxBytes, asRead);
    Refuse(name.refusal, field);
    return std::move(name.bytes);
}

QString DvbNameShown(std::span<const std::uint8_t> bytes) { return QString::fromStdString(ShownDvbName(bytes)); }

std::string RecordNameBytes(const QString& typed, const QString& field, std::size_t maxBytes)
{
    const EncodedName name = EncodeRecordName(typed.toStdString(), maxBytes);
    Refuse(name.refusal, field);
    return std::string(name.bytes.begin(), name.bytes.end());
}

QString RecordNameShown(std::span<const std::uint8_t> bytes) { return QString::fromStdString(ShownRecordName(bytes)); }

QString RecordNameShown(const std::string& bytes)
{
    return RecordNameShown(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

QString CountedLabelShown(const std::string& bytes)
{
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char c : bytes) {
        // Through the unsigned byte, 0xE9 becomes U+00E9 even where char is signed. The bytes 41
        // 00 42 show as A, U+2400, B: one character for each byte.
        const auto b = static_cast<std::uint8_t>(c);
        out += b == 0 ? QChar(0x2400) : QChar(b);
    }
    return out;
}

std::optional<std::string> RecordNameOrTell(const QString& typed, const QString& field, std::size_t maxBytes,
                                            QWidget* parent)
{
    try {
        return RecordNameBytes(typed, field, maxBytes);
    } catch (const ConvertError& refused) {
        // Only a refused name ends here; other exceptions pass through. The empty optional means
        // the operator has been told, which differs from a valid empty name.
        ShowMessage(refused.message(), parent);
        return std::nullopt;
    }
}

std::optional<std::vector<std::uint8_t>> DvbNameOrTell(const QString& typed, const QString& field,
                                                       std::size_t maxBytes, std::span<const std::uint8_t> asRead,
                                                       QWidget* parent)
{
    try {
        return DvbNameBytes(typed, field, maxBytes, asRead);
    } catch (const ConvertError& refused) {
        ShowMessage(refused.message(), parent);
        return std::nullopt;
    }
}

namespace {

std::span<std::uint8_t> FieldSpan(void* field, std::size_t size) { return {static_cast<std::uint8_t*>(field), size}; }

// The result is a view into the field, not a copy, so it changes when the field is written.
std::span<const std::uint8_t> NameIn(const void* field, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(field), size);
    return bytes.first(DvbNameExtent(bytes));
}

}  // namespace

QString DvbFieldShown(const void* field, std::size_t size) { return DvbNameShown(NameIn(field, size)); }

void SetDvbField(void* field, std::size_t size, const QString& typed, const QString& fieldName, std::size_t maxBytes)
{
    const std::span<const std::uint8_t> read = NameIn(field, size);
    // The smaller limit keeps FillNameField from cutting an accepted name. The bytes as read go
    // along as a copy of their own.
    const std::vector<std::uint8_t> name =
        DvbNameBytes(typed, fieldName, std::min(maxBytes, size), std::vector<std::uint8_t>(read.begin(), read.end()));
    FillNameField(FieldSpan(field, size), name);
}

QString RecordFieldShown(const void* field, std::size_t size)
{
    return RecordNameShown(std::span(static_cast<const std::uint8_t*>(field), size));
}

void SetRecordField(void* field, std::size_t size, const QString& typed, const QString& fieldName,
                    std::size_t maxBytes)
{
    const std::span<const std::uint8_t> read(static_cast<const std::uint8_t*>(field), size);
    const auto named = static_cast<std::size_t>(std::find(read.begin(), read.end(), std::uint8_t(0)) - read.begin());
    // Without a NUL, named equals size. With size 8, maxBytes 7 and no NUL, named is 8, so even
    // unchanged text goes on to the encoder with limit 7.
    if (named <= maxBytes && typed == RecordNameShown(read))
        return;
    const std::string name = RecordNameBytes(typed, fieldName, std::min(maxBytes, size));
    FillNameField(FieldSpan(field, size), std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
}

void FillNameField(std::span<std::uint8_t> field, std::span<const std::uint8_t> name)
{
    // Zeroing comes first, so name must not lie inside field. A 3-byte name in 8 bytes leaves five
    // zeros; one of 8 or more fills the field with no closing NUL.
    std::fill(field.begin(), field.end(), std::uint8_t(0));
    std::copy_n(name.begin(), std::min(name.size(), field.size()), field.begin());
}

void FillNameField(std::span<char> field, const std::string& name)
{
    std::fill(field.begin(), field.end(), '\0');
    std::copy_n(name.begin(), std::min(name.size(), field.size()), field.begin());
}

}  // namespace vek
