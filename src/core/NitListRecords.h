#pragma once
// The row records of the NIT list files of the multiplexer pages: per list
// row its caption, "d", each sub-item text followed by CR LF, "d"; after the
// last row the end mark "r". The single-output multiplexer's file holds them
// at offset 12 of 4,107 bytes, the teletext multiplexer's at 13 of 4,368.
//
//   auto bytes = EncodeNitListRecords(rows, 4095);   // end mark included; nullopt: too long
//   auto rows = DecodeNitListRecords(std::span(file).subspan(12));   // nullopt: damaged
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vek {

struct NitListRecord {
    std::string caption;
    std::vector<std::string> items;
    bool operator==(const NitListRecord&) const = default;
};

// The records and the end mark; nullopt when they need more than capacity
// bytes (end mark included) or a text carries a separator ("d", "r", CR, LF) that would split it.
std::optional<std::vector<std::uint8_t>> EncodeNitListRecords(const std::vector<NitListRecord>& rows,
                                                              std::size_t capacity);
// The records up to the end mark; nullopt when the bytes end first or a
// record is malformed.
std::optional<std::vector<NitListRecord>> DecodeNitListRecords(std::span<const std::uint8_t> bytes);

// The records of a list file image: placed at recordsAt, the byte before
// them the content length + 1 (low 8 bits), in at most capacity bytes (end
// mark included); false, file untouched, when they do not fit.
bool PutNitListRecords(const std::vector<NitListRecord>& rows, std::span<std::uint8_t> file, std::size_t recordsAt,
                       std::size_t capacity);
// Rows of the records at recordsAt whose end mark lies within capacity bytes
// and whose records all carry `items` sub-items; nullopt otherwise.
std::optional<std::vector<NitListRecord>> TakeNitListRecords(std::span<const std::uint8_t> file, std::size_t recordsAt,
                                                             std::size_t capacity, std::size_t items);

// The single-output multiplexer's list file: 4,107 bytes, byte 11 the
// content length + 1 (low 8 bits), the records from byte 12.
inline constexpr std::size_t kNitListFileSize = 4107;
inline constexpr std::size_t kNitListFileRecordsAt = 12;
inline constexpr std::size_t kNitListFileCapacity = kNitListFileSize - kNitListFileRecordsAt - 1;  // 4,094 + "r"

std::optional<std::vector<std::uint8_t>> EncodeNitListFile(const std::vector<NitListRecord>& rows);
// Rows of a file of exactly the file's size whose records all carry
// `items` sub-items; nullopt otherwise.
std::optional<std::vector<NitListRecord>> DecodeNitListFile(std::span<const std::uint8_t> file, std::size_t items);

}  // namespace vek
