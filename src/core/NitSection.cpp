/*
 * Builds NIT sections from list tables and descriptor trees, parses them back, cuts them into
 * transport packets and rejoins them, and stores the list rows in a binary settings file. The
 * builders share one order: skip the head's bytes, write the loops behind 16-bit length fields,
 * then let FinishNitSection fill in the head and append the CRC, because section_length is known
 * only at the end. Decimal numbers pass through ToBcd, which refuses what its field can't hold, so
 * a table with such a number is refused rather than sent altered. The readers test ok() after a
 * group of reads and hand out a result only when the whole input has parsed.
 */
#include "core/NitSection.h"

#include "core/ByteCursor.h"
#include "core/Utf8Text.h"
#include "core/DecimalText.h"
#include "core/SectionHead.h"
#include "core/TsPackets.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace vek {

namespace {

// A descriptor states its length in one byte, which sets this limit; the one-byte lengths in the
// settings file share it.
constexpr std::size_t kMaxDescriptorBytes = 255;
constexpr std::size_t kDeliveryBytes = 11;  // the fields of either delivery descriptor

// The NIT's head: table id (the actual network's unless told), network id,
// version with current_next set, section 0 of 0.
// Its length is filled in by FinishNitSection.
LongSectionHead NitHead(std::uint16_t networkId, std::uint8_t version, std::uint8_t tableId = kNitTableId)
{
    // Fields not set here keep the struct's defaults; callers that need other reserved bits or
    // section numbers change the returned head before FinishNitSection writes it.
    LongSectionHead head;
    head.tableId = tableId;
    head.afterSyntax = 1;
    head.extension = networkId;
    head.version = version & 0x1F;
    head.currentNext = 1;
    return head;
}

// Leaves room for the head; the section's own fields follow.
void SkipNitHead(ByteWriter& w) { w.skip(LongSectionHead::kSize); }

// Writes the head with its section_length and appends the CRC; the section's
// bytes end at w.pos(). The section's length, or nullopt when it does not fit.
std::optional<std::size_t> FinishNitSection(LongSectionHead head, const ByteWriter& w, std::span<std::uint8_t> out)
{
    const auto sectionLength = LongSectionHead::LengthFor(w.pos());
    // The size test must come before out.first below, which is undefined on a span shorter than
    // the head.
    if (!w.ok() || !sectionLength || out.size() < LongSectionHead::kSize)
        return std::nullopt;
    head.sectionLength = *sectionLength;
    head.Write(out.first<LongSectionHead::kSize>());
    return AppendSectionCrc(out, w.pos());
}

// A 12-bit length in a 16-bit field with the top four bits set.
void PatchLength(std::span<std::uint8_t> out, std::size_t at, std::size_t length)
{
    // A length of 300 is 0x12C and goes out as F1 2C. There is no bounds check, so the caller must
    // know that both bytes lie inside out.
    out[at] = static_cast<std::uint8_t>(0xF0 | ((length >> 8) & 0x0F));
    out[at + 1] = static_cast<std::uint8_t>(length);
}

// Drops the four bits above a loop length: F0 0D gives 13.
std::uint16_t Low12(ByteReader& r) { return r.u16be() & 0x0FFF; }

// x with its last digit at 10^-decimals, in BCD; nothing when x is no number
// or needs more digits than the field has.
std::optional<std::uint32_t> ScaledBcd(double x, int decimals, int digits)
{
    if (!std::isfinite(x))
        return std::nullopt;
    // Going through the decimal text avoids binary rounding: 11.7473 with 5 decimals becomes
    // 1174730 and, in 8 digits, 0x01174730. A negative or too large result comes back empty from
    // ToBcd.
    const auto scaled = ScaleDecimal(FormatDecimal(x), decimals);
    return scaled ? ToBcd(*scaled, digits) : std::nullopt;
}

// The fields may be dereferenced only after ok() has returned true.
struct SatelliteBcd {
    std::optional<std::uint32_t> frequency, orbitalPosition, symbolRate;
    bool ok() const { return frequency && orbitalPosition && symbolRate; }
};
SatelliteBcd BcdOf(const NitSatelliteDelivery& s)
{
    // The decimals fix each field's range: frequencies end at 999.99999, positions at 999.9 and
    // symbol rates at 999.9999. A position of 19.2 becomes 192 and goes out as 0x0192.
    return {ScaledBcd(s.frequency, 5, kNitFrequencyDigits), ScaledBcd(s.orbitalPosition, 1, kNitOrbitalDigits),
            ScaledBcd(s.symbolRate, 4, kNitSymbolRateDigits)};
}

struct CableBcd {
    std::optional<std::uint32_t> frequency, symbolRate;
    bool ok() const { return frequency && symbolRate; }
};
CableBcd BcdOf(const NitCableDelivery& c)
{
    // Cable frequencies have four decimals where satellite ones have five, so 474 becomes 4740000
    // and goes out as 0x04740000.
    return {ScaledBcd(c.frequency, 4, kNitFrequencyDigits), ScaledBcd(c.symbolRate, 4, kNitSymbolRateDigits)};
}

// Uses the same conversion as WriteDescriptor, so a number accepted here is also accepted there.
// Names and raw descriptors hold no numbers and pass; their length is tested only on writing.
bool NumbersFit(const NitDescriptor& d)
{
    if (d.kind == NitDescriptor::Kind::Satellite)
        return BcdOf(d.satellite).ok();
    if (d.kind == NitDescriptor::Kind::Cable)
        return BcdOf(d.cable).ok();
    return true;
}

// fits is only ever cleared here, so one flag can collect the outcome of many descriptors and
// loops. Once it is false the bytes written are unusable, and the caller has to drop them.
void WriteDescriptor(ByteWriter& w, const NitDescriptor& d, bool& fits)
{
    switch (d.kind) {
    case NitDescriptor::Kind::NetworkName:
        // Writing goes on after the flag is cleared, with a length byte cut to 8 bits; the output
        // then no longer parses, which is why the flag must be tested at the end.
        if (d.name.size() > kMaxDescriptorBytes)
            fits = false;
        w.u8(kNetworkNameTag);
        w.u8(static_cast<std::uint8_t>(d.name.size()));
        w.bytes(d.name.data(), d.name.size());
        return;
    case NitDescriptor::Kind::Satellite: {
        const NitSatelliteDelivery& s = d.satellite;
        const SatelliteBcd bcd = BcdOf(s);
        if (!bcd.ok()) {
            fits = false;
            return;
        }
        w.u8(kSatelliteDeliveryTag);
        w.u8(kDeliveryBytes);
        w.u32be(*bcd.frequency);
        w.u16be(static_cast<std::uint16_t>(*bcd.orbitalPosition));
        // Packs one flag bit, two polarization bits and five modulation bits: flag 1, polarization
        // 1 and modulation 1 give 0xA1. A westEastFlag other than 1 is written as 0, and the other
        // two values are cut to their bits.
        w.u8(static_cast<std::uint8_t>((s.westEastFlag == 1 ? 0x80 : 0) | ((s.polarization << 5) & 0x60)
                                       | (s.modulation & 0x1F)));
        // Seven digits fill the upper 28 bits and leave the low nibble to the FEC: 27.5 is
        // 0x0275000, and with FEC 3 the field is 0x02750003.
        w.u32be(*bcd.symbolRate << 4 | (s.fecInner & 0x0F));
        return;
    }
    case NitDescriptor::Kind::Cable: {
        const NitCableDelivery& c = d.cable;
        const CableBcd bcd = BcdOf(c);
        if (!bcd.ok()) {
            fits = false;
            return;
        }
        w.u8(kCableDeliveryTag);
        w.u8(kDeliveryBytes);
        w.u32be(*bcd.frequency);
        // The twelve bits before the outer FEC are reserved and go out as ones: this byte and the
        // high nibble of the next.
        w.u8(0xFF);
        w.u8(static_cast<std::uint8_t>(0xF0 | (c.fecOuter & 0x0F)));
        w.u8(static_cast<std::uint8_t>(c.modulation));
        w.u32be(*bcd.symbolRate << 4 | (c.fecInner & 0x0F));
        return;
    }
    // Only this kind writes d.tag; the others use their fixed tags whatever the field holds.
    case NitDescriptor::Kind::Other:
        if (d.data.size() > kMaxDescriptorBytes)
            fits = false;
        w.u8(d.tag);
        w.u8(static_cast<std::uint8_t>(d.data.size()));
        w.bytes(d.data.data(), d.data.size());
        return;
    }
}

// Writes a descriptor loop behind its 16-bit length field.
void WriteDescriptorLoop(ByteWriter& w, std::span<std::uint8_t> out, const std::vector<NitDescriptor>& loop,
                         bool& fits)
{
    const std::size_t lengthAt = w.pos();
    // A placeholder, since the loop's size is known only after its descriptors are written.
    w.u16be(0xF000);
    for (const NitDescriptor& d : loop)
        WriteDescriptor(w, d, fits);
    // The field doesn't count its own two bytes: a loop holding one 5-byte name takes 9 bytes with
    // the field and is patched to 7. After a failed write the field itself may lie outside out, so
    // it is left alone.
    if (w.ok())
        PatchLength(out, lengthAt, w.pos() - lengthAt - 2);
}

// Divided rather than multiplied by the unit: 4740000 / 10^4 is exactly 474.
double BcdScaled(std::uint32_t bcd, int digits, double divisor) { return double(FromBcd(bcd, digits)) / divisor; }

// Whether each of the nibbles from the high one of data[first] on is a
// decimal digit.
bool DecimalNibbles(std::span<const std::uint8_t> data, std::size_t first, int nibbles)
{
    // Even steps take the high nibble, odd ones the low. Seven nibbles from byte 7 thus end with
    // the high nibble of byte 10 and leave out the FEC below it. The caller must have checked that
    // data is long enough.
    for (int i = 0; i < nibbles; ++i) {
        const std::uint8_t byte = data[first + static_cast<std::size_t>(i / 2)];
        if (((i % 2 == 0) ? byte >> 4 : byte & 0x0F) > 9)
            return false;
    }
    return true;
}

// Whether the numbers of a delivery descriptor of its 11 bytes are all
// decimal digits: frequency, (satellite) orbital position, symbol rate.
bool DeliveryDigits(std::uint8_t tag, std::span<const std::uint8_t> data)
{
    // The frequency starts at byte 0 and the symbol rate at byte 7 in both descriptors. Bytes 4
    // and 5 are digits only for satellite; in a cable descriptor they hold reserved bits and the
    // outer FEC, so they are tested by tag.
    const bool numbers = DecimalNibbles(data, 0, kNitFrequencyDigits) && DecimalNibbles(data, 7, kNitSymbolRateDigits);
    return tag == kSatelliteDeliveryTag ? numbers && DecimalNibbles(data, 4, kNitOrbitalDigits) : numbers;
}

NitDescriptor ParseDescriptor(std::uint8_t tag, std::span<const std::uint8_t> data)
{
    NitDescriptor d;
    d.tag = tag;
    ByteReader r(data);
    // The size test has to come first, because DeliveryDigits reads fixed positions without
    // checking them. For tags other than the two delivery ones the result is not used.
    const bool delivery = data.size() == kDeliveryBytes && DeliveryDigits(tag, data);
    if (tag == kNetworkNameTag) {
        d.kind = NitDescriptor::Kind::NetworkName;
        d.name.assign(data.begin(), data.end());
    } else if (tag == kSatelliteDeliveryTag && delivery) {
        d.kind = NitDescriptor::Kind::Satellite;
        NitSatelliteDelivery& s = d.satellite;
        // The reads below must keep the field order, as each one moves the cursor. 0x01174730
        // spells 1174730, and divided by 10^5 gives 11.7473.
        s.frequency = BcdScaled(r.u32be(), 8, 1e5);
        s.orbitalPosition = BcdScaled(r.u16be(), 4, 10);
        const std::uint8_t flags = r.u8();
        s.westEastFlag = flags >> 7;
        s.polarization = (flags >> 5) & 0x03;
        s.modulation = flags & 0x1F;
        const std::uint32_t rate = r.u32be();
        // The shift drops the FEC nibble: 0x02750003 leaves 0x0275000, which is 275000 and so
        // 27.5.
        s.symbolRate = BcdScaled(rate >> 4, 7, 1e4);
        s.fecInner = rate & 0x0F;
    } else if (tag == kCableDeliveryTag && delivery) {
        d.kind = NitDescriptor::Kind::Cable;
        NitCableDelivery& c = d.cable;
        c.frequency = BcdScaled(r.u32be(), 8, 1e4);
        // The reserved byte is dropped, as is the high nibble of the next one; writing the
        // descriptor again sets those bits to ones.
        r.u8();
        c.fecOuter = r.u8() & 0x0F;
        c.modulation = r.u8();
        const std::uint32_t rate = r.u32be();
        c.symbolRate = BcdScaled(rate >> 4, 7, 1e4);
        c.fecInner = rate & 0x0F;
    } else {
        // A delivery descriptor shorter or longer than its fields, or with a
        // number whose nibbles are not all decimal digits, is kept as it
        // came: written as fields it would lose bytes or change its digits.
        d.kind = NitDescriptor::Kind::Other;
        d.data.assign(data.begin(), data.end());
    }
    return d;
}

// On failure the descriptors read so far stay in out, so callers pass a vector of an object they
// discard in that case.
bool ParseDescriptorLoop(std::span<const std::uint8_t> loop, std::vector<NitDescriptor>& out)
{
    ByteReader r(loop);
    while (r.remaining() > 0) {
        const std::uint8_t tag = r.u8();
        const std::uint8_t length = r.u8();
        const std::span<const std::uint8_t> data = r.view(length);
        // One test covers the tag, the length and the data: a lone tag byte at the end of the loop
        // fails here just like data running past it. A descriptor of length 0 is valid.
        if (!r.ok())
            return false;
        out.push_back(ParseDescriptor(tag, data));
    }
    return true;
}

void WriteDouble(ByteBuilder& b, double value)
{
    // Low word first, each word little-endian, gives the same eight bytes on any host: 1.0 is
    // written as 00 00 00 00 00 00 F0 3F.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    b.u32le(static_cast<std::uint32_t>(bits));
    b.u32le(static_cast<std::uint32_t>(bits >> 32));
}

double ReadDouble(ByteReader& r)
{
    // The two reads are separate statements because the operands of one expression could be
    // evaluated in either order, which might swap the halves.
    const std::uint64_t low = r.u32le();
    const std::uint64_t high = r.u32le();
    return std::bit_cast<double>(high << 32 | low);
}

// Both sizes must equal what WriteNitFile writes and ReadNitFile consumes per row, padding
// included. Cable: 2 + 2 + 4 + 8 + 1 + 1 + 6 + 8 + 8 = 40; a satellite row has 8 bytes more
// between the frequency and the polarization.
constexpr std::size_t kCableRecordSize = 40;
constexpr std::size_t kSatelliteRecordSize = 48;

// The cable delivery system descriptor of a list row: 13 bytes. Only rows
// that fit (NitRowFits) come here.
void WriteCableDelivery(ByteWriter& w, const NitCableRow& row)
{
    w.u8(kCableDeliveryTag);
    w.u8(0x0B);
    // value() throws on an empty result, so calling this for an unchecked row ends in an
    // exception.
    w.u32be(ToBcd(row.frequency, kNitFrequencyDigits).value());
    w.u8(0xFF);
    w.u8(static_cast<std::uint8_t>(0xF0 | (row.fecOuter & 0x0F)));
    w.u8(row.modulation);
    // The shift leaves the inner FEC nibble at 0, as list rows carry no such value.
    w.u32be(ToBcd(row.symbolRate, kNitSymbolRateDigits).value() << 4);
}

// The satellite row's frequency and symbol rate fields; it fits (NitRowFits).
std::uint32_t SatelliteFrequencyBcd(const NitSatelliteRow& row)
{
    return ToBcd(row.frequency, kNitFrequencyDigits).value();
}
std::uint32_t SatelliteRateBcd(const NitSatelliteRow& row)
{
    return ToBcd(row.symbolRate, kNitSymbolRateDigits).value() << 4;
}

bool EveryRowFits(const NitListTable& table)
{
    // The generic lambda lets one check serve both row types through the NitRowFits overloads.
    const auto fits = [](const auto& row) { return NitRowFits(row); };
    return std::all_of(table.cable.begin(), table.cable.end(), fits) &&
           std::all_of(table.satellite.begin(), table.satellite.end(), fits);
}

// A count is only believed when its records are there.
bool RecordsFit(const ByteReader& r, std::uint32_t count, std::size_t recordSize)
{
    // The product is taken in 64 bits, as a count near 2^32 times 48 would wrap in 32 bits and
    // could pass as small. Testing before the loop also keeps a damaged count from driving it.
    return r.ok() && std::uint64_t{count} * recordSize <= r.remaining();
}

}  // namespace

std::optional<std::uint32_t> ToBcd(std::int64_t value, int digits)
{
    if (!FitsBcd(value, digits))
        return std::nullopt;
    auto magnitude = static_cast<std::uint64_t>(value);
    std::uint32_t bcd = 0;
    // Takes digits from the last one up, each four bits higher: 192 in 4 digits gives 2, then 9 <<
    // 4, then 1 << 8, so 0x0192. Unused high digits stay 0.
    for (int i = 0; i < digits; ++i) {
        bcd |= static_cast<std::uint32_t>(magnitude % 10) << (4 * i);
        magnitude /= 10;
    }
    return bcd;
}

bool NitRowFits(const NitCableRow& row)
{
    return FitsBcd(row.frequency, kNitFrequencyDigits) && FitsBcd(row.symbolRate, kNitSymbolRateDigits);
}

bool NitRowFits(const NitSatelliteRow& row)
{
    return FitsBcd(row.frequency, kNitFrequencyDigits) && FitsBcd(row.symbolRate, kNitSymbolRateDigits);
}

bool FitsBcd(std::int64_t value, int digits)
{
    // Eight digits fill the 32 bits of the result, and this bound also keeps limit at 10^8 or
    // less.
    if (value < 0 || digits < 0 || digits > 8)
        return false;
    std::int64_t limit = 1;
    for (int i = 0; i < digits; ++i)
        limit *= 10;
    // With 8 digits 99999999 fits and 100000000 doesn't; with 0 digits only 0 fits.
    return value < limit;
}

std::int64_t FromBcd(std::uint32_t bcd, int digits)
{
    std::int64_t value = 0;
    // Goes from the highest nibble down. Nibbles aren't checked, so 0x1A in 2 digits gives 1 * 10
    // + 10 = 20; ParseDescriptor tests them with DeliveryDigits beforehand.
    for (int i = digits - 1; i >= 0; --i)
        value = value * 10 + ((bcd >> (4 * i)) & 0x0F);
    return value;
}

std::int64_t ScaledForBcd(double x, int decimals)
{
    if (!std::isfinite(x))
        return 0;
    // A failure looks the same as a real 0 here; ScaledBcd keeps the two apart and is what the
    // tree's sections use.
    return ScaleDecimal(FormatDecimal(x), decimals).value_or(0);
}

std::size_t NitListSectionSize(std::size_t nameLength, int privateLength, std::size_t rows)
{
    // A private descriptor without data still takes its tag and length byte, so 0 and -1 give
    // different sizes.
    const std::size_t privateBytes = privateLength < 0 ? 0 : 2 + static_cast<std::size_t>(privateLength);
    // The 12 covers the head, the network loop's length field and the name descriptor's tag and
    // length; the later 2 is the stream loop's length. A 5-byte name, no private descriptor and 2
    // rows give 12 + 5 + 2 + 38 + 4 = 61.
    return 12 + nameLength + privateBytes + 2 + kNitEntrySize * rows + kCrcSize;
}

int BuildNitListSection(const NitListTable& table, std::span<std::uint8_t> out)
{
    const NitPrivateDescriptor* priv = table.privateDescriptor ? &*table.privateDescriptor : nullptr;
    // Overlong texts are refused here, while BuildNitSectionFirstTsLoop cuts them to 255 bytes.
    if (table.name.size() > kMaxDescriptorBytes || (priv && priv->data.size() > kMaxDescriptorBytes) ||
        !EveryRowFits(table))
        return -1;
    const std::size_t size = NitListSectionSize(table.name.size(), priv ? int(priv->data.size()) : -1,
                                                table.cable.size() + table.satellite.size());
    // Besides guarding the writes, the 1024-byte limit keeps both loop lengths below 12 bits, so
    // joining them to 0xF000 with a plain OR can't disturb the top four bits.
    if (size > kNitSectionBuffer || size > out.size())
        return -1;

    ByteWriter w(out);
    SkipNitHead(w);
    // Counts both descriptors with their two-byte heads: a 5-byte name and 3 private bytes give 2
    // + 5 + 2 + 3 = 12, written as F0 0C.
    const std::size_t descriptorsLength = 2 + table.name.size() + (priv ? 2 + priv->data.size() : 0);
    w.u16be(static_cast<std::uint16_t>(0xF000 | descriptorsLength));
    w.u8(kNetworkNameTag);
    w.u8(static_cast<std::uint8_t>(table.name.size()));
    w.bytes(table.name.data(), table.name.size());
    if (priv) {
        w.u8(priv->tag);
        w.u8(static_cast<std::uint8_t>(priv->data.size()));
        w.bytes(priv->data.data(), priv->data.size());
    }
    w.u16be(static_cast<std::uint16_t>(0xF000 | (kNitEntrySize * (table.cable.size() + table.satellite.size()))));
    for (const NitCableRow& row : table.cable) {
        w.u16be(row.tsId);
        w.u16be(row.originalNetworkId);
        // Each entry holds one delivery descriptor of 13 bytes, the tag and length plus 11 bytes
        // of fields.
        w.u16be(0xF00D);
        WriteCableDelivery(w, row);
    }
    for (const NitSatelliteRow& row : table.satellite) {
        w.u16be(row.tsId);
        w.u16be(row.originalNetworkId);
        w.u16be(0xF00D);
        w.u8(kSatelliteDeliveryTag);
        w.u8(0x0B);
        w.u32be(SatelliteFrequencyBcd(row));
        w.u16be(0);
        // The mask keeps the top bit, the west/east flag, at 0. Polarization 2 gives 0x41; an
        // unknown one, -1, shifts to all ones and gives 0x61, the same as 3.
        w.u8(static_cast<std::uint8_t>(((row.polarization << 5) & 0x7F) | 0x01));
        w.u32be(SatelliteRateBcd(row));
    }
    LongSectionHead head = NitHead(table.networkId, table.version);
    // Only this builder passes the table's reserved bits on; the other two keep the head's
    // default.
    head.reserved = table.lengthReserved;
    const auto end = FinishNitSection(head, w, out);
    return end ? static_cast<int>(*end) : -1;
}

std::size_t NitFirstTsLoopSectionSize(const NitListTable& table)
{
    // The cuts to 255 bytes must match those in BuildNitSectionFirstTsLoop, which relies on this
    // size before it writes.
    const std::size_t name = std::min(table.name.size(), kMaxDescriptorBytes);
    const std::size_t privateBytes =
        table.privateDescriptor ? 2 + std::min(table.privateDescriptor->data.size(), kMaxDescriptorBytes) : 0;
    // The name is repeated under every cable row, so it weighs once per row. With a 5-byte name a
    // cable entry takes 19 + 2 + 5 = 26 bytes and a satellite entry 19.
    const std::size_t cableEntry = kNitEntrySize + 2 + name;
    return LongSectionHead::kSize + 2 + privateBytes + 2 + cableEntry * table.cable.size() +
           kNitEntrySize * table.satellite.size() + kCrcSize;
}

int BuildNitSectionFirstTsLoop(const NitListTable& table, std::span<std::uint8_t> out)
{
    // Measured before anything is written: an overlong list is refused whole.
    const std::size_t size = NitFirstTsLoopSectionSize(table);
    if (size > kNitSectionBuffer || size > out.size() || !EveryRowFits(table))
        return -1;
    const std::size_t nameLength = std::min(table.name.size(), kMaxDescriptorBytes);

    ByteWriter w(out);
    SkipNitHead(w);
    if (const NitPrivateDescriptor* priv = table.privateDescriptor ? &*table.privateDescriptor : nullptr) {
        const std::size_t length = std::min(priv->data.size(), kMaxDescriptorBytes);
        w.u16be(static_cast<std::uint16_t>(0xF000 | (2 + length)));
        w.u8(priv->tag);
        w.u8(static_cast<std::uint8_t>(length));
        w.bytes(priv->data.data(), length);
    } else {
        w.u16be(0xF000);
    }
    const std::size_t streamLoop =
        (kNitEntrySize + 2 + nameLength) * table.cable.size() + kNitEntrySize * table.satellite.size();
    w.u16be(static_cast<std::uint16_t>(0xF000 | streamLoop));
    for (const NitCableRow& row : table.cable) {
        w.u16be(row.tsId);
        w.u16be(row.originalNetworkId);
        // The delivery descriptor's 13 bytes plus the name descriptor: a 5-byte name gives 20,
        // written as F0 14.
        w.u16be(static_cast<std::uint16_t>(0xF000 | (13 + 2 + nameLength)));
        WriteCableDelivery(w, row);
        w.u8(kNetworkNameTag);
        w.u8(static_cast<std::uint8_t>(nameLength));
        w.bytes(table.name.data(), nameLength);
    }
    for (const NitSatelliteRow& row : table.satellite) {
        w.u16be(row.tsId);
        w.u16be(row.originalNetworkId);
        w.u16be(0xF00D);
        w.u8(kSatelliteDeliveryTag);
        w.u8(0x0B);
        w.u32be(SatelliteFrequencyBcd(row));
        w.u16be(0);
        // An unknown polarisation goes out as circular - right.
        const int polarization = row.polarization < 0 ? 3 : row.polarization;
        w.u8(static_cast<std::uint8_t>(((polarization & 0x03) << 5) | 0x01));
        w.u32be(SatelliteRateBcd(row));
    }
    const auto end = FinishNitSection(NitHead(table.networkId, table.version), w, out);
    return end ? static_cast<int>(*end) : -1;
}

bool ParseNitSection(std::span<const std::uint8_t> bytes, NitSection& out)
{
    ByteReader headReader(bytes);
    const auto head = LongSectionHead::Read(headReader);
    // FitsIn must hold before bytes.first is used below. The last test asks for room for the full
    // head and the CRC; with a smaller section_length the loops would end before they begin.
    if (!head || !head->FitsIn(bytes.size()) ||
        kSectionHeadSize + head->sectionLength < LongSectionHead::kSize + kCrcSize)
        return false;
    NitSection section;
    section.tableId = head->tableId;
    section.networkId = head->extension;
    section.version = head->version;
    // The loops end where the CRC begins: what follows the section (stuffing,
    // the next section) is never read as a descriptor or a transport stream.
    ByteReader r(bytes.first(kSectionHeadSize + head->sectionLength - kCrcSize));
    r.seek(LongSectionHead::kSize);
    // The argument is evaluated before the call, so Low12 has already moved the cursor past the
    // length field when view takes the loop.
    const std::span<const std::uint8_t> networkLoop = r.view(Low12(r));
    if (!r.ok() || !ParseDescriptorLoop(networkLoop, section.descriptors))
        return false;
    // Bytes left between the end of this loop and the CRC are ignored.
    const std::span<const std::uint8_t> streamLoop = r.view(Low12(r));
    if (!r.ok())
        return false;
    ByteReader s(streamLoop);
    while (s.remaining() > 0) {
        NitTransportStream stream;
        stream.tsId = s.u16be();
        stream.originalNetworkId = s.u16be();
        const std::span<const std::uint8_t> loop = s.view(Low12(s));
        // A tail too short for the two ids and the length fails here, as does a loop longer than
        // the bytes left in the stream loop.
        if (!s.ok() || !ParseDescriptorLoop(loop, stream.descriptors))
            return false;
        section.streams.push_back(std::move(stream));
    }
    // Assigned only after everything has parsed, which is what leaves out unchanged on failure.
    out = std::move(section);
    return true;
}

bool NitNumbersFit(const NitSection& section)
{
    const auto fits = [](const std::vector<NitDescriptor>& loop) {
        return std::all_of(loop.begin(), loop.end(), NumbersFit);
    };
    // Covers the network loop and every stream's loop. Lengths are not part of it, so
    // SerialiseNitSection can still refuse a section that passes.
    return fits(section.descriptors) &&
           std::all_of(section.streams.begin(), section.streams.end(),
                       [&fits](const NitTransportStream& stream) { return fits(stream.descriptors); });
}

std::optional<std::vector<std::uint8_t>> SerialiseNitSection(const NitSection& section, NitSectionPlace place)
{
    // Room beyond the limit, so an overlong tree is measured before it is refused.
    std::vector<std::uint8_t> buf(kNitSectionBuffer + 3 * kMaxDescriptorBytes);
    std::span<std::uint8_t> out(buf);
    ByteWriter w(out);
    bool fits = true;
    SkipNitHead(w);
    WriteDescriptorLoop(w, out, section.descriptors, fits);
    const std::size_t loopAt = w.pos();
    w.u16be(0xF000);
    for (const NitTransportStream& stream : section.streams) {
        w.u16be(static_cast<std::uint16_t>(stream.tsId));
        w.u16be(static_cast<std::uint16_t>(stream.originalNetworkId));
        WriteDescriptorLoop(w, out, stream.descriptors, fits);
        // The section can only grow, so there is no point in going on past the limit; the CRC
        // still to come isn't in this count.
        if (!w.ok() || w.pos() > kNitSectionBuffer)
            return std::nullopt;
    }
    if (!fits || !w.ok())
        return std::nullopt;
    // Patched only after the last stream, once the writer is known to be good. The buffer is far
    // shorter than 4096 bytes, so the length fits its 12 bits.
    PatchLength(out, loopAt, w.pos() - loopAt - 2);
    LongSectionHead head = NitHead(static_cast<std::uint16_t>(section.networkId), place.version, section.tableId);
    head.sectionNumber = place.number;
    head.lastSectionNumber = place.last;
    const auto end = FinishNitSection(head, w, out);
    if (!end)
        return std::nullopt;
    buf.resize(*end);
    return buf;
}

std::vector<std::uint8_t> NitSectionsToTsPackets(const std::vector<std::vector<std::uint8_t>>& sections)
{
    std::vector<std::uint8_t> packets;
    std::uint8_t counter = 0;
    bool first = true;
    for (const auto& section : sections) {
        // The cutter gives its first packet the counter as handed in.
        if (!first)
            counter = (counter + 1) & 0x0F;
        first = false;
        const std::size_t at = packets.size();
        // Resizing can move the buffer, so the span for the cutter is taken anew afterwards, in
        // every round.
        packets.resize(at + TsPacketCount(section.size()) * kTsPacketSize);
        SectionToTsPackets(std::span(packets).subspan(at), section, kNitPid, counter);
    }
    return packets;
}

std::vector<std::vector<std::uint8_t>> SectionsFromTsPackets(std::span<const std::uint8_t> packets)
{
    std::vector<std::vector<std::uint8_t>> sections;
    // Packets are taken to be aligned at the first byte and of one PID, as the PID is not looked
    // at here.
    for (std::size_t at = 0; at + kTsPacketSize <= packets.size(); at += kTsPacketSize) {
        const std::span<const std::uint8_t> packet = packets.subspan(at, kTsPacketSize);
        const bool start = (packet[1] & 0x40) != 0;
        if (start)
            sections.emplace_back();
        else if (sections.empty())
            continue;
        // Skips the 4-byte packet header and, in a starting packet, the pointer byte. Stuffing is
        // kept, so a 200-byte section comes back as 183 + 184 = 367 bytes; ParseNitSection finds
        // its end by section_length.
        const std::span<const std::uint8_t> payload = packet.subspan(start ? 5 : 4);
        sections.back().insert(sections.back().end(), payload.begin(), payload.end());
    }
    return sections;
}

std::vector<std::uint8_t> WriteNitFile(const NitFileData& data, bool withSatellite)
{
    ByteBuilder b;
    // The marker that ReadNitFile tests first.
    b.u8('A');
    b.u16le(data.networkId);
    const std::size_t nameLength = std::min(data.name.size(), kMaxDescriptorBytes);
    b.u8(static_cast<std::uint8_t>(nameLength));
    b.bytes(data.name.data(), nameLength);
    b.u8(data.descriptorTag);
    const std::size_t textLength = std::min(data.descriptorText.size(), kMaxDescriptorBytes);
    b.u8(static_cast<std::uint8_t>(textLength));
    b.bytes(data.descriptorText.data(), textLength);
    b.u32le(static_cast<std::uint32_t>(data.cable.size()));
    for (const NitFileCable& c : data.cable) {
        b.u16le(c.tsId);
        b.u16le(c.originalNetworkId);
        // The zero gaps put both doubles of a record at multiples of 8 from its start, here at 8
        // and 24. The reader skips the gaps by the same counts, so a change on one side needs the
        // same change on the other.
        b.fill(0, 4);
        WriteDouble(b, c.frequency);
        b.u8(0);
        b.u8(c.modulation);
        b.fill(0, 6);
        WriteDouble(b, c.symbolRate);
        b.u8(0);
        b.fill(0, 7);
    }
    // The cable-only file leaves out the satellite count itself rather than writing 0; ReadNitFile
    // takes either as no rows.
    if (withSatellite) {
        b.u32le(static_cast<std::uint32_t>(data.satellite.size()));
        for (const NitFileSatellite& s : data.satellite) {
            b.u16le(s.tsId);
            b.u16le(s.originalNetworkId);
            b.fill(0, 4);
            WriteDouble(b, s.frequency);
            b.u32le(0);
            b.u32le(0);
            b.u8(0);
            b.u8(s.polarization);
            // A fixed 1 that the reader skips together with the five bytes after it.
            b.u8(1);
            b.fill(0, 5);
            WriteDouble(b, s.symbolRate);
            b.u8(0);
            b.fill(0, 7);
        }
    }
    return b.take();
}

std::optional<NitFileData> ReadNitFile(std::span<const std::uint8_t> bytes, bool withSatellite)
{
    ByteReader r(bytes);
    if (r.u8() != 'A' || !r.ok())
        return std::nullopt;
    NitFileData data;
    data.networkId = r.u16le();
    // name and text are views into bytes and are copied only after the checks below.
    const std::span<const std::uint8_t> name = r.view(r.u8());
    data.descriptorTag = r.u8();
    const std::span<const std::uint8_t> text = r.view(r.u8());
    const std::uint32_t cableCount = r.u32le();
    // RecordsFit goes first because its ok() test covers all reads so far; the texts are looked at
    // only when both were really there. It also guarantees 40 bytes for each round of the loop
    // below.
    if (!RecordsFit(r, cableCount, kCableRecordSize) || !IsUtf8(name) || !IsUtf8(text))
        return std::nullopt;
    data.name.assign(name.begin(), name.end());
    data.descriptorText.assign(text.begin(), text.end());
    for (std::uint32_t i = 0; i < cableCount; ++i) {
        NitFileCable c;
        c.tsId = r.u16le();
        c.originalNetworkId = r.u16le();
        r.skip(4);
        c.frequency = ReadDouble(r);
        r.u8();
        c.modulation = r.u8();
        r.skip(6);
        c.symbolRate = ReadDouble(r);
        r.skip(8);
        data.cable.push_back(c);
    }
    // Without satellites whatever follows the cable records is ignored. With them, a file ending
    // exactly here is complete, while one to three further bytes fail as a cut-off count.
    if (!withSatellite || r.remaining() == 0)
        return r.ok() ? std::optional(std::move(data)) : std::nullopt;
    const std::uint32_t satelliteCount = r.u32le();
    if (!RecordsFit(r, satelliteCount, kSatelliteRecordSize))
        return std::nullopt;
    for (std::uint32_t i = 0; i < satelliteCount; ++i) {
        NitFileSatellite s;
        s.tsId = r.u16le();
        s.originalNetworkId = r.u16le();
        r.skip(4);
        s.frequency = ReadDouble(r);
        // Steps over the two zero words between the frequency and the flag bytes.
        r.skip(8);
        r.u8();
        s.polarization = r.u8();
        r.skip(6);
        s.symbolRate = ReadDouble(r);
        r.skip(8);
        data.satellite.push_back(s);
    }
    if (!r.ok())
        return std::nullopt;
    return data;
}

}  // namespace vek
