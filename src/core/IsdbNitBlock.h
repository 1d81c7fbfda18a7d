#pragma once
// The per-output NIT of the ISDB-T remultiplexer as the unit keeps it: one
// 4268-byte block (numbers little-endian) with up to 20 transport-stream
// entries of 208 bytes. Decoding refuses what the block cannot hold (more
// than 20 entries, 32 XY values or 16 frequencies) instead of reading past
// its records.
#include "core/ByteCursor.h"
#include "core/IsdbNitTsEntry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vek {

constexpr std::size_t kIsdbNitBlockSize = 4268;
constexpr std::size_t kIsdbNitEntrySize = 208;
constexpr std::size_t kIsdbNitHeaderSize = 108;
constexpr int kMaxIsdbNitEntries = 20;
constexpr std::size_t kIsdbNetworkNameSize = 100;

struct IsdbNitBlock {
    std::uint8_t enabled = 0;  // as the unit keeps it: any value but 0 sends the NIT
    std::uint8_t version = 0;
    std::uint16_t networkId = 0;
    // The field's bytes up to its last non-zero one, those behind a zero
    // inside it too; at most 100 go out, with no terminator when all are used.
    std::string networkName;
    std::vector<IsdbNitTsEntry> entries;  // at most 20
};

// Bytes the block needs to hold its header and its announced entries;
// nullopt when the header is short or announces more than 20.
std::optional<std::size_t> IsdbNitBlockUsedSize(ReplyBytes bytes);

// The block from the first bytes of a read: the header and its n entries
// must be there (the rest may be missing); nullopt otherwise or for an
// entry that claims more values than it holds.
std::optional<IsdbNitBlock> DecodeIsdbNitBlock(ReplyBytes bytes);
// The whole 4268 bytes; nullopt for more than 20 entries.
std::optional<std::vector<std::uint8_t>> EncodeIsdbNitBlock(const IsdbNitBlock& block);

std::optional<IsdbNitTsEntry> DecodeIsdbNitTsEntry(ReplyBytes bytes);
std::array<std::uint8_t, kIsdbNitEntrySize> EncodeIsdbNitTsEntry(const IsdbNitTsEntry& entry);

}  // namespace vek
