/*
 * Converts PMT and CAT sections between bytes and models, and picks the bytes a write sends. The
 * parsers fill a local model and move it into the caller's only once their checks have passed,
 * keeping the received section in asRead beside the fields. To send, the model is built into
 * bytes, asRead is parsed and built the same way, and the two results are compared: equal means
 * untouched, so asRead goes out again, and different means the version is raised and the CRC
 * renewed. An empty byte vector stands for a model that could not be built.
 */
#include "core/PsiSections.h"

#include "core/ByteCursor.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace vek {

namespace {

constexpr std::uint8_t kPmtTableId = 0x02;
constexpr std::uint8_t kVersionMask = 0x3E;  // in byte 5 of the head

std::vector<std::uint8_t> CatBytes(const TCA_section& section)
{
    std::vector<std::uint8_t> bytes(kSectionHeadSize + kMaxSectionLength);
    const int n = BuildCatSection(section, bytes);
    bytes.resize(static_cast<std::size_t>(std::max(n, 0)));
    return bytes;
}

// SerialisePmt leaves the CRC out, so it is appended here; if either step fails the result is
// empty.
std::vector<std::uint8_t> PmtBytes(CPmt& pmt)
{
    std::vector<std::uint8_t> bytes(kSectionHeadSize + kMaxSectionLength);
    const int n = SerialisePmt(pmt, bytes);
    const auto withCrc = n < 0 ? std::nullopt : AppendSectionCrc(bytes, static_cast<std::size_t>(n));
    bytes.resize(withCrc.value_or(0));
    return bytes;
}

// The built section at the version after the one it carries, its CRC renewed.
std::vector<std::uint8_t> AtNextVersion(std::vector<std::uint8_t> section)
{
    if (section.size() < LongSectionHead::kSize + kCrcSize)
        return {};
    // The version is the five bits under the mask. A byte of 0xC3 holds version 1 and becomes
    // 0xC5; 0xFF holds 31 and wraps to 0, giving 0xC1.
    const unsigned version = (section[5] & kVersionMask) >> 1;
    SetBitField(section[5], kVersionMask, (version + 1) % 32);
    if (!AppendSectionCrc(section, section.size() - kCrcSize))
        return {};
    return section;
}

// The section a write sends, given the model's bytes and those of the
// section read as the model took it.
std::vector<std::uint8_t> ToSend(std::vector<std::uint8_t> built, const std::vector<std::uint8_t>& readBuilt,
                                 const std::vector<std::uint8_t>& asRead)
{
    if (built.empty() || asRead.empty())
        return built;
    // The comparison is with the rebuilt read, not with asRead itself, because building can alter
    // bytes nobody edited: a PMT read with section number 1 is built with 0.
    if (built == readBuilt)
        return asRead;
    return AtNextVersion(std::move(built));
}

}  // namespace

bool ParsePmt(CPmt& pmt, std::span<const std::uint8_t> bytes)
{
    ByteReader r(bytes);
    CPmt read;
    const auto head = LongSectionHead::Read(r);
    read.pcrPid = r.u16be() & 0x1FFF;
    read.programInfoLength = r.u16be() & 0x0FFF;
    if (!head || !r.ok() || !head->FitsIn(bytes.size()))
        return false;
    read.tableId = head->tableId;
    read.sectionLength = head->sectionLength;
    read.sectionSyntaxIndicator = 1;
    read.zeroBit = 0;
    read.programNumber = head->extension;
    read.versionNumber = head->version;
    read.currentNextIndicator = head->currentNext;
    // A PMT has one section: its numbers are taken as 0.

    // The stream loop is what the section holds besides the head's 9 bytes,
    // the program descriptors and the CRC.
    const std::size_t fixed = kPmtHeadSize - kSectionHeadSize + kCrcSize;
    // Keeps the unsigned subtraction below from wrapping. The fixed part is 9 + 4 = 13 bytes, so a
    // section length of 23 with 5 descriptor bytes leaves a stream loop of 5.
    if (read.sectionLength < fixed + read.programInfoLength)
        return false;
    const std::size_t loopLength = read.sectionLength - fixed - read.programInfoLength;
    if (loopLength > kMaxEsLoop)
        return false;

    // A reader of their own keeps the descriptors inside the program info: a length that runs past
    // it fails even when the stream loop has bytes to give. After this, r stands at the stream
    // loop.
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
    // Cut at the section's own length, so filler behind the section is not kept.
    read.asRead.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kSectionHeadSize + read.sectionLength));
    pmt = std::move(read);
    return true;
}

// The table id, syntax bit and section numbers are fixed here whatever the model says; the two
// lengths are taken from it, so SerialisePmt sets them first.
void BuildPmtHeader(const CPmt& pmt, std::span<std::uint8_t, kPmtHeadSize> out)
{
    LongSectionHead head;
    head.tableId = kPmtTableId;
    head.syntax = 1;
    head.sectionLength = pmt.sectionLength;
    head.extension = pmt.programNumber;
    head.version = pmt.versionNumber;
    head.currentNext = pmt.currentNextIndicator;
    head.sectionNumber = 0;
    head.lastSectionNumber = 0;
    head.Write(out.first<LongSectionHead::kSize>());
    // Starting from 0xFF leaves the reserved bits above each field at 1: PCR PID 0x0123 becomes E1
    // 23, and an info length of 0x012 becomes F0 12.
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
    const std::size_t size = kPmtHeadSize + infoLength + loopLength;
    const auto sectionLength = LongSectionHead::LengthFor(size);
    // The sizes are checked before the first write, so a refused model keeps its lengths and out
    // stays as it was.
    if (loopLength > kMaxEsLoop || !sectionLength || out.size() < size)
        return -1;

    pmt.programInfoLength = static_cast<std::uint16_t>(infoLength);
    pmt.sectionLength = *sectionLength;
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
    // table_id_extension is reserved in a CAT.
    const auto head = LongSectionHead::Read(r);
    const std::size_t fixed = kCatHeadSize - kSectionHeadSize + kCrcSize;
    if (!head || !head->FitsIn(bytes.size()) || head->sectionLength < fixed)
        return false;
    read.tableId = head->tableId;
    read.sectionSyntaxIndicator = head->syntax;
    read.sectionLength = head->sectionLength;
    read.versionNumber = head->version;
    read.currentNextIndicator = head->currentNext;
    read.sectionNumber = head->sectionNumber;
    read.lastSectionNumber = head->lastSectionNumber;

    ByteReader loop(r.view(read.sectionLength - fixed));
    while (loop.remaining() > 0) {
        CaDescriptor d;
        d.tag = loop.u8();
        const std::uint8_t length = loop.u8();
        ByteReader body(loop.view(length));
        // One check covers tag, length and body, as a body cut short by the loop's end makes the
        // loop reader fail.
        if (!loop.ok())
            return false;
        if (length < 4) {
            d.bodyOnly = true;
            d.privateLength = length;
        } else {
            d.caSystemId = body.u16be();
            const std::uint16_t pid = body.u16be();
            // E1 23 splits into reserved bits 7 and PID 0x0123.
            d.pidReserved = static_cast<std::uint8_t>(pid >> 13);
            d.caPid = pid & 0x1FFF;
            d.privateLength = static_cast<std::uint8_t>(length - 4);
        }
        body.bytes(d.privateData, d.privateLength);
        read.descriptors.push_back(d);
    }
    read.asRead.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kSectionHeadSize + read.sectionLength));
    section = std::move(read);
    return true;
}

int BuildCatSection(const TCA_section& section, std::span<std::uint8_t> out)
{
    std::size_t loopLength = 0;
    for (const CaDescriptor& d : section.descriptors) {
        // A longer descriptor would wrap its length byte: 252 private bytes and the 4 fixed ones
        // make 256, which would be written as 0.
        if (d.Length() > kMaxDescriptorData)
            return -1;
        loopLength += 2 + d.Length();
    }
    const std::size_t size = kCatHeadSize + loopLength + kCrcSize;
    const auto sectionLength = LongSectionHead::LengthFor(kCatHeadSize + loopLength);
    if (!sectionLength || out.size() < size)
        return -1;

    // Reserved bits are 1: everything not written stays 0xFF.
    std::memset(out.data(), 0xFF, size);
    ByteWriter w(out);
    w.seek(kCatHeadSize);
    for (const CaDescriptor& d : section.descriptors) {
        w.u8(d.tag);
        w.u8(static_cast<std::uint8_t>(d.Length()));
        if (!d.bodyOnly) {
            w.u16be(d.caSystemId);
            std::uint8_t pidHigh = 0xFF;
            SetBitField(pidHigh, 0xE0, d.pidReserved);
            SetBitField(pidHigh, 0x1F, d.caPid >> 8);
            w.u8(pidHigh);
            w.u8(static_cast<std::uint8_t>(d.caPid));
        }
        w.bytes(d.privateData, d.privateLength);
    }

    LongSectionHead head;
    head.tableId = section.tableId;
    head.syntax = section.sectionSyntaxIndicator;
    head.sectionLength = *sectionLength;
    head.version = section.versionNumber;
    head.currentNext = section.currentNextIndicator;
    head.sectionNumber = section.sectionNumber;
    head.lastSectionNumber = section.lastSectionNumber;
    head.Write(out.first<LongSectionHead::kSize>());
    // Comes last because the CRC covers the head as well as the descriptors.
    const auto end = AppendSectionCrc(out, w.pos());
    return end ? static_cast<int>(*end) : -1;
}

}  // namespace vek

namespace vek {

std::vector<std::uint8_t> CatSectionToSend(const TCA_section& section)
{
    // When asRead is empty this stays a default model, and ToSend returns the built bytes without
    // looking at it.
    TCA_section read;
    if (!section.asRead.empty() && !ParseCatSection(read, section.asRead))
        return {};
    return ToSend(CatBytes(section), CatBytes(read), section.asRead);
}

// Building sets programInfoLength and sectionLength in the caller's model; versionNumber stays, as
// a raised version goes only into the bytes returned.
std::vector<std::uint8_t> PmtSectionToSend(CPmt& pmt)
{
    CPmt read;
    if (!pmt.asRead.empty() && !ParsePmt(read, pmt.asRead))
        return {};
    return ToSend(PmtBytes(pmt), PmtBytes(read), pmt.asRead);
}

}  // namespace vek
