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

// A program of a TLV list (A0, its values, A1 streams, A2 name, the rest) as
// a unit lists more of it than a record holds: its name eight bytes longer
// than a record's name field, and its streams grown past a record's 32.
Bytes ListedBeyondRecord(const Bytes& program);

// Program edits of an output list, the program's number (from 1) at byte 5:
// 0x0D removes it; 0x0E replaces it with the record behind byte 6.
Bytes RemoveOutputProgram(std::vector<MuxProgramRecord>& list, const Bytes& request);
Bytes ReplaceOutputProgram(std::vector<MuxProgramRecord>& list, const Bytes& request, MuxRecordLayout layout);

}  // namespace vek::test
