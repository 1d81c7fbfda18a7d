#pragma once
// The program lists of the satellite modulator's descrambler: per program
// index three requests 47 76 L i 01 / 02 / 03 (L 0x31 the input, 0x32 the
// output list), whose replies echo the 5 request bytes. Each reader takes a
// reply only when it echoes the request and carries every byte it uses
// (summary 14, names 521, streams 10 + 4 x count); otherwise nothing.
//
//   auto s = DecodeBissSummary(reply, request);   // count, numbers, PIDs, flag
//   DecodeBissNames(reply, request, record);      // name and provider
//   DecodeBissStreams(reply, request, record);    // stream types and PIDs
#include "core/ProgramRecords.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace vek {

constexpr std::uint8_t kBissInputList = 0x31;
constexpr std::uint8_t kBissOutputList = 0x32;
constexpr std::size_t kBissRequestSize = 5;
constexpr std::size_t kBissSummarySize = 14;
constexpr std::size_t kBissNamesSize = 521;
constexpr std::size_t kBissNameOffset = 6;
constexpr std::size_t kBissNameBytes = 33;
constexpr std::size_t kBissProviderOffset = 266;
constexpr std::size_t kBissProviderBytes = 255;
constexpr std::size_t kBissStreamsOffset = 10;

enum class BissPart : std::uint8_t { Summary = 1, Names = 2, Streams = 3 };

std::array<std::uint8_t, kBissRequestSize> BissListRequest(std::uint8_t family, std::uint8_t list,
                                                           std::uint8_t index, BissPart part);

struct BissSummary {
    std::uint8_t programCount = 0;  // of the whole list
    std::uint16_t programNumber = 0;
    std::uint16_t pmtPid = 0;
    std::uint16_t pcrPid = 0;
    std::uint8_t extra = 0;  // the unit's own byte, kept
    bool selected = false;
};

std::optional<BissSummary> DecodeBissSummary(std::span<const std::uint8_t> reply,
                                             std::span<const std::uint8_t> request);
// Fill the record only on a whole reply; false leaves it as it was.
bool DecodeBissNames(std::span<const std::uint8_t> reply, std::span<const std::uint8_t> request,
                     ProgramRecord& record);
// A count above kMaxStreams is bounded to kMaxStreams.
bool DecodeBissStreams(std::span<const std::uint8_t> reply, std::span<const std::uint8_t> request,
                       ProgramRecord& record);

// A list as read: the table, and beside it what the record has no field for.
struct BissProgramList {
    ProgramTable table{};
    std::array<std::uint8_t, kMaxPrograms> selected{};
    std::array<std::uint8_t, kMaxPrograms> extra{};
};

}  // namespace vek

namespace vek {

// Reads a whole list program by program (index 0 first, then while below the
// count its summary gives, at most kMaxPrograms). A program counts only when
// all three replies came whole; the first reply that did not ends the read.
// True when the list was read to its end; a count of 0 is an empty list.
bool ReadBissProgramList(const std::string& ip, int port, std::uint8_t family, std::uint8_t list,
                         int timeoutMs, BissProgramList& out);

}  // namespace vek
