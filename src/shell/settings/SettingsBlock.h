#pragma once
// The main window's settings block: 5672 bytes kept in "Info.bin" or in the
// registry value "Info". It holds the window title, the logo picture's path
// and, from older installations, a list of first-generation devices from which
// the device tree is built when no tree file exists. Numbers little-endian.
//
//   offset  size  content
//   0       4     i32 device count (at most 100 are used)
//   4       400   i32 kind[100]; the low byte is the tree kind (100 = frequency point)
//   404     2048  IP texts of the entries that are not frequency points, each + 0x01
//   2452    2048  names of all entries, each + 0x01
//   4500    512   window title, NUL-terminated
//   5012    260   logo picture path, NUL-terminated
//   5272    400   i32 port[100]
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vek {

struct SettingsBlock {
    static constexpr std::size_t kSize = 5672;
    static constexpr std::size_t kMaxDevices = 100;
    static constexpr std::size_t kAreaSize = 2048;
    static constexpr std::size_t kTitleField = 512;  // 511 characters and the NUL
    static constexpr std::size_t kLogoField = 260;   // 259 characters and the NUL
    static constexpr std::int32_t kDefaultPort = 2007;
    static constexpr std::int32_t kFirstGenerationPort = 1000;  // kinds 1 and 9
    static constexpr std::uint8_t kFreqPointKind = 100;
    static constexpr std::uint8_t kSeparator = 0x01;

    std::int32_t count = 0;
    std::array<std::int32_t, kMaxDevices> kinds{};
    std::array<std::uint8_t, kAreaSize> ipArea{};
    std::array<std::uint8_t, kAreaSize> nameArea{};
    std::string title;     // at most 511 characters
    std::string logoPath;  // at most 259 characters
    std::array<std::int32_t, kMaxDevices> ports{};

    // Exact image; a short input leaves the fields past its end zero.
    static SettingsBlock decode(std::span<const std::uint8_t> bytes);
    std::array<std::uint8_t, kSize> encode() const;

    // Cut to the field; longer input is never stored past it.
    void setTitle(const std::string& text);
    void setLogoPath(const std::string& text);

    // The number of list entries in use: the count bounded to 0..100.
    std::size_t deviceCount() const;
};

// One entry of the old device list.
struct LegacyDevice {
    std::uint8_t kind = 0;  // 100 = frequency point
    std::string ip;         // empty for a frequency point
    std::string name;
    std::int32_t port = 0;
};

// The list's entries in order. An IP text or name whose 0x01 separator is
// missing in its area ends the list; the entries before it stay.
std::vector<LegacyDevice> LegacyDeviceList(const SettingsBlock& block);

// Whether the block read from a file holds all that the file gives meaning
// to: the file is no longer than a block, its count lies within 0..100, the
// address and the name of each listed entry end inside their areas, and the
// title and the logo path end inside their fields. A file shorter than the
// block is an older form: a text field it does not hold whole is not asked
// for, nor the list when the file ends before its texts; one that ends among
// the list's texts or inside the port field was cut.
bool SettingsFileReadsWhole(std::span<const std::uint8_t> file);

// The block as read from "Info.bin": zeros with ports 2007, overlaid with the
// file's bytes; when the file is shorter than the block, every listed entry of
// kind value 1 or 9 gets port 1000. An absent file is an empty span.
SettingsBlock SettingsBlockFromFile(std::span<const std::uint8_t> file);

// The block written at close: zeros with only the title and the logo path;
// the device list is not written again, the tree file has taken its place.
SettingsBlock SettingsBlockForClose(const std::string& title, const std::string& logoPath);

}  // namespace vek
