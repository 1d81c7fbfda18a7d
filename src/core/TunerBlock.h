#pragma once
// The tuner configuration of a 0x4D unit: 142 bytes, little-endian, six
// channel records, the kind of each channel and its signal levels. Bytes the
// page does not use travel back to the unit as they came.
#include "core/ByteCursor.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace vek {

inline constexpr int kTunerChannels = 6;
inline constexpr std::size_t kTunerBlockSize = 142;

enum class TunerKind { None, Asi, DvbC, DvbS, DvbT };

// 0 ASI, 2 DVB-C, 3 or 4 DVB-S/S2, 5 DVB-T; anything else shows no panel.
TunerKind TunerKindOf(std::uint8_t code);

struct TunerRecord {
    static constexpr std::size_t kSize = 16;
    std::uint32_t frequency = 0;    // DVB-S whole number, DVB-C 10 kHz, DVB-T kHz
    std::uint32_t lnbFrequency = 0; // DVB-S
    std::uint32_t symbolRate = 0;   // DVB-S, DVB-C
    std::uint8_t selector12 = 0;    // LNB voltage, constellation or bandwidth
    std::uint8_t selector13 = 0;    // 22 kHz tone or transmission mode
    std::array<std::uint8_t, 2> spare{};
};

// One record from the first 16 bytes (fewer read as zeros behind them).
TunerRecord DecodeTunerRecord(ReplyBytes bytes);
// Writes the record into the first 16 bytes of out; nothing past its end.
void EncodeTunerRecord(const TunerRecord& record, std::span<std::uint8_t> out);

struct TunerLevel {
    std::uint8_t strength = 0;
    std::uint8_t quality = 0;
    std::array<std::uint8_t, 2> spare{};
};

struct TunerBlock {
    std::array<TunerRecord, kTunerChannels> records{};
    std::array<std::uint8_t, 8> reserved96{};
    std::array<std::uint8_t, kTunerChannels> kinds{};
    std::array<std::uint8_t, 8> reserved110{};
    std::array<TunerLevel, kTunerChannels> levels{};

    // Nothing unless bytes holds the whole block.
    static std::optional<TunerBlock> Decode(ReplyBytes bytes);
    std::array<std::uint8_t, kTunerBlockSize> Encode() const;
};

}  // namespace vek
