#include "core/PsiSections.h"

#include "core/ByteCursor.h"
#include "core/Crc32Mpeg2.h"

#include <bit>
#include <cassert>
#include <cstring>

namespace vek {

namespace {

// table_id, then the 12-bit section_length in the low bits of bytes 1 and 2.
std::uint16_t ReadSectionHead(ByteReader& r, std::uint8_t& tableId, std::uint8_t& syntaxByte)
{
    tableId = r.u8();
    syntaxByte = r.u8();
    return static_cast<std::uint16_t>((syntaxByte & 0x0F) << 8 | r.u8());
}

// The section as announced must lie within the bytes received.
bool SectionFits(std::uint16_t sectionLength, std::size_t available)
{
    return kSectionHeadSize + sectionLength <= available;
}

// Byte 1 over a 0xFF background: the syntax bit, the 0 bit, the two reserved
// bits left at 1 and the top 4 bits of section_length.
std::uint8_t SectionLengthByte(unsigned syntax, std::size_t sectionLength)
{
    std::uint8_t b = 0xFF;
    SetBitField(b, 0x80, syntax);
    SetBitField(b, 0x40, 0);
    SetBitField(b, 0x0F, static_cast<unsigned>(sectionLength >> 8));
    return b;
}

// Byte 5: version_number and current_next_indicator, reserved bits at 1.
std::uint8_t VersionByte(unsigned version, unsigned currentNext)
{
    std::uint8_t b = 0xFF;
    SetBitField(b, 0x3E, version);
    SetBitField(b, 0x01, currentNext);
    return b;
}

}  // namespace

void SetBitField(std::uint8_t& byte, std::uint8_t mask, unsigned value)
{
    assert(mask>0);
    if (mask == 0)
        return;
    const int shift = std::countr_zero(mask);
    byte = static_cast<std::uint8_t>((byte & ~mask) | ((value << shift) & mask));
}

bool ParsePmt(CPmt& pmt, std::span<const std::uint8_t> bytes)
{
    ByteReader r(bytes);
    CPmt read;
    std::uint8_t syntaxByte = 0;
    read.sectionLength = ReadSectionHead(r, read.tableId, syntaxByte);
    read.sectionSyntaxIndicator = 1;
    read.zeroBit = 0;
    read.programNumber = r.u16be();
    const std::uint8_t version = r.u8();
    read.versionNumber = (version >> 1) & 0x1F;
    read.currentNextIndicator = version & 0x01;
    r.skip(2);  // section_number, last_section_number: a PMT has one section
    read.pcrPid = r.u16be() & 0x1FFF;
    read.programInfoLength = r.u16be() & 0x0FFF;
    if (!r.ok() || !SectionFits(read.sectionLength, bytes.size()))
        return false;
    // The stream loop is what the section holds besides the head's 9 bytes,
    // the program descriptors and the CRC.
    const std::size_t fixed = kPmtHeadSize - kSectionHeadSize + kCrcSize;
    if (read.sectionLength < fixed + read.programInfoLength)
        return false;
    const std::size_t loopLength = read.sectionLength - fixed - read.programInfoLength;
    if (loopLength > kMaxEsLoop)
        return false;

    ByteReader descriptors(r.view(read.programInfoLength));
    while (descriptors.remaining() > 0) {
        auto item = std::make_unique<TTSDescItem>();
        item->tag = descriptors.u8();
        item->length = descriptors.u8();
        if (!descriptors.bytes(item->data, item->length))
            return false;
        read.descriptors.push_back(std::move(item));
    }
    read.esLoopLength = static_cast<std::uint16_t>(loopLength);
    if (!r.bytes(read.esLoop.data(), loopLength))
        return false;
    pmt = std::move(read);
    return true;
}

void BuildPmtHeader(const CPmt& pmt, std::span<std::uint8_t, kPmtHeadSize> out)
{
    out[0] = 0x02;
    out[1] = SectionLengthByte(1, pmt.sectionLength);
    out[2] = static_cast<std::uint8_t>(pmt.sectionLength);
    out[3] = static_cast<std::uint8_t>(pmt.programNumber >> 8);
    out[4] = static_cast<std::uint8_t>(pmt.programNumber);
    out[5] = VersionByte(pmt.versionNumber, pmt.currentNextIndicator);
    out[6] = 0;
    out[7] = 0;
    out[8] = 0xFF;
    SetBitField(out[8], 0x1F, pmt.pcrPid >> 8);
    out[9] = static_cast<std::uint8_t>(pmt.pcrPid);
    out[10] = 0xFF;
    SetBitField(out[10], 0x0F, pmt.programInfoLength >> 8);
    out[11] = static_cast<std::uint8_t>(pmt.programInfoLength);
}

int SerialisePmt(CPmt& pmt, std::span<std::uint8_t> out)
{
    std::size_t infoLength = 0;
    for (const auto& item : pmt.descriptors)
        infoLength += std::size_t{item->length} + 2;
    const std::size_t loopLength = pmt.esLoopLength;
    const std::size_t sectionLength = loopLength + infoLength + kPmtHeadSize - kSectionHeadSize + kCrcSize;
    const std::size_t size = kPmtHeadSize + infoLength + loopLength;
    if (loopLength > kMaxEsLoop || sectionLength > kMaxSectionLength || out.size() < size)
        return -1;

    pmt.programInfoLength = static_cast<std::uint16_t>(infoLength);
    pmt.sectionLength = static_cast<std::uint16_t>(sectionLength);
    BuildPmtHeader(pmt, out.first<kPmtHeadSize>());
    ByteWriter w(out);
    w.seek(kPmtHeadSize);
    for (const auto& item : pmt.descriptors) {
        w.u8(item->tag);
        w.u8(item->length);
        w.bytes(item->data, item->length);
    }
    w.bytes(pmt.esLoop.data(), loopLength);
    return static_cast<int>(w.pos());
}

bool ParseCatSection(TCA_section& section, std::span<const std::uint8_t> bytes)
{
    ByteReader r(bytes);
    TCA_section read;
    std::uint8_t syntaxByte = 0;
    read.sectionLength = ReadSectionHead(r, read.tableId, syntaxByte);
    read.sectionSyntaxIndicator = syntaxByte >> 7;
    r.skip(2);  // reserved
    const std::uint8_t version = r.u8();
    read.versionNumber = (version >> 1) & 0x1F;
    read.currentNextIndicator = version & 0x01;
    read.sectionNumber = r.u8();
    read.lastSectionNumber = r.u8();
    const std::size_t fixed = kCatHeadSize - kSectionHeadSize + kCrcSize;
    if (!r.ok() || !SectionFits(read.sectionLength, bytes.size()) || read.sectionLength < fixed)
        return false;

    ByteReader loop(r.view(read.sectionLength - fixed));
    while (loop.remaining() > 0) {
        CaDescriptor d;
        d.tag = loop.u8();
        const std::uint8_t length = loop.u8();
        d.caSystemId = loop.u16be();
        d.caPid = loop.u16be() & 0x1FFF;
        // Shorter lengths still count the 6 fixed bytes and carry no private data.
        if (length > 4) {
            d.privateLength = static_cast<std::uint8_t>(length - 4);
            loop.bytes(d.privateData, d.privateLength);
        }
        if (!loop.ok())
            return false;
        read.descriptors.push_back(d);
    }
    section = std::move(read);
    return true;
}

int BuildCatSection(const TCA_section& section, std::span<std::uint8_t> out)
{
    std::size_t loopLength = 0;
    for (const CaDescriptor& d : section.descriptors) {
        if (d.privateLength > kMaxCaPrivateData)
            return -1;
        loopLength += 6 + std::size_t{d.privateLength};
    }
    const std::size_t size = kCatHeadSize + loopLength + kCrcSize;
    const std::size_t sectionLength = size - kSectionHeadSize;
    if (sectionLength > kMaxSectionLength || out.size() < size)
        return -1;

    // Reserved bits are 1: everything not written stays 0xFF.
    std::memset(out.data(), 0xFF, size);
    ByteWriter w(out);
    w.seek(kCatHeadSize);
    for (const CaDescriptor& d : section.descriptors) {
        w.u8(d.tag);
        w.u8(static_cast<std::uint8_t>(d.privateLength + 4));
        w.u16be(d.caSystemId);
        std::uint8_t pidHigh = 0xFF;
        SetBitField(pidHigh, 0x1F, d.caPid >> 8);
        w.u8(pidHigh);
        w.u8(static_cast<std::uint8_t>(d.caPid));
        w.bytes(d.privateData, d.privateLength);
    }

    out[0] = section.tableId;
    out[1] = SectionLengthByte(section.sectionSyntaxIndicator, sectionLength);
    out[2] = static_cast<std::uint8_t>(sectionLength);
    out[5] = VersionByte(section.versionNumber, section.currentNextIndicator);
    out[6] = section.sectionNumber;
    out[7] = section.lastSectionNumber;
    w.u32be(Crc32Mpeg2(out.first(w.pos())));
    return static_cast<int>(w.pos());
}

}  // namespace vek
