#pragma once
// The DS3 QAM modulator's configuration file: "MODX" and four zero bytes,
// the 16-byte QAM block, the program tables of output channels 1 and 2 as
// kept in memory, then for each PID pass list (input 1, then input 2) a
// little-endian u32 length n and n bytes of 4-byte items {old PID, new PID}.
//
//   std::vector<u8> bytes = BuildDs3ModulatorFile(file);
//   std::optional<Ds3ModulatorFile> read = ParseDs3ModulatorFile(bytes);   // nullopt: damaged
#include "core/ProgramRecords.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vek {

constexpr std::size_t kDs3QamBlockSize = 16;
constexpr std::size_t kDs3FileHeadSize = 8;
constexpr std::size_t kDs3PidPassItemSize = 4;
constexpr std::size_t kDs3PidPassMaxItems = 64;
// The largest file the reader takes: both sections full.
constexpr std::size_t kDs3FileMaxSize =
    kDs3FileHeadSize + kDs3QamBlockSize + 2 * sizeof(ProgramTable) + 2 * (4 + kDs3PidPassMaxItems * kDs3PidPassItemSize);

struct Ds3ModulatorFile {
    std::array<std::uint8_t, kDs3QamBlockSize> qamBlock{};
    // Output channels 1 and 2; 120 kB, so kept on the heap.
    std::unique_ptr<ProgramTable[]> outputs = std::make_unique<ProgramTable[]>(2);
    // PID pass items of inputs 1 and 2, 4 bytes each, without a count.
    std::array<std::vector<std::uint8_t>, 2> pidPass;
};

std::vector<std::uint8_t> BuildDs3ModulatorFile(const Ds3ModulatorFile& file);

// nullopt for a file that is short, long, without the magic, with a table
// count above 128, or with a section that is no whole number of items,
// holds more than 64 items or runs past the end.
std::optional<Ds3ModulatorFile> ParseDs3ModulatorFile(std::span<const std::uint8_t> bytes);

}  // namespace vek
