#pragma once
// Frames of the analog modulator's serial line. A request is
//   10 01, address low, address high, command, data, 10 03, CRC low, CRC high
// and a reply has the same layout behind 10 06. Nothing is escaped: frames are
// read by position. The CRC (CRC-16/ARC) covers address, command and data.
//
//   const auto request = BuildAnalogModFrame(5, 0x04, {});   // 10 01 05 00 04 10 03 11 C2
//   if (auto data = AnalogReadReplyData(reply, 10)) ...      // the status data
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vek {

std::uint16_t AnalogModCrc16(std::span<const std::uint8_t> bytes);

std::vector<std::uint8_t> BuildAnalogModFrame(int address, std::uint8_t command,
                                              std::span<const std::uint8_t> data);

// The m data bytes of a read reply whose CRC (bytes 7+m, 8+m) matches bytes
// 2..4+m; nullopt for a shorter reply or another CRC. Bytes 0 and 1 are not
// examined.
std::optional<std::vector<std::uint8_t>> AnalogReadReplyData(std::span<const std::uint8_t> reply, int m);

// A set is acknowledged by a reply that starts 10 06.
bool IsAnalogAck(std::span<const std::uint8_t> reply);

// Status reply (command 04, 10 data bytes).
struct AnalogStatus {
    std::uint32_t frequency = 0;  // 0.01 MHz
    int attenuation = 0;          // 0.5 dB
    int outputFlag = 0;           // 1: low
    int avCode = 0;               // -(code x 0.5 + 8) dB
    int audio = 0;                // kHz
    int depth = 0;                // 0.1 %
};
std::optional<AnalogStatus> DecodeAnalogStatus(std::span<const std::uint8_t> data);

// Device parameters (command 9F, 19 data bytes).
struct AnalogCarriers {
    std::string ifText;           // 5 characters
    std::uint32_t video = 0;      // 0.01 MHz
    std::uint32_t audio = 0;      // 0.01 MHz
};
std::optional<AnalogCarriers> DecodeAnalogCarriers(std::span<const std::uint8_t> data);

// count bytes from offset as characters; empty when the data stop short.
std::string AnalogCharacters(std::span<const std::uint8_t> data, int offset, int count);
// Each byte as the decimal number (byte - 0x30), joined.
std::string AnalogSerialText(std::span<const std::uint8_t> bytes);
// As AnalogSerialText, but bytes up to 0x2F show as "/".
std::string AnalogDateText(std::span<const std::uint8_t> bytes);

// The request data of the set commands from the operator's text; nullopt
// when the text is no number or the value does not fit its field.
std::optional<std::vector<std::uint8_t>> AnalogFrequencyData(const std::string& mhz);
std::optional<std::uint8_t> AnalogAttenuationCode(const std::string& db);
std::optional<std::uint8_t> AnalogAvCode(const std::string& magnitudeDb);
std::vector<std::uint8_t> AnalogSerialData(const std::string& text);
std::vector<std::uint8_t> AnalogDateData(const std::string& text);

// The decimal value of the text's leading digits; 0 without any.
int LeadingDecimal(const std::string& text);

}  // namespace vek
