#pragma once
// The stand-alone scrambler's configuration file: the datagrams that put a
// unit back as it was, recorded when it was saved. All numbers little-endian:
//
//   u32 magic 0x68848602 (02 86 84 68), then records {u32 length, datagram}:
//   first the configuration write (47 F 04 + block), then the access-criteria
//   table's write datagrams (47 F 06 ...), one per datagram of its read.
//
//   std::vector<u8> image = BuildScramblerFile(records);
//   if (auto records = ParseScramblerFile(image)) ...send each...   // nullopt: send nothing
#include "core/ByteCursor.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vek {

inline constexpr std::uint32_t kScramblerFileMagic = 0x68848602;
// The reader's datagram buffer: a saved record is never longer.
inline constexpr std::size_t kScramblerFileRecordLimit = 1024;

using ScramblerFileRecord = std::vector<std::uint8_t>;

std::vector<std::uint8_t> BuildScramblerFile(std::span<const ScramblerFileRecord> records);

// The records in order; nullopt for another magic, a record empty or longer
// than kScramblerFileRecordLimit, or a file that ends inside a record: a
// damaged file is refused whole, before anything reaches the unit.
std::optional<std::vector<ScramblerFileRecord>> ParseScramblerFile(ReplyBytes file);

// A read reply turned into the write that gives the unit the same: byte 2
// (the command) replaced. The reply must hold at least three bytes.
ScramblerFileRecord ScramblerWriteOf(ReplyBytes reply, std::uint8_t writeCommand);

}  // namespace vek
