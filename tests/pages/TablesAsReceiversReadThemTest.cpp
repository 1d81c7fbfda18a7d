// Every table vek builds, read by biTStream, a PSI/SI decoder written
// independently of vek, the way a receiver or a unit reads it: valid sections
// with the right CRC and descriptor lengths, delivery descriptors that decode
// to the numbers put in, packets a receiver reassembles, and the sections of
// a table numbered so that a receiver collects all of them.
//
// Where vek sends what a strict reading would not (reserved bits as 0,
// FEC_outer 0, modulation 0xFF for a name it does not know), the case says
// so by checking that value under its name.
#include "core/NitSection.h"
#include "core/PsiSections.h"
#include "core/TsPackets.h"
#include "editors/TfmNitTree.h"
#include "pages/MuxNitList.h"
#include "support/FakeDevice.h"
#include "support/SelectionDouble.h"
#include "support/qt/DialogScript.h"

#include <bitstream/dvb/si.h>
#include <bitstream/dvb/si/desc_43.h>
#include <bitstream/dvb/si/desc_44.h>
#include <bitstream/mpeg/psi.h>
#include <bitstream/mpeg/ts.h>

#include <QPushButton>
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace vek;
using namespace vek::test;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Picks the table-specific check that ExpectValid runs after the checks shared by all sections.
enum class Table { Nit, Cat, Pmt };

// One row of the parameterised test. Both members are functions, so a table is built when its test
// runs and not while the static array is initialised, when widgets could not be created yet.
struct SectionCase {
    const char* name;
    Table table;
    // A builder that fails hands back an empty section instead of stopping. ExpectValid then
    // rejects it by its size.
    std::function<std::vector<Bytes>()> build;
    // The values put in, as the decoder reads them back.
    std::function<void(std::vector<Bytes>&)> decoded;
};

// The sections in the packets on pid, as a receiver rebuilds them: it
// follows payload_unit_start and the pointer field, and wants every
// packet's continuity counter one above the one before.
std::vector<Bytes> Receive(Bytes packets, std::uint16_t pid)
{
    std::vector<Bytes> sections;
    Bytes pending;
    int lastCounter = -1;
    // Whole packets only: bytes at the end that do not make up a full packet are not looked at.
    for (std::size_t at = 0; at + TS_SIZE <= packets.size(); at += TS_SIZE) {
        std::uint8_t* p = packets.data() + at;
        EXPECT_TRUE(ts_validate(p)) << "sync byte of packet " << at / TS_SIZE;
        EXPECT_EQ(ts_get_pid(p), pid);
        EXPECT_TRUE(ts_has_payload(p));
        EXPECT_FALSE(ts_has_adaptation(p));
        EXPECT_EQ(ts_get_scrambling(p), 0);
        // The first packet may carry any counter, as a receiver can join at any point. From then
        // on each must follow the last, and since the counter has four bits, 0 after 15 is
        // correct.
        if (lastCounter >= 0) {
            EXPECT_FALSE(ts_check_discontinuity(ts_get_cc(p), std::uint8_t(lastCounter)) ||
                         ts_check_duplicate(ts_get_cc(p), std::uint8_t(lastCounter)))
                << "counter of packet " << at / TS_SIZE;
        }
        lastCounter = ts_get_cc(p);
        std::uint8_t* payload = ts_payload(p);
        // A packet that starts a section has the pointer field as its first payload byte, and
        // ts_section steps over it. Such a packet therefore holds 183 section bytes, the others
        // 184.
        if (ts_get_unitstart(p)) {
            EXPECT_EQ(payload[0], 0) << "pointer_field";
            payload = ts_section(p);
            pending.clear();
        }
        pending.insert(pending.end(), payload, p + TS_SIZE);
        // A section is complete when its length is there; the rest must be stuffing.
        const std::size_t length =
            pending.size() >= PSI_HEADER_SIZE ? std::size_t{psi_get_length(pending.data())} + PSI_HEADER_SIZE : 0;
        if (length > 0 && pending.size() >= length) {
            // Whatever follows the section in its last packet must be 0xFF. A second section
            // placed in the same packet would fail here, so each section has to begin a packet of
            // its own.
            for (std::size_t i = length; i < pending.size(); ++i)
                EXPECT_EQ(pending[i], 0xFF) << "stuffing";
            pending.resize(length);
            sections.push_back(pending);
            pending.clear();
        }
    }
    // Bytes left over mean that the last section announced more than the packets delivered.
    EXPECT_TRUE(pending.empty()) << "a section cut short";
    return sections;
}

// A receiver collects the table section by section: it is complete exactly
// when the last one arrives, and every section counts.
void ExpectOneTable(const std::vector<Bytes>& sections)
{
    std::vector<std::uint8_t*> table(PSI_TABLE_MAX_SECTIONS);
    psi_table_init(table.data());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // The table takes over the copy and psi_table_free releases it with free, so it has to
        // come from malloc. The vector's own memory must not be handed over.
        auto* copy = static_cast<std::uint8_t*>(std::malloc(sections[i].size()));
        std::memcpy(copy, sections[i].data(), sections[i].size());
        EXPECT_EQ(psi_get_section(copy), i);
        // The call returns true when the table becomes complete. For three sections the answers
        // must be false, false, true: an early true means a wrong last section number, a missing
        // one a gap.
        EXPECT_EQ(psi_table_section(table.data(), copy), i + 1 == sections.size()) << "section " << i;
    }
    psi_table_free(table.data());
}

void ExpectValid(Table table, Bytes& s)
{
    std::uint8_t* p = s.data();
    // The size is checked before the length is read, since an empty section from a failed builder
    // has no bytes to read it from. The second check makes sure that the CRC is looked for inside
    // the buffer.
    ASSERT_GE(s.size(), std::size_t{PSI_HEADER_SIZE});
    ASSERT_EQ(s.size(), std::size_t{psi_get_length(p)} + PSI_HEADER_SIZE);
    EXPECT_TRUE(psi_validate(p));
    EXPECT_TRUE(psi_check_crc(p));
    EXPECT_TRUE(psi_get_current(p));
    switch (table) {
    case Table::Nit: EXPECT_TRUE(nit_validate(p)); break;
    case Table::Cat: EXPECT_TRUE(cat_validate(p)); break;
    case Table::Pmt: EXPECT_TRUE(pmt_validate(p)); break;
    }
}

// The n-th descriptor of the network loop (ts < 0) or of the ts-th stream.
std::uint8_t* NitDesc(Bytes& s, int ts, int n)
{
    // Streams and descriptors are both counted from 0. A missing stream is reported here and gives
    // null, so the caller has to test the pointer before it reads from it.
    std::uint8_t* stream = ts < 0 ? nullptr : nit_get_ts(s.data(), std::uint8_t(ts));
    if (ts >= 0 && !stream) {
        ADD_FAILURE() << "no stream " << ts;
        return nullptr;
    }
    std::uint8_t* descs = ts < 0 ? nit_get_descs(s.data()) : nitn_get_descs(stream);
    std::uint8_t* d = descs_get_desc(descs, std::uint16_t(n));
    EXPECT_TRUE(d) << "descriptor " << n << " of stream " << ts;
    return d;
}

std::string Name(const std::uint8_t* desc)
{
    // A missing descriptor gives an empty name, so the comparison fails with a readable message
    // instead of reading through null.
    if (!desc)
        return {};
    std::uint8_t length = 0;
    const std::uint8_t* name = desc40_get_networkname(desc, &length);
    return std::string(name, name + length);
}

// The list editors' table: a cable row of a known and one of an unknown
// modulation, a satellite row, a private descriptor.
NitListTable ListTable()
{
    NitListTable t;
    t.networkId = 0x1234;
    t.version = 7;
    t.name = "Metro";
    t.privateDescriptor = NitPrivateDescriptor{0x5F, {0xAB, 0xC0}};
    // Frequency and symbol rate are in steps of 100: 4740000 is 474 MHz, which the decoder returns
    // as 474000000, and 68750 comes back as 6875000. 0xFF is the modulation of a name that is not
    // known.
    t.cable = {{0x0001, 0x1234, 4740000, 3, 68750, 0}, {0x0002, 0x1234, 86275000, 0xFF, 69000, 0}};
    // Here the frequency counts in steps of 10 kHz: 1172500 is read back as 11725000 kHz. The
    // symbol rate of 275000 is again in hundreds and gives 27500000.
    t.satellite = {{0x0003, 0x2345, 1172500, 1, 275000}};
    return t;
}

// The rows must come out as streams 0 and 1 for cable and 2 for satellite, in the order of the
// table. Only the first descriptor of each stream is examined, so it holds for builders that put
// more behind it.
void ExpectListRows(Bytes& s)
{
    EXPECT_EQ(nitn_get_tsid(nit_get_ts(s.data(), 0)), 0x0001);
    EXPECT_EQ(nitn_get_onid(nit_get_ts(s.data(), 0)), 0x1234);
    const std::uint8_t* cable = NitDesc(s, 0, 0);
    // The null test comes first, so the validator never gets a missing descriptor.
    ASSERT_TRUE(cable && desc44_validate(cable));
    EXPECT_EQ(desc_get_tag(cable), 0x44);
    EXPECT_EQ(desc44_get_frequency(cable), 474000000u);
    EXPECT_EQ(desc44_get_modulation(cable), 3);
    EXPECT_EQ(desc44_get_symbolrate(cable), 6875000u);
    EXPECT_EQ(desc44_get_fecinner(cable), 0);
    const std::uint8_t* unknown = NitDesc(s, 1, 0);
    ASSERT_TRUE(unknown);
    // This value is larger than 32 bits can hold (4294967295), so the row also shows that no step
    // on the way cuts the frequency down.
    EXPECT_EQ(desc44_get_frequency(unknown), 8627500000u);
    EXPECT_EQ(desc44_get_modulation(unknown), 0xFF) << "departure: modulation 0xFF for a name not in the table";
    EXPECT_EQ(desc44_get_symbolrate(unknown), 6900000u);
    EXPECT_EQ(nitn_get_tsid(nit_get_ts(s.data(), 2)), 0x0003);
    EXPECT_EQ(nitn_get_onid(nit_get_ts(s.data(), 2)), 0x2345);
    const std::uint8_t* satellite = NitDesc(s, 2, 0);
    ASSERT_TRUE(satellite && desc43_validate(satellite));
    EXPECT_EQ(desc43_get_frequency(satellite), 11725000u);
    EXPECT_EQ(desc43_get_position(satellite), 0u);
    EXPECT_EQ(desc43_get_polarization(satellite), 1);
    EXPECT_EQ(desc43_get_modulation(satellite), 1) << "QPSK";
    EXPECT_EQ(desc43_get_symbolrate(satellite), 27500000u);
}

// The tree editor's sections: every kind of descriptor it writes.
NitSection TreeSection(std::uint32_t networkId, std::size_t fill)
{
    // The fill sets how many bytes the private descriptor 0x83 carries. It makes the sections of
    // one table differ in length, so a section in the wrong place can be recognised.
    NitSection s;
    s.networkId = networkId;
    NitDescriptor name;
    name.kind = NitDescriptor::Kind::NetworkName;
    name.name = "Tree";
    NitDescriptor other;
    other.tag = 0x83;
    other.data.assign(fill, 0x5A);
    s.descriptors = {name, other};
    NitDescriptor cable;
    cable.kind = NitDescriptor::Kind::Cable;
    // Frequency in MHz, outer FEC, modulation, symbol rate in millions and inner FEC. 858.125 must
    // come back as 858125000 Hz and 6.9 as 6900000, with nothing lost in turning a fraction into
    // decimal digits.
    cable.cable = {858.125, 2, 5, 6.9, 5};
    NitDescriptor satellite;
    satellite.kind = NitDescriptor::Kind::Satellite;
    // Frequency in GHz and position in degrees: 12.34567 is read back as 12345670 kHz and 19.2 as
    // 192 tenths of a degree. The 1 after it means east, followed by polarisation 3, modulation 2,
    // the symbol rate and inner FEC 3.
    satellite.satellite = {12.34567, 19.2, 1, 3, 2, 22.0, 3};
    s.streams = {NitTransportStream{0x0101, 0x0202, {cable}}, NitTransportStream{0x0102, 0x0202, {satellite}}};
    return s;
}

void ExpectTreeSection(Bytes& s, std::uint16_t networkId, std::size_t fill)
{
    // For a NIT the table id extension is the network id. Together with the fill, it tells which
    // of the sections put in has come out here.
    EXPECT_EQ(psi_get_tableidext(s.data()), networkId);
    EXPECT_EQ(Name(NitDesc(s, -1, 0)), "Tree");
    const std::uint8_t* other = NitDesc(s, -1, 1);
    ASSERT_TRUE(other);
    EXPECT_EQ(desc_get_length(other), fill);
    const std::uint8_t* cable = NitDesc(s, 0, 0);
    ASSERT_TRUE(cable);
    EXPECT_EQ(desc44_get_frequency(cable), 858125000u);
    EXPECT_EQ(desc44_get_fecouter(cable), 2);
    EXPECT_EQ(desc44_get_modulation(cable), 5);
    EXPECT_EQ(desc44_get_symbolrate(cable), 6900000u);
    EXPECT_EQ(desc44_get_fecinner(cable), 5);
    const std::uint8_t* satellite = NitDesc(s, 1, 0);
    ASSERT_TRUE(satellite);
    EXPECT_EQ(desc43_get_frequency(satellite), 12345670u);
    EXPECT_EQ(desc43_get_position(satellite), 192u);
    EXPECT_TRUE(desc43_get_east(satellite));
    EXPECT_EQ(desc43_get_polarization(satellite), 3);
    EXPECT_EQ(desc43_get_modulation(satellite), 2);
    EXPECT_EQ(desc43_get_symbolrate(satellite), 22000000u);
    EXPECT_EQ(desc43_get_fecinner(satellite), 3);
}

// The tree editor's Set of a table of three sections, as the unit gets it.
std::vector<Bytes> TreeTableAsSent()
{
    FakeDevice dev;
    SelectionDouble selection;
    DialogScript dialogs;
    // The unit must be selected and its address given to the frame before Set is pressed, so that
    // the datagrams reach the fake device.
    selection.selectUnit(3, dev.ip(), dev.port());
    TfmNitTree frame;
    frame.InitTree();
    frame.SetDeviceIp(dev.ip());
    // The tree is emptied and given a new root, so nothing but the three sections added below can
    // be in the table that is sent.
    frame.Tree()->Clear();
    frame.Tree()->AddRoot();
    for (std::uint32_t i = 0; i < 3; ++i)
        frame.Tree()->AddSection(TreeSection(0x0A00, 50 + 100 * i));  // one network, one table
    frame.btnSet->click();
    EXPECT_TRUE(dev.waitForRequests(1, std::chrono::seconds(3)));
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
    Bytes packets;
    // Each datagram has six bytes in front of its transport packets. Without them the packets join
    // into one stream, which Receive can follow across datagrams.
    for (const auto& r : dev.received())
        packets.insert(packets.end(), r.bytes.begin() + 6, r.bytes.end());
    return Receive(packets, kNitPid);
}

// The builders return the number of bytes they wrote into a larger buffer. A negative result
// becomes an empty section, which ExpectValid then refuses.
Bytes Cut(std::span<const std::uint8_t> out, int length) { return Bytes(out.begin(), out.begin() + std::max(length, 0)); }

const SectionCase kSectionCases[] = {
    {"list editors' NIT", Table::Nit,
     [] {
         Bytes out(kNitSectionBuffer);
         return std::vector<Bytes>{Cut(out, BuildNitListSection(ListTable(), out))};
     },
     [](std::vector<Bytes>& t) {
         Bytes& s = t[0];
         EXPECT_EQ(psi_get_tableid(s.data()), NIT_TABLE_ID_ACTUAL);
         EXPECT_EQ(psi_get_tableidext(s.data()), 0x1234);
         EXPECT_EQ(psi_get_version(s.data()), 7);
         EXPECT_EQ(Name(NitDesc(s, -1, 0)), "Metro");
         const std::uint8_t* priv = NitDesc(s, -1, 1);
         ASSERT_TRUE(priv);
         EXPECT_EQ(desc_get_tag(priv), 0x5F);
         // The body of a descriptor begins after its tag and length bytes, hence the 2.
         EXPECT_EQ(Bytes(priv + 2, priv + 2 + desc_get_length(priv)), (Bytes{0xAB, 0xC0}));
         ExpectListRows(s);
         EXPECT_EQ(desc44_get_fecouter(NitDesc(s, 0, 0)), 0) << "departure: FEC_outer sent as 0 (not defined)";
     }},
    {"multiplexer's NIT", Table::Nit,
     [] { return std::vector<Bytes>{BuildMuxNitSection(ListTable()).value_or(Bytes{})}; },
     [](std::vector<Bytes>& t) {
         Bytes& s = t[0];
         EXPECT_EQ(s[1] & 0x30, 0x10) << "departure: the reserved bits before section_length sent as 01";
         ExpectListRows(s);
         EXPECT_EQ(desc44_get_fecouter(NitDesc(s, 0, 0)), 1);
     }},
    {"transmux NIT, descriptors under the first loop", Table::Nit,
     [] {
         Bytes out(kNitSectionBuffer);
         // This builder leaves only the private descriptor in the network loop. The name goes into
         // the streams, behind the delivery descriptor at index 0, which is why it is looked for
         // at index 1 below.
         return std::vector<Bytes>{Cut(out, BuildNitSectionFirstTsLoop(ListTable(), out))};
     },
     [](std::vector<Bytes>& t) {
         Bytes& s = t[0];
         const std::uint8_t* priv = NitDesc(s, -1, 0);
         ASSERT_TRUE(priv);
         EXPECT_EQ(desc_get_tag(priv), 0x5F);
         EXPECT_EQ(Name(NitDesc(s, 0, 1)), "Metro");
         EXPECT_EQ(Name(NitDesc(s, 1, 1)), "Metro");
         ExpectListRows(s);
     }},
    {"tree editor's section", Table::Nit,
     [] { return std::vector<Bytes>{SerialiseNitSection(TreeSection(0x0ABC, 4), {9, 0, 0}).value_or(Bytes{})}; },
     [](std::vector<Bytes>& t) {
         EXPECT_EQ(psi_get_version(t[0].data()), 9);
         ExpectTreeSection(t[0], 0x0ABC, 4);
     }},
    {"tree editor's table of three sections, as sent", Table::Nit, TreeTableAsSent,
     [](std::vector<Bytes>& t) {
         ASSERT_EQ(t.size(), 3u);
         for (std::size_t i = 0; i < t.size(); ++i) {
             EXPECT_EQ(psi_get_lastsection(t[i].data()), 2);
             // The fills 50, 150 and 250 were put in with the sections in this order, so the check
             // also shows that the numbering kept it.
             ExpectTreeSection(t[i], 0x0A00, 50 + 100 * i);
         }
     }},
    {"PMT", Table::Pmt,
     [] {
         CPmt pmt;
         pmt.programNumber = 0x0102;
         pmt.versionNumber = 4;
         pmt.currentNextIndicator = 1;
         pmt.pcrPid = 0x0100;
         auto ca = std::make_unique<TTSDescItem>();
         ca->tag = 0x09;
         ca->length = 4;
         // System id 0x0B00, then the PID with its three reserved bits set: 0xE700 holds PID
         // 0x0700.
         const std::uint8_t caBody[] = {0x0B, 0x00, 0xE7, 0x00};
         std::memcpy(ca->data, caBody, sizeof caBody);
         pmt.descriptors.push_back(std::move(ca));
         // Two streams in 13 bytes. The first has type 0x02, PID 0x0101 and no descriptors, five
         // bytes in all. The second has type 0x04, PID 0x0102 and three descriptor bytes, eight in
         // all.
         const std::uint8_t loop[] = {0x02, 0xE1, 0x01, 0xF0, 0x00, 0x04, 0xE1, 0x02, 0xF0, 0x03, 0x52, 0x01, 0x07};
         std::memcpy(pmt.esLoop.data(), loop, sizeof loop);
         pmt.esLoopLength = sizeof loop;
         Bytes out(kPmtHeadSize + kMaxSectionLength);
         const int n = SerialisePmt(pmt, out);
         if (n < 0)
             return std::vector<Bytes>{Bytes{}};
         // SerialisePmt returns the length without the CRC. The buffer is cut to that length plus
         // room for the CRC before the CRC is computed over the first n bytes and put behind them.
         out.resize(std::size_t(n) + kCrcSize);
         AppendSectionCrc(out, std::size_t(n));
         return std::vector<Bytes>{out};
     },
     [](std::vector<Bytes>& t) {
         std::uint8_t* p = t[0].data();
         EXPECT_EQ(psi_get_tableidext(p), 0x0102);
         EXPECT_EQ(psi_get_version(p), 4);
         EXPECT_EQ(pmt_get_pcrpid(p), 0x0100);
         // pmt_get_descs points at the two-byte loop length, while descl_get_desc wants the first
         // descriptor itself, so the length field is skipped.
         std::uint8_t* ca = descl_get_desc(pmt_get_descs(p) + DESCS_HEADER_SIZE, pmt_get_desclength(p), 0);
         ASSERT_TRUE(ca);
         EXPECT_EQ(desc09_get_sysid(ca), 0x0B00);
         EXPECT_EQ(desc09_get_pid(ca), 0x0700);
         ASSERT_TRUE(pmt_get_es(p, 1));
         EXPECT_EQ(pmtn_get_pid(pmt_get_es(p, 0)), 0x0101);
         EXPECT_EQ(pmtn_get_streamtype(pmt_get_es(p, 1)), 0x04);
         EXPECT_EQ(pmtn_get_desclength(pmt_get_es(p, 1)), 3);
         // No third stream may be found: the loop length has to end exactly behind the second
         // stream's descriptor and must not take in the CRC.
         EXPECT_FALSE(pmt_get_es(p, 2));
     }},
    {"CAT with a private and an empty descriptor among the CA descriptors", Table::Cat,
     [] {
         TCA_section cat;
         cat.versionNumber = 3;
         cat.currentNextIndicator = 1;
         CaDescriptor a;
         a.caSystemId = 0x0602;
         a.caPid = 0x0100;
         a.privateLength = 2;
         a.privateData[0] = 0xAB;
         a.privateData[1] = 0xCD;
         CaDescriptor priv;
         priv.tag = 0x80;
         // A descriptor with bodyOnly set has no system id or PID, so its length is that of the
         // private data alone, here 2. For the CA descriptor above, the four bytes of system id
         // and PID are added and 2 becomes 6.
         priv.bodyOnly = true;
         priv.privateLength = 2;
         priv.privateData[0] = 0x11;
         priv.privateData[1] = 0x22;
         CaDescriptor empty;
         empty.tag = 0x81;
         empty.bodyOnly = true;
         CaDescriptor b;
         b.caSystemId = 0x4AE1;
         b.caPid = 0x1FFE;
         // The CA descriptors stand behind the private and the empty one. If either had a wrong
         // length, the decoder would land in the wrong place and misread the CA descriptor that
         // follows.
         cat.descriptors = {priv, a, empty, b};
         Bytes out(kSectionHeadSize + kMaxSectionLength);
         return std::vector<Bytes>{Cut(out, BuildCatSection(cat, out))};
     },
     [](std::vector<Bytes>& t) {
         std::uint8_t* p = t[0].data();
         EXPECT_EQ(psi_get_version(p), 3);
         // Gives null past the last descriptor. Asking for number 3 first makes sure that all four
         // are there before their fields are read.
         const auto desc = [&](int n) { return descl_get_desc(cat_get_descl(p), cat_get_desclength(p), std::uint16_t(n)); };
         ASSERT_TRUE(desc(3));
         EXPECT_EQ(desc_get_tag(desc(0)), 0x80);
         EXPECT_EQ(desc_get_length(desc(0)), 2);
         EXPECT_EQ(desc09_get_sysid(desc(1)), 0x0602);
         EXPECT_EQ(desc09_get_pid(desc(1)), 0x0100);
         EXPECT_EQ(desc_get_length(desc(1)), 6);
         EXPECT_EQ(desc_get_length(desc(2)), 0);
         EXPECT_EQ(desc09_get_sysid(desc(3)), 0x4AE1);
         EXPECT_EQ(desc09_get_pid(desc(3)), 0x1FFE);
         EXPECT_FALSE(desc(4));
     }},
};

// googletest finds this by the argument's type and prints the case's name when a test fails,
// rather than the raw bytes of the struct.
void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.name; }

class DecoderReads : public ::testing::TestWithParam<SectionCase> {};

}  // namespace

TEST_P(DecoderReads, ValidSectionsOfOneTableWithTheValuesPutIn)
{
    const SectionCase& c = GetParam();
    // Held as a modifiable copy, because many of the decoder's functions take a pointer to
    // non-const bytes.
    std::vector<Bytes> sections = c.build();
    ASSERT_FALSE(sections.empty());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectValid(c.table, sections[i]);
        // Every section names the same last number, one less than the count, since numbering
        // starts at 0. A receiver uses it to know when it has the whole table.
        EXPECT_EQ(psi_get_lastsection(sections[i].data()), sections.size() - 1);
        EXPECT_EQ(psi_get_version(sections[i].data()), psi_get_version(sections[0].data()));
    }
    ExpectOneTable(sections);
    c.decoded(sections);
}

INSTANTIATE_TEST_SUITE_P(Builders, DecoderReads, ::testing::ValuesIn(kSectionCases),
                         [](const ::testing::TestParamInfo<SectionCase>& info) {
                             std::string name;
                             // googletest accepts only letters, digits and underscores in these
                             // names, so every other character is replaced: "list editors' NIT"
                             // becomes list_editors__NIT. Case names must stay different after the
                             // replacement as well.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(DecoderReadsPackets, EverySizeAndCounterReassembles)
{
    struct Case {
        std::size_t size;
        std::uint8_t counter;
        std::size_t packets;
    };
    // The first packet holds 183 section bytes and each further one 184. So 183 fits into one
    // packet and 184 needs two, 367 fills two exactly and 368 needs a third, and 1024 takes six
    // because five hold only 919. The starting counters near 15 make the count wrap within a
    // section.
    const Case cases[] = {
        {16, 0, 1}, {183, 15, 1}, {184, 0, 2}, {367, 14, 2}, {368, 15, 3}, {1024, 13, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // A CAT of the given size: one private descriptor fills it.
        Bytes section(c.size, 0x3C);
        // Only table id, syntax bit and length are set; the rest stays 0x3C, so the last four
        // bytes are no real CRC. Receive goes by the length alone and does not mind.
        section[0] = 0x01;
        psi_set_syntax(section.data());
        psi_set_length(section.data(), std::uint16_t(c.size - PSI_HEADER_SIZE));
        // The buffer has room for one packet more than expected, so a packet too many would show
        // in the returned length instead of being stopped by the buffer's end.
        Bytes packets(c.packets * kTsPacketSize + kTsPacketSize, 0);
        std::uint8_t counter = c.counter;
        ASSERT_EQ(SectionToTsPackets(packets, section, 0x0123, counter), int(c.packets * kTsPacketSize));
        packets.resize(c.packets * kTsPacketSize);
        // The counter goes in as the first packet's value and comes back as the last one's.
        // Starting at 15, three packets carry 15, 0 and 1, and (15 + 3 - 1) & 0x0F is 1.
        EXPECT_EQ(counter, (c.counter + c.packets - 1) & 0x0F) << "the last packet's counter comes back";
        EXPECT_EQ(ts_get_cc(packets.data()), c.counter);
        for (std::size_t i = 0; i < c.packets; ++i)
            EXPECT_EQ(ts_get_unitstart(packets.data() + i * kTsPacketSize), i == 0);
        const std::vector<Bytes> got = Receive(packets, 0x0123);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], section);
    }
}
