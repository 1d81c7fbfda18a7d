#pragma once
// Pieces the emulated remux units share: the programs their inputs carry and
// the shape of their replies.
#include "core/MuxProgramRecord.h"
#include "support/FakeDevice.h"

#include <cstddef>
#include <string>

namespace vek::test {

inline constexpr int kEmulatedProgramsPerChannel = 2;

// Program i (from 0) of input channel ch of a card, as the unit finds it; its
// name begins with channelPrefix and the channel number.
MuxProgramRecord EmulatedInputProgram(int card, int ch, int i, const std::string& channelPrefix);

// The first n bytes of the request followed by the payload.
Bytes Echo(const Bytes& request, std::size_t n, const Bytes& payload = {});

Bytes RecordBytes(const MuxProgramRecord& r, MuxRecordLayout layout);

}  // namespace vek::test
