/*
 * Turns a MuxConfigImage into the fixed-size file image and back. Both directions work from one
 * chain of offsets, so a field moved for one moves for the other. The tables, the CA list and the
 * rate are copied in their in-memory layout, while lengths and the stream id are built byte by
 * byte. Encoding cuts oversized lists to fit; decoding refuses the whole file at the first count
 * or length out of range.
 */
#include "core/MuxConfigFile.h"

#include <algorithm>
#include <cstring>

namespace vek {

namespace {

constexpr std::uint8_t kMuxConfigMagic[4] = {'M', 'U', 'L', '\n'};
constexpr std::size_t kMuxConfigTablesAt = 8;
// Each offset adds to the one before it, so a size changed here shifts everything behind it.
constexpr std::size_t kMuxConfigCaAt = kMuxConfigTablesAt + 8 * sizeof(ProgramTable);  // 487,464
constexpr std::size_t kMuxConfigRateAt = kMuxConfigCaAt + sizeof(CaSystemList) + 6;    // 487,728
constexpr std::size_t kMuxConfigStreamIdAt = kMuxConfigRateAt + 8;
constexpr std::size_t kMuxConfigSdtAt = kMuxConfigStreamIdAt + 4;
constexpr std::size_t kMuxConfigPidPassAt = kMuxConfigSdtAt + 4;  // 487,744
constexpr std::size_t kMuxConfigPidPassRecord = 4 + kMuxConfigPidPassBytes;
constexpr std::size_t kMuxConfigAuxAt = kMuxConfigPidPassAt + 8 * kMuxConfigPidPassRecord;  // 491,872
// 491,872 + 4 + 32,768 + 32,772 = 557,416. A ProgramTable or CaSystemList that changes size stops
// the build here instead of silently changing the file format.
static_assert(kMuxConfigAuxAt + 4 + kMuxConfigAuxBytes + 32772 == kMuxConfigFileSize);

// Low byte first whatever the host's order: 512 goes out as 00 02 00 00. The caller makes sure
// four bytes exist at the offset.
void PutMuxConfigU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + std::size_t(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Starts at the highest byte and shifts it up, undoing PutMuxConfigU32. There is no bounds check,
// so the file size must have been tested before.
std::uint32_t GetMuxConfigU32(std::span<const std::uint8_t> in, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | in[at + std::size_t(i)];
    return v;
}

// Both counts must fit their arrays and the name must end inside its field; memchr looks no
// further than the field itself.
bool MuxConfigRecordSound(const ProgramRecord& r)
{
    return r.streamCount <= kMaxStreams && r.ecmPidCount <= kMaxEcmPids &&
           std::memchr(r.name, 0, sizeof(r.name)) != nullptr;
}

}  // namespace

// The tables take 487,456 bytes, so they live on the heap. A moved-from image has no tables left
// and must not be encoded.
MuxConfigImage::MuxConfigImage() : tables(std::make_unique<std::array<ProgramTable, 8>>())
{
    std::memset(tables.get(), 0, sizeof(*tables));
}

std::vector<std::uint8_t> EncodeMuxConfigFile(const MuxConfigImage& image)
{
    // Starting from zeros leaves the gaps and the unused tail of each block zero.
    std::vector<std::uint8_t> out(kMuxConfigFileSize, 0);
    std::copy(std::begin(kMuxConfigMagic), std::end(kMuxConfigMagic), out.begin());
    std::memcpy(out.data() + kMuxConfigTablesAt, image.tables.get(), sizeof(*image.tables));
    // Runs on the copy in out; the caller's image stays as it is.
    ClearListedBeyond(std::span(out).subspan(kMuxConfigTablesAt, sizeof(*image.tables)));
    std::memcpy(out.data() + kMuxConfigCaAt, &image.outputCa, sizeof(CaSystemList));
    std::memcpy(out.data() + kMuxConfigRateAt, &image.rateMbps, sizeof(double));
    PutMuxConfigU32(out, kMuxConfigStreamIdAt, image.streamId);
    out[kMuxConfigSdtAt] = image.sdt;
    for (std::size_t ch = 0; ch < image.pidPass.size(); ++ch) {
        const std::size_t at = kMuxConfigPidPassAt + ch * kMuxConfigPidPassRecord;
        // The stored length is the cut one: 600 bytes go out as length 512 and the first 512
        // bytes, which the decoder accepts.
        const std::size_t n = std::min(image.pidPass[ch].size(), kMuxConfigPidPassBytes);
        PutMuxConfigU32(out, at, std::uint32_t(n));
        std::copy_n(image.pidPass[ch].begin(), n, out.begin() + std::ptrdiff_t(at + 4));
    }
    const std::size_t aux = std::min(image.aux.size(), kMuxConfigAuxBytes);
    PutMuxConfigU32(out, kMuxConfigAuxAt, std::uint32_t(aux));
    std::copy_n(image.aux.begin(), aux, out.begin() + std::ptrdiff_t(kMuxConfigAuxAt + 4));
    return out;
}

bool HasMuxConfigMagic(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= std::size(kMuxConfigMagic) &&
           std::equal(std::begin(kMuxConfigMagic), std::end(kMuxConfigMagic), bytes.begin());
}

std::optional<MuxConfigImage> DecodeMuxConfigFile(std::span<const std::uint8_t> bytes)
{
    // The exact size is tested first; every fixed offset read below relies on it.
    if (bytes.size() != kMuxConfigFileSize || !std::equal(std::begin(kMuxConfigMagic), std::end(kMuxConfigMagic), bytes.begin()))
        return std::nullopt;
    MuxConfigImage image;
    std::memcpy(image.tables.get(), bytes.data() + kMuxConfigTablesAt, sizeof(*image.tables));
    ClearListedBeyond(std::span(reinterpret_cast<std::uint8_t*>(image.tables.get()), sizeof(*image.tables)));
    // programCount is tested before the records are walked, since all_of would otherwise run past
    // the array.
    for (const ProgramTable& t : *image.tables)
        if (t.programCount > kMaxPrograms ||
            !std::all_of(t.programs, t.programs + t.programCount, MuxConfigRecordSound))
            return std::nullopt;
    std::memcpy(&image.outputCa, bytes.data() + kMuxConfigCaAt, sizeof(CaSystemList));
    if (image.outputCa.count > kMaxCaEntries)
        return std::nullopt;
    std::memcpy(&image.rateMbps, bytes.data() + kMuxConfigRateAt, sizeof(double));
    image.streamId = GetMuxConfigU32(bytes, kMuxConfigStreamIdAt);
    image.sdt = bytes[kMuxConfigSdtAt];
    for (std::size_t ch = 0; ch < image.pidPass.size(); ++ch) {
        const std::size_t at = kMuxConfigPidPassAt + ch * kMuxConfigPidPassRecord;
        const std::uint32_t n = GetMuxConfigU32(bytes, at);
        // Without this limit a damaged length would read into the next channel's record or past
        // the file.
        if (n > kMuxConfigPidPassBytes)
            return std::nullopt;
        image.pidPass[ch].assign(bytes.begin() + std::ptrdiff_t(at + 4), bytes.begin() + std::ptrdiff_t(at + 4 + n));
    }
    const std::uint32_t aux = GetMuxConfigU32(bytes, kMuxConfigAuxAt);
    if (aux > kMuxConfigAuxBytes)
        return std::nullopt;
    image.aux.assign(bytes.begin() + std::ptrdiff_t(kMuxConfigAuxAt + 4), bytes.begin() + std::ptrdiff_t(kMuxConfigAuxAt + 4 + aux));
    return image;
}

}  // namespace vek
