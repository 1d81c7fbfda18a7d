#pragma once
// QamPortBlock: the parameters of one RF port of an IPQAM card, four QAM
// channels sharing constellation, symbol rate, start frequency, bandwidth and
// roll-off (or J.83 annex). All words unsigned 32-bit, big-endian.
#include "widgets/EditHelpers.h"
#include "widgets/ListFill.h"

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace vek {

namespace qam_port {
inline constexpr std::size_t kConstellation = 0;
inline constexpr std::size_t kSymbolRate = 4;     // ksymbol/s
inline constexpr std::size_t kFrequency = 8;      // kHz
inline constexpr std::size_t kBandwidth = 12;     // kHz, 6000 or 8000
inline constexpr std::size_t kRollOff = 16;       // roll-off code, also the annex in annex mode
inline constexpr std::size_t kSwitches = 20;      // four words, channel 1 first
inline constexpr std::size_t kGains = 36;         // four words, channel 1 first
inline constexpr std::size_t kTotalGain = 52;     // not in the 52-byte block
inline constexpr std::size_t kChannels = 4;
}  // namespace qam_port

// Read and write carry the card and group in bytes 3 and 4.
inline constexpr int kReadPortCommand = 0x01;
inline constexpr int kWritePortCommand = 0x02;
inline constexpr int kPortTimeoutMs = 500;

inline constexpr TextValue kPlainConstellations[] = {
    {"16QAM", 0}, {"32QAM", 1}, {"64QAM", 2}, {"128QAM", 3}, {"256QAM", 4}};
inline constexpr TextValue kAnnexCConstellations[] = {{"64QAM", 2}, {"256QAM", 4}};
inline constexpr TextValue kAnnexBConstellations[] = {{"64QAM", 5}, {"256QAM", 6}};
inline constexpr TextValue kBandwidths[] = {{"6MHz", 6000}, {"8MHz", 8000}};
inline constexpr TextValue kBandwidth6[] = {{"6MHz", 6000}};
inline constexpr TextValue kBandwidth8[] = {{"8MHz", 8000}};
inline constexpr TextValue kRollOffs[] = {{"0.12", 0}, {"0.13", 1}, {"0.15", 2}, {"0.18", 3}};

enum class J83Annex { A = 0, C = 1, B = 2 };  // the selector's item values
inline constexpr TextValue kAnnexItems[] = {{"J.83 A (DVB-C)", 0}, {"J.83 B", 2}, {"J.83 C", 1}};

inline constexpr int kAnnexBSymbolRate64 = 5057;   // ksymbol/s
inline constexpr int kAnnexBSymbolRate256 = 5361;

// The annex a roll-off code stands for in annex mode; none for other codes.
std::optional<J83Annex> AnnexOfRollOff(int rollOffCode);
// The roll-off code that carries the annex; annex B also depends on the
// constellation (5: 64QAM, 6: 256QAM); none when nothing fits.
std::optional<int> RollOffOfAnnex(J83Annex annex, int constellationCode);

// G1/G2 gain combos: code k is -0.5 x k dB, k = 0 to 32.
std::vector<ValueText> ComboGainItems();
// G3 channel gains -2.0 to +2.0 dB (code k + 20) and total gains +6.0 down to
// -16.0 dB (code i for (60 - 5i) tenths), each sorted ascending by value.
std::vector<SnapEntry> ChannelGainTable();
std::vector<SnapEntry> TotalGainTable();

}  // namespace vek
