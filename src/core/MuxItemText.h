#pragma once
// The pieces of the two-output multiplexers' item exchange that are not a
// plain number: the destination address items (a 16-byte text
// "%3.3d.%3.3d.%3.3d.%3.3d" and a NUL) and the monitor reply of both outputs.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace vek {

constexpr std::size_t kMuxAddressTextSize = 16;

// "192.168.001.010" and a NUL, first field first.
std::array<std::uint8_t, kMuxAddressTextSize> FormatMuxAddressText(const std::array<int, 4>& fields);
// Up to four dot-separated decimal numbers, read no further than the text's
// bytes or its NUL; each field keeps its low byte. Fields the text does not
// hold keep their value in `fields`.
void ParseMuxAddressText(std::span<const std::uint8_t> text, std::array<int, 4>& fields);

// One reply to 47 10 00 00: program counts at bytes 2 and 3, rate counts
// big-endian at 4-5 (output A) and 6-7 (output B).
struct TwoOutputSample {
    int programsA = 0;
    int programsB = 0;
    int rateA = 0;  // after the page's formula
    int rateB = 0;
};

// The rate a monitor count stands for: floor(count * 188 / 128).
int MonitorRate(int count);
// r * 8 * 0.001 Mbps.
double MonitorMbps(int rate);
// nullopt for a reply that stops before byte 8.
std::optional<TwoOutputSample> ParseTwoOutputMonitor(std::span<const std::uint8_t> reply);
// The same reply of a unit whose counts are 188-byte packets per ms: rates
// are count x 188 (shown x 0.001 Mbps). nullopt before byte 8.
std::optional<TwoOutputSample> ParsePacketCountMonitor(std::span<const std::uint8_t> reply);

}  // namespace vek
