#pragma once
// Pieces the emulated remux units share: the programs their inputs carry and
// the shape of their replies.
#include "core/MuxProgramRecord.h"
#include "support/FakeDevice.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vek::test {

inline constexpr int kEmulatedProgramsPerChannel = 2;

// Program i (from 0) of input channel ch of a card, as the unit finds it; its
// name begins with channelPrefix and the channel number.
MuxProgramRecord EmulatedInputProgram(int card, int ch, int i, const std::string& channelPrefix);

// The first n bytes of the request followed by the payload.
Bytes Echo(const Bytes& request, std::size_t n, const Bytes& payload = {});

Bytes RecordBytes(const MuxProgramRecord& r, MuxRecordLayout layout);

// Program edits of an output list, the program's number (from 1) at byte 5:
// 0x0D removes it; 0x0E replaces it with the record behind byte 6.
Bytes RemoveOutputProgram(std::vector<MuxProgramRecord>& list, const Bytes& request);
Bytes ReplaceOutputProgram(std::vector<MuxProgramRecord>& list, const Bytes& request, MuxRecordLayout layout);

}  // namespace vek::test
