/*
 * Converts the tuner block and its single records between bytes and structs. ReadTunerRecord and
 * WriteTunerRecord hold the record layout for both, so a field changed in one must change in the
 * other at the same place.
 */
#include "core/TunerBlock.h"

#include <algorithm>

namespace vek {

// Codes 3 and 4 both mean DvbS, so the code cannot be won back from the kind.
TunerKind TunerKindOf(std::uint8_t code)
{
    switch (code) {
    case 0: return TunerKind::Asi;
    case 2: return TunerKind::DvbC;
    case 3:
    case 4: return TunerKind::DvbS;
    case 5: return TunerKind::DvbT;
    default: return TunerKind::None;
    }
}

namespace {

void ReadTunerRecord(ByteReader& in, TunerRecord& r)
{
    r.frequency = in.u32le();
    r.lnbFrequency = in.u32le();
    r.symbolRate = in.u32le();
    r.selector12 = in.u8();
    r.selector13 = in.u8();
    in.bytes(r.spare.data(), r.spare.size());
}

void WriteTunerRecord(ByteWriter& w, const TunerRecord& r)
{
    w.u32le(r.frequency);
    w.u32le(r.lnbFrequency);
    w.u32le(r.symbolRate);
    w.u8(r.selector12);
    w.u8(r.selector13);
    w.bytes(r.spare.data(), r.spare.size());
}

}  // namespace

TunerRecord DecodeTunerRecord(ReplyBytes bytes)
{
    // Short input is filled up with zeros instead of refused: 6 bytes give the frequency and the
    // low half of lnbFrequency, the rest 0.
    std::array<std::uint8_t, TunerRecord::kSize> whole{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), whole.size()), whole.begin());
    ByteReader in(whole);
    TunerRecord r;
    ReadTunerRecord(in, r);
    return r;
}

void EncodeTunerRecord(const TunerRecord& record, std::span<std::uint8_t> out)
{
    std::array<std::uint8_t, TunerRecord::kSize> whole{};
    ByteWriter w(whole.data(), whole.size());
    WriteTunerRecord(w, record);
    // A shorter out gets just the leading bytes; in a longer one the bytes behind the record stay
    // untouched.
    std::copy_n(whole.begin(), std::min(out.size(), whole.size()), out.begin());
}

std::optional<TunerBlock> TunerBlock::Decode(ReplyBytes bytes)
{
    ByteReader in(bytes);
    TunerBlock b;
    for (TunerRecord& r : b.records)
        ReadTunerRecord(in, r);
    // Reserved bytes are kept, not skipped, so a block that is decoded, edited and encoded again
    // carries them unchanged.
    in.bytes(b.reserved96.data(), b.reserved96.size());
    in.bytes(b.kinds.data(), b.kinds.size());
    in.bytes(b.reserved110.data(), b.reserved110.size());
    for (TunerLevel& l : b.levels) {
        l.strength = in.u8();
        l.quality = in.u8();
        in.bytes(l.spare.data(), l.spare.size());
    }
    // One test after all reads is enough for a block cut short anywhere. Unlike a single record,
    // it is refused, not filled up.
    if (!in.ok())
        return std::nullopt;
    return b;
}

std::array<std::uint8_t, kTunerBlockSize> TunerBlock::Encode() const
{
    std::array<std::uint8_t, kTunerBlockSize> out{};
    ByteWriter w(out.data(), out.size());
    for (const TunerRecord& r : records)
        WriteTunerRecord(w, r);
    w.bytes(reserved96.data(), reserved96.size());
    w.bytes(kinds.data(), kinds.size());
    w.bytes(reserved110.data(), reserved110.size());
    for (const TunerLevel& l : levels) {
        w.u8(l.strength);
        w.u8(l.quality);
        w.bytes(l.spare.data(), l.spare.size());
    }
    return out;
}

}  // namespace vek
