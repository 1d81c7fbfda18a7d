#pragma once
// The single-output multiplexer's configuration file: a fixed image of
// 557,416 bytes ("MUL" LF), little-endian unless said otherwise.
//
//   0        magic 4D 55 4C 0A, then 4 zero bytes
//   8        the eight channel ProgramTables (60,932 bytes each)
//   487,464  the output CaSystemList (258 bytes), 6 bytes of nothing
//   487,728  output rate in Mbit/s, an IEEE 754 double
//   487,736  transport stream id (4 bytes)
//   487,740  SDT switch (1 byte), 3 bytes of nothing
//   487,744  8 records: length n (4 bytes), 512 bytes holding n bytes of the
//            channel's PID pass list as the unit returned it
//   491,872  length of the auxiliary block (4 bytes), 32,768 bytes of it
//   524,644  32,772 bytes of nothing
//
//   auto bytes = EncodeMuxConfigFile(image);
//   if (auto image = DecodeMuxConfigFile(bytes)) replay(*image);   // nullopt: not one
#include "core/ProgramRecords.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vek {

inline constexpr std::size_t kMuxConfigFileSize = 557416;
inline constexpr std::size_t kMuxConfigPidPassBytes = 512;
inline constexpr std::size_t kMuxConfigAuxBytes = 32768;

struct MuxConfigImage {
    MuxConfigImage();

    std::unique_ptr<std::array<ProgramTable, 8>> tables;  // channel 1 first
    CaSystemList outputCa{};
    double rateMbps = 0;
    std::uint32_t streamId = 0;
    std::uint8_t sdt = 0;
    std::array<std::vector<std::uint8_t>, 8> pidPass;  // at most 512 bytes each
    std::vector<std::uint8_t> aux;                     // at most 32,768 bytes
};

// Longer PID pass data and auxiliary blocks are cut to what the image holds.
std::vector<std::uint8_t> EncodeMuxConfigFile(const MuxConfigImage& image);
// nullopt unless the bytes are an image of the exact size with the magic,
// program counts of at most 128, records within their capacities, a CA list
// of at most its entries and lengths within 512 and 32,768.
// Whether bytes begin as an image does: a file that does and still does
// not decode is a damaged image, not some other file.
bool HasMuxConfigMagic(std::span<const std::uint8_t> bytes);
std::optional<MuxConfigImage> DecodeMuxConfigFile(std::span<const std::uint8_t> bytes);

}  // namespace vek
