/*
 * Reads and rewrites the CA fields directly in the item's data bytes; the private data comes back
 * as a view into the item, valid only while the item lives.
 */
#include "core/CaDescriptor.h"

#include <algorithm>

namespace vek {

std::uint16_t CaSystemIdOf(const TTSDescItem& item)
{
    return static_cast<std::uint16_t>((item.data[0] << 8) | item.data[1]);
}

std::uint16_t CaPidOf(const TTSDescItem& item)
{
    // Bytes E1 23 give 0xE123, and the mask leaves PID 0x0123.
    return static_cast<std::uint16_t>(((item.data[2] << 8) | item.data[3]) & 0x1FFF);
}

std::span<const std::uint8_t> CaPrivateDataOf(const TTSDescItem& item)
{
    // A length under 4 yields an empty span instead of a wrapped size.
    const std::size_t n = item.length > 4 ? item.length - 4u : 0u;
    return {item.data + 4, n};
}

bool SetCaFields(TTSDescItem& item, std::uint8_t tag, std::uint16_t caSystemId, std::uint16_t caPid,
                 std::span<const std::uint8_t> privateData)
{
    if (privateData.size() > kMaxCaPrivateData)
        return false;
    item.tag = tag;
    item.data[0] = static_cast<std::uint8_t>(caSystemId >> 8);
    item.data[1] = static_cast<std::uint8_t>(caSystemId);
    // With E0 stored and PID 0x0123, this byte becomes E1.
    item.data[2] = static_cast<std::uint8_t>((item.data[2] & 0xE0) | ((caPid >> 8) & 0x1F));
    item.data[3] = static_cast<std::uint8_t>(caPid);
    std::copy(privateData.begin(), privateData.end(), item.data + 4);
    item.length = static_cast<std::uint8_t>(privateData.size() + 4);
    return true;
}

}  // namespace vek
