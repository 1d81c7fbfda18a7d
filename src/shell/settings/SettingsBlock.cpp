#include "shell/settings/SettingsBlock.h"

#include "core/ByteCursor.h"
#include "shell/tree/FieldText.h"

#include <algorithm>

namespace vek {

SettingsBlock SettingsBlock::decode(std::span<const std::uint8_t> bytes)
{
    std::array<std::uint8_t, kSize> image{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), kSize), image.begin());
    ByteReader in(image);
    SettingsBlock b;
    b.count = static_cast<std::int32_t>(in.u32le());
    for (auto& k : b.kinds)
        k = static_cast<std::int32_t>(in.u32le());
    in.bytes(b.ipArea.data(), b.ipArea.size());
    in.bytes(b.nameArea.data(), b.nameArea.size());
    b.setTitle(in.fixedText(kTitleField));
    b.setLogoPath(in.fixedText(kLogoField));
    for (auto& p : b.ports)
        p = static_cast<std::int32_t>(in.u32le());
    return b;
}

std::array<std::uint8_t, SettingsBlock::kSize> SettingsBlock::encode() const
{
    std::array<std::uint8_t, kSize> image{};
    ByteWriter out(image);
    out.u32le(static_cast<std::uint32_t>(count));
    for (std::int32_t k : kinds)
        out.u32le(static_cast<std::uint32_t>(k));
    out.bytes(ipArea.data(), ipArea.size());
    out.bytes(nameArea.data(), nameArea.size());
    out.fixedText(title, kTitleField);
    out.fixedText(logoPath, kLogoField);
    for (std::int32_t p : ports)
        out.u32le(static_cast<std::uint32_t>(p));
    return image;
}

namespace {

// Where the areas and the text fields lie in the block.
constexpr std::size_t kIpAreaAt = 4 + 4 * SettingsBlock::kMaxDevices;
constexpr std::size_t kNameAreaAt = kIpAreaAt + SettingsBlock::kAreaSize;
constexpr std::size_t kTitleAt = kNameAreaAt + SettingsBlock::kAreaSize;
constexpr std::size_t kLogoAt = kTitleAt + SettingsBlock::kTitleField;
constexpr std::size_t kPortsAt = kLogoAt + SettingsBlock::kLogoField;

// Takes the next text of an area: everything up to the next separator, which
// is skipped. False when the area holds no further separator.
bool NextAreaText(std::span<const std::uint8_t> area, std::size_t& pos, std::string& text)
{
    const auto begin = area.begin() + static_cast<std::ptrdiff_t>(std::min(pos, area.size()));
    const auto sep = std::find(begin, area.end(), SettingsBlock::kSeparator);
    if (sep == area.end())
        return false;
    text.assign(begin, sep);
    pos = static_cast<std::size_t>(sep - area.begin()) + 1;
    return true;
}

// The old device list as far as it reads; whole when every listed entry was
// read.
struct LegacyListRead {
    std::vector<LegacyDevice> devices;
    bool whole = true;
};

LegacyListRead ReadLegacyList(const SettingsBlock& block)
{
    LegacyListRead read;
    std::size_t ipPos = 0;
    std::size_t namePos = 0;
    for (std::size_t i = 0; i < block.deviceCount(); ++i) {
        LegacyDevice d;
        d.kind = static_cast<std::uint8_t>(block.kinds[i] & 0xFF);
        d.port = block.ports[i];
        if ((d.kind != SettingsBlock::kFreqPointKind && !NextAreaText(block.ipArea, ipPos, d.ip)) ||
            !NextAreaText(block.nameArea, namePos, d.name)) {
            read.whole = false;
            break;
        }
        read.devices.push_back(std::move(d));
    }
    return read;
}

}  // namespace

void SettingsBlock::setTitle(const std::string& text) { title = CutToField(text, kTitleField - 1); }

void SettingsBlock::setLogoPath(const std::string& text)
{
    logoPath = CutToField(text, kLogoField - 1);
}

std::size_t SettingsBlock::deviceCount() const
{
    return static_cast<std::size_t>(std::clamp<std::int32_t>(count, 0, kMaxDevices));
}

std::vector<LegacyDevice> LegacyDeviceList(const SettingsBlock& block) { return ReadLegacyList(block).devices; }

bool SettingsFileReadsWhole(std::span<const std::uint8_t> file)
{
    if (file.size() > SettingsBlock::kSize)
        return false;
    const auto holds = [&](std::size_t end) { return file.size() >= end; };
    // A text field the file holds whole holds its NUL too; else the next
    // write of the field would cut its last character.
    const auto ends = [&](std::size_t at, std::size_t size) {
        if (!holds(at + size))
            return true;
        const auto field = file.subspan(at, size);
        return std::find(field.begin(), field.end(), std::uint8_t{0}) != field.end();
    };
    if (!ends(kTitleAt, SettingsBlock::kTitleField) || !ends(kLogoAt, SettingsBlock::kLogoField))
        return false;
    // A file that ends inside the port field was cut: the ports it holds
    // would give way to the short form's port 1000.
    if (file.size() < SettingsBlock::kSize && holds(kPortsAt + 1))
        return false;
    const SettingsBlock block = SettingsBlockFromFile(file);
    if (holds(4) && (block.count < 0 || block.count > static_cast<std::int32_t>(SettingsBlock::kMaxDevices)))
        return false;
    // Every listed entry reads, or the file ends before the list's texts
    // begin, as the short form does. A file cut among the texts loses the
    // entries past the cut with the next write of the block.
    return ReadLegacyList(block).whole || !holds(kIpAreaAt + 1);
}

SettingsBlock SettingsBlockFromFile(std::span<const std::uint8_t> file)
{
    SettingsBlock defaults;
    defaults.ports.fill(SettingsBlock::kDefaultPort);
    std::array<std::uint8_t, SettingsBlock::kSize> image = defaults.encode();
    std::copy_n(file.begin(), std::min(file.size(), image.size()), image.begin());
    SettingsBlock block = SettingsBlock::decode(image);
    if (file.size() < SettingsBlock::kSize) {
        for (std::size_t i = 0; i < block.deviceCount(); ++i)
            if (block.kinds[i] == 1 || block.kinds[i] == 9)
                block.ports[i] = SettingsBlock::kFirstGenerationPort;
    }
    return block;
}

SettingsBlock SettingsBlockForClose(const std::string& title, const std::string& logoPath)
{
    SettingsBlock block;
    block.setTitle(title);
    block.setLogoPath(logoPath);
    return block;
}

}  // namespace vek
