#pragma once
// One transport stream of the ISDB-T NIT as the NIT frames keep it.
#include <cstdint>

namespace vek {

constexpr int kMaxIsdbXyValues = 32;
constexpr int kMaxIsdbFrequencies = 16;
constexpr std::uint8_t kIsdbNoChoice = 255;  // guard interval or mode not chosen

struct IsdbNitTsEntry {
    std::uint16_t transportStreamId = 0;
    std::uint16_t originalNetworkId = 0;
    char tsName[64] = {};  // NUL-padded; all 64 may be used
    std::uint8_t keyId = 0;
    std::uint8_t transmissionTypeInfo = 0;
    std::uint8_t xyCount = 0;
    std::int16_t xy[kMaxIsdbXyValues] = {};
    std::uint8_t terrestrialDeliveryUsed = 0;
    std::uint8_t guardInterval = kIsdbNoChoice;
    std::uint16_t areaCode = 0;
    std::uint8_t transmissionMode = kIsdbNoChoice;
    std::uint8_t frequencyCount = 0;
    std::uint32_t frequenciesHz[kMaxIsdbFrequencies] = {};
};

}  // namespace vek
