#pragma once
// One program of an IPQAM remux input or output, as the unit reports it
// (47 t 17, 47 t 14) and takes it back (47 t 0E): 328 bytes, big-endian.
// Pages hold the decoded record; encoding it again gives back the bytes the
// unit sent for every field, so a record sent unchanged is the record read.
//
//   MuxProgramRecord r = DecodeMuxProgramRecord(reply, MuxRecordLayout::A);
//   r.pmtPid = 0x1FF;
//   auto wire = EncodeMuxProgramRecord(r, MuxRecordLayout::A);
//
// Layout A carries a 16-bit service type at 8 and a 16-bit program number at
// 10; layout B a 32-bit program number at 8 and no service type.
#include "core/ByteCursor.h"
#include "core/ProgramRecords.h"

#include <array>
#include <cstdint>
#include <string>

namespace vek {

enum class MuxRecordLayout : std::uint8_t { A, B };

inline constexpr std::size_t kMuxRecordSize = 328;
inline constexpr std::size_t kMuxTextSize = 32;
inline constexpr std::uint32_t kMuxMaxStreams = 30;

struct MuxStream {
    std::uint32_t pid = 0;
    std::uint32_t type = 0;
    friend bool operator==(const MuxStream&, const MuxStream&) = default;
};

struct MuxProgramRecord {
    std::uint32_t source = 0;        // output records: the input channel, from 0
    std::uint32_t source2 = 0;
    std::uint32_t serviceType = 0;   // layout A only, 16 bits
    std::uint32_t programNumber = 0; // layout A: 16 bits
    std::uint32_t pmtPid = 0;
    std::uint32_t pcrPid = 0;
    std::array<std::uint8_t, kMuxTextSize> programName{};  // NUL-padded; full = no terminator
    std::array<std::uint8_t, kMuxTextSize> serviceName{};
    std::uint32_t streamCount = 0;   // at most kMuxMaxStreams
    std::array<MuxStream, kMuxMaxStreams> streams{};
    // ListedBeyond bits: kStreamsBeyondRecord when the unit listed more
    // streams than the record holds. Such a record is shown as far as it
    // holds, but never sent back: it would go out with a smaller count.
    std::uint8_t listedBeyond = 0;

    friend bool operator==(const MuxProgramRecord&, const MuxProgramRecord&) = default;
};

// What a remux tree node owns: the channel (input tree, from 1) or output
// number (output tree), the program's place in its list and the record.
// read stays false until the whole record arrived: an unread record holds
// no device data and must never be sent back.
struct MuxProgramNodeData {
    int first = 0;
    int index = 0;
    MuxProgramRecord record;
    bool read = false;
};

// The record from up to 328 bytes; missing bytes read as zero. A stream
// count beyond 30 holds the 30 entries the record has and is marked
// (listedBeyond); the encoding writes at most 30.
MuxProgramRecord DecodeMuxProgramRecord(ReplyBytes bytes, MuxRecordLayout layout);
std::array<std::uint8_t, kMuxRecordSize> EncodeMuxProgramRecord(const MuxProgramRecord& record,
                                                                MuxRecordLayout layout);

// A text field as text: up to its first NUL, at most 32 characters.
std::string MuxText(const std::array<std::uint8_t, kMuxTextSize>& field);
// The first 32 characters of text, the rest of the field zero.
void SetMuxText(std::array<std::uint8_t, kMuxTextSize>& field, const std::string& text);

}  // namespace vek
