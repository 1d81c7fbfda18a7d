// PMT and CAT sections, CRC and transport-stream packets, checked against
// biTStream's independent section code.
#include "core/Crc32Mpeg2.h"
#include "core/PsiSections.h"
#include "core/TsPackets.h"

#include "PsiFixtures.h"

#include <bitstream/mpeg/ts.h>

#include <boost/crc.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace vek;
using namespace vek::test;

namespace {

// Bit by bit, straight from the polynomial.
std::uint32_t ReferenceCrc(const Buffer& b)
{
    // The register starts with all ones, takes each byte in at the top and is returned without a
    // final inversion. For a single byte 0xFF it becomes 0x00FFFFFF, and eight plain shifts then
    // give 0xFFFFFF00.
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::uint8_t byte : b) {
        crc ^= std::uint32_t(byte) << 24;
        // The bit about to be shifted out decides whether the polynomial is applied; the 32-bit
        // type drops that bit.
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x80000000) ? (crc << 1) ^ 0x04C11DB7 : crc << 1;
    }
    return crc;
}

}  // namespace

// Ties the CRC to three outside facts: the known check value of CRC-32/MPEG-2, the CRC biTStream
// wrote, and the zero remainder of a section that includes its own CRC.
TEST(Crc32Mpeg2, CheckValueKnownSectionAndSelfCheck)
{
    const std::string check = "123456789";
    EXPECT_EQ(Crc32Mpeg2(Span(reinterpret_cast<const std::uint8_t*>(check.data()), check.size())),
              0x0376E6E7u);
    std::uint32_t out = 0;
    // With no bytes to process the result is the start value, which also shows that nothing is
    // inverted at the end.
    Crc32Mpeg2(nullptr, 0, &out);
    EXPECT_EQ(out, 0xFFFFFFFFu);

    // biTStream's CRC in the last four bytes of a section it wrote.
    const Buffer pmt = BitstreamPmt();
    const std::size_t body = pmt.size() - 4;
    Crc32Mpeg2(pmt.data(), body, &out);
    // The CRC is stored with its highest byte first, so the four bytes are put together in that
    // order.
    EXPECT_EQ(out, std::uint32_t(pmt[body]) << 24 | std::uint32_t(pmt[body + 1]) << 16 |
                       std::uint32_t(pmt[body + 2]) << 8 | pmt[body + 3]);
    EXPECT_EQ(Crc32Mpeg2(pmt), 0u) << "a section followed by its CRC checks to 0";
}

TEST(Crc32Mpeg2, AgreesWithBitwiseAndBoostAtEveryLengthAndAlignment)
{
    // The fixed seed gives the same bytes on every run, so a failing length and offset can be
    // reproduced.
    std::mt19937 rng(7);
    Buffer data(300);
    for (auto& b : data)
        b = static_cast<std::uint8_t>(rng());
    // After the width and the polynomial come the start value, a final XOR of 0, and no bit
    // reflection of input or output.
    boost::crc_optimal<32, 0x04C11DB7, 0xFFFFFFFF, 0, false, false> boostCrc;
    for (std::size_t offset = 0; offset < 8; ++offset) {
        // Steps through every length from 0 to 40, then goes on by 13 (53, 66 and so on) to keep
        // the test short while still reaching long inputs.
        for (std::size_t n = 0; n + offset <= data.size(); n += (n < 40 ? 1 : 13)) {
            const Buffer slice(data.begin() + static_cast<long>(offset),
                               data.begin() + static_cast<long>(offset + n));
            // The Boost object carries its remainder from call to call, so without the reset each
            // slice would continue the one before.
            boostCrc.reset();
            boostCrc.process_bytes(slice.data(), slice.size());
            ASSERT_EQ(Crc32Mpeg2(slice), ReferenceCrc(slice)) << "length " << n << " offset " << offset;
            ASSERT_EQ(Crc32Mpeg2(slice), boostCrc.checksum());
        }
    }
}

// The value is given in units of the field and shifted up to the lowest bit of the mask. For 0xFF,
// mask 0x3E and value 5, clearing leaves 0xC1, 5 shifted by one is 0x0A, and together they give
// 0xCB.
TEST(SetBitField, ReplacesOnlyTheMaskedBits)
{
    struct Case { std::uint8_t byte, mask; unsigned value; std::uint8_t expected; };
    const Case cases[] = {
        {0xFF, 0x3E, 5, 0xCB},
        {0x00, 0x80, 1, 0x80},
        {0xFF, 0x40, 0, 0xBF},
        {0x00, 0x0F, 0x1F, 0x0F},  // a value wider than the mask is cut
        {0xA5, 0xFF, 0x3C, 0x3C},
        {0xFF, 0x1F, 0x00, 0xE0},
    };
    for (const Case& c : cases) {
        std::uint8_t b = c.byte;
        SetBitField(b, c.mask, c.value);
        EXPECT_EQ(b, c.expected) << std::hex << int(c.byte) << " " << int(c.mask) << " " << c.value;
    }
    std::uint8_t b = 0x12;
    // An empty mask has no lowest bit to shift to. The death is expected only in debug builds;
    // with NDEBUG the macro just runs the statement.
    EXPECT_DEBUG_DEATH(SetBitField(b, 0, 1), "mask>0");
}

// The head every table's section shares: fields in their bits, reserved
// bits at 1, and lengths and CRC bounded by the 12-bit field and the buffer.
TEST(LongSectionHead, WritesReadsAndBoundsTheSharedHead)
{
    LongSectionHead head;
    head.tableId = 0x40;
    head.syntax = 1;
    head.sectionLength = 0x3A5;
    head.extension = 0x1234;
    head.version = 0x15;
    head.currentNext = 1;
    head.sectionNumber = 2;
    head.lastSectionNumber = 3;
    std::array<std::uint8_t, LongSectionHead::kSize> bytes{};
    head.Write(bytes);
    // 0xB3 is the syntax bit 0x80, two reserved bits 0x30 and the top length digit 3, with bit
    // 0x40 left at 0. 0xEB is the reserved bits 0xC0, version 0x15 shifted to 0x2A, and the
    // current bit 1.
    EXPECT_EQ(Buffer(bytes.begin(), bytes.end()), Buffer({0x40, 0xB3, 0xA5, 0x12, 0x34, 0xEB, 0x02, 0x03}));

    ByteReader r(bytes.data(), bytes.size());
    const auto back = LongSectionHead::Read(r);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sectionLength, 0x3A5);
    EXPECT_EQ(back->extension, 0x1234);
    EXPECT_EQ(back->version, 0x15);
    EXPECT_EQ(back->currentNext, 1);
    EXPECT_EQ(back->lastSectionNumber, 3);
    // section_length leaves out the three bytes up to and including itself, so the buffer must
    // hold 3 + 0x3A5 = 936 bytes; 935 is one short.
    EXPECT_FALSE(back->FitsIn(3 + 0x3A4));
    EXPECT_TRUE(back->FitsIn(3 + 0x3A5));
    // One byte less than the eight-byte head, which must give no head at all instead of a partly
    // filled one.
    ByteReader cut(bytes.data(), 7);
    EXPECT_FALSE(LongSectionHead::Read(cut));

    // The argument is the section's size without its CRC. Three leading bytes are not counted and
    // four CRC bytes are added: 8 - 3 + 4 = 9. The result is thus one more than the argument, so
    // kMaxSectionLength itself no longer fits.
    EXPECT_EQ(LongSectionHead::LengthFor(8), 9);
    EXPECT_EQ(LongSectionHead::LengthFor(kMaxSectionLength - 1), kMaxSectionLength);
    EXPECT_FALSE(LongSectionHead::LengthFor(kMaxSectionLength));

    Buffer section = {0x01, 0xB0, 0x09, 0xFF, 0xFF, 0xC1, 0x00, 0x00, 0, 0, 0, 0};
    // The second argument is where the CRC goes and the result is the full size: 8 + 4 = 12,
    // exactly the buffer. Starting at 9 would take 13 bytes.
    ASSERT_EQ(AppendSectionCrc(section, 8), 12u);
    EXPECT_EQ(Crc32Mpeg2(section), 0u) << "the section checks with its own CRC";
    EXPECT_FALSE(AppendSectionCrc(section, 9)) << "no room for the CRC";
}

TEST(PmtSections, ParseThenSerialiseGivesTheSameSection)
{
    const Buffer section = BitstreamPmt();
    CPmt pmt;
    ASSERT_TRUE(ParsePmt(pmt, section));
    EXPECT_EQ(pmt.tableId, 0x02);
    EXPECT_EQ(pmt.programNumber, 0x1234);
    EXPECT_EQ(pmt.versionNumber, 5);
    EXPECT_EQ(pmt.currentNextIndicator, 1);
    EXPECT_EQ(pmt.pcrPid, 0x0101);
    EXPECT_EQ(pmt.programInfoLength, 11);
    ASSERT_EQ(pmt.descriptors.size(), 2u);
    EXPECT_EQ(pmt.descriptors[0]->tag, 0x09);
    EXPECT_EQ(pmt.descriptors[0]->length, 6);
    EXPECT_EQ(pmt.descriptors[0]->data[5], 0xBB);
    EXPECT_EQ(pmt.descriptors[1]->tag, 0x52);
    // Two stream entries of five bytes each, plus the six-byte language descriptor of the second
    // one.
    EXPECT_EQ(pmt.esLoopLength, 5 + 5 + 6);
    EXPECT_EQ(pmt.esLoop[0], 0x02);

    std::uint8_t out[1024];
    const int n = SerialisePmt(pmt, out);
    // SerialisePmt stops before the CRC and leaves it to the caller: 39 of the 43 bytes.
    // BuildCatSection, in contrast, returns a section that already includes it.
    ASSERT_EQ(n, static_cast<int>(section.size() - 4));
    const Buffer rebuilt = WithCrc(Span(out, static_cast<std::size_t>(n)));
    EXPECT_EQ(rebuilt, section);
    EXPECT_TRUE(pmt_validate(rebuilt.data()));
}

TEST(PmtSections, AnEditedModelSerialisesToAValidSection)
{
    CPmt pmt;
    pmt.programNumber = 7;
    pmt.versionNumber = 31;
    pmt.currentNextIndicator = 1;
    pmt.pcrPid = 0x1FFE;
    auto ca = std::make_unique<TTSDescItem>();
    ca->tag = 0x09;
    // Counts the data bytes only: system and PID take four, private data three. The tag and the
    // length byte bring the descriptor to 9 bytes in the section.
    ca->length = 4 + 3;
    const std::uint8_t caData[] = {0x06, 0x04, 0xE1, 0x23, 1, 2, 3};
    std::memcpy(ca->data, caData, sizeof caData);
    pmt.descriptors.push_back(std::move(ca));
    // One stream of type 0x1B. 0xE1 0x00 is PID 0x0100 below three reserved bits, and 0xF0 0x00 an
    // empty descriptor list below four.
    const std::uint8_t loop[] = {0x1B, 0xE1, 0x00, 0xF0, 0x00};
    std::memcpy(pmt.esLoop.data(), loop, sizeof loop);
    pmt.esLoopLength = sizeof loop;

    std::uint8_t out[1024];
    const int n = SerialisePmt(pmt, out);
    ASSERT_GT(n, 0);
    const Buffer section = WithCrc(Span(out, static_cast<std::size_t>(n)));
    ASSERT_TRUE(pmt_validate(section.data()));
    EXPECT_TRUE(psi_check_crc(section.data()));
    EXPECT_EQ(psi_get_tableidext(section.data()), 7);
    EXPECT_EQ(psi_get_version(section.data()), 31);
    EXPECT_EQ(pmt_get_pcrpid(section.data()), 0x1FFE);
    EXPECT_EQ(pmt_get_desclength(section.data()), 9);
    EXPECT_EQ(pmt.programInfoLength, 9);
    // Serialising also writes the computed lengths back into the model. Here 9 fixed bytes, 9 of
    // descriptors, 5 of streams and 4 of CRC make 27.
    EXPECT_EQ(pmt.sectionLength, 5 + 9 + 13);
    const std::uint8_t* es = pmt_get_es(const_cast<std::uint8_t*>(section.data()), 0);
    ASSERT_NE(es, nullptr);
    EXPECT_EQ(pmtn_get_pid(es), 0x0100);
}

TEST(PmtSections, LengthsThatDoNotFitAreRejectedAndTheModelKept)
{
    const Buffer good = BitstreamPmt();
    // Overwrites one or both length fields in a copy of the good section; a negative argument
    // leaves that field as it is.
    auto withLengths = [&](int sectionLength, int infoLength) {
        Buffer b = good;
        if (sectionLength >= 0)
            psi_set_length(b.data(), static_cast<std::uint16_t>(sectionLength));
        if (infoLength >= 0)
            pmt_set_desclength(b.data(), static_cast<std::uint16_t>(infoLength));
        return b;
    };
    const int length = psi_get_length(good.data());
    struct Case { const char* what; Buffer bytes; };
    // The good section has length 40. An info length of 28 gives 9 + 28 + 4 = 41, one too many, so
    // the stream loop would be -1 bytes long. An info length of 9 ends one byte into the second
    // descriptor. A length of 12 is below the 9 + 4 bytes that even an empty PMT needs.
    const Case cases[] = {
        {"section longer than the reply", withLengths(length + 1, -1)},
        {"cut inside the head", Buffer(good.begin(), good.begin() + 11)},
        {"program_info_length beyond the section (negative loop)", withLengths(-1, length - 12)},
        {"section_length below the fixed part", withLengths(12, 0)},
        {"descriptor crossing program_info_length", withLengths(-1, 9)},
        {"stream loop above 1024 bytes", [] {
             // The buffer really holds all 2003 bytes, so the refusal comes from the loop of 2000
             // - 9 - 4 = 1987 bytes and not from a short reply.
             Buffer b(3 + 2000, 0);
             b[0] = 0x02;
             psi_set_length(b.data(), 2000);
             return b;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPmt pmt;
        pmt.programNumber = 0x4242;
        // Together with the program number this shows that a refused parse neither clears nor
        // partly replaces the model.
        pmt.descriptors.push_back(std::make_unique<TTSDescItem>());
        EXPECT_FALSE(ParsePmt(pmt, c.bytes));
        EXPECT_EQ(pmt.programNumber, 0x4242);
        EXPECT_EQ(pmt.descriptors.size(), 1u);
    }
}

TEST(PmtSections, ModelsTooLongForTheirFieldsAreRefused)
{
    CPmt pmt;
    // Larger than any section tried here, so the first refusals come from the model's own lengths
    // and not from lack of room.
    std::uint8_t out[2048];
    pmt.esLoopLength = 1025;
    EXPECT_EQ(SerialisePmt(pmt, out), -1);
    pmt.esLoopLength = 1008;  // section_length 1021, the most a section may have
    EXPECT_EQ(SerialisePmt(pmt, out), 12 + 1008);
    // Even an empty descriptor adds its tag and length byte, which takes section_length from 1021
    // to at least 1023.
    pmt.descriptors.push_back(std::make_unique<TTSDescItem>());
    EXPECT_EQ(SerialisePmt(pmt, out), -1);
    EXPECT_EQ(pmt.sectionLength, 1021) << "a refused model keeps its lengths";
    pmt.esLoopLength = 0;
    // The head takes 12 bytes and the descriptor at least two more, so 13 bytes of output are too
    // few.
    EXPECT_EQ(SerialisePmt(pmt, std::span<std::uint8_t>(out, 13)), -1);
}

TEST(CatSections, ParseThenBuildGivesTheSameSection)
{
    const Buffer section = BitstreamCat();
    TCA_section cat;
    ASSERT_TRUE(ParseCatSection(cat, section));
    EXPECT_EQ(cat.tableId, 0x01);
    EXPECT_EQ(cat.sectionSyntaxIndicator, 1);
    EXPECT_EQ(cat.versionNumber, 3);
    EXPECT_EQ(cat.currentNextIndicator, 1);
    ASSERT_EQ(cat.descriptors.size(), 2u);
    EXPECT_EQ(cat.descriptors[0].caSystemId, 0x0B00);
    EXPECT_EQ(cat.descriptors[0].caPid, 0x0700);
    EXPECT_EQ(cat.descriptors[0].privateLength, 0) << "length 4: no private data";
    EXPECT_EQ(cat.descriptors[1].caPid, 0x1FFE);
    ASSERT_EQ(cat.descriptors[1].privateLength, 2) << "length 6: two private bytes";
    EXPECT_EQ(cat.descriptors[1].privateData[1], 0x34);

    std::uint8_t out[1024];
    const int n = BuildCatSection(cat, out);
    // The result includes the CRC, so all 26 bytes can be compared directly.
    ASSERT_EQ(n, static_cast<int>(section.size()));
    EXPECT_EQ(Span(out, static_cast<std::size_t>(n)), section);
    EXPECT_TRUE(cat_validate(out));
    EXPECT_TRUE(psi_check_crc(out));
}

// Descriptors that are not CA, or are too short or unusual for one, must survive a parse and a
// build byte for byte; otherwise writing a CAT back would alter entries nobody edited.
TEST(CatSections, EveryDescriptorIsReadByItsOwnLengthAndGoesBackAsRead)
{
    struct Case {
        const char* what;
        Buffer loop;
        std::size_t descriptors;
    };
    const Case cases[] = {
        {"a 2-byte private descriptor between two CA descriptors",
         {0x80, 0x02, 0x11, 0x22, 0x09, 0x06, 0x06, 0x02, 0xE1, 0x00, 0xAB, 0xCD}, 2},
        {"an empty descriptor behind a CA descriptor", {0x09, 0x04, 0x0B, 0x00, 0xE7, 0x00, 0x81, 0x00}, 2},
        {"a CA descriptor too short for its fields", {0x09, 0x02, 0x0B, 0x00}, 1},
        {"reserved bits above CA_PID that are not all 1", {0x09, 0x04, 0x0B, 0x00, 0x07, 0x00}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Buffer head = {0x01, 0xB0, 0x00, 0xFF, 0xFF, 0xC3, 0x00, 0x00};
        head.insert(head.end(), c.loop.begin(), c.loop.end());
        // Everything after the first three bytes plus the CRC still to come: for the first case 20
        // - 3 + 4 = 21, the 0x15 used further down.
        head[2] = static_cast<std::uint8_t>(head.size() - 3 + 4);
        const Buffer section = WithCrc(head);
        ASSERT_TRUE(cat_validate(section.data()));

        TCA_section cat;
        ASSERT_TRUE(ParseCatSection(cat, section));
        EXPECT_EQ(cat.descriptors.size(), c.descriptors);
        std::uint8_t out[1024];
        const int n = BuildCatSection(cat, out);
        // A failed build returns -1, which would turn into a huge size when cast. Taken as 0 it
        // gives an empty section, and the comparison fails cleanly.
        EXPECT_EQ(Span(out, static_cast<std::size_t>(std::max(n, 0))), section);
    }
    // The CA descriptor behind the private one keeps its own system and PID.
    TCA_section cat;
    Buffer head = {0x01, 0xB0, 0x15, 0xFF, 0xFF, 0xC3, 0x00, 0x00};
    const Buffer loop = cases[0].loop;
    head.insert(head.end(), loop.begin(), loop.end());
    ASSERT_TRUE(ParseCatSection(cat, WithCrc(head)));
    ASSERT_EQ(cat.descriptors.size(), 2u);
    EXPECT_EQ(cat.descriptors[1].caSystemId, 0x0602);
    // The bytes 0xE1 0x00 carry three reserved bits above the 13-bit PID, which leaves 0x0100.
    EXPECT_EQ(cat.descriptors[1].caPid, 0x0100);
    EXPECT_EQ(cat.descriptors[1].privateLength, 2);
}

TEST(CatSections, LengthsThatDoNotFitAreRejectedAndTheModelKept)
{
    const Buffer good = BitstreamCat();
    const int length = psi_get_length(good.data());
    auto withLength = [&](int sectionLength) {
        Buffer b = good;
        psi_set_length(b.data(), static_cast<std::uint16_t>(sectionLength));
        return b;
    };
    auto withDescLength = [&](std::uint8_t descLength) {
        Buffer b = good;
        // The length byte of the second descriptor, at 8 + 6 + 1 = 15. Its true value is 6, so 7
        // already reaches one byte into the CRC.
        b[CAT_HEADER_SIZE + DESC09_HEADER_SIZE + 1] = descLength;
        return b;
    };
    struct Case { const char* what; Buffer bytes; };
    // The good length is 23, so 24 asks for 27 bytes where 26 exist. A length of 8 is below the 5
    // head bytes and 4 CRC bytes that an empty CAT still counts.
    const Case cases[] = {
        {"section longer than the reply", withLength(length + 1)},
        {"section_length below the head and CRC", withLength(8)},
        {"cut inside the head", Buffer(good.begin(), good.begin() + 7)},
        {"descriptor running past the loop", withDescLength(7)},
        {"descriptor of length 255", withDescLength(255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCA_section cat;
        cat.versionNumber = 17;
        cat.descriptors.resize(3);
        EXPECT_FALSE(ParseCatSection(cat, c.bytes));
        EXPECT_EQ(cat.versionNumber, 17);
        EXPECT_EQ(cat.descriptors.size(), 3u);
    }
}

TEST(CatSections, PrivateDataThatWouldWrapTheLengthByteIsRefused)
{
    TCA_section cat;
    cat.descriptors.resize(1);
    // The length byte also counts the four bytes of system and PID: 4 + 251 = 255 just fits, while
    // 4 + 252 = 256 would be stored as 0.
    cat.descriptors[0].privateLength = 251;  // length byte 255
    std::uint8_t out[1024];
    const int n = BuildCatSection(cat, out);
    ASSERT_EQ(n, 8 + 6 + 251 + 4);
    EXPECT_EQ(out[9], 255);
    EXPECT_TRUE(cat_validate(out));
    cat.descriptors[0].privateLength = 252;
    EXPECT_EQ(BuildCatSection(cat, out), -1);
}

TEST(TsPackets, PacketCountsAtTheBoundaries)
{
    struct Case { std::size_t length, packets; };
    // The first packet loses 4 header bytes and the pointer_field, leaving 183 of 188; later ones
    // hold 184. So 367 = 183 + 184 still fits two packets and 368 needs a third. An empty section
    // takes one packet too.
    const Case cases[] = {{0, 1}, {1, 1}, {183, 1}, {184, 2}, {367, 2}, {368, 3}, {1024, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(TsPacketCount(c.length), c.packets);
        const Buffer section(c.length, 0x5A);
        Buffer out(c.packets * kTsPacketSize);
        std::uint8_t counter = 0;
        EXPECT_EQ(SectionToTsPackets(out, section, 0x10, counter), static_cast<int>(out.size()));
        // The counter passed in goes into the first packet, and what comes back is the value of
        // the last packet, not the next free one. Passed on without a step, it would be used a
        // second time.
        EXPECT_EQ(counter, (c.packets - 1) % 16);
    }
}

TEST(TsPackets, ASectionOverSeveralPacketsReassembles)
{
    // 80 streams make a loop of 80 * 5 + 6 = 406 bytes and a section of 12 + 11 + 406 + 4 = 433,
    // which spreads over three packets.
    const Buffer section = BitstreamPmt(80);
    ASSERT_EQ(TsPacketCount(section.size()), 3u);
    Buffer out(3 * kTsPacketSize, 0);
    std::uint8_t counter = 14;
    ASSERT_EQ(SectionToTsPackets(out, section, 0x1ABC, counter), 3 * 188);
    EXPECT_EQ(counter, 0) << "the counter wraps after 15";

    const std::uint8_t expectedCc[] = {14, 15, 0};
    for (int i = 0; i < 3; ++i) {
        const std::uint8_t* p = out.data() + i * kTsPacketSize;
        SCOPED_TRACE(i);
        EXPECT_TRUE(ts_validate(p));
        EXPECT_EQ(ts_get_pid(p), 0x1ABC);
        EXPECT_EQ(ts_get_unitstart(p), i == 0);
        EXPECT_EQ(ts_get_cc(p), expectedCc[i]);
        EXPECT_TRUE(ts_has_payload(p));
        EXPECT_FALSE(ts_has_adaptation(p));
        EXPECT_FALSE(ts_get_transporterror(p));
        EXPECT_EQ(ts_get_scrambling(p), 0);
    }
    EXPECT_EQ(out[4], 0) << "pointer_field";
    // 433 - 183 - 184 = 66 bytes are left for the last packet, so its stuffing starts at byte 70,
    // behind the 4 header bytes.
    const std::size_t used = section.size() - 183 - 184;
    for (std::size_t k = 4 + used; k < kTsPacketSize; ++k)
        ASSERT_EQ(out[2 * kTsPacketSize + k], 0xFF) << "stuffing at " << k;

    // biTStream gathers the section back from the packets' payloads.
    std::uint8_t* buffer = nullptr;
    std::uint16_t used16 = 0;
    psi_assemble_init(&buffer, &used16);
    std::uint8_t* assembled = nullptr;
    for (int i = 0; i < 3 && !assembled; ++i) {
        std::uint8_t* p = out.data() + i * kTsPacketSize;
        // The first payload starts with the pointer_field, which ts_section skips; the later
        // packets have none.
        const std::uint8_t* payload = i == 0 ? ts_section(p) : ts_payload(p);
        std::uint8_t length = static_cast<std::uint8_t>(p + kTsPacketSize - payload);
        assembled = psi_assemble_payload(&buffer, &used16, &payload, &length);
    }
    ASSERT_NE(assembled, nullptr);
    EXPECT_EQ(Span(assembled, section.size()), section);
    EXPECT_TRUE(pmt_validate(assembled));
    // The finished section is handed over to the caller, who must free it; the reset after it
    // releases only what the assembler itself still holds.
    free(assembled);
    psi_assemble_reset(&buffer, &used16);
}

TEST(TsPackets, ABufferTooSmallGetsNothing)
{
    const Buffer section(184, 1);
    // 184 bytes need two packets, 376 bytes, and this buffer has 375. The first packet would fit,
    // but the size is judged for the whole section before anything is written or counted.
    Buffer out(187 + 188, 0xEE);
    std::uint8_t counter = 3;
    EXPECT_EQ(SectionToTsPackets(out, section, 0x10, counter), 0);
    EXPECT_EQ(counter, 3);
    EXPECT_EQ(out[0], 0xEE);
}
