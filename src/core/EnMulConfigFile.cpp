/*
 * Writes and reads a configuration file of one fixed size, in which each part has its own offset.
 * The program tables and PID pass lists are copied as raw memory, so the file follows their
 * layout, and ClearListedBeyond runs over the tables on both paths. Reading checks the counts and
 * the length it takes from the file before it hands out the result.
 */
#include "core/EnMulConfigFile.h"

#include <cstring>

namespace vek {

namespace {

constexpr std::uint8_t kEnMulMagic[4] = {0x45, 0x4E, 0x4D, 0x04};

// The program count has to be tested first, since the loop indexes programs with it. Stream counts
// are tested only for the programs listed.
bool EnMulTableFits(const ProgramTable& table)
{
    if (table.programCount > kMaxPrograms)
        return false;
    for (std::uint32_t i = 0; i < table.programCount; ++i)
        if (table.programs[i].streamCount > kMaxStreams)
            return false;
    return true;
}

}  // namespace

std::vector<std::uint8_t> BuildEnMulConfigFile(const EnMulConfigFile& file)
{
    // Filled with zeros, so a byte that no part covers is written as 0.
    std::vector<std::uint8_t> out(kEnMulFileSize, 0);
    std::memcpy(out.data(), kEnMulMagic, sizeof kEnMulMagic);
    std::memcpy(out.data() + kEnMulTablesAt, file.outputs.get(), kEnMulChannels * sizeof(ProgramTable));
    ClearListedBeyond(std::span(out).subspan(kEnMulTablesAt, kEnMulChannels * sizeof(ProgramTable)));
    std::memcpy(out.data() + kEnMulBlockAt, file.block.data(), kEnMulBlockSize);
    // Low byte first: a length of 0x0102 is stored as 02 01.
    out[kEnMulOnOffAt] = static_cast<std::uint8_t>(file.onOff.length & 0xFF);
    out[kEnMulOnOffAt + 1] = static_cast<std::uint8_t>(file.onOff.length >> 8);
    std::memcpy(out.data() + kEnMulOnOffAt + 2, file.onOff.table.data(), kOnOffBytes);
    std::memcpy(out.data() + kEnMulPidPassAt, file.pidPass.data(), kEnMulChannels * sizeof(PidPassList));
    return out;
}

std::optional<EnMulConfigFile> ParseEnMulConfigFile(std::span<const std::uint8_t> bytes)
{
    // The exact size is tested before anything is read, which keeps the copies from fixed offsets
    // inside the buffer.
    if (bytes.size() != kEnMulFileSize || std::memcmp(bytes.data(), kEnMulMagic, sizeof kEnMulMagic) != 0)
        return std::nullopt;
    EnMulConfigFile file;
    std::memcpy(file.outputs.get(), bytes.data() + kEnMulTablesAt, kEnMulChannels * sizeof(ProgramTable));
    ClearListedBeyond(
        std::span(reinterpret_cast<std::uint8_t*>(file.outputs.get()), kEnMulChannels * sizeof(ProgramTable)));
    for (int c = 0; c < kEnMulChannels; ++c)
        if (!EnMulTableFits(file.outputs[c]))
            return std::nullopt;
    std::memcpy(file.block.data(), bytes.data() + kEnMulBlockAt, kEnMulBlockSize);
    file.onOff.length = static_cast<std::uint16_t>(bytes[kEnMulOnOffAt] | bytes[kEnMulOnOffAt + 1] << 8);
    if (file.onOff.length > kOnOffBytes)
        return std::nullopt;
    std::memcpy(file.onOff.table.data(), bytes.data() + kEnMulOnOffAt + 2, kOnOffBytes);
    std::memcpy(file.pidPass.data(), bytes.data() + kEnMulPidPassAt, kEnMulChannels * sizeof(PidPassList));
    // A count comes straight from the file's bytes, so a negative one is possible and is refused
    // too.
    for (const PidPassList& list : file.pidPass)
        if (list.count < 0 || list.count > kMaxPidPassItems)
            return std::nullopt;
    return file;
}

}  // namespace vek
