#pragma once
// A typed name as the bytes of its field, or a ConvertError whose catalog
// text names the field: the handler stops there and nothing goes out.
#include "core/NameText.h"

#include <QString>

class QWidget;

#include <cstddef>
#include <optional>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vek {

// DVB service information text (network, service, provider names).
std::vector<std::uint8_t> DvbNameBytes(const QString& typed, const QString& field, std::size_t maxBytes,
                                       std::span<const std::uint8_t> asRead = {});
QString DvbNameShown(std::span<const std::uint8_t> bytes);

// A unit's own record text, one byte a character.
std::string RecordNameBytes(const QString& typed, const QString& field, std::size_t maxBytes);
QString RecordNameShown(std::span<const std::uint8_t> bytes);
QString RecordNameShown(const std::string& bytes);
// A label of a given length, every byte of it: a zero byte is part of the
// label and shows as the stand-in U+2400, so labels that differ show apart.
QString CountedLabelShown(const std::string& bytes);

// The same, telling a refusal through the message gate instead of throwing.
std::optional<std::string> RecordNameOrTell(const QString& typed, const QString& field, std::size_t maxBytes,
                                            QWidget* parent);
std::optional<std::vector<std::uint8_t>> DvbNameOrTell(const QString& typed, const QString& field,
                                                       std::size_t maxBytes, std::span<const std::uint8_t> asRead,
                                                       QWidget* parent);

// A fixed field of size bytes holding a name up to its first NUL: shown,
// and set from what the operator typed (the field itself is what was read).
// While the typed text is the one the field shows, the field stays as read,
// every byte of it, those behind a NUL inside too.
QString DvbFieldShown(const void* field, std::size_t size);
void SetDvbField(void* field, std::size_t size, const QString& typed, const QString& fieldName, std::size_t maxBytes);
QString RecordFieldShown(const void* field, std::size_t size);
void SetRecordField(void* field, std::size_t size, const QString& typed, const QString& fieldName,
                    std::size_t maxBytes);

// Copies name into a fixed field of size bytes, the rest zero-filled.
void FillNameField(std::span<std::uint8_t> field, std::span<const std::uint8_t> name);
void FillNameField(std::span<char> field, const std::string& name);

}  // namespace vek
