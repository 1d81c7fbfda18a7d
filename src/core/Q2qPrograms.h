#pragma once
// The program list of the QPSK-to-QAM adapter (family 0x42): the 46-byte
// entries of the stand-alone scramblers' list, except that this unit puts the
// PCR PID at entry offset 2 and the PMT PID at offset 4, and its first stream
// counts even when its type is 0.
//
//   auto run = ReadMultiDatagram(ip, port, {0x47, 0x42, 0x06}, kCountInByte5Run, kQ2qListCapacity, 300);
//   if (run && run->complete) programs = ParseQ2qPrograms(run->bytes);
#include "core/ScramblerReplies.h"

namespace vek {

// The run a page takes whole: 256 entries.
inline constexpr std::size_t kQ2qListCapacity = kScramblerMaxPrograms * ScramblerProgram::kEntrySize;
// Programs with a selection flag.
inline constexpr std::size_t kQ2qFlagCount = 32;

std::vector<ScramblerProgram> ParseQ2qPrograms(ReplyBytes listData);

}  // namespace vek
