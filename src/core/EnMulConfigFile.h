#pragma once
// The encoder-multiplexer's configuration file: a fixed image of 490,316
// bytes. The magic 45 4E 4D 04, eight program tables as kept in memory (the
// output lists of channels 1 to 5, then three empty ones), the 268-byte
// parameter block, the on/off table's length word (least significant byte
// first) and its 640 bytes, six PID pass lists as kept in memory (channels 1
// to 6, the sixth empty), two zero bytes.
//
//   std::vector<u8> image = BuildEnMulConfigFile(file);
//   std::optional<EnMulConfigFile> read = ParseEnMulConfigFile(image);   // nullopt: refused whole
#include "core/PidPassTable.h"
#include "core/ProgramOnOff.h"
#include "core/ProgramRecords.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vek {

constexpr std::size_t kEnMulFileSize = 490316;
constexpr std::size_t kEnMulBlockSize = 268;
constexpr int kEnMulChannels = 5;
constexpr int kEnMulFileTables = 8;
constexpr int kEnMulFilePidPassLists = 6;
constexpr std::size_t kEnMulTablesAt = 4;
constexpr std::size_t kEnMulBlockAt = kEnMulTablesAt + kEnMulFileTables * sizeof(ProgramTable);
constexpr std::size_t kEnMulOnOffAt = kEnMulBlockAt + kEnMulBlockSize;
constexpr std::size_t kEnMulPidPassAt = kEnMulOnOffAt + 2 + kOnOffBytes;
static_assert(kEnMulPidPassAt + kEnMulFilePidPassLists * sizeof(PidPassList) + 2 == kEnMulFileSize);

struct EnMulConfigFile {
    // Output channels 1 to 5; 300 kB, so kept on the heap.
    std::unique_ptr<ProgramTable[]> outputs = std::make_unique<ProgramTable[]>(kEnMulChannels);
    std::array<std::uint8_t, kEnMulBlockSize> block{};
    ProgramOnOff onOff;
    std::array<PidPassList, kEnMulChannels> pidPass{};  // channels 1 to 5
};

std::vector<std::uint8_t> BuildEnMulConfigFile(const EnMulConfigFile& file);

// nullopt for a file of another size or magic, an on/off length above 640,
// a table of more than 128 programs or a program of more than 32 streams,
// or a PID pass list of more than 64 items: a bad file is refused whole.
std::optional<EnMulConfigFile> ParseEnMulConfigFile(std::span<const std::uint8_t> bytes);

}  // namespace vek
