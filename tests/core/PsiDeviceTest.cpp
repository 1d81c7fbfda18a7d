/*
 * Checks that PMT and CAT sections are read from a unit and written back correctly, with a fake
 * device answering the reads and recording the datagrams it gets. A successful read fills the
 * caller's model and also leaves behind the ten header bytes of the reply. A write of the same
 * table to the same unit needs those bytes, so the tests read first, then edit the model, write it
 * and pick the datagram out by its arrival index. The saved headers live outside the models and
 * outlast a single test, so the fixture clears them on both sides.
 */
#include "core/PsiDevice.h"

#include "PsiFixtures.h"
#include "support/FakeDevice.h"
#include "support/SelectionDouble.h"

#include <bitstream/mpeg/psi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace vek;
using namespace vek::test;
using namespace std::chrono_literals;

namespace {

// Reads that get a reply end when it comes: their wait only has to outlast a
// loaded machine. Reads that must time out wait briefly.
constexpr int kReplyMs = 3000;
constexpr int kSilenceMs = 150;

// Points the selection at a fresh fake device for each test. The reads and writes under test are
// passed an ip but no port, so the port has to reach them through the selection.
class PsiDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A header left by an earlier test would let a write succeed where the test expects
        // kSectionNoHeader.
        ForgetSavedSectionHeaders();
        selection.selectUnit(0x40, dev.ip(), dev.port());
    }
    void TearDown() override { ForgetSavedSectionHeaders(); }

    // The unit answers a section read with the echo of the 5-byte request,
    // five more header bytes, then the section.
    void answerWith(const Buffer& section, std::uint8_t pidHigh = 0x00, std::uint8_t pidLow = 0x01)
    {
        // These five bytes follow the echoed request and complete the ten-byte header. They are
        // distinct values so that a write can be shown to carry the bytes of this very reply.
        Buffer payload = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
        payload.insert(payload.end(), section.begin(), section.end());
        dev.onPrefix(B({0x47, 0x40, 0x08, pidHigh, pidLow}), FakeDevice::Echo(payload));
    }

    // The datagram of the next write, or nothing when none arrives.
    Buffer nextWrite(std::size_t before)
    {
        // `before` counts all the datagrams the device has already had, reads included, so it is
        // also the zero-based index of the next one. After one read the first write is at index 1.
        if (!dev.waitForRequests(before + 1, 500ms))
            return {};
        return dev.received()[before].bytes;
    }

    // Proves silence only for the 100 ms it waits, and spends that whole time whenever the
    // expectation holds.
    bool nothingSentAfter(std::size_t before) { return !dev.waitForRequests(before + 1, 100ms); }

    FakeDevice dev;
    SelectionDouble selection;
};

}  // namespace

TEST_F(PsiDeviceTest, CatReadThenWriteSendsTheSectionBehindTheCatHeader)
{
    const Buffer section = BitstreamCat();
    answerWith(section);
    TCA_section cat;
    // The result counts the whole reply, header included. The CAT is 8 + 6 + 8 + 4 = 26 bytes, so
    // the read returns 36.
    ASSERT_EQ(ReadCatSection(cat, dev.ip(), kReplyMs), static_cast<int>(10 + section.size()));
    EXPECT_EQ(dev.received()[0].bytes, B({0x47, 0x40, 0x08, 0x00, 0x01}));
    ASSERT_EQ(cat.descriptors.size(), 2u);
    EXPECT_EQ(cat.descriptors[1].caPid, 0x1FFE);

    // Changes the system of the first descriptor from 0x0B00, so the write has to build a new
    // section instead of returning the one it read.
    cat.descriptors[0].caSystemId = 0x0100;
    ASSERT_EQ(WriteCatSection(cat, dev.ip()), 0);
    const Buffer sent = nextWrite(1);
    // The datagram has a fixed size: 10 header bytes and 183 bytes for the section and its filler.
    ASSERT_EQ(sent.size(), 193u);
    // The write header is the saved reply header with its third byte turned from 0x08 into 0x09;
    // the other nine bytes go back unchanged.
    EXPECT_EQ(Buffer(sent.begin(), sent.begin() + 10),
              B({0x47, 0x40, 0x09, 0x00, 0x01, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5}));
    const std::uint8_t* written = sent.data() + 10;
    EXPECT_TRUE(cat_validate(written));
    EXPECT_TRUE(psi_check_crc(written));
    EXPECT_EQ(desc09_get_sysid(cat_get_descl_const(written)), 0x0100);
    // psi_get_length does not count the first three section bytes, hence the + 3. Here the section
    // ends at 10 + 23 + 3 = 36, and the filler runs from there to 192.
    const std::size_t end = 10 + psi_get_length(written) + 3;
    for (std::size_t i = end; i < sent.size(); ++i)
        ASSERT_EQ(sent[i], 0xFF) << "filler at " << i;
}

TEST_F(PsiDeviceTest, PmtReadAsksForThePidAndTheWriteGoesBackValid)
{
    const Buffer section = BitstreamPmt();
    answerWith(section, 0x01, 0x23);
    CPmt pmt;
    ASSERT_EQ(ReadPmt(pmt, 0x0123, dev.ip(), kReplyMs), static_cast<int>(10 + section.size()));
    EXPECT_EQ(dev.received()[0].bytes, B({0x47, 0x40, 0x08, 0x01, 0x23}));
    EXPECT_EQ(pmt.programNumber, 0x1234);

    // Drops the three-byte descriptor 0x52 and keeps the 0x09 one of 2 + 6 bytes, which is why the
    // written descriptor length is 8 instead of 11.
    pmt.descriptors.pop_back();
    ASSERT_EQ(WritePmt(pmt, dev.ip()), 0);
    const Buffer sent = nextWrite(1);
    ASSERT_EQ(sent.size(), 193u);
    EXPECT_EQ(Buffer(sent.begin(), sent.begin() + 5), B({0x47, 0x40, 0x09, 0x01, 0x23}));
    EXPECT_TRUE(pmt_validate(sent.data() + 10));
    EXPECT_EQ(pmt_get_desclength(sent.data() + 10), 8);
}

// Separates the ways a read can fail by their results, and checks that none of them touches the
// model that was passed in or saves a header.
TEST_F(PsiDeviceTest, FailedReadsReportAndLeaveTheModels)
{
    Buffer longSection = BitstreamCat();
    // Claims one byte more than there is: the length goes from 23 to 24, so the section announces
    // 27 bytes while 26 arrive.
    psi_set_length(longSection.data(), static_cast<std::uint16_t>(psi_get_length(longSection.data()) + 1));
    struct Case {
        const char* what;
        FakeDevice::Responder reply;
        int result;
    };
    const Case cases[] = {
        {"no reply", FakeDevice::Silent(), -1},
        {"empty reply", FakeDevice::Fixed({}), 0},
        {"reply not starting with 0x47", FakeDevice::Fixed(B({0x48, 0x40, 0x08, 0, 1, 0, 0, 0, 0, 0})),
         kSectionNotTs},
        {"reply shorter than its header", FakeDevice::Fixed(B({0x47, 0x40, 0x08, 0, 1, 0})), kSectionMalformed},
        {"section longer than the reply", FakeDevice::Echo([&] {
             // Filled in place: GCC 12 at -O2 misreads an insert after a
             // five-byte vector as writing out of bounds.
             Buffer p(5 + longSection.size(), 0);
             std::copy(longSection.begin(), longSection.end(), p.begin() + 5);
             return p;
         }()),
         kSectionMalformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the previous case's reply, so that the rule set next is the one that answers both
        // the CAT and the PMT read.
        dev.clearRules();
        dev.onAny(c.reply);
        TCA_section cat;
        // Marker values: a read that cleared or partly filled the model before finding the error
        // would change them.
        cat.versionNumber = 9;
        cat.descriptors.resize(1);
        // Only the silent case has to run into its timeout, and it does so twice, once for each
        // table.
        const int waitMs = c.result == -1 ? kSilenceMs : kReplyMs;
        EXPECT_EQ(ReadCatSection(cat, dev.ip(), waitMs), c.result);
        EXPECT_EQ(cat.versionNumber, 9);
        EXPECT_EQ(cat.descriptors.size(), 1u);

        CPmt pmt;
        pmt.programNumber = 77;
        EXPECT_EQ(ReadPmt(pmt, 0x100, dev.ip(), waitMs), c.result);
        EXPECT_EQ(pmt.programNumber, 77);
    }
    // None of them gives a header for a write.
    const std::size_t before = dev.receivedCount();
    EXPECT_EQ(WriteCatSection(TCA_section{}, dev.ip()), kSectionNoHeader);
    CPmt pmt;
    EXPECT_EQ(WritePmt(pmt, dev.ip()), kSectionNoHeader);
    EXPECT_TRUE(nothingSentAfter(before));
}

TEST_F(PsiDeviceTest, EachTableWritesOnlyBehindItsOwnHeader)
{
    answerWith(BitstreamCat());
    TCA_section cat;
    ASSERT_GT(ReadCatSection(cat, dev.ip(), kReplyMs), 0);
    // A PMT write after only a CAT read would go out with the CAT's header.
    CPmt pmt;
    EXPECT_EQ(WritePmt(pmt, dev.ip()), kSectionNoHeader);
    EXPECT_TRUE(nothingSentAfter(1));
    EXPECT_EQ(WriteCatSection(cat, dev.ip()), 0);
    // Index 1 although a PMT write was tried in between: the refused write sent nothing, so the
    // CAT write directly follows the CAT read.
    EXPECT_EQ(nextWrite(1)[3], 0x00);

    // A later PMT read does not change the CAT's header.
    answerWith(BitstreamPmt(), 0x02, 0x00);
    ASSERT_GT(ReadPmt(pmt, 0x0200, dev.ip(), kReplyMs), 0);
    EXPECT_EQ(WriteCatSection(cat, dev.ip()), 0);
    // Index 3: the CAT read, the first CAT write and the PMT read came before.
    const Buffer catWrite = nextWrite(3);
    ASSERT_FALSE(catWrite.empty());
    EXPECT_EQ(Buffer(catWrite.begin(), catWrite.begin() + 5), B({0x47, 0x40, 0x09, 0x00, 0x01}));
}

TEST_F(PsiDeviceTest, EachUnitWritesOnlyBehindItsOwnHeader)
{
    // Unit A is dev; unit B answers on another port with another header.
    FakeDevice other;
    // Differs from the A1 to A5 bytes of the other unit, so the header of a write shows which
    // unit's reply it came from.
    Buffer payload = {0xB1, 0xB2, 0xB3, 0xB4, 0xB5};
    const Buffer pmtSection = BitstreamPmt();
    payload.insert(payload.end(), pmtSection.begin(), pmtSection.end());
    other.onPrefix(B({0x47, 0x40, 0x08, 0x02, 0x00}), FakeDevice::Echo(payload));
    answerWith(pmtSection, 0x02, 0x00);

    CPmt pmt;
    ASSERT_GT(ReadPmt(pmt, 0x0200, dev.ip(), kReplyMs), 0);
    selection.selectUnit(0x40, other.ip(), other.port());
    EXPECT_EQ(WritePmt(pmt, other.ip()), kSectionNoHeader) << "A's header never goes to B";
    EXPECT_FALSE(other.waitForRequests(1, 100ms));

    ASSERT_GT(ReadPmt(pmt, 0x0200, other.ip(), kReplyMs), 0);
    EXPECT_EQ(WritePmt(pmt, other.ip()), 0);
    ASSERT_TRUE(other.waitForRequests(2, 500ms));
    const Buffer toB = other.received()[1].bytes;
    EXPECT_EQ(Buffer(toB.begin(), toB.begin() + 10), B({0x47, 0x40, 0x09, 0x02, 0x00, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5}));

    // Back on A, its own header still holds.
    selection.selectUnit(0x40, dev.ip(), dev.port());
    // The model was last filled from unit B, yet the header must carry A1 to A5: headers are kept
    // for each unit, apart from the model.
    EXPECT_EQ(WritePmt(pmt, dev.ip()), 0);
    const Buffer toA = nextWrite(1);
    ASSERT_FALSE(toA.empty());
    EXPECT_EQ(Buffer(toA.begin(), toA.begin() + 10), B({0x47, 0x40, 0x09, 0x02, 0x00, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5}));
}

// Decodes plain buffers without a device. The header needs ten bytes, and a reply with nothing
// behind it still decodes, to an empty section.
TEST(DecodeSectionReply, RefusesWhatIsNoSectionReply)
{
    struct Case {
        const char* what;
        Buffer reply;
        bool ok;
        int refusal;
    };
    const std::vector<Case> cases = {
        {"empty", {}, false, 0},
        {"not 0x47", B({0x46, 0x40, 0x08, 0, 1, 0, 0, 0, 0, 0, 0x01}), false, kSectionNotTs},
        {"shorter than its header", B({0x47, 0x40, 0x08, 0, 1}), false, kSectionMalformed},
        {"header only", B({0x47, 0x40, 0x08, 0, 1, 0, 0, 0, 0, 0}), true, 0},
        {"header and section", B({0x47, 0x40, 0x08, 0, 1, 0, 0, 0, 0, 0, 0x01, 0xB0}), true, 0},
    };
    for (const auto& c : cases) {
        // A value no case expects, so the decoder must set the refusal itself, to 0 on success and
        // for an empty reply too.
        int refusal = 99;
        const auto reply = DecodeSectionReply(c.reply, refusal);
        EXPECT_EQ(reply.has_value(), c.ok) << c.what;
        EXPECT_EQ(refusal, c.refusal) << c.what;
        if (reply) {
            EXPECT_EQ(reply->section.size(), c.reply.size() - 10) << c.what;
        }
    }
}

TEST_F(PsiDeviceTest, SectionsTooLongForTheDatagramAreRefusedNotCut)
{
    answerWith(BitstreamCat());
    answerWith(BitstreamPmt(), 0x01, 0x00);
    TCA_section cat;
    CPmt pmt;
    ASSERT_GT(ReadCatSection(cat, dev.ip(), kReplyMs), 0);
    ASSERT_GT(ReadPmt(pmt, 0x0100, dev.ip(), kReplyMs), 0);

    // 12 + 11 + 156 + 4 = 183 bytes: the largest PMT that fits.
    pmt.esLoopLength = 156;
    // The loop length is raised without filling in streams, because the limit under test depends
    // on the lengths alone.
    EXPECT_EQ(WritePmt(pmt, dev.ip()), 0);
    EXPECT_EQ(nextWrite(2).size(), 193u);
    pmt.esLoopLength = 157;
    EXPECT_EQ(WritePmt(pmt, dev.ip()), kSectionTooLong);

    cat.descriptors.resize(1);
    cat.descriptors[0].privateLength = 165;  // 8 + 171 + 4 = 183
    EXPECT_EQ(WriteCatSection(cat, dev.ip()), 0);
    EXPECT_EQ(nextWrite(3).size(), 193u);
    cat.descriptors[0].privateLength = 166;
    EXPECT_EQ(WriteCatSection(cat, dev.ip()), kSectionTooLong);
    // 4 + 255 = 259 would be stored as 3 in one byte. A size taken from that byte would look small
    // enough to send, so the refusal has to come from the full length.
    cat.descriptors[0].privateLength = 255;  // its length byte would wrap
    EXPECT_EQ(WriteCatSection(cat, dev.ip()), kSectionTooLong);
    // Two reads and two accepted writes make four datagrams; the three refused writes must not add
    // a fifth.
    EXPECT_TRUE(nothingSentAfter(4));
}

TEST_F(PsiDeviceTest, NothingGoesOutWithoutASelectedUnit)
{
    answerWith(BitstreamCat());
    TCA_section cat;
    ASSERT_GT(ReadCatSection(cat, dev.ip(), kReplyMs), 0);
    selection.clear();
    EXPECT_EQ(ReadCatSection(cat, dev.ip(), kReplyMs), -1);
    // The read above has already saved a header for this unit, so a missing header cannot be the
    // reason for this failure.
    EXPECT_EQ(WriteCatSection(cat, dev.ip()), -1);
    EXPECT_TRUE(nothingSentAfter(1));
}

namespace {

// Applies a change to its own copy of a section and then recomputes the CRC, so the result still
// passes a CRC check. The change must leave section_length correct, as it tells psi_set_crc where
// the CRC goes.
Buffer Resealed(Buffer section, const std::function<void(std::uint8_t*)>& change)
{
    change(section.data());
    psi_set_crc(section.data());
    return section;
}

Buffer AtVersion(Buffer section, std::uint8_t version)
{
    return Resealed(std::move(section), [version](std::uint8_t* p) { psi_set_version(p, version); });
}

// Reserved bits a unit sent as 0, which a section built here sends as 1.
Buffer WithReservedBitsClear(Buffer section, std::size_t at, std::uint8_t mask)
{
    // `mask` names the bits to clear. In the CAT, byte 5 is 0xC7 (version 3, current) and becomes
    // 0x07 with mask 0xC0; in the PMT, byte 8 goes from 0xE1 to 0x01 with mask 0xE0.
    return Resealed(std::move(section), [at, mask](std::uint8_t* p) { p[at] &= static_cast<std::uint8_t>(~mask); });
}

}  // namespace

// Receivers take a table again only when its version moves: a write of a
// changed table steps it, modulo 32; an untouched table goes back exactly as
// the unit sent it, whatever its reserved bits.
TEST_F(PsiDeviceTest, AChangedTableGoesAtTheNextVersionAnUntouchedOneAsRead)
{
    struct Case {
        const char* name;
        bool pmt;
        Buffer section;
        std::function<void(TCA_section&, CPmt&)> edit;
        int version;  // -1: the section goes back as read
    };
    const auto untouched = [](TCA_section&, CPmt&) {};
    const auto newEmmPid = [](TCA_section& cat, CPmt&) { cat.descriptors[0].caPid = 0x0701; };
    // The second data byte is the low half of the CA system, so 0x0B00 becomes 0x0B01.
    const auto newCaSystem = [](TCA_section&, CPmt& pmt) { pmt.descriptors[0]->data[1] = 0x01; };
    const Case cases[] = {
        {"CAT untouched", false, BitstreamCat(), untouched, -1},
        {"CAT with reserved bits 0, untouched", false, WithReservedBitsClear(BitstreamCat(), 5, 0xC0), untouched, -1},
        {"CAT with a new EMM PID", false, BitstreamCat(), newEmmPid, 4},
        {"CAT at version 31 with a new EMM PID", false, AtVersion(BitstreamCat(), 31), newEmmPid, 0},
        {"CAT with reserved bits 0 and a new EMM PID", false, WithReservedBitsClear(BitstreamCat(), 5, 0xC0),
         newEmmPid, 4},
        {"PMT untouched", true, BitstreamPmt(), untouched, -1},
        {"PMT with reserved bits 0, untouched", true, WithReservedBitsClear(BitstreamPmt(), 8, 0xE0), untouched, -1},
        {"PMT with a descriptor taken and put back", true, BitstreamPmt(),
         [](TCA_section&, CPmt& pmt) {
             // The list is altered and restored, which must count as untouched: what matters is
             // the content at the time of the write, not that an edit took place.
             auto last = std::move(pmt.descriptors.back());
             pmt.descriptors.pop_back();
             pmt.descriptors.push_back(std::move(last));
         },
         -1},
        {"PMT with a new CA system", true, BitstreamPmt(), newCaSystem, 6},
        {"PMT at version 31 with a new CA system", true, AtVersion(BitstreamPmt(), 31), newCaSystem, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dev.clearRules();
        // Restarts the arrival index, so that in every case the read is datagram 0 and the write
        // datagram 1.
        dev.clearReceived();
        TCA_section cat;
        CPmt pmt;
        if (c.pmt) {
            answerWith(c.section, 0x01, 0x00);
            ASSERT_GT(ReadPmt(pmt, 0x0100, dev.ip(), kReplyMs), 0);
        } else {
            answerWith(c.section);
            ASSERT_GT(ReadCatSection(cat, dev.ip(), kReplyMs), 0);
        }
        c.edit(cat, pmt);
        ASSERT_EQ(c.pmt ? WritePmt(pmt, dev.ip()) : WriteCatSection(cat, dev.ip()), 0);
        const Buffer sent = nextWrite(1);
        ASSERT_EQ(sent.size(), 193u);
        const std::uint8_t* written = sent.data() + 10;
        // Cuts the section out of the datagram by its own length, leaving the filler behind, so it
        // can be compared with what the unit sent.
        const Buffer section(written, written + psi_get_length(written) + PSI_HEADER_SIZE);
        EXPECT_TRUE(psi_check_crc(written));
        if (c.version < 0) {
            // Compares every byte, so the version, the reserved bits and the CRC must all be those
            // of the reply.
            EXPECT_EQ(section, c.section);
            continue;
        }
        EXPECT_TRUE(c.pmt ? pmt_validate(written) : cat_validate(written));
        EXPECT_EQ(psi_get_version(written), c.version);
    }
}
