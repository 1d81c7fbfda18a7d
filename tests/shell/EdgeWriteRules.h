#pragma once
// The writes a page makes of what a unit gave that are meant to differ from
// it, each named by the unit's kind, the button, the write and its bytes.
// The edge guard holds every other byte of a write to the unit's own.
#include "support/FakeDevice.h"

#include <optional>
#include <set>
#include <string>

namespace vek::test {

// The block source, the unit's bytes as a press of button writes them back:
// Reset of the decoder and transcoder pages (kinds 0x78, 0x92, 0xA0) raises
// the reset counter, byte 51 of the parameter block written with 47 kind 12,
// by one (0xFF wraps to 0); Submit of the DTMB page (kind 0x13) writes the
// preset the form selects, "S-4QAM-0.8-595", into bytes 2-5 of its block
// (47 54 04). Any other write, and any other byte, comes back as given.
Bytes AsThePressWritesIt(int type, const std::string& button, Bytes source);

// The four-in-one QAM modulator's (kind 0x88) 47 88 17 as its Set sends it
// from what the unit gave: each input's entry of unselected programs as the
// 47 88 16 reply had it, but an IP input (type 1, byte 184 + i of the
// 47 88 03 block), which passes every program, goes out as {input, 0}; an
// input of a type no panel shows keeps its entry too. Each pair of the
// replies given that the write could come from; none without both.
std::set<Bytes> QamSelectionsAsSent(const std::set<Bytes>& given);

}  // namespace vek::test
