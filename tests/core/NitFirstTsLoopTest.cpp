/*
 * Builds NIT sections whose cable entries repeat the network name in the transport stream loop,
 * and compares them with hand-written bytes. Sections that are expected to succeed go through one
 * helper, which has biTStream check structure and CRC and compares the length with the separate
 * size calculation. Refusals call the builder directly, because that helper treats a negative
 * length as a failure.
 */
#include "core/NitSection.h"

#include <bitstream/mpeg/psi.h>
#include <bitstream/dvb/si/nit.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace vek;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Build(const NitListTable& table)
{
    Bytes out(kNitSectionBuffer);
    const int length = BuildNitSectionFirstTsLoop(table, out);
    EXPECT_GT(length, 0);
    // A refusal returns -1, which as an unsigned size would ask for a huge buffer; clamping it to
    // zero gives an empty result and lets the test go on.
    out.resize(std::size_t(std::max(length, 0)));
    if (length > 0) {
        EXPECT_TRUE(nit_validate(out.data())) << "biTStream refuses the NIT";
        EXPECT_TRUE(psi_check_crc(out.data()));
        EXPECT_EQ(std::size_t(length), NitFirstTsLoopSectionSize(table));
    }
    return out;
}

Bytes Slice(const Bytes& b, std::size_t from, std::size_t n) { return Bytes(b.begin() + long(from), b.begin() + long(from + n)); }

NitCableRow Cable474() { return {.tsId = 1, .originalNetworkId = 2, .frequency = 4740000, .modulation = 3, .symbolRate = 68750}; }

}  // namespace

TEST(NitFirstTsLoop, EmptyListsGiveHeaderEmptyLoopsAndCrc)
{
    NitListTable table;
    table.networkId = 0x1234;
    table.version = 3;
    const Bytes s = Build(table);
    ASSERT_EQ(s.size(), 16u);
    // The section length 0x0D is 13: the 16 bytes less the three up to and including the length
    // field. Version 3 sits one bit up, above the current flag, which makes 0xC7.
    EXPECT_EQ(Slice(s, 0, 12), (Bytes{0x40, 0xF0, 0x0D, 0x12, 0x34, 0xC1 | (3 << 1), 0, 0, 0xF0, 0x00, 0xF0, 0x00}));

    table.privateDescriptor = NitPrivateDescriptor{0x83, {0x0A, 0xBC}};
    const Bytes withPrivate = Build(table);
    ASSERT_EQ(withPrivate.size(), 20u);
    EXPECT_EQ(Slice(withPrivate, 8, 6), (Bytes{0xF0, 0x04, 0x83, 0x02, 0x0A, 0xBC}));
}

TEST(NitFirstTsLoop, CableEntriesCarryTheNetworkNameSatelliteEntriesDoNot)
{
    NitListTable table;
    table.name = "DTV";
    table.cable = {Cable474()};
    table.satellite = {{.tsId = 3, .originalNetworkId = 4, .frequency = 1175000, .polarization = 1, .symbolRate = 275000}};
    const Bytes s = Build(table);

    // No name in the network loop.
    EXPECT_EQ(Slice(s, 8, 2), (Bytes{0xF0, 0x00}));
    // The loop holds two six-byte entry headers, 18 bytes of cable descriptors (13 for delivery, 5
    // for the name) and 13 bytes of satellite delivery, 43 in all.
    EXPECT_EQ(Slice(s, 10, 2), (Bytes{0xF0, 6 + 18 + 6 + 13}));
    // Cable entry: ids, an 18-byte loop, the delivery descriptor, the name.
    EXPECT_EQ(Slice(s, 12, 6), (Bytes{0x00, 0x01, 0x00, 0x02, 0xF0, 18}));
    EXPECT_EQ(Slice(s, 18, 13), (Bytes{0x44, 0x0B, 0x04, 0x74, 0x00, 0x00, 0xFF, 0xF0, 0x03, 0x00, 0x68, 0x75, 0x00}));
    EXPECT_EQ(Slice(s, 31, 5), (Bytes{0x40, 0x03, 'D', 'T', 'V'}));
    // Satellite entry: 13 bytes of loop; 11.75 GHz, vertical, 27.5 Msym/s.
    EXPECT_EQ(Slice(s, 36, 6), (Bytes{0x00, 0x03, 0x00, 0x04, 0xF0, 0x0D}));
    EXPECT_EQ(Slice(s, 42, 13), (Bytes{0x43, 0x0B, 0x01, 0x17, 0x50, 0x00, 0x00, 0x00, 0x21, 0x02, 0x75, 0x00, 0x00}));
    EXPECT_EQ(s.size(), 55u + 4u);
}

TEST(NitFirstTsLoop, UnknownPolarisationGoesOutAsCircularRight)
{
    NitListTable table;
    table.satellite = {{.tsId = 1, .originalNetworkId = 1, .frequency = 1, .polarization = -1, .symbolRate = 1}};
    const Bytes s = Build(table);
    // Past the 12 bytes before the entry, its six-byte header and eight descriptor bytes lies the
    // flags byte. Polarisation takes bits 5 and 6, so 3 gives 0x61 with the modulation type.
    EXPECT_EQ(s[12 + 6 + 8], (3 << 5) | 0x01);
}

TEST(NitFirstTsLoop, ASectionBeyond1024BytesIsRefusedBeforeAnythingIsWritten)
{
    NitListTable table;
    table.name = std::string(40, 'N');
    // 16 + 61 per cable entry: 16 entries fit, 17 do not.
    table.cable.assign(16, Cable474());
    // 16 + 16 × 61 is 992 bytes; a seventeenth entry makes 1053.
    EXPECT_LE(NitFirstTsLoopSectionSize(table), kNitSectionBuffer);
    Build(table);

    table.cable.push_back(Cable474());
    EXPECT_GT(NitFirstTsLoopSectionSize(table), kNitSectionBuffer);
    // The buffer has room for 1053 bytes, so the refusal can only come from the section limit.
    Bytes out(2048, 0xAA);
    EXPECT_EQ(BuildNitSectionFirstTsLoop(table, out), -1);
    EXPECT_EQ(out[0], 0xAA);

    // One entry needs 77 bytes, well within a section but more than the 20 offered here.
    table.cable.resize(1);
    std::array<std::uint8_t, 20> small{};
    EXPECT_EQ(BuildNitSectionFirstTsLoop(table, small), -1) << "nor beyond the caller's buffer";
}
