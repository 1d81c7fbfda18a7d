// NIT sections, BCD numbers, packets and the NIT settings file; every built
// section is checked against biTStream's independent NIT validation.
#include "core/Crc32Mpeg2.h"
#include "core/NitSection.h"
#include "core/TsPackets.h"

#include <bitstream/mpeg/psi.h>
#include <bitstream/dvb/si/nit.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace vek;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Twelve header and loop-length bytes plus a four-byte CRC are the least a NIT can have, so the
// size is checked before biTStream reads the bytes. A failed ASSERT leaves only this helper, and
// the calling test goes on. psi_get_length counts what follows the length field, hence the 3 added
// for the bytes up to its end.
void ExpectValidNit(const Bytes& section)
{
    ASSERT_GE(section.size(), 16u);
    EXPECT_TRUE(nit_validate(section.data())) << "biTStream refuses the NIT";
    EXPECT_TRUE(psi_check_crc(section.data())) << "CRC";
    EXPECT_EQ(psi_get_length(section.data()) + 3u, section.size());
}

// Turns a refusal, a negative length, into an empty vector, so that callers can test for empty().
// A built section is cut to its real length, which the byte comparisons and the CRC check rely on.
Bytes BuildList(const NitListTable& table)
{
    Bytes out(kNitSectionBuffer);
    const int n = BuildNitListSection(table, out);
    out.resize(n < 0 ? 0 : std::size_t(n));
    return out;
}

NitListTable DefaultTable(std::uint8_t version = 1)
{
    NitListTable t;
    t.networkId = 1;
    t.version = version;
    t.name = "DTV";
    return t;
}

}  // namespace

TEST(Bcd, DigitsAndScaling)
{
    struct Case { double x; int decimals; int digits; std::optional<std::uint32_t> bcd; };
    // The value is scaled to a whole number first and then written one decimal digit per nibble:
    // 474 with four decimals is 4740000, padded to eight digits as 0x04740000. 12345.6 scales to
    // 123456000, nine digits, and is refused. 11.725 has no exact binary form, yet it must come
    // out as 1172500 and not one less.
    const Case cases[] = {
        {474, 4, 8, 0x04740000},
        {6.875, 4, 7, 0x0068750},
        {11.725, 5, 8, 0x01172500},
        {27.5, 4, 7, 0x0275000},
        {9999.9999, 4, 8, 0x99999999},
        {12345.6, 4, 8, std::nullopt},  // cut to its low digits it would read 2345.6
        {0.1 + 0.2, 4, 8, 0x00003000},  // binary noise does not cost a digit
        {-474, 4, 8, std::nullopt},     // nor is a sign dropped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToBcd(ScaledForBcd(c.x, c.decimals), c.digits), c.bcd) << c.x;
    }
    // The inverse gives the scaled integer back, without the decimal point: 4740000 stands for
    // 474.0000.
    EXPECT_EQ(FromBcd(0x04740000, 8), 4740000);
    EXPECT_EQ(FromBcd(0x0068750, 7), 68750);
}

TEST(Bcd, FitsOnlyWhatTheDigitsKeep)
{
    struct Case { std::int64_t value; int digits; bool fits; };
    // Eight digits of four bits fill the 32-bit result, so a nine-digit field is refused even for
    // a value as small as 5. A field of no digits holds only zero.
    const Case cases[] = {
        {0, 8, true},         {99999999, 8, true}, {100000000, 8, false},
        {9999999, 7, true},   {10000000, 7, false}, {-1, 8, false},
        {0, 0, true},         {1, 0, false},        {5, 9, false},  // ToBcd keeps at most 8 digits
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitsBcd(c.value, c.digits), c.fits) << c.value << " in " << c.digits;
}

TEST(NitListSection, DefaultControlsGiveTheKnownSection)
{
    const Bytes s = BuildList(DefaultTable());
    // Here the network name is in the network loop, unlike in the sections of
    // BuildNitSectionFirstTsLoop: length 5 covers tag, length and three letters. The section
    // length 0x12 is 18, the 21 bytes less three.
    const Bytes expected = {0x40, 0xF0, 0x12, 0x00, 0x01, 0xC3, 0x00, 0x00, 0xF0, 0x05, 0x40,
                            0x03, 'D',  'T',  'V',  0xF0, 0x00, 0xAE, 0xE4, 0x8C, 0xD5};
    EXPECT_EQ(s, expected);
    ExpectValidNit(s);
    // The version sits one bit above the current flag, so version 2 turns 0xC3 into 0xC5.
    EXPECT_EQ(BuildList(DefaultTable(2))[5], 0xC5);
}

TEST(NitListSection, CableAndSatelliteEntriesAndPrivateDescriptor)
{
    NitListTable t = DefaultTable();
    t.privateDescriptor = NitPrivateDescriptor{0x5F, {0xAB, 0xC0}};
    t.cable.push_back({0x0001, 0x0002, 4740000, 3, 68750});
    t.cable.push_back({0x0003, 0x0004, 4740000, 0xFF, 68750});
    t.satellite.push_back({0x0005, 0x0006, 1172500, 1, 275000});
    t.satellite.push_back({0x0007, 0x0008, 1172500, -1, 275000});
    const Bytes s = BuildList(t);
    ExpectValidNit(s);
    // The arguments are the name's length, the private data's length and the number of entries,
    // cable and satellite together. The result is 101: 16 fixed bytes, 5 for the name, 4 for the
    // private descriptor and 4 × 19 for the entries.
    ASSERT_EQ(s.size(), NitListSectionSize(3, 2, 4));

    const Bytes priv(s.begin() + 15, s.begin() + 19);
    EXPECT_EQ(priv, (Bytes{0x5F, 0x02, 0xAB, 0xC0}));
    // Offset of the transport loop's length field: eight header bytes, the two-byte network loop
    // length and nine descriptor bytes come before it. Entries start two bytes later and take 19
    // bytes each, cable before satellite.
    const std::size_t loop = 19;
    EXPECT_EQ(s[loop], 0xF0);
    EXPECT_EQ(s[loop + 1], 4 * 19);
    const Bytes cable(s.begin() + loop + 2, s.begin() + loop + 21);
    EXPECT_EQ(cable, (Bytes{0x00, 0x01, 0x00, 0x02, 0xF0, 0x0D, 0x44, 0x0B, 0x04, 0x74, 0x00, 0x00, 0xFF,
                            0xF0, 0x03, 0x00, 0x68, 0x75, 0x00}));
    // Offset 14 in an entry is its six-byte header plus eight descriptor bytes. In a cable entry
    // that is the modulation, in a satellite entry the byte that holds the polarisation.
    EXPECT_EQ(s[loop + 21 + 14], 0xFF) << "unknown modulation";
    const Bytes sat(s.begin() + loop + 40, s.begin() + loop + 59);
    EXPECT_EQ(sat, (Bytes{0x00, 0x05, 0x00, 0x06, 0xF0, 0x0D, 0x43, 0x0B, 0x01, 0x17, 0x25, 0x00, 0x00,
                          0x00, 0x21, 0x02, 0x75, 0x00, 0x00}));
    EXPECT_EQ(s[loop + 59 + 14], 0x61) << "unknown polarisation";
}

TEST(NitListSection, RefusesWhatDoesNotFitItsBuffer)
{
    NitListTable t = DefaultTable();
    // Without a private descriptor, given as -1, 52 entries make 16 + 5 + 52 × 19 = 1009 bytes;
    // one more makes 1028 and passes the 1024 of the buffer.
    t.cable.resize(52);
    EXPECT_EQ(BuildList(t).size(), NitListSectionSize(3, -1, 52));
    EXPECT_LE(NitListSectionSize(3, -1, 52), kNitSectionBuffer);
    t.cable.resize(53);
    EXPECT_TRUE(BuildList(t).empty());

    NitListTable longName = DefaultTable();
    // A descriptor's length is a single byte, so 255 is the longest name it can announce; 256
    // would wrap to 0.
    longName.name.assign(256, 'x');
    EXPECT_TRUE(BuildList(longName).empty());

    // The default section needs 21 bytes, one more than this buffer has.
    Bytes small(20);
    EXPECT_EQ(BuildNitListSection(DefaultTable(), small), -1);
}

// A number with more digits than its BCD field refuses the whole section:
// cut to its low digits it would announce another frequency or rate.
TEST(NitListSection, ARowWhoseNumbersDoNotFitRefusesTheSection)
{
    struct Case {
        const char* what;
        bool satellite;
        // Needs 64 bits: 474000 MHz in units of 100 Hz is 4740000000, which a 32-bit field would
        // wrap before the range check could see it.
        std::int64_t frequency;
        std::int64_t symbolRate;
        bool built;
    };
    // A cable frequency has eight digits with four decimals of a MHz, a satellite frequency eight
    // with five decimals of a GHz, and both symbol rates seven with four decimals. 6875 Msymbol/s
    // is 68750000, one digit too many.
    const Case cases[] = {
        {"cable 9999.9999 MHz, 999.9999 Msymbol/s", false, 99999999, 9999999, true},
        {"cable 474000 MHz (kHz typed)", false, 4740000000, 68750, false},
        {"cable 10000 MHz", false, 100000000, 68750, false},
        {"cable 6875 Msymbol/s (ksymbol/s typed)", false, 4740000, 68750000, false},
        {"cable -474 MHz", false, -4740000, 68750, false},
        {"satellite 999.99999 GHz", true, 99999999, 275000, true},
        {"satellite 11725 GHz (MHz typed)", true, 1172500000, 275000, false},
        {"satellite 27500 Msymbol/s", true, 1172500, 275000000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NitListTable t = DefaultTable();
        if (c.satellite)
            t.satellite.push_back({1, 2, c.frequency, 0, c.symbolRate});
        else
            t.cable.push_back({1, 2, c.frequency, 0x03, c.symbolRate, 0});
        const bool fits = c.satellite ? NitRowFits(t.satellite[0]) : NitRowFits(t.cable[0]);
        EXPECT_EQ(fits, c.built);
        // The 0xAA filling shows whether a refused build wrote anything. Both builders get the
        // same table, so the two layouts have to agree on which rows they accept.
        Bytes out(kNitSectionBuffer, 0xAA);
        EXPECT_EQ(BuildNitListSection(t, out) > 0, c.built);
        Bytes transmux(kNitSectionBuffer, 0xAA);
        EXPECT_EQ(BuildNitSectionFirstTsLoop(t, transmux) > 0, c.built);
        if (!c.built) {
            EXPECT_EQ(out, Bytes(kNitSectionBuffer, 0xAA)) << "nothing written";
            EXPECT_EQ(transmux, Bytes(kNitSectionBuffer, 0xAA)) << "nothing written";
        }
    }
}

TEST(NitTreeSection, EmptyTreeGivesTheKnownSection)
{
    const auto s = SerialiseNitSection(NitSection{});
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, (Bytes{0x40, 0xF0, 0x0D, 0x00, 0x00, 0xC1, 0x00, 0x00, 0xF0, 0x00, 0xF0, 0x00, 0x60, 0x24,
                         0x58, 0xC8}));
    ExpectValidNit(*s);
}

TEST(NitTreeSection, RoundTripOfEveryDescriptorKind)
{
    NitSection in;
    in.networkId = 0x1234;
    NitDescriptor name;
    name.kind = NitDescriptor::Kind::NetworkName;
    name.name = "Cable net";
    in.descriptors.push_back(name);
    NitDescriptor other;
    other.tag = 0x83;
    other.data.assign(255, 0x5A);  // the longest other descriptor
    in.descriptors.push_back(other);

    NitTransportStream ts;
    ts.tsId = 0x0101;
    ts.originalNetworkId = 0x0202;
    NitDescriptor cable;
    cable.kind = NitDescriptor::Kind::Cable;
    // Most neighbouring fields hold different values, so a swap of two of them would show in the
    // checks below.
    cable.cable = {474.0, 2, 3, 6.875, 5};
    NitDescriptor sat;
    sat.kind = NitDescriptor::Kind::Satellite;
    sat.satellite = {11.725, 19.2, 1, 2, 1, 27.5, 3};
    ts.descriptors = {cable, sat};
    in.streams.push_back(ts);
    // A stream without descriptors tests a loop length of zero at the end of the section.
    in.streams.push_back(NitTransportStream{0x0303, 0x0404, {}});

    const auto bytes = SerialiseNitSection(in);
    ASSERT_TRUE(bytes);
    ExpectValidNit(*bytes);

    NitSection out;
    ASSERT_TRUE(ParseNitSection(*bytes, out));
    EXPECT_EQ(out.networkId, 0x1234u);
    ASSERT_EQ(out.descriptors.size(), 2u);
    EXPECT_EQ(out.descriptors[0].kind, NitDescriptor::Kind::NetworkName);
    EXPECT_EQ(out.descriptors[0].name, "Cable net");
    EXPECT_EQ(out.descriptors[1].tag, 0x83);
    EXPECT_EQ(out.descriptors[1].data, other.data);
    ASSERT_EQ(out.streams.size(), 2u);
    EXPECT_EQ(out.streams[0].tsId, 0x0101u);
    EXPECT_EQ(out.streams[0].originalNetworkId, 0x0202u);
    ASSERT_EQ(out.streams[0].descriptors.size(), 2u);
    const NitCableDelivery& c = out.streams[0].descriptors[0].cable;
    EXPECT_DOUBLE_EQ(c.frequency, 474.0);
    EXPECT_EQ(c.fecOuter, 2u);
    EXPECT_EQ(c.modulation, 3u);
    EXPECT_DOUBLE_EQ(c.symbolRate, 6.875);
    EXPECT_EQ(c.fecInner, 5u);
    const NitSatelliteDelivery& s = out.streams[0].descriptors[1].satellite;
    EXPECT_DOUBLE_EQ(s.frequency, 11.725);
    EXPECT_DOUBLE_EQ(s.orbitalPosition, 19.2);
    EXPECT_EQ(s.westEastFlag, 1u);
    EXPECT_EQ(s.polarization, 2u);
    EXPECT_EQ(s.modulation, 1u);
    EXPECT_DOUBLE_EQ(s.symbolRate, 27.5);
    EXPECT_EQ(s.fecInner, 3u);
    EXPECT_TRUE(out.streams[1].descriptors.empty());
    // Building again also catches what the field checks miss, such as a changed order of
    // descriptors or a lost reserved bit.
    EXPECT_EQ(SerialiseNitSection(out), bytes) << "parse then build is the identity";
}

TEST(NitTreeSection, TransportLoopOf300DescriptorBytes)
{
    NitSection in;
    NitTransportStream ts;
    for (int i = 0; i < 3; ++i) {
        NitDescriptor d;
        d.tag = static_cast<std::uint8_t>(0x80 + i);
        // 98 data bytes plus tag and length make 100 per descriptor, so the loop length is 300, or
        // 0x12C. It no longer fits in one byte: its high bits share a byte with the four reserved
        // ones, giving F1 2C.
        d.data.assign(98, std::uint8_t(i));
        ts.descriptors.push_back(d);
    }
    in.streams.push_back(ts);
    const auto bytes = SerialiseNitSection(in);
    ASSERT_TRUE(bytes);
    ExpectValidNit(*bytes);
    EXPECT_EQ((*bytes)[12 + 4], 0xF1);
    EXPECT_EQ((*bytes)[12 + 5], 0x2C);
    NitSection out;
    ASSERT_TRUE(ParseNitSection(*bytes, out));
    ASSERT_EQ(out.streams.size(), 1u);
    EXPECT_EQ(out.streams[0].descriptors.size(), 3u);
}

TEST(NitTreeSection, RefusesSectionsLongerThanTheBuffer)
{
    NitSection in;
    // Four descriptors of 252 bytes and the 16 fixed bytes make exactly 1024. One more data byte
    // gives 1025 and is refused, and dropping that descriptor leaves 772, which builds again.
    for (int i = 0; i < 4; ++i) {
        NitDescriptor d;
        d.data.assign(250, 1);
        in.descriptors.push_back(d);
    }
    EXPECT_EQ(SerialiseNitSection(in)->size(), kNitSectionBuffer) << "exactly full";
    in.descriptors.back().data.push_back(1);
    EXPECT_FALSE(SerialiseNitSection(in)) << "one byte over";
    in.descriptors.pop_back();
    EXPECT_TRUE(SerialiseNitSection(in));

    NitSection streams;
    // Even without descriptors a stream takes six bytes, so 200 of them need 1200.
    streams.streams.resize(200);
    EXPECT_FALSE(SerialiseNitSection(streams));
}

TEST(NitTreeSection, DeliveryNumbersBeyondTheirDigitsRefuseTheSection)
{
    struct Case {
        const char* what;
        NitDescriptor::Kind kind;
        double frequency;
        double orbitalPosition;
        double symbolRate;
        bool serialised;
    };
    const Case cases[] = {
        {"cable 9999.9999 MHz", NitDescriptor::Kind::Cable, 9999.9999, 0, 6.875, true},
        {"cable 474000 MHz", NitDescriptor::Kind::Cable, 474000, 0, 6.875, false},
        {"cable 6875 Msymbol/s", NitDescriptor::Kind::Cable, 474, 0, 6875, false},
        {"satellite 999.9 degrees", NitDescriptor::Kind::Satellite, 11.725, 999.9, 27.5, true},
        {"satellite 1000 degrees", NitDescriptor::Kind::Satellite, 11.725, 1000, 27.5, false},
        {"satellite 11725 GHz", NitDescriptor::Kind::Satellite, 11725, 19.2, 27.5, false},
        {"satellite -27.5 Msymbol/s", NitDescriptor::Kind::Satellite, 11.725, 19.2, -27.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NitDescriptor d;
        d.kind = c.kind;
        // Both delivery structures get the same numbers, but only the one named by the kind may be
        // judged. 9999.9999 fits a cable frequency; with the five decimals of a satellite
        // frequency it would need nine digits.
        d.cable.frequency = d.satellite.frequency = c.frequency;
        d.satellite.orbitalPosition = c.orbitalPosition;
        d.cable.symbolRate = d.satellite.symbolRate = c.symbolRate;
        NitSection section;
        section.streams.push_back({1, 2, {d}});
        EXPECT_EQ(NitNumbersFit(section), c.serialised);
        EXPECT_EQ(SerialiseNitSection(section).has_value(), c.serialised);
        NitSection network;
        // The same descriptor placed directly in the network loop, so that the number check has to
        // cover both places where one can stand.
        network.descriptors.push_back(d);
        EXPECT_EQ(NitNumbersFit(network), c.serialised) << "in the network loop";
        EXPECT_EQ(SerialiseNitSection(network).has_value(), c.serialised) << "in the network loop";
    }
}

TEST(NitTreeSection, LengthsThatRunPastTheReplyAreRefused)
{
    // A 22-byte section with one empty stream: network loop length at 8 and 9, stream loop length
    // at 10 and 11, the stream's ids from 12, its descriptor length at 16 and 17, and the CRC from
    // 18.
    const Bytes good = *SerialiseNitSection(NitSection{0x10, {}, {NitTransportStream{1, 2, {}}}});
    struct Case { const char* what; std::size_t at; std::uint8_t value; };
    const Case cases[] = {
        {"network descriptors length", 9, 0x40},
        {"transport stream loop length", 11, 0x40},
        {"transport descriptors length", 17, 0x20},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        bad[c.at] = c.value;
        NitSection out;
        // A value the good section does not hold (its id is 0x10), so a parser that wrote to the
        // result before it had checked everything would be noticed.
        out.networkId = 77;
        EXPECT_FALSE(ParseNitSection(bad, out)) << c.what;
        EXPECT_EQ(out.networkId, 77u) << "untouched on failure";
    }
    Bytes descriptorOverrun = {0x40, 0xF0, 0x00, 0x00, 0x01, 0xC1, 0, 0, 0xF0, 0x03, 0x83, 0x05, 0x00, 0xF0, 0x00};
    NitSection out;
    EXPECT_FALSE(ParseNitSection(descriptorOverrun, out));
    // Covers prefixes of 0 to 17 bytes, which break off before the CRC begins at 18.
    for (std::size_t n = 0; n < good.size() - 4; ++n)
        EXPECT_FALSE(ParseNitSection(std::span(good).first(n), out)) << "cut to " << n;
}

// A section is followed by stuffing or by the next section; its loops end
// where section_length puts the CRC, so what follows is never read as a
// transport stream.
TEST(NitTreeSection, LoopsEndWhereTheSectionEnds)
{
    const Bytes good = *SerialiseNitSection(NitSection{0x10, {}, {NitTransportStream{1, 2, {}}}});
    ASSERT_EQ(good.size(), 22u);
    // Takes its arguments by value, so the good section stays as it is for the other cases.
    const auto withTail = [](Bytes s, Bytes tail) {
        s.insert(s.end(), tail.begin(), tail.end());
        return s;
    };
    // The stream loop claims a second entry: the CRC and the two bytes after it.
    Bytes loopIntoCrc = withTail(good, {0xF0, 0x00});
    // Twelve bytes are two six-byte entries. The appended F0 00 would serve as the second entry's
    // descriptor length of zero, so without the limit at the CRC a false stream with ids taken
    // from the CRC would be accepted.
    loopIntoCrc[11] = 0x0C;
    // section_length cut by 2: the loops run past it.
    Bytes shortLength = good;
    // The length goes from 19 to 17, which moves the expected CRC to offset 16, while the stream's
    // entry runs to 18.
    shortLength[2] = static_cast<std::uint8_t>(good[2] - 2);
    // The network loop runs over the stream loop and into the CRC.
    Bytes networkIntoCrc = withTail(good, Bytes(8, 0x00));
    // A network loop of 12 bytes runs from 10 to 22, past the CRC at 18. The appended zeros give
    // the parser bytes to read there, so running out of input is not what refuses it.
    networkIntoCrc[9] = 0x0C;
    struct Case {
        const char* what;
        Bytes bytes;
        bool read;
    };
    const Case cases[] = {
        {"stuffing after the section", withTail(good, Bytes(170, 0xFF)), true},
        {"the next section after it", withTail(good, good), true},
        {"a stream loop into the CRC", loopIntoCrc, false},
        {"a section_length short of the loops", shortLength, false},
        {"a network loop into the CRC", networkIntoCrc, false},
        {"a section_length past the bytes", Bytes(good.begin(), good.end() - 1), false},
        {"a section_length without room for the loops", {0x40, 0xF0, 0x08, 0, 0x10, 0xC1, 0, 0, 0xF0, 0, 0xF0}, false},
    };
    for (const Case& c : cases) {
        NitSection out;
        out.networkId = 77;
        EXPECT_EQ(ParseNitSection(c.bytes, out), c.read) << c.what;
        if (c.read) {
            ASSERT_EQ(out.streams.size(), 1u) << c.what;
            // Equal bytes prove that nothing of the tail was taken into the section.
            EXPECT_EQ(SerialiseNitSection(out), good) << c.what;
        } else {
            EXPECT_EQ(out.networkId, 77u) << c.what;
        }
    }
}

// A delivery descriptor has 11 bytes of fields, its numbers in decimal
// digits; one of another length, or with a nibble above nine in a number, is
// kept as it came, so a Get set back unchanged loses or changes none of its
// bytes.
TEST(NitTreeSection, DeliveryDescriptorsNotOfTheirFieldsGoBackWhole)
{
    struct Case {
        std::uint8_t tag;
        std::size_t length;
        NitDescriptor::Kind kind;
        std::size_t patchAt = 0;  // with patch, the byte put there
        // Zero means no patch. The test is on this value and not on the position, since position 0
        // is a valid target.
        std::uint8_t patch = 0;
    };
    const Case cases[] = {
        {kCableDeliveryTag, 10, NitDescriptor::Kind::Other},
        {kCableDeliveryTag, 11, NitDescriptor::Kind::Cable},
        {kCableDeliveryTag, 13, NitDescriptor::Kind::Other},
        {kSatelliteDeliveryTag, 11, NitDescriptor::Kind::Satellite},
        {kSatelliteDeliveryTag, 12, NitDescriptor::Kind::Other},
        {kCableDeliveryTag, 11, NitDescriptor::Kind::Other, 3, 0x0A},       // frequency's last digit
        {kCableDeliveryTag, 11, NitDescriptor::Kind::Other, 0, 0xB4},       // frequency's first digit
        {kCableDeliveryTag, 11, NitDescriptor::Kind::Other, 10, 0xC1},      // symbol rate's last digit
        {kCableDeliveryTag, 11, NitDescriptor::Kind::Cable, 10, 0x0F},      // FEC inner 15: no digit
        {kSatelliteDeliveryTag, 11, NitDescriptor::Kind::Other, 5, 0x9F},   // orbital position
        {kSatelliteDeliveryTag, 11, NitDescriptor::Kind::Other, 7, 0xA2},   // symbol rate's first digit
        {kSatelliteDeliveryTag, 11, NitDescriptor::Kind::Satellite, 6, 0xFF},  // flags and modulation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.tag) << " of " << c.length << ", byte " << c.patchAt << " 0x"
                                        << std::hex << int(c.patch));
        // The kind stays at its default, so the raw bytes go out under the delivery tag as given.
        // That is how a malformed descriptor gets into the section at all.
        NitDescriptor d;
        d.tag = c.tag;
        if (c.tag == kCableDeliveryTag)  // 474 MHz, 64-QAM, 6.875 Msymbol/s
            d.data = {0x04, 0x74, 0x00, 0x00, 0xFF, 0xF2, 0x03, 0x00, 0x68, 0x75, 0x01, 0x5A, 0x5B};
        else  // 11.725 GHz at 19.2 degrees east, 27.5 Msymbol/s
            d.data = {0x01, 0x17, 0x25, 0x00, 0x01, 0x92, 0x81, 0x02, 0x75, 0x00, 0x03, 0x5A, 0x5B};
        if (c.patch)
            d.data[c.patchAt] = c.patch;
        // Cuts the 13 bytes to the length under test; the last two, 5A 5B, are extra bytes that
        // must survive the round trip when kept.
        d.data.resize(c.length);
        const Bytes in = *SerialiseNitSection(NitSection{0x10, {}, {NitTransportStream{1, 2, {d}}}});
        NitSection out;
        ASSERT_TRUE(ParseNitSection(in, out));
        ASSERT_EQ(out.streams.at(0).descriptors.size(), 1u);
        EXPECT_EQ(out.streams[0].descriptors[0].kind, c.kind);
        // Holds for both outcomes: decoded fields must encode to the same bytes, and a descriptor
        // kept as Other must keep its length and its odd nibbles.
        EXPECT_EQ(SerialiseNitSection(out), in);
    }
}

// The table id read is kept and written back: another network's table stays one.
TEST(NitTreeSection, TheTableIdReadGoesBack)
{
    for (const std::uint8_t tableId : {kNitTableId, kNitOtherTableId}) {
        NitSection in{0x0DEF, {}, {}};
        in.tableId = tableId;
        // The version comes from the second argument, not from the section: in.version is not set,
        // yet 3 is read back. Building again therefore has to pass it once more.
        const Bytes bytes = *SerialiseNitSection(in, {3, 0, 0});
        ExpectValidNit(bytes);
        EXPECT_EQ(psi_get_tableid(bytes.data()), tableId);
        NitSection out;
        ASSERT_TRUE(ParseNitSection(bytes, out));
        EXPECT_EQ(out.tableId, tableId);
        EXPECT_EQ(out.version, 3);
        EXPECT_EQ(SerialiseNitSection(out, {3, 0, 0}), bytes);
    }
}

TEST(NitPackets, CountersStepAcrossSectionsAndSectionsComeBack)
{
    std::vector<Bytes> sections;
    NitSection big;
    for (int i = 0; i < 3; ++i) {
        NitDescriptor d;
        d.data.assign(200, std::uint8_t(i));
        big.descriptors.push_back(d);
    }
    // The section has 622 bytes. Its first packet carries 183 after the pointer field and later
    // ones 184, so three packets hold only 551 and a fourth is needed.
    sections.push_back(*SerialiseNitSection(big));  // 4 packets
    sections.push_back(*SerialiseNitSection(NitSection{}));
    sections.push_back(*SerialiseNitSection(NitSection{7, {}, {}}));
    const Bytes packets = NitSectionsToTsPackets(sections);
    ASSERT_EQ(packets.size(), 6 * kTsPacketSize);
    for (std::size_t i = 0; i < 6; ++i) {
        const std::uint8_t* p = packets.data() + i * kTsPacketSize;
        EXPECT_EQ(p[0], 0x47);
        EXPECT_EQ(((p[1] & 0x1F) << 8) | p[2], 0x10);
        // The counter runs on from one section to the next; starting again at each section would
        // look like lost packets to a receiver.
        EXPECT_EQ(p[3] & 0x0F, int(i)) << "packet " << i;
    }
    const auto back = SectionsFromTsPackets(packets);
    ASSERT_EQ(back.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        NitSection parsed;
        ASSERT_TRUE(ParseNitSection(back[i], parsed));
        // A returned section may carry the packet's stuffing after its end, so only the leading
        // bytes are compared. The size is checked first because std::equal reads as many bytes as
        // the original has.
        ASSERT_GE(back[i].size(), sections[i].size());
        EXPECT_TRUE(std::equal(sections[i].begin(), sections[i].end(), back[i].begin()));
    }

    Bytes ragged = packets;
    // The third section fits in the last packet, so it is lost with it and two remain.
    ragged.resize(packets.size() - 10);  // a partial last packet is dropped
    EXPECT_EQ(SectionsFromTsPackets(ragged).size(), 2u);
    // Without its first packet the large section has no start. Its three leftover packets are
    // skipped, and reading picks up at the next section.
    const Bytes continuationFirst(packets.begin() + kTsPacketSize, packets.end());
    EXPECT_EQ(SectionsFromTsPackets(continuationFirst).size(), 2u);
}

TEST(NitFile, RoundTripWithAndWithoutSatellites)
{
    NitFileData data;
    data.networkId = 0x1234;
    data.name = "DTV";
    data.descriptorTag = 0x5F;
    data.descriptorText = "ABC0";
    data.cable = {{1, 2, 474, 3, 6.875}, {3, 4, 490.5, 0xFF, 6.9}};
    data.satellite = {{5, 6, 11.725, 1, 27.5}};

    const Bytes full = WriteNitFile(data, true);
    // In order: marker, network id, name length and name, descriptor tag, text length and text,
    // cable count, two 40-byte cable records, satellite count and one 48-byte satellite record,
    // 149 bytes in all.
    EXPECT_EQ(full.size(), 1u + 2 + 1 + 3 + 1 + 1 + 4 + 4 + 2 * 40 + 4 + 48);
    const auto back = ReadNitFile(full, true);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->networkId, 0x1234);
    EXPECT_EQ(back->name, "DTV");
    EXPECT_EQ(back->descriptorTag, 0x5F);
    EXPECT_EQ(back->descriptorText, "ABC0");
    ASSERT_EQ(back->cable.size(), 2u);
    EXPECT_EQ(back->cable[1].tsId, 3);
    EXPECT_DOUBLE_EQ(back->cable[1].frequency, 490.5);
    EXPECT_EQ(back->cable[1].modulation, 0xFF);
    EXPECT_DOUBLE_EQ(back->cable[1].symbolRate, 6.9);
    ASSERT_EQ(back->satellite.size(), 1u);
    EXPECT_EQ(back->satellite[0].polarization, 1);
    EXPECT_DOUBLE_EQ(back->satellite[0].frequency, 11.725);

    // Field layout of the records.
    const std::size_t cableAt = 1 + 2 + 1 + 3 + 1 + 1 + 4 + 4;
    EXPECT_EQ(full[cableAt], 1);
    EXPECT_EQ(full[cableAt + 17], 3);
    const std::size_t satAt = cableAt + 80 + 4;
    EXPECT_EQ(full[satAt + 25], 1);
    EXPECT_EQ(full[satAt + 26], 1);

    const Bytes cableOnly = WriteNitFile(data, false);
    EXPECT_EQ(cableOnly.size(), full.size() - 4 - 48);
    // Asking for satellites accepts a file that ends after its cable records. In the other
    // direction, reading the full file without them ignores the satellite part and does not fail.
    const auto fromCableOnly = ReadNitFile(cableOnly, true);
    ASSERT_TRUE(fromCableOnly) << "the cable-only editor's file reads without satellites";
    EXPECT_EQ(fromCableOnly->cable.size(), 2u);
    EXPECT_TRUE(fromCableOnly->satellite.empty());
    const auto cablePartOfFull = ReadNitFile(full, false);
    ASSERT_TRUE(cablePartOfFull);
    EXPECT_TRUE(cablePartOfFull->satellite.empty());
}

TEST(NitFile, DamagedFilesLoadNothing)
{
    NitFileData data;
    data.name = "DTV";
    data.cable = {{1, 2, 474, 3, 6.875}};
    data.satellite = {{5, 6, 11.725, 1, 27.5}};
    const Bytes full = WriteNitFile(data, true);
    for (std::size_t n = 0; n < full.size(); ++n) {
        // The satellite count and its single record are the last 4 + 48 bytes, so a cut at this
        // length is a whole cable-only file and loads.
        if (n == full.size() - 52)
            continue;  // ends right after the cable records: a cable-only file
        EXPECT_FALSE(ReadNitFile(std::span(full).first(n), true)) << "cut to " << n;
    }
    Bytes wrongMarker = full;
    wrongMarker[0] = 'B';
    EXPECT_FALSE(ReadNitFile(wrongMarker, true));
    Bytes hugeCount = full;
    // The descriptor text is empty here, so the count is at offset 9. 255 records of 40 bytes
    // would need 10,200 bytes, far more than the file has.
    hugeCount[1 + 2 + 1 + 3 + 1 + 1] = 0xFF;  // cable count low byte
    EXPECT_FALSE(ReadNitFile(hugeCount, true));
    Bytes hugeSatellites = full;
    // Sets the second byte of the satellite count, which adds 256 to the one record that is there.
    hugeSatellites[full.size() - 52 + 1] = 0x01;  // 257 satellite records promised
    EXPECT_FALSE(ReadNitFile(hugeSatellites, true));
}
