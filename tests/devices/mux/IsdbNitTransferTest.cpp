// The ISDB-T remultiplexer's NIT block in 200-byte pieces and its 32-bit
// settings, against a scripted unit.
#include "devices/mux/IsdbMuxTransfers.h"
#include "support/FakeDevice.h"
#include "support/TestWaits.h"

#include <gtest/gtest.h>

namespace vek::test {
namespace {

constexpr int kNitPieceSilentMs = 30;

std::uint32_t NitPieceField(const Bytes& r, std::size_t at)
{
    return std::uint32_t(r[at]) | std::uint32_t(r[at + 1]) << 8 | std::uint32_t(r[at + 2]) << 16 |
           std::uint32_t(r[at + 3]) << 24;
}

Bytes NitTwoEntryBlock()
{
    IsdbNitBlock block{.enabled = true, .version = 3, .networkId = 0x7FE1, .networkName = "ISDB-T", .entries = {}};
    block.entries.resize(2);
    block.entries[0].transportStreamId = 0x12;
    block.entries[1].transportStreamId = 0x13;
    return *EncodeIsdbNitBlock(block);
}

// Serves the pieces of `image` from the offset asked; pieces from `lastData`
// on carry no data. `image` may run past the block (a unit that never stops).
FakeDevice::Responder ServeNitPieces(Bytes image, std::size_t lastData)
{
    return [image, lastData](const Bytes& r) -> std::vector<FakeDevice::Reply> {
        const std::size_t offset = NitPieceField(r, 4);
        Bytes reply(r.begin(), r.begin() + 12);
        if (offset / 200 < lastData)
            for (std::size_t k = offset; k < offset + NitPieceField(r, 8) && k < image.size(); ++k)
                reply.push_back(image[k]);
        return {{reply, {}, {}}};
    };
}

class IsdbNitTransferTest : public ::testing::Test {
protected:
    std::vector<Bytes> requests() const
    {
        std::vector<Bytes> out;
        for (const auto& r : dev.received())
            out.push_back(r.bytes);
        return out;
    }
    FakeDevice dev;
};

TEST_F(IsdbNitTransferTest, PiecesAreAskedInOrderAndLandAtTheirOffsets)
{
    const Bytes block = NitTwoEntryBlock();
    Bytes endless = block;
    endless.resize(32768, 0xEE);  // a unit that would go on past the block
    struct Case {
        const char* what;
        Bytes image;
        std::size_t piecesWithData;
        std::size_t requests;
        bool read;
    };
    const std::vector<Case> cases = {
        {"every piece answered", block, 22, 22, true},
        // The header and two entries lie in the first three pieces.
        {"data ends after the entries", block, 3, 4, true},
        {"data ends inside the second entry", block, 2, 3, false},
        {"no stop", endless, 1000, 22, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dev.clearRules();
        dev.clearReceived();
        dev.onPrefix({0x47, 0x89, 0x24}, ServeNitPieces(c.image, c.piecesWithData));
        const auto bytes = ReadIsdbNitBlockBytes(dev.ip(), dev.port(), kD89NitCommands, 1, kAnsweredWaitMs);
        EXPECT_EQ(bytes.has_value(), c.read);
        const auto sent = requests();
        ASSERT_EQ(sent.size(), c.requests);
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(Bytes(sent[i].begin(), sent[i].begin() + 4), (Bytes{0x47, 0x89, 0x24, 0x01}));
            EXPECT_EQ(NitPieceField(sent[i], 4), 200 * i);
            EXPECT_EQ(NitPieceField(sent[i], 8), 200u);
        }
        if (bytes) {
            EXPECT_TRUE(std::equal(bytes->begin(), bytes->end(), block.begin()));
        }
    }
    // The whole block: bytes past 4268 of the endless unit never count.
    dev.clearRules();
    dev.onPrefix({0x47, 0x89, 0x24}, ServeNitPieces(endless, 1000));
    EXPECT_EQ(ReadIsdbNitBlockBytes(dev.ip(), dev.port(), kD89NitCommands, 1, kAnsweredWaitMs)->size(),
              kIsdbNitBlockSize);
}

TEST_F(IsdbNitTransferTest, APieceOfAnotherOffsetOrNoReplyIsAFailedRead)
{
    dev.onPrefix({0x47, 0x89, 0x24}, [](const Bytes& r) -> std::vector<FakeDevice::Reply> {
        Bytes reply(r.begin(), r.begin() + 12);
        reply[4] = 0;  // always the first piece's offset
        reply.resize(212, 0);
        return {{reply, {}, {}}};
    });
    EXPECT_FALSE(ReadIsdbNitBlockBytes(dev.ip(), dev.port(), kD89NitCommands, 0, kAnsweredWaitMs));

    dev.clearRules();
    dev.silentTo({0x47});
    // A silent unit gives no block at all, not an empty and disabled NIT.
    EXPECT_FALSE(ReadIsdbNitBlock(dev.ip(), dev.port(), kD89NitCommands, 0, kNitPieceSilentMs));
}

TEST_F(IsdbNitTransferTest, WritesTwentyOneWholePiecesAndALastOf68)
{
    dev.onPrefix({0x47, 0x89, 0x25}, FakeDevice::EchoHead(12));
    const Bytes block = NitTwoEntryBlock();
    EXPECT_TRUE(WriteIsdbNitBlock(dev.ip(), dev.port(), kD89NitCommands, 1, block, kAnsweredWaitMs));
    const auto sent = requests();
    ASSERT_EQ(sent.size(), 22u);
    Bytes joined;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const std::uint32_t length = i < 21 ? 200 : 68;
        EXPECT_EQ(sent[i][3], 1);
        EXPECT_EQ(NitPieceField(sent[i], 4), 200 * i);
        EXPECT_EQ(NitPieceField(sent[i], 8), length);
        ASSERT_EQ(sent[i].size(), 12 + length);
        joined.insert(joined.end(), sent[i].begin() + 12, sent[i].end());
    }
    EXPECT_EQ(joined, block);

    // A piece the unit does not take stops the write and is reported.
    dev.clearReceived();
    dev.silentTo({0x47, 0x89, 0x25, 0x01, 0x58, 0x02});  // offset 600
    EXPECT_FALSE(WriteIsdbNitBlock(dev.ip(), dev.port(), kD89NitCommands, 1, block, kNitPieceSilentMs));
    EXPECT_EQ(requests().size(), 4u);
}

TEST_F(IsdbNitTransferTest, ValueReadsTakeTheLittleEndianWordBehindTheEcho)
{
    dev.onPrefix({0x47, 0x89, 0x22}, FakeDevice::Echo({0x2C, 0x01, 0x00, 0x00}));
    dev.onPrefix({0x47, 0x89, 0x23}, FakeDevice::EchoHead(5));
    EXPECT_EQ(ReadIsdbMuxValue(dev.ip(), dev.port(), 1, 4), 300u);
    EXPECT_TRUE(WriteIsdbMuxValue(dev.ip(), dev.port(), 1, 4, 0x01020304));
    const auto sent = requests();
    EXPECT_EQ(sent[0], (Bytes{0x47, 0x89, 0x22, 0x01, 0x04}));
    EXPECT_EQ(sent[1], (Bytes{0x47, 0x89, 0x23, 0x01, 0x04, 0x04, 0x03, 0x02, 0x01}));

    dev.clearRules();
    dev.onPrefix({0x47, 0x89, 0x22}, FakeDevice::Echo({0x2C, 0x01}));  // short of the word
    EXPECT_FALSE(ReadIsdbMuxValue(dev.ip(), dev.port(), 1, 4));
}

}  // namespace
}  // namespace vek::test
