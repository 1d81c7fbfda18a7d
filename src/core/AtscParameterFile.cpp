/*
 * Converts between the parameter block and its file form; encoding and decoding share the magic
 * and sizes, so a decoded file gives back the block that was encoded.
 */
#include "core/AtscParameterFile.h"

#include <algorithm>

namespace vek {

std::vector<std::uint8_t> EncodeAtscParameterFile(std::span<const std::uint8_t, kAtscBlockSize> block)
{
    std::vector<std::uint8_t> file;
    file.reserve(kAtscFileSize);
    // Lowest byte first: 45 4E 43 35.
    for (int shift = 0; shift < 32; shift += 8)
        file.push_back(static_cast<std::uint8_t>(kAtscFileMagic >> shift));
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

std::optional<std::array<std::uint8_t, kAtscBlockSize>> DecodeAtscParameterFile(std::span<const std::uint8_t> file)
{
    // The exact length makes the magic readable and the copy below fill the block without running
    // past it.
    if (file.size() != kAtscFileSize)
        return std::nullopt;
    const std::uint32_t magic = static_cast<std::uint32_t>(file[0]) | static_cast<std::uint32_t>(file[1]) << 8 |
                                static_cast<std::uint32_t>(file[2]) << 16 | static_cast<std::uint32_t>(file[3]) << 24;
    if (magic != kAtscFileMagic)
        return std::nullopt;
    std::array<std::uint8_t, kAtscBlockSize> block{};
    std::copy(file.begin() + 4, file.end(), block.begin());
    return block;
}

}  // namespace vek
