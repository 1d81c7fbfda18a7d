/*
 * Checks the copies between the two program record layouts, the PID map lists and the CA list
 * element with its send functions. Conversions go there and back where a way back exists, so a
 * field lost in one direction shows up in the other. Counts and texts larger than their target are
 * fed in on purpose: copies and unpacking shorten them, while the CA list packer refuses. The send
 * tests run against a fake device and compare the exact request bytes it received.
 */
#include "core/CaList.h"
#include "core/PidMap.h"
#include "core/ProgramRecords.h"

#include "support/FakeDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace vek;
using namespace vek::test;

TEST(ProgramRecordCopies, FieldsMoveBetweenTheTwoLayouts)
{
    ProgramRecord r{};
    r.channel = 2;
    r.index = 7;
    r.pmtPid = 0x100;
    r.pcrPid = 0x101;
    r.streamCount = 3;
    // Slot 2 is the last of the three streams, so a copy that stops one short is noticed.
    r.streamTypes[2] = 0x1B;
    r.streamPids[2] = 0x123;
    std::strcpy(r.name, "Channel");
    r.outputSelection = 2;
    r.scrambled = 1;
    r.programNumber = 0x4567;
    r.ecmPidCount = 1;
    r.ecmPids[0] = 0x601;
    r.serviceType = 0x19;
    std::strcpy(r.serviceProvider, "Provider");

    IsdbProgramRecord isdb{};
    CopyToIsdbRecord(isdb, r);
    EXPECT_STREQ(isdb.name, "Channel");
    EXPECT_EQ(isdb.outputSelection, 2);
    EXPECT_EQ(isdb.scrambled, 1);
    EXPECT_EQ(isdb.streamPids[2], 0x123);

    ProgramRecord back{};
    ConvertProgramRecord(back, isdb);
    EXPECT_EQ(back.channel, 2u);
    EXPECT_EQ(back.index, 7u);
    EXPECT_EQ(back.streamCount, 3);
    EXPECT_EQ(back.streamTypes[2], 0x1B);
    EXPECT_STREQ(back.name, "Channel");
    EXPECT_EQ(back.outputSelection, 2);
    EXPECT_EQ(back.programNumber, 0x4567u);
    EXPECT_EQ(back.ecmPids[0], 0x601);
    EXPECT_EQ(back.serviceType, 0x19);
    EXPECT_STREQ(back.serviceProvider, "Provider");
}

TEST(ProgramRecordCopies, UnterminatedTextAndOversizedCountsStayInsideTheTarget)
{
    IsdbProgramRecord isdb{};
    // Neither text has a zero byte, so the conversion has to cut it: strlen finds an end at 32 and
    // 255 only if a zero follows the copied part.
    std::memset(isdb.name, 'n', sizeof isdb.name);
    std::memset(isdb.serviceProvider, 'p', sizeof isdb.serviceProvider);
    isdb.streamCount = 200;
    isdb.ecmPidCount = 99;
    ProgramRecord r{};
    ConvertProgramRecord(r, isdb);
    EXPECT_EQ(std::strlen(r.name), 32u);
    EXPECT_EQ(std::strlen(r.serviceProvider), 255u);
    // Both counts are cut to the 32 slots of their arrays, since code that loops up to a count
    // would otherwise read past them.
    EXPECT_EQ(r.streamCount, 32);
    EXPECT_EQ(r.ecmPidCount, 32);
}

TEST(ProgramRecordCopies, TableCopyIsBoundedByTheTable)
{
    auto in = std::make_unique<ProgramTable>();
    auto out = std::make_unique<IsdbProgramTable>();
    std::memset(in.get(), 0, sizeof *in);
    in->programCount = 3;
    in->programs[2].pmtPid = 0x333;
    CopyProgramTable(*out, *in);
    EXPECT_EQ(out->programCount, 3u);
    EXPECT_EQ(out->programs[2].pmtPid, 0x333);

    // The table has 128 slots; a count taken over as 5000 would send both this copy and later
    // readers past the end.
    in->programCount = 5000;
    CopyProgramTable(*out, *in);
    EXPECT_EQ(out->programCount, 128u);
}

TEST(PidMapLists, UnpackBothFormsWithinTheBytesAndTheList)
{
    struct Case {
        const char* what;
        Bytes bytes;
        bool five;
        ParseResult result;
        int count;
    };
    // Each item is the old PID and the new PID, high byte first: 01 00 02 00 maps 0x0100 to
    // 0x0200. The five-byte form puts a channel byte in front. The leading 2 is the item count.
    Bytes full4 = B({2, 0x01, 0x00, 0x02, 0x00, 0x01, 0x10, 0x02, 0x10});
    Bytes full5 = B({2, 1, 0x01, 0x00, 0x02, 0x00, 2, 0x01, 0x10, 0x02, 0x10});
    Bytes over4 = {70};
    for (int i = 0; i < 70; ++i)
        over4.insert(over4.end(), {0x01, static_cast<std::uint8_t>(i), 0x02, static_cast<std::uint8_t>(i)});
    // A cut item is dropped whole and the count says what was read: full5 less 3 bytes leaves the
    // count, one item and two stray bytes, so count is 1. With 255 announced and 2 present the
    // result is Truncated, not Clamped, because the bytes run out before the 64 slots do.
    const Case cases[] = {
        {"4-byte items", full4, false, ParseResult::Complete, 2},
        {"5-byte items", full5, true, ParseResult::Complete, 2},
        {"4-byte, second item cut", Bytes(full4.begin(), full4.end() - 1), false, ParseResult::Truncated, 1},
        {"5-byte, second item cut", Bytes(full5.begin(), full5.end() - 3), true, ParseResult::Truncated, 1},
        {"empty reply", {}, false, ParseResult::Truncated, 0},
        {"count 0", {0}, true, ParseResult::Complete, 0},
        {"70 items announced", over4, false, ParseResult::Clamped, 64},
        {"255 announced, 2 present", B({255, 1, 0, 2, 0, 1, 1, 2, 1}), false, ParseResult::Truncated, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PidMapList list{};
        // Set before unpacking, because a channel left at zero could not show whether the
        // four-byte form kept it or cleared it.
        list.entries[0].channel = 9;
        const ParseResult r = c.five ? UnpackPidMapList5(c.bytes, list) : UnpackPidMapList(c.bytes, list);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(list.count, c.count);
        if (c.count >= 1) {
            EXPECT_EQ(list.entries[0].oldPid, 0x0100);
            EXPECT_EQ(list.entries[0].newPid, 0x0200);
            EXPECT_EQ(list.entries[0].channel, c.five ? 1 : 9) << "the 4-byte form keeps the channel";
        }
    }
}

TEST(PidMapLists, PackWritesTheItemsWithoutCountAndNeverMoreThan64)
{
    PidMapList list{};
    list.count = 2;
    list.entries[0] = {1, 0x0100, 0x0200};
    list.entries[1] = {2, 0x1FFF, 0x0010};
    std::uint8_t out[64 * 5];
    // The return value is the number of bytes written, here 2 x 4.
    ASSERT_EQ(PackPidMapList(out, list), 8);
    EXPECT_EQ(Bytes(out, out + 8), B({0x01, 0x00, 0x02, 0x00, 0x1F, 0xFF, 0x00, 0x10}));
    ASSERT_EQ(PackPidMapList5(out, list), 10);
    EXPECT_EQ(Bytes(out, out + 10), B({1, 0x01, 0x00, 0x02, 0x00, 2, 0x1F, 0xFF, 0x00, 0x10}));

    list.count = 200;  // a corrupt count must not walk past the entries
    // The count is capped at 64 items, which fill the 320-byte buffer exactly.
    EXPECT_EQ(PackPidMapList5(out, list), 64 * 5);
    // The same capped list needs 256 bytes here, so a 10-byte span is refused with -1.
    EXPECT_EQ(PackPidMapList(std::span<std::uint8_t>(out, 10), list), -1);

    // What is packed unpacks to the same list.
    list.count = 2;
    // The packers write no count byte but the unpackers expect one, so it is put in front by hand.
    Bytes wire = {2};
    wire.insert(wire.end(), out, out + PackPidMapList5(out, list));
    PidMapList back{};
    EXPECT_EQ(UnpackPidMapList5(wire, back), ParseResult::Complete);
    EXPECT_EQ(back.entries[1].channel, 2);
    EXPECT_EQ(back.entries[1].oldPid, 0x1FFF);
}

namespace {

// Two systems make eight bytes of payload, each as system id then PID, high byte first. The tests
// below spell out these bytes.
CaSystemList TwoCaSystems()
{
    CaSystemList ca{};
    ca.count = 2;
    ca.caSystemId[0] = 0x0B00;
    ca.caPid[0] = 0x0700;
    ca.caSystemId[1] = 0x4AE1;
    ca.caPid[1] = 0x1FFE;
    return ca;
}

}  // namespace

TEST(CaListTlv, PacksA4AndRefusesWhatTheLengthByteCannotHold)
{
    std::uint8_t out[300];
    ByteWriter w(out, sizeof out);
    EXPECT_EQ(PackCaListTlv(TwoCaSystems(), w), 10);
    EXPECT_EQ(w.pos(), 10u);
    EXPECT_EQ(Bytes(out, out + 10), B({0xA4, 8, 0x0B, 0x00, 0x07, 0x00, 0x4A, 0xE1, 0x1F, 0xFE}));

    CaSystemList full{};
    full.count = 64;  // 4 x 64 would wrap the length byte to 0
    ByteWriter w2(out, sizeof out);
    // The 258 bytes would fit the buffer, so it is the length byte that forces the refusal. The
    // writer must stay at 0, as the next call reuses it for 63 systems: 4 x 63 = 252 still fits a
    // byte.
    EXPECT_EQ(PackCaListTlv(full, w2), 0);
    EXPECT_EQ(w2.pos(), 0u);
    full.count = 63;
    EXPECT_EQ(PackCaListTlv(full, w2), 2 + 4 * 63);
    EXPECT_EQ(out[1], 252);

    // One byte less than the ten needed.
    ByteWriter tight(out, 9);
    EXPECT_EQ(PackCaListTlv(TwoCaSystems(), tight), 0);
}

TEST(CaListTlv, SendCaListSendsHeaderLengthAndTlv)
{
    FakeDevice dev;
    dev.onAny(FakeDevice::Echo(B({0x00})));
    // The result is one more than the 16 request bytes compared below, so it is not simply the
    // size of the request.
    EXPECT_EQ(SendCaList(0x47, 0x43, 0x07, dev.ip(), dev.port(), 2, TwoCaSystems()), 17);
    ASSERT_EQ(dev.receivedCount(), 1u);
    // Bytes 4 and 5 hold the length of the element, 10, which includes its own tag and length
    // byte.
    EXPECT_EQ(dev.received()[0].bytes,
              B({0x47, 0x43, 0x07, 2, 0x00, 10, 0xA4, 8, 0x0B, 0x00, 0x07, 0x00, 0x4A, 0xE1, 0x1F, 0xFE}));

    CaSystemList tooMany{};
    tooMany.count = 64;
    EXPECT_EQ(SendCaList(0x47, 0x43, 0x08, dev.ip(), dev.port(), 1, tooMany), -1);
    // The first call already left one request, so a second one would mean the refused list went
    // out.
    EXPECT_FALSE(dev.waitForRequests(2, std::chrono::milliseconds(100))) << "nothing is sent";

    FakeDevice silent;
    silent.onAny(FakeDevice::Silent());
    // No answer also gives -1, the same value as a refused list, so a caller cannot tell the two
    // apart by it.
    EXPECT_EQ(SendCaList(0x47, 0x43, 0x08, silent.ip(), silent.port(), 1, TwoCaSystems(), 80), -1);
}

TEST(CaListTlv, TheRemultiplexersFormPutsTwoZeroBytesBeforeTheTlv)
{
    FakeDevice dev;
    dev.onAny(FakeDevice::Echo(B({0x00})));
    EXPECT_EQ(SendCaListHead8(0x47, 0x85, 0x08, dev.ip(), dev.port(), 3, TwoCaSystems()), 19);
    ASSERT_EQ(dev.receivedCount(), 1u);
    // The length stays 10: the two zero bytes before the element are not counted in it.
    EXPECT_EQ(dev.received()[0].bytes,
              B({0x47, 0x85, 0x08, 3, 0x00, 10, 0x00, 0x00, 0xA4, 8, 0x0B, 0x00, 0x07, 0x00, 0x4A, 0xE1, 0x1F, 0xFE}));
}
