#pragma once
// The teletext multiplexer's NIT list file: 4,368 bytes, the list's row
// records from byte 13 (byte 12 the content length + 1, low 8 bits), then
// the sheet's texts, each in a 64-byte field closed by a zero byte, and the
// private-descriptor check box.
//
//   auto bytes = EncodeTeleNitListFile(list);        // nullopt: rows or a text do not fit
//   auto list = DecodeTeleNitListFile(file, 4);      // nullopt: not such a file
#include "core/NitListRecords.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vek {

inline constexpr std::size_t kTeleNitListFileSize = 4368;
// The records and their end mark end before the first text field.
inline constexpr std::size_t kTeleNitListRecordsAt = 13;
inline constexpr std::size_t kTeleNitListCapacity = 4108 - kTeleNitListRecordsAt;
// Characters a text field keeps: its zero byte takes the 64th.
inline constexpr std::size_t kTeleNitTextMax = 63;

struct TeleNitList {
    std::vector<NitListRecord> rows;
    std::string networkId;    // Edit119
    std::string name;         // Edit120
    bool privateOn = false;   // CheckBox10
    std::string privateData;  // Edit121, hexadecimal text
    std::string privateTag;   // Edit122, hexadecimal text
    bool operator==(const TeleNitList&) const = default;
};

// nullopt when the records need more than their room or a text is longer
// than kTeleNitTextMax bytes or carries a zero byte.
std::optional<std::vector<std::uint8_t>> EncodeTeleNitListFile(const TeleNitList& list);
// nullopt unless the file has exactly its size, every text field its zero
// byte, the records their end mark before byte 4108, and every row `items`
// sub-items.
std::optional<TeleNitList> DecodeTeleNitListFile(std::span<const std::uint8_t> file, std::size_t items);

}  // namespace vek
