// One program in the ISDB remultiplexer's TLV encoding: what the reader
// keeps, skips and refuses, and what the writer sends.
#include "core/IsdbProgramTlv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace vek {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends one element: a two-byte tag, a four-byte length and the value, numbers low byte first.
// The length leaves out these six leading bytes.
void PutElement(Bytes& out, std::uint16_t tag, const Bytes& value)
{
    ByteBuilder b;
    b.u16le(tag);
    b.u32le(static_cast<std::uint32_t>(value.size()));
    b.bytes(value.data(), value.size());
    out.insert(out.end(), b.data().begin(), b.data().end());
}

// Puts the four-byte total in front of the elements. The total does not count itself, so a whole
// program is four bytes longer than it states.
Bytes WithTotal(const Bytes& elements)
{
    ByteBuilder b;
    b.u32le(static_cast<std::uint32_t>(elements.size()));
    b.bytes(elements.data(), elements.size());
    return b.take();
}

// Builds one entry of an 0x84 value: a four-byte length, then a nested 0x70 element with the type
// and the PID. The element is 6 + 4 = 10 bytes, so an item takes 14.
Bytes StreamItem(std::uint8_t type, std::uint16_t pid)
{
    Bytes element;
    PutElement(element, 0x70, {type, 0, std::uint8_t(pid), std::uint8_t(pid >> 8)});
    // The length is 10 here and fits the lowest of its four bytes.
    Bytes item{std::uint8_t(element.size()), 0, 0, 0};
    item.insert(item.end(), element.begin(), element.end());
    return item;
}

// NEWS on program 0x0101, PMT 0x100, PCR 0x101, output 2, layers A and B,
// one video and one audio stream.
Bytes NewsElements()
{
    Bytes e;
    // Three two-byte numbers, low byte first: 01 01 is the program, 00 01 the PMT PID 0x0100 and
    // 01 01 the PCR PID.
    PutElement(e, 0x81, {0x01, 0x01, 0x00, 0x01, 0x01, 0x01, 0, 0, 0, 0, 0, 0});
    PutElement(e, 0x82, {0x01, 0x03});
    // Behind the service type 1, a length byte stands before each text: 2 for "PR" and 4 for
    // "NEWS".
    PutElement(e, 0x83, {0x48, 0x0A, 0x01, 0x02, 'P', 'R', 0x04, 'N', 'E', 'W', 'S'});
    Bytes streams = StreamItem(0x02, 0x0111);
    const Bytes audio = StreamItem(0x04, 0x0112);
    streams.insert(streams.end(), audio.begin(), audio.end());
    PutElement(e, 0x84, streams);
    return e;
}

TEST(IsdbProgramTlv, ReadsEveryElementItKnows)
{
    const auto p = DecodeIsdbProgramTlv(WithTotal(NewsElements()));
    ASSERT_TRUE(p);
    const IsdbProgramRecord& r = p->record;
    EXPECT_EQ(r.programNumber, 0x0101u);
    EXPECT_EQ(r.pmtPid, 0x0100);
    EXPECT_EQ(r.pcrPid, 0x0101);
    EXPECT_EQ(r.scrambled, 1);        // output 2
    EXPECT_EQ(r.outputSelection, 3);  // layers A and B
    EXPECT_STREQ(r.name, "NEWS");
    EXPECT_STREQ(r.serviceProvider, "PR");
    EXPECT_EQ(r.serviceType, 1);
    ASSERT_EQ(r.streamCount, 2);
    EXPECT_EQ(r.streamTypes[1], 0x04);
    EXPECT_EQ(r.streamPids[1], 0x0112);
    // The size reported covers the leading total as well, so it tells how far the program reaches
    // in the bytes given.
    EXPECT_EQ(p->size, 4 + NewsElements().size());
}

TEST(IsdbProgramTlv, SkipsUnknownElementsByTheirLengthAndRefusesWhatRunsOver)
{
    struct Case {
        const char* what;
        std::function<Bytes()> tlv;
        bool read;
    };
    const std::vector<Case> cases = {
        {"an unknown element first, with a value that looks like elements",
         [] {
             Bytes e;
             // The value reads like the start of an 0x81 element of 12 bytes. A reader that
             // searched for tags instead of stepping over the stated length would take it for one.
             PutElement(e, 0x99, {0x81, 0x00, 0x0C, 0x00, 0x00, 0x00});
             const Bytes news = NewsElements();
             e.insert(e.end(), news.begin(), news.end());
             return WithTotal(e);
         },
         true},
        {"0x82 stating 4 bytes: its first two are taken, the element skipped whole",
         [] {
             Bytes e;
             // Stepping on by the two bytes used instead of the four stated would make EE EE the
             // next tag and lose the 0x81 behind it.
             PutElement(e, 0x82, {0x01, 0x03, 0xEE, 0xEE});
             PutElement(e, 0x81, {0x01, 0x01, 0x00, 0x01, 0x01, 0x01, 0, 0, 0, 0, 0, 0});
             return WithTotal(e);
         },
         true},
        {"0x82 of one byte", [] { Bytes e; PutElement(e, 0x82, {0x01}); return WithTotal(e); }, false},
        {"an element longer than the total",
         [] {
             Bytes e = NewsElements();
             // Byte 2 is the low byte of the first element's length. The elements come to 77 bytes
             // in all, so 255 reaches past the total.
             e[2] = 0xFF;  // 0x81 claims 255 bytes
             return WithTotal(e);
         },
         false},
        {"a total longer than the reply", [] { Bytes t = WithTotal(NewsElements()); t.pop_back(); return t; }, false},
        {"a stream item longer than its 0x84",
         [] {
             Bytes streams = StreamItem(0x02, 0x0111);
             // The item really holds 10 bytes. Stating 30 would take it to byte 34 of a value that
             // is 14 bytes long, although the 0x84 element itself is in order.
             streams[0] = 30;
             Bytes e;
             PutElement(e, 0x84, streams);
             return WithTotal(e);
         },
         false},
        {"33 streams",
         [] {
             Bytes streams;
             // Every item is well formed, so the refusal comes from their number alone.
             for (int i = 0; i < 33; ++i) {
                 const Bytes item = StreamItem(0x04, std::uint16_t(0x200 + i));
                 streams.insert(streams.end(), item.begin(), item.end());
             }
             Bytes e;
             PutElement(e, 0x84, streams);
             return WithTotal(e);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both program forms that are read carry the same 0x81, so their program number and PMT
        // PID are checked together below.
        const auto p = DecodeIsdbProgramTlv(c.tlv());
        ASSERT_EQ(p.has_value(), c.read);
        if (p && p->record.programNumber != 0) {
            EXPECT_EQ(p->record.programNumber, 0x0101u);
            EXPECT_EQ(p->record.pmtPid, 0x0100);
        }
    }
    // Index 1 is the case with the overlong 0x82, so the order of the list matters here. The two
    // values show that its first bytes were used and EE EE was not.
    const auto placed = DecodeIsdbProgramTlv(cases[1].tlv());
    EXPECT_EQ(placed->record.scrambled, 1);
    EXPECT_EQ(placed->record.outputSelection, 3);
}

TEST(IsdbProgramTlv, TheWriterSendsNoPlacementAndReadsBackTheSame)
{
    IsdbProgramRecord r{};
    r.programNumber = 0x0203;
    r.pmtPid = 0x0300;
    r.pcrPid = 0x0301;
    std::strcpy(r.name, "SPORT");
    std::strcpy(r.serviceProvider, "TV");
    r.serviceType = 1;
    r.streamCount = 2;
    r.streamTypes[0] = 0x1B;
    r.streamPids[0] = 0x0311;
    r.streamTypes[1] = 0x0F;
    r.streamPids[1] = 0x0312;
    // Set to something other than zero, so that reading back zero shows the value was left out and
    // not merely empty.
    r.outputSelection = 5;
    const Bytes tlv = EncodeIsdbProgramTlv(r);
    ASSERT_FALSE(tlv.empty());
    const auto back = DecodeIsdbProgramTlv(tlv);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size, tlv.size());
    EXPECT_EQ(back->record.outputSelection, 0);  // no 0x82 went out
    EXPECT_STREQ(back->record.name, "SPORT");
    EXPECT_EQ(back->record.streamPids[1], 0x0312);
    // Elements 0x81 (12 bytes) first, then 0x83, then 0x84 with items of 10.
    EXPECT_EQ(Bytes(tlv.begin() + 4, tlv.begin() + 10), (Bytes{0x81, 0x00, 0x0C, 0x00, 0x00, 0x00}));
    // The last 14 bytes are the second stream's item, and its first four give the length 10.
    EXPECT_EQ(Bytes(tlv.end() - 14, tlv.end() - 10), (Bytes{0x0A, 0x00, 0x00, 0x00}));
}

// A program whose 0x83 carries a provider and a name of the given lengths.
Bytes NamedProgram(std::size_t providerLength, std::size_t nameLength)
{
    // The reader goes by the names' own lengths, not the descriptor's.
    const auto length = std::uint8_t(std::min<std::size_t>(providerLength + nameLength + 3, 0xFF));
    // The length byte is held at 255, since a provider of 255 would need 258. The two text lengths
    // remain exact.
    Bytes descriptor{0x48, length, 0x01, std::uint8_t(providerLength)};
    descriptor.insert(descriptor.end(), providerLength, 'P');
    descriptor.push_back(std::uint8_t(nameLength));
    descriptor.insert(descriptor.end(), nameLength, 'N');
    Bytes e;
    // No other element is present; a program without its 0x81 can still be read.
    PutElement(e, 0x83, descriptor);
    return WithTotal(e);
}

// The record's name as its readers take it: up to its first NUL or the
// whole field.
std::string RecordName(const IsdbProgramRecord& r) { return std::string(r.name, ::strnlen(r.name, sizeof r.name)); }

// A name may fill the record's 34 bytes: it is read whole, unterminated.
TEST(IsdbProgramTlv, ANameLongerThanTheRecordHoldsIsRefusedNotCut)
{
    // Taken from the record itself, so the cases below stay at the edge if the field's size
    // changes. sizeof does not evaluate its operand, so no record is made.
    constexpr std::size_t kNameField = sizeof IsdbProgramRecord{}.name;
    struct Case {
        std::size_t providerLength;
        std::size_t nameLength;
        bool read;
    };
    // The names go from two below the field's size to one above it. The one that fills the field
    // is read without a terminator, and one more character refuses the program.
    const Case cases[] = {
        {0, 0, true},
        {2, kNameField - 2, true},
        {2, kNameField - 1, true},
        {2, kNameField, true},
        {2, kNameField + 1, false},
        {255, 0, true},  // the longest provider a descriptor can name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "provider " << c.providerLength << ", name " << c.nameLength);
        const auto p = DecodeIsdbProgramTlv(NamedProgram(c.providerLength, c.nameLength));
        ASSERT_EQ(p.has_value(), c.read);
        if (!p)
            continue;
        // The name is taken through RecordName because a full field has no zero to stop at. The
        // provider is compared as ordinary text, so even 255 characters must be followed by a
        // zero.
        EXPECT_EQ(RecordName(p->record), std::string(c.nameLength, 'N'));
        EXPECT_EQ(p->record.serviceProvider, std::string(c.providerLength, 'P'));
    }
}

TEST(IsdbProgramTlv, TheWriterSendsWholeNamesOrNothing)
{
    struct Case {
        const char* what;
        std::function<void(IsdbProgramRecord&)> fill;
        bool written;
    };
    // The descriptor's length byte counts the type, two length bytes and both texts. With no name,
    // 252 provider characters give 255, the most a byte holds; 253 give 256 and are refused.
    const Case cases[] = {
        {"no names", [](IsdbProgramRecord&) {}, true},
        {"a name filling its field", [](IsdbProgramRecord& r) { std::memset(r.name, 'N', sizeof r.name - 1); }, true},
        {"a name filling its field to the last byte",
         [](IsdbProgramRecord& r) { std::memset(r.name, 'N', sizeof r.name); },
         true},
        {"a provider the descriptor just carries",
         [](IsdbProgramRecord& r) { std::memset(r.serviceProvider, 'P', 252); },
         true},
        {"a provider one longer", [](IsdbProgramRecord& r) { std::memset(r.serviceProvider, 'P', 253); }, false},
        {"a provider filling its field",
         [](IsdbProgramRecord& r) { std::memset(r.serviceProvider, 'P', sizeof r.serviceProvider - 1); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record starts zeroed, so a text set by memset ends at the next zero unless it fills
        // its field.
        IsdbProgramRecord r{};
        c.fill(r);
        const Bytes tlv = EncodeIsdbProgramTlv(r);
        // An empty result is how the writer reports that a program cannot be sent.
        ASSERT_EQ(!tlv.empty(), c.written);
        if (tlv.empty())
            continue;
        const auto back = DecodeIsdbProgramTlv(tlv);
        ASSERT_TRUE(back);
        // The name may fill its field without a zero, so both sides go through RecordName; the
        // provider in the written cases is shorter than its field and can be compared directly.
        EXPECT_EQ(RecordName(back->record), RecordName(r));
        EXPECT_STREQ(back->record.serviceProvider, r.serviceProvider);
    }
}

}  // namespace
}  // namespace vek
