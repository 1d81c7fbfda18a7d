/*
 * Converts a NIT block between its fixed byte layout and IsdbNitBlock. Decoding works out the
 * needed size from the count byte, reads the header, then gives each 208-byte slice to the entry
 * decoder; one refused entry refuses the whole block. Encoding lays the header and entries over a
 * zeroed buffer of full size. The entry encoder and decoder must walk the same fields with the
 * same gaps, so a change to one needs the same change in the other.
 */
#include "core/IsdbNitBlock.h"

#include <algorithm>
#include <cstring>

namespace vek {

namespace {

// The last byte of the 108-byte header; the name ends at 103, and bytes 104 to 106 are neither
// read nor set.
constexpr std::size_t kIsdbNitCountAt = 107;
constexpr std::size_t kIsdbTsNameSize = 64;

}  // namespace

std::optional<std::size_t> IsdbNitBlockUsedSize(ReplyBytes bytes)
{
    if (bytes.size() < kIsdbNitHeaderSize)
        return std::nullopt;
    const std::size_t count = bytes[kIsdbNitCountAt];
    if (count > kMaxIsdbNitEntries)
        return std::nullopt;
    // Three entries need 108 + 3 * 208 = 732 bytes; the full 20 need 4268, the whole block.
    return kIsdbNitHeaderSize + count * kIsdbNitEntrySize;
}

std::optional<IsdbNitTsEntry> DecodeIsdbNitTsEntry(ReplyBytes bytes)
{
    ByteReader in(bytes);
    IsdbNitTsEntry e;
    e.transportStreamId = in.u16le();
    e.originalNetworkId = in.u16le();
    in.bytes(e.tsName, kIsdbTsNameSize);
    e.keyId = in.u8();
    e.transmissionTypeInfo = in.u8();
    e.xyCount = in.u8();
    in.skip(1);
    // All 32 slots are read whatever xyCount says, because the fields behind them sit at fixed
    // offsets. The frequencies below are treated alike.
    for (std::int16_t& xy : e.xy)
        xy = static_cast<std::int16_t>(in.u16le());
    e.terrestrialDeliveryUsed = in.u8();
    e.guardInterval = in.u8();
    e.areaCode = in.u16le();
    in.skip(2);
    e.transmissionMode = in.u8();
    e.frequencyCount = in.u8();
    for (std::uint32_t& f : e.frequenciesHz)
        f = in.u32le();
    // One ok() test covers all the reads above, so e must not be used before it.
    if (!in.ok() || e.xyCount > kMaxIsdbXyValues || e.frequencyCount > kMaxIsdbFrequencies)
        return std::nullopt;
    return e;
}

std::array<std::uint8_t, kIsdbNitEntrySize> EncodeIsdbNitTsEntry(const IsdbNitTsEntry& e)
{
    std::array<std::uint8_t, kIsdbNitEntrySize> out{};
    ByteWriter w(out.data(), out.size());
    w.u16le(e.transportStreamId);
    w.u16le(e.originalNetworkId);
    w.bytes(e.tsName, kIsdbTsNameSize);
    w.u8(e.keyId);
    w.u8(e.transmissionTypeInfo);
    // An excessive count is lowered to the array size here, as the decoder would refuse the entry
    // otherwise.
    w.u8(std::min<std::uint8_t>(e.xyCount, kMaxIsdbXyValues));
    w.u8(0);
    for (std::int16_t xy : e.xy)
        w.u16le(static_cast<std::uint16_t>(xy));
    w.u8(e.terrestrialDeliveryUsed);
    w.u8(e.guardInterval);
    w.u16le(e.areaCode);
    w.u16le(0);
    w.u8(e.transmissionMode);
    w.u8(std::min<std::uint8_t>(e.frequencyCount, kMaxIsdbFrequencies));
    for (std::uint32_t f : e.frequenciesHz)
        w.u32le(f);
    return out;
}

std::optional<IsdbNitBlock> DecodeIsdbNitBlock(ReplyBytes bytes)
{
    const std::optional<std::size_t> used = IsdbNitBlockUsedSize(bytes);
    if (!used || bytes.size() < *used)
        return std::nullopt;
    ByteReader in(bytes);
    IsdbNitBlock block;
    block.enabled = in.u8();
    block.version = in.u8();
    block.networkId = in.u16le();
    block.networkName.assign(kIsdbNetworkNameSize, '\0');
    in.bytes(block.networkName.data(), kIsdbNetworkNameSize);
    // For a name of zeros only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // string is erased.
    block.networkName.erase(block.networkName.find_last_not_of('\0') + 1);
    const std::size_t count = bytes[kIsdbNitCountAt];
    for (std::size_t i = 0; i < count; ++i) {
        const auto entry =
            DecodeIsdbNitTsEntry(bytes.subspan(kIsdbNitHeaderSize + i * kIsdbNitEntrySize, kIsdbNitEntrySize));
        if (!entry)
            return std::nullopt;
        block.entries.push_back(*entry);
    }
    return block;
}

std::optional<std::vector<std::uint8_t>> EncodeIsdbNitBlock(const IsdbNitBlock& block)
{
    if (block.entries.size() > kMaxIsdbNitEntries)
        return std::nullopt;
    // The zeros serve as padding for a short name and as the content of unused entries.
    std::vector<std::uint8_t> out(kIsdbNitBlockSize, 0);
    out[0] = block.enabled;
    out[1] = block.version;
    StoreUInt(&out[2], block.networkId, 2, ByteOrder::LittleEndian);
    // A name longer than 100 bytes is cut here without an error, unlike too many entries.
    std::memcpy(&out[4], block.networkName.data(), std::min(block.networkName.size(), kIsdbNetworkNameSize));
    out[kIsdbNitCountAt] = static_cast<std::uint8_t>(block.entries.size());
    for (std::size_t i = 0; i < block.entries.size(); ++i) {
        const auto entry = EncodeIsdbNitTsEntry(block.entries[i]);
        std::copy(entry.begin(), entry.end(), out.begin() + static_cast<std::ptrdiff_t>(kIsdbNitHeaderSize + i * kIsdbNitEntrySize));
    }
    return out;
}

}  // namespace vek
