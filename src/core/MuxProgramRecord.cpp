/*
 * Translates a program record between its wire bytes and its decoded form. Reader and writer step
 * through the fields with a cursor, so the order of the calls is the layout and must stay the same
 * in both functions.
 */
#include "core/MuxProgramRecord.h"

#include <algorithm>
#include <cstring>

namespace vek {

MuxProgramRecord DecodeMuxProgramRecord(ReplyBytes bytes, MuxRecordLayout layout)
{
    // Zero-padded to full size, so a short reply reads as a record of zeros
    // behind what came.
    std::array<std::uint8_t, kMuxRecordSize> full{};
    // Bytes beyond 328 are dropped.
    std::copy_n(bytes.begin(), std::min(bytes.size(), full.size()), full.begin());
    ByteReader in(full.data(), full.size());

    MuxProgramRecord r;
    r.source = in.u32be();
    r.source2 = in.u32be();
    // The two 16-bit fields of layout A fill the same four bytes as layout B's program number, so
    // pmtPid starts at 12 in both.
    if (layout == MuxRecordLayout::A) {
        r.serviceType = in.u16be();
        r.programNumber = in.u16be();
    } else {
        r.programNumber = in.u32be();
    }
    r.pmtPid = in.u32be();
    r.pcrPid = in.u32be();
    in.bytes(r.programName.data(), kMuxTextSize);
    in.bytes(r.serviceName.data(), kMuxTextSize);
    // A count of 35 is kept as 30 and marked, so that a caller can tell the record is incomplete.
    const std::uint32_t listed = in.u32be();
    r.streamCount = std::min(listed, kMuxMaxStreams);
    if (listed > kMuxMaxStreams)
        r.listedBeyond |= kStreamsBeyondRecord;
    // All 30 entries are read whatever the count, so those behind it also survive a round trip.
    for (MuxStream& s : r.streams) {
        s.pid = in.u32be();
        s.type = in.u32be();
    }
    return r;
}

// listedBeyond is not looked at here; the caller has to hold back a marked record. Layout A keeps
// the low 16 bits of service type and program number, and layout B leaves the service type out.
std::array<std::uint8_t, kMuxRecordSize> EncodeMuxProgramRecord(const MuxProgramRecord& r, MuxRecordLayout layout)
{
    std::array<std::uint8_t, kMuxRecordSize> out{};
    ByteWriter w(out.data(), out.size());
    w.u32be(r.source);
    w.u32be(r.source2);
    if (layout == MuxRecordLayout::A) {
        w.u16be(static_cast<std::uint16_t>(r.serviceType));
        w.u16be(static_cast<std::uint16_t>(r.programNumber));
    } else {
        w.u32be(r.programNumber);
    }
    w.u32be(r.pmtPid);
    w.u32be(r.pcrPid);
    w.bytes(r.programName.data(), kMuxTextSize);
    w.bytes(r.serviceName.data(), kMuxTextSize);
    w.u32be(std::min(r.streamCount, kMuxMaxStreams));
    for (const MuxStream& s : r.streams) {
        w.u32be(s.pid);
        w.u32be(s.type);
    }
    return out;
}

std::string MuxText(const std::array<std::uint8_t, kMuxTextSize>& field)
{
    // Without a NUL the search ends at the field's end, so all 32 bytes are text.
    const auto end = std::find(field.begin(), field.end(), 0);
    return std::string(field.begin(), end);
}

void SetMuxText(std::array<std::uint8_t, kMuxTextSize>& field, const std::string& text)
{
    // Cleared first, or a shorter text would leave the tail of the old one. A text of 32 bytes or
    // more leaves no terminator.
    field.fill(0);
    std::memcpy(field.data(), text.data(), std::min(text.size(), field.size()));
}

}  // namespace vek
