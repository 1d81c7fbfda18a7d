#pragma once
// The fields of a CA descriptor (tag 0x09) kept as a PMT descriptor item:
// data bytes 0-1 CA_system_ID, bytes 2-3 three reserved bits and the 13-bit
// CA_PID, then the private data.
#include "core/PsiSections.h"

#include <cstdint>
#include <span>

namespace vek {

constexpr std::uint8_t kCaDescriptorTag = 0x09;

std::uint16_t CaSystemIdOf(const TTSDescItem& item);
std::uint16_t CaPidOf(const TTSDescItem& item);
std::span<const std::uint8_t> CaPrivateDataOf(const TTSDescItem& item);

// Writes tag, CA_system_ID, CA_PID (keeping the three bits above it as they
// are in the item), private data and length = private bytes + 4. False, with
// the item unchanged, when the private data would wrap the length byte.
bool SetCaFields(TTSDescItem& item, std::uint8_t tag, std::uint16_t caSystemId, std::uint16_t caPid,
                 std::span<const std::uint8_t> privateData);

}  // namespace vek
