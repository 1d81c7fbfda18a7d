/*
 * Turns a DS3 modulator configuration into file bytes and back, both directions taking the parts
 * in the same order. The program tables are copied as raw memory, so the file follows the layout
 * of ProgramTable, and ClearListedBeyond runs over them on both paths. Reading stops with nothing
 * at the first check that fails.
 */
#include "core/Ds3ModulatorFile.h"

#include "core/ByteCursor.h"

#include <cstring>

namespace vek {

namespace {

constexpr std::uint8_t kDs3FileMagic[kDs3FileHeadSize] = {'M', 'O', 'D', 'X', 0, 0, 0, 0};

void AppendDs3U32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    // Lowest byte first, whatever the machine's own order: 0x104 goes out as 04 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> BuildDs3ModulatorFile(const Ds3ModulatorFile& file)
{
    std::vector<std::uint8_t> out(std::begin(kDs3FileMagic), std::end(kDs3FileMagic));
    AppendBytes(out, file.qamBlock);
    const auto* tables = reinterpret_cast<const std::uint8_t*>(file.outputs.get());
    out.insert(out.end(), tables, tables + 2 * sizeof(ProgramTable));
    ClearListedBeyond(std::span(out).last(2 * sizeof(ProgramTable)));
    for (const std::vector<std::uint8_t>& section : file.pidPass) {
        // The length is not checked here: a list of more than 64 items, or one that ends inside an
        // item, makes a file that ParseDs3ModulatorFile refuses.
        AppendDs3U32(out, static_cast<std::uint32_t>(section.size()));
        out.insert(out.end(), section.begin(), section.end());
    }
    return out;
}

std::optional<Ds3ModulatorFile> ParseDs3ModulatorFile(std::span<const std::uint8_t> bytes)
{
    constexpr std::size_t kFixed = kDs3FileHeadSize + kDs3QamBlockSize + 2 * sizeof(ProgramTable);
    // The 8 is the two length words, so the shortest file has both lists empty. The test also
    // keeps the fixed-size copies below inside the buffer.
    if (bytes.size() < kFixed + 8 || bytes.size() > kDs3FileMaxSize)
        return std::nullopt;
    // The magic is "MODX"; the zero word after it is not checked.
    if (std::memcmp(bytes.data(), kDs3FileMagic, 4) != 0)
        return std::nullopt;
    Ds3ModulatorFile file;
    std::memcpy(file.qamBlock.data(), bytes.data() + kDs3FileHeadSize, kDs3QamBlockSize);
    std::memcpy(file.outputs.get(), bytes.data() + kDs3FileHeadSize + kDs3QamBlockSize, 2 * sizeof(ProgramTable));
    ClearListedBeyond(std::span(reinterpret_cast<std::uint8_t*>(file.outputs.get()), 2 * sizeof(ProgramTable)));
    for (int o = 0; o < 2; ++o)
        if (file.outputs[o].programCount > kMaxPrograms)
            return std::nullopt;
    std::size_t at = kFixed;
    for (std::vector<std::uint8_t>& section : file.pidPass) {
        if (bytes.size() - at < 4)
            return std::nullopt;
        const std::uint32_t n = std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
                                std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
        at += 4;
        // The subtraction cannot wrap, since at has moved only past bytes known to exist.
        if (n % kDs3PidPassItemSize != 0 || n > kDs3PidPassMaxItems * kDs3PidPassItemSize || n > bytes.size() - at)
            return std::nullopt;
        section.assign(bytes.begin() + long(at), bytes.begin() + long(at + n));
        at += n;
    }
    if (at != bytes.size())
        return std::nullopt;
    return file;
}

}  // namespace vek
