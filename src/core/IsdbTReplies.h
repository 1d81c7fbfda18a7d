#pragma once
// The ISDB-T modulator's (type 0x83) replies beside its parameter block: the
// alarm word, the four bit rates, the program list of its input with the
// layers each program is sent in, and the per-layer PID pass lists. Every
// reader takes a reply only when it echoes the command and carries every
// byte it uses; otherwise nothing.
//
//   auto alarms = DecodeIsdbTAlarms(reply);      // bits 0..15, bytes 3-4
//   auto rates = DecodeIsdbTRates(reply);        // bit/s: input, layers A, B, C
//   IsdbTProgramList list;
//   ReadIsdbTPrograms(ip, port, 1000, list);     // summary, then one request per program
#include "core/BlockLayout.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vek {

constexpr std::uint8_t kIsdbTType = 0x83;
constexpr std::size_t kIsdbTMaxPrograms = 64;
constexpr std::size_t kIsdbTMaxStreams = 10;
constexpr std::size_t kIsdbTProgramReplySize = 128;  // the record is bytes 8..127
constexpr std::size_t kIsdbTProgramOffset = 8;
constexpr std::size_t kIsdbTNameBytes = 68;
// A 1024-byte request holds the 8-byte head and this many 4-byte entries.
constexpr std::size_t kIsdbTMaxPidPass = 254;

constexpr std::uint8_t kIsdbTParse = 0x10;
constexpr std::uint8_t kIsdbTSummary = 0x11;
constexpr std::uint8_t kIsdbTSiLayer = 0x12;
constexpr std::uint8_t kIsdbTProgram = 0x13;
constexpr std::uint8_t kIsdbTProgramLayers = 0x14;
constexpr std::uint8_t kIsdbTAlarms = 0x15;
constexpr std::uint8_t kIsdbTPidPassGet = 0x16;
constexpr std::uint8_t kIsdbTPidPassSet = 0x17;
constexpr std::uint8_t kIsdbTRates = 0x21;

// 47 83 command, then the arguments (numbers little-endian).
std::vector<std::uint8_t> IsdbTRequest(std::uint8_t command, std::span<const std::uint8_t> arguments = {});
std::vector<std::uint8_t> IsdbTIndexRequest(std::uint8_t command, std::uint32_t index);

// The alarm word; nullopt below 5 bytes.
std::optional<std::uint16_t> DecodeIsdbTAlarms(std::span<const std::uint8_t> reply);
// Input, layer A, B and C in bit/s; nullopt below 19 bytes.
std::optional<std::array<std::uint32_t, 4>> DecodeIsdbTRates(std::span<const std::uint8_t> reply);

struct IsdbTSummary {
    std::uint8_t siLayer = 0;  // 1 A, 2 B, 3 C, 4 all
    std::uint32_t count = 0;   // as the unit announces it
};
// nullopt below 8 bytes.
std::optional<IsdbTSummary> DecodeIsdbTSummary(std::span<const std::uint8_t> reply);

struct IsdbTStream {
    std::uint16_t type = 0;
    std::uint16_t pid = 0;
};

// One program of the input as the unit sends it.
struct IsdbTProgram {
    std::uint16_t number = 0;
    std::uint16_t pmtPid = 0;
    std::uint16_t pcrPid = 0;
    std::vector<IsdbTStream> streams;  // at most kIsdbTMaxStreams
    std::uint8_t layerCode = 0;
    std::string name;
};
// nullopt below 128 bytes.
std::optional<IsdbTProgram> DecodeIsdbTProgram(std::span<const std::uint8_t> reply);

// The layers a program is sent in, as a code: 0 none, 1 A, 2 B, 3 C, 4 A+B,
// 5 A+C, 6 B+C, 7 all three.
struct IsdbLayers {
    bool a = false;
    bool b = false;
    bool c = false;
};
std::uint8_t IsdbLayerCode(IsdbLayers layers);
// A code above 7 names no layer.
IsdbLayers IsdbLayersOf(std::uint8_t code);
// "->Layer A,C"; empty for a code above 7.
std::string IsdbLayerText(std::uint8_t code);

struct IsdbTProgramList {
    std::uint8_t siLayer = 0;
    std::uint32_t announced = 0;  // the summary's count
    std::vector<IsdbTProgram> programs;
    // Every announced program came whole.
    bool Complete() const { return programs.size() == announced; }
};
// False (list untouched) without a summary. Otherwise reads the programs
// from index 0, at most kIsdbTMaxPrograms, and stops at the first reply that
// is missing or short: the list holds only programs read whole.
bool ReadIsdbTPrograms(const std::string& ip, int port, int timeoutMs, IsdbTProgramList& out);

// The PID pass list of a layer: u32 count, then {u16 old, u16 new}, little-endian.
ItemListLayout IsdbPidPassLayout();

}  // namespace vek
