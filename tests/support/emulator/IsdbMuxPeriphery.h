#pragma once
// What the emulated ISDB-T remultiplexer keeps beside its blocks: per output
// the SFN common block and sites, the time-zone record; the date and time;
// the PID pass table.
//
//   UnitProfile p = ...;
//   AddIsdbMuxPeriphery(p);   // IsdbMuxUnit() does it
#include "support/HeadEndEmulator.h"

#include <cstdint>

namespace vek::test {

// Output 1: SFN enabled, maximum delay 1.5 ms, sites A1, A2, A3 (site i:
// offset (i + 1) ms, static delay on site 0, polarity on site 1, kept bytes
// 5A 00); output 2: disabled, no sites.
Bytes IsdbSfnCommon(std::uint8_t output);
Bytes IsdbSfnSite(std::uint8_t output, int site);
int IsdbSfnSiteCount(std::uint8_t output);
// 2009-07-15 14:03:27.
Bytes IsdbDateTime();
// Output 1: JPN, +09:00; output 2: USA, -05:00.
Bytes IsdbTimeZone(std::uint8_t output);
// Five items: input i + 1, layer (i % 3) + 1, output i % 2, PIDs 0x100 + i -> 0x200 + i.
Bytes IsdbPidPassItem(int i);
constexpr int kIsdbPidPassItems = 5;

void AddIsdbMuxPeriphery(UnitProfile& profile);

}  // namespace vek::test
