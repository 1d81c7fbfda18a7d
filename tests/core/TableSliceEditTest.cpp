/*
 * Drives an on/off table that a unit holds as rows of 128 bytes, one row per channel. Set checks
 * the place, reads the whole table from the unit, changes one byte and writes the whole table
 * back, and its result names the stage that failed. A scripted fake device supplies the read reply
 * and records what was sent, so the tests judge the bytes on the wire as well as the result. The
 * last test checks the request builders and reply decoders by themselves.
 */
#include "core/TableSliceEdit.h"

#include "support/FakeDevice.h"
#include "support/SelectionDouble.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace vek;
using namespace vek::test;

namespace {

class ProgramOnOffTest : public ::testing::Test {
protected:
    ProgramOnOffTest() { selection.selectUnit(0x85, dev.ip(), dev.port()); }

    // The unit's table as a slice reply: 9 header bytes, then the 512 bytes.
    void unitHolds(const Bytes& table, std::size_t extra = 0)
    {
        // The last two header bytes are the data length, low byte first: 00 02 is 512. They stay
        // the same when extra bytes or a shorter table change the real size of the reply.
        Bytes reply = {0x47, 0x85, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x02};
        reply.insert(reply.end(), table.begin(), table.end());
        reply.resize(reply.size() + extra, 0xEE);
        dev.replyTo(B({0x47, 0x85, 0x01, 0x02, 0x00}), reply);
    }
    std::vector<Bytes> writes() const
    {
        std::vector<Bytes> out;
        // Byte 2 is the command: 01 asks for a slice, 02 writes one. Only the latter are
        // collected, since a successful Set sends a read as well.
        for (const auto& r : dev.received())
            if (r.bytes.size() > 2 && r.bytes[2] == 0x02)
                out.push_back(r.bytes);
        return out;
    }

    FakeDevice dev;
    SelectionDouble selection;
    ProgramOnOffTable table{4};
};

}  // namespace

TEST_F(ProgramOnOffTest, ChangesOneByteOfTheUnitsTableAndWritesItWhole)
{
    Bytes unit(512, 0);
    unit[7] = 1;
    unit[300] = 1;
    unitHolds(unit);
    dev.replyTo(B({0x47, 0x85, 0x02}), B({0x47, 0x85, 0x02}));

    struct Case {
        int channel, index, at;
    };
    // A place is (channel - 1) * 128 + index: channel 4, index 127 gives 3 * 128 + 127 = 511. The
    // second case expects byte 511 back at 0, which holds only because Set reads the unit again
    // instead of editing its earlier copy.
    for (const Case c : {Case{4, 127, 511}, Case{1, 0, 0}}) {
        dev.clearReceived();
        ASSERT_EQ(table.Set(dev.ip(), 0x85, c.channel, c.index, 1), ProgramOnOffTable::Result::Written);
        ASSERT_EQ(writes().size(), 1u);
        const Bytes w = writes()[0];
        ASSERT_EQ(w.size(), 521u);
        EXPECT_EQ(Bytes(w.begin(), w.begin() + 9), B({0x47, 0x85, 0x02, 0x02, 0x00, 0x02, 0x00, 0x00, 0x02}));
        Bytes expected = unit;
        expected[std::size_t(c.at)] = 1;
        EXPECT_EQ(Bytes(w.begin() + 9, w.end()), expected) << "the other programs stay as the unit has them";
    }
}

TEST_F(ProgramOnOffTest, AFailedReadWritesNothing)
{
    // A good read first, so the copy holds selections that may be stale.
    Bytes unit(512, 1);
    unitHolds(unit);
    dev.replyTo(B({0x47, 0x85, 0x02}), B({0x47, 0x85, 0x02}));
    ASSERT_EQ(table.Set(dev.ip(), 0x85, 1, 1, 0), ProgramOnOffTable::Result::Written);

    struct Case {
        const char* what;
        std::size_t extra;  // bytes beyond 521; SIZE_MAX: no answer
        bool shortByOne;
    };
    for (const Case c : {Case{"520 bytes", 0, true}, Case{"522 bytes", 1, false}, Case{"no answer", SIZE_MAX, false}}) {
        dev.clearRules();
        dev.clearReceived();
        dev.replyTo(B({0x47, 0x85, 0x02}), B({0x47, 0x85, 0x02}));
        if (c.extra == SIZE_MAX)
            dev.silentTo(B({0x47, 0x85, 0x01}));
        else
            unitHolds(c.shortByOne ? Bytes(511, 0) : Bytes(512, 0), c.extra);
        EXPECT_EQ(table.Set(dev.ip(), 0x85, 2, 5, 1), ProgramOnOffTable::Result::ReadFailed) << c.what;
        EXPECT_TRUE(writes().empty()) << c.what;
    }
    // The good read was all ones and the failing replies carry zeros, so a 1 here shows that none
    // of them reached the copy.
    EXPECT_EQ(table.Bytes()[0], 1) << "the copy is left as the last good read made it";
}

TEST_F(ProgramOnOffTest, RefusesPlacesOutsideTheTableWithoutAsking)
{
    for (auto [channel, index] : {std::pair{0, 0}, {5, 0}, {1, 128}, {1, -1}})
        EXPECT_EQ(table.Set(dev.ip(), 0x85, channel, index, 1), ProgramOnOffTable::Result::OutOfRange);
    EXPECT_EQ(dev.receivedCount(), 0u);
}

TEST_F(ProgramOnOffTest, TheCallerGivesTheRowCount)
{
    // A DS3 modulator keeps one row per output: 256 bytes behind the header.
    ProgramOnOffTable outputs(2);
    Bytes reply = {0x47, 0x58, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
    reply.resize(9 + 256, 0);
    dev.replyTo(B({0x47, 0x58, 0x01, 0x02, 0x00}), reply);
    dev.replyTo(B({0x47, 0x58, 0x02}), B({0x47, 0x58, 0x02}));

    ASSERT_EQ(outputs.Set(dev.ip(), 0x58, 2, 127, 1), ProgramOnOffTable::Result::Written);
    ASSERT_EQ(writes().size(), 1u);
    const Bytes w = writes()[0];
    // 9 header bytes and 2 * 128 data bytes. The length field is now 00 01, which is 256.
    ASSERT_EQ(w.size(), 265u);
    EXPECT_EQ(Bytes(w.begin(), w.begin() + 9), B({0x47, 0x58, 0x02, 0x02, 0x00, 0x02, 0x00, 0x00, 0x01}));
    EXPECT_EQ(w.back(), 1) << "channel 2, program 127 is the last byte";
    EXPECT_EQ(outputs.Set(dev.ip(), 0x58, 3, 0, 1), ProgramOnOffTable::Result::OutOfRange);
    EXPECT_EQ(writes().size(), 1u);

    dev.clearRules();
    dev.clearReceived();
    reply.push_back(0);
    dev.replyTo(B({0x47, 0x58, 0x01, 0x02, 0x00}), reply);
    EXPECT_EQ(outputs.Set(dev.ip(), 0x58, 1, 0, 1), ProgramOnOffTable::Result::ReadFailed)
        << "a reply sized for another table is no reading of this one";
    EXPECT_TRUE(writes().empty());
    EXPECT_THROW(ProgramOnOffTable(0), std::invalid_argument);
}

TEST_F(ProgramOnOffTest, AnUnansweredWriteIsReported)
{
    unitHolds(Bytes(512, 0));
    // The read is answered, so the failure can only come from the write.
    dev.silentTo(B({0x47, 0x85, 0x02}));
    EXPECT_EQ(table.Set(dev.ip(), 0x85, 3, 2, 1), ProgramOnOffTable::Result::WriteFailed);
}

TEST(TableSlice, RequestsAndReplies)
{
    EXPECT_EQ(SliceReadRequest(0x85, 6), B({0x47, 0x85, 0x01, 0x06, 0x00}));
    const Bytes value = {0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(SliceWriteRequest(0x85, 6, 1, value), B({0x47, 0x85, 0x02, 0x06, 0x00, 0x01, 0x00, 0x04, 0x00, 1, 0, 0, 0}));

    Bytes reply = {0x47, 0x85, 0x01, 0x06, 0x00, 0, 0, 0, 0, 0x34, 0x12, 0x00, 0x00};
    EXPECT_EQ(SliceReplyInt(reply), 0x1234);
    reply.pop_back();
    EXPECT_FALSE(SliceReplyInt(reply)) << "a reply that stops inside the value carries none";
    // Nine bytes are all header; one data byte needs a reply of 10.
    EXPECT_FALSE(SliceReplyData(Bytes(9, 0), 1));
    EXPECT_TRUE(SliceReplyData(Bytes(10, 0), 1));
}
