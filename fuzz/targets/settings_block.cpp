// The settings block "Info.bin". Rules: the fields stay within their limits,
// the old device list never outgrows the count, the block written reads back
// as the same block (decoding is a fixed point after one write), and a file
// that reads whole is no longer than a block and, held whole, gives every
// listed entry.
#include "FuzzSupport.h"
#include "shell/settings/SettingsBlock.h"

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const std::span<const std::uint8_t> file(data, size);
    const SettingsBlock block = SettingsBlockFromFile(file);
    FUZZ_CHECK(block.title.size() < SettingsBlock::kTitleField);
    FUZZ_CHECK(block.logoPath.size() < SettingsBlock::kLogoField);
    FUZZ_CHECK(block.deviceCount() <= SettingsBlock::kMaxDevices);

    const std::vector<LegacyDevice> devices = LegacyDeviceList(block);
    FUZZ_CHECK(devices.size() <= block.deviceCount());
    for (const LegacyDevice& d : devices) {
        FUZZ_CHECK(d.ip.size() < SettingsBlock::kAreaSize && d.name.size() < SettingsBlock::kAreaSize);
        if (d.kind == SettingsBlock::kFreqPointKind)
            FUZZ_CHECK(d.ip.empty());
    }

    if (SettingsFileReadsWhole(file)) {
        FUZZ_CHECK(size <= SettingsBlock::kSize);
        if (size == SettingsBlock::kSize)
            FUZZ_CHECK(devices.size() == block.deviceCount());
    }

    const auto image = block.encode();
    const SettingsBlock back = SettingsBlock::decode(image);
    FUZZ_CHECK(back.encode() == image);
    FUZZ_CHECK(back.title == block.title && back.logoPath == block.logoPath && back.count == block.count);
    // A whole block reads as itself: nothing but the text fields' tails is lost.
    if (size >= SettingsBlock::kSize)
        FUZZ_CHECK(SettingsBlock::decode(file).encode() == image);
    return 0;
}
