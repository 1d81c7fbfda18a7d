// The NIT tree frame against an emulated QAM modulator: Get in several
// datagrams, Parse of up to 10 sections, Set in 1000-byte chunks, and the
// operator's edits of fields, descriptors and transport streams.
#include "editors/TfmNitTree.h"

#include "core/NitSection.h"
#include "core/SectionHead.h"
#include "core/TsPackets.h"
#include "support/FakeDevice.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/qt/DialogScript.h"

#include <bitstream/mpeg/psi.h>
#include <bitstream/dvb/si/desc_40.h>
#include <bitstream/dvb/si/nit.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

using namespace vek;
using namespace vek::test;

namespace {

using Section = std::vector<std::uint8_t>;

// Kind stays at its default, so the tag and data go out as given, behind a one-byte length. That
// caps length at 255 and makes the descriptor length + 2 bytes on the wire: Other(0x80, 250) takes
// 252.
NitDescriptor Other(std::uint8_t tag, std::size_t length, std::uint8_t fill = 0x11)
{
    NitDescriptor d;
    d.tag = tag;
    d.data.assign(length, fill);
    return d;
}

// A unit's NIT: a name, one cable and one satellite stream, a private descriptor.
NitSection UnitSection()
{
    // Many paths and byte counts below rest on this shape. Serialised it is 67 bytes: 10 up to the
    // descriptors, 7 for the name, 6 for the private descriptor, 2 for the stream loop's length, 2
    // × 19 for the streams and 4 for the CRC. Adding or reordering a descriptor moves the child
    // positions that the tests pass to At.
    NitSection s;
    s.networkId = 0x0ABC;
    NitDescriptor name;
    name.kind = NitDescriptor::Kind::NetworkName;
    name.name = "Metro";
    s.descriptors = {name, Other(0x83, 4)};
    NitDescriptor cable;
    cable.kind = NitDescriptor::Kind::Cable;
    // Frequency in MHz, outer FEC, modulation, symbol rate in Msymbol/s, inner FEC; the tree shows
    // the fields in this order as children 0 to 4.
    cable.cable = {474, 0, 3, 6.875, 0};
    NitDescriptor sat;
    sat.kind = NitDescriptor::Kind::Satellite;
    // Frequency in GHz, orbital position in degrees, west/east flag, polarization, modulation,
    // symbol rate, inner FEC, shown as children 0 to 6.
    sat.satellite = {11.725, 19.2, 0, 1, 1, 27.5, 0};
    s.streams = {NitTransportStream{0x0001, 0x0ABC, {cable}}, NitTransportStream{0x0002, 0x0ABC, {sat}}};
    return s;
}

// Replies to 47 44 09 carrying the packets in `parts` datagrams, each
// announcing the count; a count of -1 drops that reply.
std::vector<Section> GetReplies(const Section& packets, int parts)
{
    std::vector<Section> replies;
    // Rounds up so that the last reply is the short one: 376 bytes in 3 parts give 126, 126 and
    // 124. The cuts ignore packet borders, so a reader has to join the replies before it looks for
    // packets. parts must be from 1 to 255, as it also goes into one byte of the head.
    const std::size_t chunk = (packets.size() + std::size_t(parts) - 1) / std::size_t(parts);
    for (int i = 0; i < parts; ++i) {
        // Replies are numbered from 1, unlike the chunks of a Set, which the tests expect to be
        // numbered from 0.
        Section r = {0x47, 0x44, 0x09, 0x00, static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(parts)};
        // Both ends are clamped to the packets' size, so a part that starts past the end becomes a
        // bare 6-byte head instead of reading beyond the vector.
        const std::size_t at = std::min(packets.size(), std::size_t(i) * chunk);
        const std::size_t end = std::min(packets.size(), at + chunk);
        r.insert(r.end(), packets.begin() + long(at), packets.begin() + long(end));
        replies.push_back(r);
    }
    return replies;
}

// Answers each request with the next reply of the list, then stays silent.
FakeDevice::Responder InTurn(std::vector<Section> replies)
{
    // The position sits behind a shared pointer because the lambda is const and the responder may
    // be copied: all copies then step through one list instead of starting again at the first
    // reply.
    auto next = std::make_shared<std::size_t>(0);
    return [replies, next](const Bytes&) -> std::vector<FakeDevice::Reply> {
        // An empty result means no answer, so the request runs into the frame's reply timeout.
        if (*next >= replies.size())
            return {};
        return {{replies[(*next)++], {}, {}}};
    };
}

// A table as a receiver gathers it: complete once sections 0 to
// last_section_number are all there with one last_section_number and one
// version.
struct Gathered {
    // These defaults describe a table of which some section arrived but which never became whole;
    // such a table stays in the map and fails a comparison with a complete one.
    bool complete = false;
    int version = -1;
    int sections = 0;
    // Lets whole maps of tables be compared in one EXPECT_EQ, so a missing, extra or incomplete
    // table fails as surely as a wrong version.
    bool operator==(const Gathered&) const = default;
};
using TableKey = std::pair<int, int>;  // table_id, network_id

// GoogleTest prints through this when a comparison of maps fails, so the message reads "complete
// v5 of 2" rather than raw bytes.
std::ostream& operator<<(std::ostream& os, const Gathered& g)
{
    return os << (g.complete ? "complete" : "incomplete") << " v" << g.version << " of " << g.sections;
}

// Gathers the sections in the packets by table_id and network_id
// (table_id_extension), as a receiver does, with biTStream's table collector.
std::map<TableKey, Gathered> GatherTables(const Section& packets)
{
    // Each key has its own array of section pointers, so sections of different tables may arrive
    // interleaved without disturbing each other.
    std::map<TableKey, std::vector<std::uint8_t*>> collectors;
    std::map<TableKey, Gathered> tables;
    for (const Section& bytes : SectionsFromTsPackets(packets)) {
        EXPECT_TRUE(nit_validate(bytes.data()));
        EXPECT_TRUE(psi_check_crc(bytes.data()));
        const TableKey key{psi_get_tableid(bytes.data()), psi_get_tableidext(bytes.data())};
        auto& collector = collectors[key];
        // A vector that operator[] has just made is empty. The array must be sized and its
        // pointers set to null before the first section, because psi_table_section frees what a
        // slot held before it stores the new one.
        if (collector.empty()) {
            collector.resize(PSI_TABLE_MAX_SECTIONS);
            psi_table_init(collector.data());
        }
        // The collector takes ownership of the section and releases it with free(), so it needs a
        // malloc'ed copy; the vector's own storage must not be handed over.
        auto* copy = static_cast<std::uint8_t*>(std::malloc(bytes.size()));
        std::memcpy(copy, bytes.data(), bytes.size());
        // Made before the section is judged, so a table that never completes still shows up in the
        // result.
        Gathered& table = tables[key];
        // True only when sections 0 to last_section_number are present and agree in version and
        // last number. The count is the last number + 1: a last section of 1 means 2 sections.
        if (psi_table_section(collector.data(), copy))
            table = {true, psi_table_get_version(collector.data()), psi_table_get_lastsection(collector.data()) + 1};
    }
    // Frees the copies still held, including those of tables that stayed incomplete.
    for (auto& [key, collector] : collectors)
        psi_table_free(collector.data());
    return tables;
}

class NitTreeFrame : public ::testing::Test {
protected:
    // The frame is pointed at the fake unit both by the selection and by its IP, and the tests
    // that change unit switch both together. InitTree leaves one section whose fields have no
    // values, which several tests use as the sign of an untouched tree.
    NitTreeFrame()
    {
        selection.selectUnit(3, dev.ip(), dev.port());
        frame.InitTree();
        frame.SetDeviceIp(dev.ip());
        frame.SetReplyTimeouts(kAnsweredWaitMs, kAnsweredWaitMs);
    }

    TNitTreeView* tree() { return frame.Tree(); }
    // The node at the path of child positions below the root "NIT".
    TTagTreeNode* At(std::initializer_list<int> path)
    {
        // An empty path gives the root. {0, 2, 0, 1, 0} is the first section, its
        // transport_streams, the first stream, that stream's descriptors, the first descriptor.
        // Below a section, 0 is the network id, 1 the descriptors and 2 the streams; below a
        // stream, 0 is the original network id and 1 the descriptors.
        TTagTreeNode* node = tree()->Root();
        for (int i : path)
            node = node ? node->GetItem(i) : nullptr;
        // Null if a position on the way has no child; Select turns that into a test failure.
        return node;
    }
    void Select(TTagTreeNode* node)
    {
        // ASSERT needs a function returning void and leaves only this helper, so a caller such as
        // Post carries on after the failure is recorded.
        ASSERT_TRUE(node);
        tree()->SetSelected(node);
    }
    void Post(TTagTreeNode* node, const QString& text)
    {
        // Selecting comes first because it fills edtValue with the node's present value and would
        // overwrite text typed before it.
        Select(node);
        frame.edtValue->setText(text);
        frame.btnPost->click();
    }
    // Set, then the packets the unit received, reassembled.
    Section SetAndCollect(std::size_t datagrams)
    {
        // Requests of an earlier Get or Parse are dropped here; otherwise they would count towards
        // the expected datagrams and be taken for packets.
        dev.clearReceived();
        frame.btnSet->click();
        // Waits until at least that many datagrams have arrived. All that were received are then
        // joined, so a surplus datagram shows up as surplus packets.
        EXPECT_TRUE(dev.waitForRequests(datagrams, std::chrono::seconds(3)));
        Section packets;
        // The first 6 bytes are the command head with chunk number and count; the packets start
        // behind it. The chunks are joined in order of arrival, without looking at their numbers.
        for (const auto& r : dev.received())
            packets.insert(packets.end(), r.bytes.begin() + 6, r.bytes.end());
        return packets;
    }
    std::vector<NitSection> SectionsOf(const Section& packets)
    {
        // Sections are judged twice, by biTStream for structure and CRC and by ParseNitSection for
        // content. A failed check is recorded, yet the section is still added, so the counts the
        // tests compare stay those of the sections sent.
        std::vector<NitSection> out;
        for (const auto& bytes : SectionsFromTsPackets(packets)) {
            EXPECT_TRUE(nit_validate(bytes.data()));
            EXPECT_TRUE(psi_check_crc(bytes.data()));
            NitSection s;
            EXPECT_TRUE(ParseNitSection(bytes, s));
            out.push_back(s);
        }
        return out;
    }

    // Members are destroyed in reverse order, so the frame, declared last, goes first, while the
    // device, selection and dialog script it was used with still exist.
    FakeDevice dev;
    SelectionDouble selection;
    DialogScript dialogs;
    TfmNitTree frame;
};

}  // namespace

// Starts from the tree that InitTree built, whose captions carry no values, and pins the bytes
// that such a tree sends.
TEST_F(NitTreeFrame, EmptyTreeSetsTheKnownSectionInOnePacket)
{
    EXPECT_EQ(At({0})->GetText(), "section");
    EXPECT_EQ(At({0, 0})->GetText(), "Network_id");
    const Section packets = SetAndCollect(1);
    const auto got = dev.received();
    ASSERT_EQ(got.size(), 1u);
    // The last two bytes of the head are the chunk's number, counted from 0, and the number of
    // chunks.
    EXPECT_EQ(Section(got[0].bytes.begin(), got[0].bytes.begin() + 6), (Section{0x47, 0x44, 0x08, 0x00, 0x00, 0x01}));
    ASSERT_EQ(packets.size(), kTsPacketSize);
    // The section starts at offset 5, behind the 4-byte packet header and the pointer_field, and
    // is 16 bytes long, the least a NIT section with two empty loops can have. Comparing literal
    // bytes pins the CRC too.
    EXPECT_EQ(Section(packets.begin() + 5, packets.begin() + 21),
              (Section{0x40, 0xF0, 0x0D, 0x00, 0x00, 0xC1, 0x00, 0x00, 0xF0, 0x00, 0xF0, 0x00, 0x60, 0x24, 0x58, 0xC8}));
}

TEST_F(NitTreeFrame, ElevenPacketsGoOutAsThreeChunks)
{
    tree()->Clear();
    tree()->AddRoot();
    // A section has 16 fixed bytes, so 16 + 4 × 252 = 1024, the longest allowed. With the
    // pointer_field that is 1025 bytes, one more than fits beside 5 full payloads of 184 plus 104,
    // hence a sixth packet.
    NitSection full;  // 1024 bytes: 6 packets
    for (int i = 0; i < 4; ++i)
        full.descriptors.push_back(Other(0x80, 250));
    // 16 + 3 × 252 + 147 = 919, and with the pointer_field 920 = 5 × 184: the last packet is
    // filled to its final byte.
    NitSection second;  // 919 bytes: 5 packets
    second.descriptors = {Other(0x81, 250), Other(0x81, 250), Other(0x81, 250), Other(0x81, 145)};
    tree()->AddSection(full);
    tree()->AddSection(second);

    const Section packets = SetAndCollect(3);
    const auto got = dev.received();
    ASSERT_EQ(got.size(), 3u);
    // 11 × 188 = 2068 bytes are cut into 1000, 1000 and 68, each with the 6-byte head in front.
    // The cuts fall inside packets.
    const std::size_t sizes[] = {1006, 1006, 74};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].bytes.size(), sizes[i]);
        EXPECT_EQ(got[i].bytes[4], i);
        EXPECT_EQ(got[i].bytes[5], 3);
    }
    ASSERT_EQ(packets.size(), 11 * kTsPacketSize);
    // The continuity counter is the low nibble of the fourth header byte. It has to run on from
    // the first section's packets into the second's; with 11 packets it does not yet wrap at 16.
    for (std::size_t p = 0; p < 11; ++p)
        EXPECT_EQ(packets[p * kTsPacketSize + 3] & 0x0F, int(p)) << "no packet repeats its predecessor's counter";
    EXPECT_EQ(SectionsOf(packets).size(), 2u);
}

TEST_F(NitTreeFrame, GetJoinsThreeRepliesIntoTheTree)
{
    // SerialiseNitSection returns an optional, dereferenced here without a check because these
    // sections are far below 1024 bytes.
    const Section packets = NitSectionsToTsPackets({*SerialiseNitSection(UnitSection()),
                                                    *SerialiseNitSection(NitSection{0x0DEF, {}, {}})});
    dev.onPrefix({0x47, 0x44, 0x09}, InTurn(GetReplies(packets, 3)));
    frame.btnGet->click();
    // The responder gives one reply to one request, so joining three replies takes three requests.
    EXPECT_EQ(dev.receivedCount(), 3u);
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());

    ASSERT_EQ(tree()->Root()->childCount(), 2);
    EXPECT_EQ(At({0, 0})->GetText(), "network_id: 0x0ABC");
    EXPECT_EQ(At({0, 1, 0})->GetText(), "network_name_descriptor(descriptor_tag:0x40)");
    EXPECT_EQ(At({0, 1, 0, 0})->GetText(), "network_name: \"Metro\"");
    EXPECT_EQ(At({0, 1, 1})->GetText(), "other descriptor(descriptor_tag:0x83)");
    EXPECT_EQ(At({0, 1, 1, 0})->GetText(), "descriptor_data(hex): 11 11 11 11 ");
    EXPECT_EQ(At({0, 2, 0})->GetText(), "transport_stream_id: 0x0001");
    EXPECT_EQ(At({0, 2, 0, 0})->GetText(), "orignal_network_id: 0x0ABC");
    EXPECT_EQ(At({0, 2, 0, 1, 0})->GetText(), "cable_delivery_system_descriptor(descriptor_tag:0x44)");
    EXPECT_EQ(At({0, 2, 0, 1, 0, 0})->GetText(), "frequency: 474.0000 mhz");
    EXPECT_EQ(At({0, 2, 0, 1, 0, 2})->GetText(), "modulation: 0x03");
    EXPECT_EQ(At({0, 2, 0, 1, 0, 3})->GetText(), "symbol_rate: 6.8750 msymbol/s");
    EXPECT_EQ(At({0, 2, 1, 1, 0, 0})->GetText(), "frequency: 11.7250 ghz");
    EXPECT_EQ(At({0, 2, 1, 1, 0, 1})->GetText(), "orbital_position: 19.2 degree");
    EXPECT_EQ(At({0, 2, 1, 1, 0, 3})->GetText(), "polarization: 0x01");
    EXPECT_EQ(At({1, 0})->GetText(), "network_id: 0x0DEF");

    // Written back unchanged, the unit gets the same sections.
    const auto back = SectionsOf(SetAndCollect(1));
    ASSERT_EQ(back.size(), 2u);
    // Both sides are serialised afresh with the same default version and numbering, so this
    // compares content alone.
    EXPECT_EQ(*SerialiseNitSection(back[0]), *SerialiseNitSection(UnitSection()));
}

TEST_F(NitTreeFrame, AMissingOrDamagedReplyKeepsTheOldTree)
{
    const Section packets = NitSectionsToTsPackets({*SerialiseNitSection(UnitSection())});
    auto replies = GetReplies(packets, 3);
    // The first reply announces 3 parts, but the list holds just that one. The next request meets
    // silence, and the part already read must not reach the tree.
    dev.onPrefix({0x47, 0x44, 0x09}, InTurn({replies[0]}));
    frame.btnGet->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Get Nit Fail"});
    EXPECT_EQ(At({0, 0})->GetText(), "Network_id") << "the tree stays as it was";

    // A transport stream loop longer than the section.
    Section damaged = *SerialiseNitSection(UnitSection());
    // Offset of the transport stream loop's length: 10 bytes up to the descriptors, then the name
    // descriptor (2 + 5) and the private one (2 + 4), which makes 23.
    const std::size_t loopAt = 10 + 2 + 5 + 2 + 4;
    // The low nibble holds the top bits of a 12-bit length. The loop is 38 bytes (0x026), so this
    // makes it 0x326 = 806 in a section of 67 bytes.
    damaged[loopAt] = 0xF3;
    // Removes the used-up responder, so that the rule added next is the one answering this prefix.
    dev.clearRules();
    dev.onPrefix({0x47, 0x44, 0x09}, InTurn(GetReplies(NitSectionsToTsPackets({damaged}), 1)));
    frame.btnGet->click();
    // The dialog script collects messages over the whole test, so each failed Get raises the count
    // by one.
    EXPECT_EQ(dialogs.messageTexts().size(), 2);
    EXPECT_EQ(At({0, 0})->GetText(), "Network_id");

    dev.clearRules();
    dev.replyTo({0x47, 0x44, 0x09}, {0x47, 0x44, 0x09, 0, 1, 1});  // 6 bytes: no data
    frame.btnGet->click();
    EXPECT_EQ(dialogs.messageTexts().size(), 3);
}

// Parse differs from Get on the wire: the fourth byte of a request names the section wanted, and
// the reply is the bare section without a 47 44 head.
TEST_F(NitTreeFrame, ParseReadsSectionsUntilTheUnitsShortEnd)
{
    Section first = *SerialiseNitSection(UnitSection());
    Section second = *SerialiseNitSection(NitSection{0x0002, {}, {}});
    dev.replyTo({0x47, 0x44, 0x07, 0x00}, first);
    dev.replyTo({0x47, 0x44, 0x07, 0x01}, second);
    dev.replyTo({0x47, 0x44, 0x07, 0x02}, {0x47, 0x44, 0x07, 0x02, 0x00});  // short: the end
    frame.btnParse->click();
    // Two sections and the short reply that ends them; Parse stops there and does not go on to its
    // limit of 10.
    EXPECT_EQ(dev.receivedCount(), 3u);
    ASSERT_EQ(tree()->Root()->childCount(), 2);
    EXPECT_EQ(At({1, 0})->GetText(), "network_id: 0x0002");
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());

    // A silence in place of that end is an answer lost: the tree stays.
    constexpr int kSilenceWaitMs = 200;
    dev.clearRules();
    dev.replyTo({0x47, 0x44, 0x07, 0x00}, first);
    dev.silentTo({0x47, 0x44, 0x07, 0x01});
    // The second wait is cut to 200 ms because this Parse is meant to run into it; the usual wait
    // is restored right after the click.
    frame.SetReplyTimeouts(kAnsweredWaitMs, kSilenceWaitMs);
    frame.btnParse->click();
    frame.SetReplyTimeouts(kAnsweredWaitMs, kAnsweredWaitMs);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Get Nit Fail"});
    // The first section was read again before the silence, yet the two old sections are still
    // there: the tree is replaced once the reading has ended properly, not section by section.
    EXPECT_EQ(tree()->Root()->childCount(), 2);

    dev.clearRules();
    // The three-byte prefix matches a request for any section number, so the end comes at once.
    // Unlike silence it is a valid answer, a table without sections, and it empties the tree.
    dev.replyTo({0x47, 0x44, 0x07}, {0x47, 0x44, 0x07, 0x00, 0x00});  // short
    frame.btnParse->click();
    EXPECT_EQ(tree()->Root()->childCount(), 0) << "the tree is cleared first";
}

// Stands outside the fixture because the fixture's constructor calls InitTree, the very step left
// out here.
TEST(NitTreeFrameUnbuilt, GetAndParseBuildTheTreeTheirHostNeverBuilt)
{
    FakeDevice dev;
    SelectionDouble selection;
    selection.selectUnit(3, dev.ip(), dev.port());
    DialogScript dialogs;
    const Section packets = NitSectionsToTsPackets({*SerialiseNitSection(UnitSection())});
    // This responder has a single reply, enough because just the Get case asks with this command.
    dev.onPrefix({0x47, 0x44, 0x09}, InTurn(GetReplies(packets, 1)));
    dev.replyTo({0x47, 0x44, 0x07, 0x00}, *SerialiseNitSection(UnitSection()));
    dev.replyTo({0x47, 0x44, 0x07, 0x01}, {0x47, 0x44, 0x07, 0x01, 0x00});  // short: the end
    struct Case {
        const char* what;
        // The click handlers are called through member pointers, so one body serves both commands
        // without going through the buttons.
        void (TfmNitTree::*run)();
    };
    for (const Case& c : {Case{"Get", &TfmNitTree::btnGetClick}, Case{"Parse", &TfmNitTree::btnParseClick}}) {
        SCOPED_TRACE(c.what);
        // A new frame for each case; the second would otherwise find the tree that the first one
        // built.
        TfmNitTree frame;  // no InitTree
        frame.SetDeviceIp(dev.ip());
        frame.SetReplyTimeouts(kAnsweredWaitMs, kAnsweredWaitMs);
        (frame.*c.run)();
        // ASSERT, since the next line dereferences the tree.
        ASSERT_NE(frame.Tree(), nullptr);
        EXPECT_EQ(frame.Tree()->Root()->childCount(), 1);
    }
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

TEST_F(NitTreeFrame, SelectionDecidesWhatCanBeEdited)
{
    tree()->Clear();
    tree()->AddSection(UnitSection());
    // value is the text offered for editing, which differs from the caption: ids are hex without
    // prefix or leading zeros (ABC for 0x0ABC) and numbers drop trailing zeros (474 for 474.0000).
    // Null means the text is not checked. Keep the cases in a plain array: it keeps the lists
    // behind path alive, while copies in a vector would dangle.
    struct Case { std::initializer_list<int> path; bool editable; const char* value; };
    const Case cases[] = {
        {{0, 0}, true, "ABC"},
        {{0, 1, 0}, false, nullptr},
        {{0, 1, 0, 0}, true, "Metro"},
        {{0, 2, 0}, true, "1"},
        {{0, 2, 0, 1, 0}, false, nullptr},
        {{0, 2, 0, 1, 0, 0}, true, "474"},
        {{0, 2, 1, 1, 0}, false, nullptr},
        {{0, 2, 1, 1, 0, 5}, true, "27.5"},
        {{0, 1, 1}, true, "11 11 11 11 "},
        {{0}, false, nullptr},
    };
    for (const Case& c : cases) {
        Select(At(c.path));
        EXPECT_EQ(frame.edtValue->isEnabled(), c.editable) << At(c.path)->GetText().toStdString();
        EXPECT_EQ(frame.btnPost->isEnabled(), c.editable);
        if (c.value) {
            EXPECT_EQ(frame.edtValue->text(), c.value);
        }
    }
    // Only the private descriptor's tag is tried as editable; it is offered in hex, like the ids.
    // Moving on to a field node has to disable the tag edit again.
    Select(At({0, 1, 1}));
    EXPECT_TRUE(frame.edtDescriptor_tag->isEnabled());
    EXPECT_EQ(frame.edtDescriptor_tag->text(), "83");
    Select(At({0, 0}));
    EXPECT_FALSE(frame.edtDescriptor_tag->isEnabled());
}

TEST_F(NitTreeFrame, PostOfOtherDescriptorData)
{
    tree()->Clear();
    tree()->AddSection(UnitSection());
    // shown is the text after Post has tidied it, data the bytes stored. A lone last digit is the
    // high half of a byte: "AB C" becomes AB C0, not AB 0C.
    struct Case { const char* text; const char* shown; Section data; };
    const Case cases[] = {
        {"AB C", "AB C0", {0xAB, 0xC0}},
        {"A", "A0", {0xA0}},
        {"AB CD", "AB CD", {0xAB, 0xCD}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        TTagTreeNode* node = At({0, 1, 1});
        Select(node);
        // Set after Select, which fills the tag edit. Post selects the same node again, and the
        // expected 5F shows that this must not put the old tag back.
        frame.edtDescriptor_tag->setText("5F");
        Post(node, c.text);
        EXPECT_EQ(frame.edtValue->text(), c.shown);
        // Reads the values from the tree itself, so a changed caption alone would not pass.
        const NitSection s = tree()->SectionOf(At({0}));
        EXPECT_EQ(s.descriptors[1].data, c.data) << c.text;
        EXPECT_EQ(s.descriptors[1].tag, 0x5F);
        EXPECT_EQ(node->GetText(), "other descriptor(descriptor_tag:0x5F)");
        EXPECT_EQ(node->tag, 0x83) << "the node keeps its own tag";
    }
    Post(At({0, 1, 1}), "AB ZZ");
    // value(0) gives an empty string if there is no message, so a missing dialog fails the
    // comparison instead of indexing past the end. It also shows that no case above raised one.
    EXPECT_EQ(dialogs.messageTexts().value(0), "'AB ZZ' is not a valid integer value");
}

TEST_F(NitTreeFrame, PostedValuesReachTheUnit)
{
    tree()->Clear();
    tree()->AddSection(UnitSection());
    // Ids are read as hex with or without 0x: "1234" is stored as 0x1234 and "0x77" further down
    // as 0x0077.
    Post(At({0, 0}), "1234");
    Post(At({0, 1, 0, 0}), "Suburb");
    Post(At({0, 2, 0}), "0x77");
    Post(At({0, 2, 0, 1, 0, 0}), "490.5");
    // "abc" would pass as hex, but a symbol rate is decimal, so it is refused and the later check
    // still finds 6.875.
    Post(At({0, 2, 0, 1, 0, 3}), "abc");
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"'abc' is not a valid floating point value"});
    EXPECT_EQ(At({0, 0})->GetText(), "network_id: 0x1234");
    EXPECT_EQ(At({0, 1, 0, 0})->GetText(), "network_name: \"Suburb\"");
    EXPECT_EQ(At({0, 2, 0})->GetText(), "transport_stream_id: 0x0077");
    EXPECT_EQ(At({0, 2, 0, 1, 0, 0})->GetText(), "frequency: 490.5000 mhz");

    const auto back = SectionsOf(SetAndCollect(1));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].networkId, 0x1234u);
    EXPECT_EQ(back[0].descriptors[0].name, "Suburb");
    EXPECT_EQ(back[0].streams[0].tsId, 0x77u);
    EXPECT_DOUBLE_EQ(back[0].streams[0].descriptors[0].cable.frequency, 490.5);
    EXPECT_DOUBLE_EQ(back[0].streams[0].descriptors[0].cable.symbolRate, 6.875) << "the bad value changed nothing";
}

TEST_F(NitTreeFrame, PopupAddsAndDeletesNodesOfTheMatchingKind)
{
    Select(At({0, 1}));
    // PreparePopup sets which menu actions are enabled from the node selected at that moment, so
    // it has to run again after a change of selection.
    ASSERT_TRUE(frame.PreparePopup());
    EXPECT_TRUE(frame.pmiAddDesc->isEnabled());
    EXPECT_FALSE(frame.pmiAddTransport_stream->isEnabled());
    EXPECT_FALSE(frame.pmiDel->isEnabled());
    frame.pmiNetwork_name_descriptor->trigger();
    frame.pmiSatellite_delivery_system_descriptor->trigger();
    frame.pmiCable_delivery_system_descriptor->trigger();
    frame.pmiOtherDescriptor->trigger();
    // The order of insertion is the order of the children: name, satellite, cable, other. The
    // deletion below takes position 1, the satellite descriptor.
    ASSERT_EQ(At({0, 1})->childCount(), 4);
    EXPECT_EQ(At({0, 1, 3})->GetText(), "other descriptor(descriptor_tag:0x00)");

    frame.pmiAddTransport_stream->trigger();
    EXPECT_EQ(At({0, 2})->childCount(), 0) << "only on a transport_streams node";
    Select(At({0, 2}));
    frame.PreparePopup();
    EXPECT_TRUE(frame.pmiAddTransport_stream->isEnabled());
    frame.pmiAddTransport_stream->trigger();
    ASSERT_EQ(At({0, 2})->childCount(), 1);
    EXPECT_EQ(At({0, 2, 0})->GetText(), "transport_stream_id: 0x0000");

    Select(At({0, 1, 1}));
    frame.PreparePopup();
    EXPECT_TRUE(frame.pmiDel->isEnabled());
    EXPECT_FALSE(frame.pmiAddDesc->isEnabled());
    frame.pmiDel->trigger();
    EXPECT_EQ(At({0, 1})->childCount(), 3);
    // PreparePopup is not called for this selection, so the check rests on the delete handler's
    // own judgement of the node and not on a menu prepared for it.
    Select(At({0, 0}));
    frame.pmiDel->trigger();
    EXPECT_TRUE(At({0, 0})) << "Del leaves fields alone";

    const auto back = SectionsOf(SetAndCollect(1));
    ASSERT_EQ(back.size(), 1u);
    ASSERT_EQ(back[0].descriptors.size(), 3u);
    EXPECT_EQ(back[0].descriptors[0].kind, NitDescriptor::Kind::NetworkName);
    // Cable has moved up into the place of the deleted satellite descriptor, so the deletion
    // reached the sent section and not just the view.
    EXPECT_EQ(back[0].descriptors[1].kind, NitDescriptor::Kind::Cable);
    EXPECT_EQ(back[0].descriptors[2].kind, NitDescriptor::Kind::Other);
    ASSERT_EQ(back[0].streams.size(), 1u);
}

// 474000 typed in kHz has more digits than the MHz field: cut to them it
// went out as 4000 MHz.
TEST_F(NitTreeFrame, ADeliveryNumberBeyondItsDigitsIsNotSent)
{
    tree()->Clear();
    tree()->AddSection(UnitSection());
    Post(At({0, 2, 0, 1, 0, 0}), "474000");
    dev.clearReceived();
    // Clicked directly because SetAndCollect expects a datagram and would fail when none is sent.
    // The one message after both steps shows that Post took the number and that the digits are
    // checked at Set.
    frame.btnSet->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"A frequency, orbital position or symbol rate has more digits "
                                                  "than its field holds. The NIT was not sent."});
    // Absence can only be shown by waiting; 100 ms bounds the time spent on it.
    EXPECT_FALSE(dev.waitForRequests(1, std::chrono::milliseconds(100)));

    // Eight digits, four on each side of the point, which is all the cable frequency field holds.
    // Posting it replaces the refused number, and the same tree can then be sent.
    Post(At({0, 2, 0, 1, 0, 0}), "9999.9999");
    const auto back = SectionsOf(SetAndCollect(1));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_DOUBLE_EQ(back[0].streams[0].descriptors[0].cable.frequency, 9999.9999) << "the highest that fits";
}

TEST_F(NitTreeFrame, TreesBeyondTheSectionAreNotSent)
{
    tree()->Clear();
    // 16 + 5 × 252 = 1276 bytes, over the limit of 1024. Descriptors are not spread over a further
    // section; the whole Set is refused.
    NitSection big;
    for (int i = 0; i < 5; ++i)
        big.descriptors.push_back(Other(0x80, 250));
    tree()->AddSection(big);
    frame.btnSet->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"A NIT section is longer than 1024 bytes; nothing was sent"});
    EXPECT_FALSE(dev.waitForRequests(1, std::chrono::milliseconds(100)));
}

TEST_F(NitTreeFrame, SectionsOfOneTableAreNumberedAndCarryTheVersionRead)
{
    struct Case {
        const char* what;
        // A version has 5 bits, so 31 is the last and a change there goes on to 0.
        std::uint8_t versionRead;
        bool edited;
        std::uint8_t versionSent;
    };
    const Case cases[] = {
        {"sent back unchanged", 5, false, 5},
        {"changed before it is sent", 5, true, 6},
        {"changed at the last version", 31, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The unit's table: two sections at the version it holds.
        const Section packets = NitSectionsToTsPackets({*SerialiseNitSection(UnitSection(), {c.versionRead, 0, 1}),
                                                        *SerialiseNitSection(NitSection{0x0ABC, {}, {}}, {c.versionRead, 1, 1})});
        dev.clearRules();
        dev.onPrefix({0x47, 0x44, 0x09}, InTurn(GetReplies(packets, 1)));
        dev.clearReceived();
        frame.btnGet->click();
        ASSERT_EQ(tree()->Root()->childCount(), 2);
        if (c.edited)
            Post(At({0, 2, 0}), "DF0");

        // The first Set of a changed table takes the next version and makes it the one the unit
        // holds. The second finds the same content and must not step again.
        for (int round = 0; round < 2; ++round) {  // a second Set of the same table keeps its version
            const auto sent = SectionsFromTsPackets(SetAndCollect(1));
            ASSERT_EQ(sent.size(), 2u);
            for (std::size_t i = 0; i < sent.size(); ++i) {
                // The edit is in the first section only, yet both must carry the new version: a
                // receiver never completes a table whose sections disagree.
                EXPECT_EQ(psi_get_section(sent[i].data()), i);
                EXPECT_EQ(psi_get_lastsection(sent[i].data()), 1);
                EXPECT_EQ(psi_get_version(sent[i].data()), c.versionSent) << "round " << round;
                EXPECT_TRUE(psi_check_crc(sent[i].data()));
            }
        }
    }
    // Changed again after it was sent: the next version.
    Post(At({0, 2, 0}), "DF1");
    const auto sent = SectionsFromTsPackets(SetAndCollect(1));
    ASSERT_EQ(sent.size(), 2u);
    // The last case left the unit at version 0, so one more change gives 1.
    EXPECT_EQ(psi_get_version(sent[0].data()), 1);
}

TEST_F(NitTreeFrame, IdsBeyondSixteenBitsAreRefusedAndKept)
{
    tree()->Clear();
    tree()->AddSection(UnitSection());
    // Hex 10000 is 65536, the first value beyond 16 bits. The messages repeat the text as typed,
    // in hex, but give the range in decimal.
    Post(At({0, 0}), "10000");
    Post(At({0, 2, 0}), "1FFFF");
    Post(At({0, 2, 0, 0}), "FFFFFFFF");
    EXPECT_EQ(dialogs.messageTexts(),
              (QStringList{"Network ID 10000 does not fit its 16-bit field (0 to 65535); nothing was sent or saved.",
                           "TS ID 1FFFF does not fit its 16-bit field (0 to 65535); nothing was sent or saved.",
                           "Original Network ID FFFFFFFF does not fit its 16-bit field (0 to 65535); nothing was sent or "
                           "saved."}));
    EXPECT_EQ(At({0, 0})->GetText(), "network_id: 0x0ABC");
    EXPECT_EQ(At({0, 2, 0})->GetText(), "transport_stream_id: 0x0001");
    EXPECT_EQ(At({0, 2, 0, 0})->GetText(), "orignal_network_id: 0x0ABC");
    // 65535, the highest id, shows that the limit itself is still accepted.
    Post(At({0, 0}), "FFFF");
    EXPECT_EQ(At({0, 0})->GetText(), "network_id: 0xFFFF");
}

// A delivery descriptor's coded field, or a network name, longer than its
// bits is refused with its name and the node keeps its value; the largest
// value the field holds is taken.
TEST_F(NitTreeFrame, CodedFieldsBeyondTheirBitsAreRefusedAndKept)
{
    // The values are hex. Both delivery systems have a field called modulation, but the widths
    // differ: the cable one takes up to FF, the satellite one up to 1F. So the limit has to depend
    // on the descriptor and not on the field's name.
    struct Case {
        std::initializer_list<int> path;
        const char* tooLarge;
        const char* largest;
        const char* refused;  // the message's field and value
        const char* kept;
    };
    const Case cases[] = {
        {{0, 2, 0, 1, 0, 1}, "10", "F", "FEC_outer 10", "FEC_outer: 0x0"},
        {{0, 2, 0, 1, 0, 2}, "1FF", "FF", "modulation 1FF", "modulation: 0x03"},
        {{0, 2, 0, 1, 0, 4}, "10", "F", "fec_inner 10", "fec_inner: 0x0"},
        {{0, 2, 1, 1, 0, 2}, "2", "1", "west_east_flag 2", "west_east_flag: 0x00"},
        {{0, 2, 1, 1, 0, 3}, "4", "3", "polarization 4", "polarization: 0x01"},
        {{0, 2, 1, 1, 0, 4}, "20", "1F", "modulation 20", "modulation: 0x01"},
        {{0, 2, 1, 1, 0, 6}, "10", "F", "fec_inner 10", "fec_inner: 0x0"},
    };
    tree()->Clear();
    tree()->AddSection(UnitSection());
    // Returns just the messages this Post added, since the dialog script keeps those of the
    // earlier cases too.
    const auto toldFor = [this](TTagTreeNode* node, const QString& text) {
        const qsizetype before = dialogs.messageTexts().size();
        Post(node, text);
        return dialogs.messageTexts().mid(before);
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toldFor(At(c.path), c.tooLarge),
                  QStringList{QString::fromLatin1(c.refused) + " does not fit its field; nothing was stored or sent."});
        // Checked before the largest value is posted, so kept is the value UnitSection gave the
        // field.
        EXPECT_EQ(At(c.path)->GetText(), c.kept);
        EXPECT_TRUE(toldFor(At(c.path), c.largest).isEmpty()) << c.refused;
    }
    // A descriptor's length is one byte, so 255 is the most a name can have; 256 characters of one
    // byte each are one too many.
    EXPECT_EQ(toldFor(At({0, 1, 0, 0}), QString(256, QLatin1Char('n'))),
              QStringList{"network_name does not fit its field; nothing was stored or sent."});
    EXPECT_EQ(At({0, 1, 0, 0})->GetText(), "network_name: \"Metro\"");
}

// The unit sends its own NIT in two sections and another network's in one;
// Set sends each back as its own table, numbered on its own and at its own
// version, so a receiver completes both.
TEST_F(NitTreeFrame, EachTableGoesBackWholeUnderItsOwnIdAndVersion)
{
    // Same table and network id as UnitSection but another stream, so it can only be the second
    // section of that table.
    NitSection own2{0x0ABC, {}, {NitTransportStream{3, 0x0ABC, {}}}};
    NitSection other{0x0DEF, {}, {NitTransportStream{7, 0x0DEF, {}}}};
    other.tableId = kNitOtherTableId;
    // As the unit sends them: the other network's table between the two sections of its own.
    const Section packets = NitSectionsToTsPackets({*SerialiseNitSection(UnitSection(), {5, 0, 1}),
                                                    *SerialiseNitSection(other, {9, 0, 0}),
                                                    *SerialiseNitSection(own2, {5, 1, 1})});
    const TableKey ownKey{0x40, 0x0ABC};
    const TableKey otherKey{0x41, 0x0DEF};
    // Checks the input first: if these packets did not form two complete tables, the results below
    // would mean nothing.
    ASSERT_EQ(GatherTables(packets), (std::map<TableKey, Gathered>{{ownKey, {true, 5, 2}}, {otherKey, {true, 9, 1}}}));

    struct Case {
        const char* what;
        // The tree keeps the order of arrival, so position 1 is the other network's section and 2
        // the second section of the unit's own table.
        std::initializer_list<int> edited;  // a transport_stream_id changed, or none
        int ownVersion;
        int otherVersion;
    };
    const Case cases[] = {
        {"sent back unchanged", {}, 5, 9},
        {"the unit's own table changed", {2, 2, 0}, 6, 9},
        {"the other network's table changed", {1, 2, 0}, 5, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dev.clearRules();
        dev.onPrefix({0x47, 0x44, 0x09}, InTurn(GetReplies(packets, 1)));
        // Each round reads versions 5 and 9 again, which replaces what the Set before it left
        // behind; without that, the third case would find the own table at 6.
        frame.btnGet->click();
        ASSERT_EQ(tree()->Root()->childCount(), 3);
        if (c.edited.size() > 0)
            Post(At(c.edited), "1234");
        // The three packets are 564 bytes and fit one datagram. Only the edited table may step:
        // one version shared by both would give the other table a new number without new content.
        EXPECT_EQ(GatherTables(SetAndCollect(1)),
                  (std::map<TableKey, Gathered>{{ownKey, {true, c.ownVersion, 2}},
                                                {otherKey, {true, c.otherVersion, 1}}}));
    }
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

// Parse reads what the unit finds in its input, not what it sends: a Set of
// it steps from the version of the unit's own table.
TEST_F(NitTreeFrame, AParsedTableStepsFromTheVersionTheUnitSends)
{
    NitSection input = UnitSection();
    input.streams.pop_back();  // the input's NIT: same network, other content
    // What Get reads and what Parse reads are kept apart here: this is the table the unit sends,
    // while each case sets what it finds in its input.
    const Section unitTable = NitSectionsToTsPackets({*SerialiseNitSection(UnitSection(), {5, 0, 0})});
    struct Case {
        const char* what;
        NitSection parsed;
        bool setBefore;  // a Set of the unit's table, changed, went out before the Parse
        int versionSent;
    };
    NitSection changed = UnitSection();
    // Equal to the table that posting "99" produces below, so the last case parses exactly what
    // the unit was just sent.
    changed.streams[0].tsId = 0x99;
    // Content decides, not the version in the parsed section, which is 5 throughout. Other content
    // than the unit's table at 5 goes out as 6, equal content stays at 5. After a Set has brought
    // the unit to 6, other content gives 7 and the content of that Set stays at 6.
    const Case cases[] = {
        {"other content at the unit's version", input, false, 6},
        {"the unit's own table", UnitSection(), false, 5},
        {"after a Set the unit took", input, true, 7},
        {"the table of that Set", changed, true, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dev.clearRules();
        dev.onPrefix({0x47, 0x44, 0x09}, InTurn(GetReplies(unitTable, 1)));
        dev.replyTo({0x47, 0x44, 0x07, 0x00}, *SerialiseNitSection(c.parsed, {5, 0, 0}));
        dev.replyTo({0x47, 0x44, 0x07, 0x01}, {0x47, 0x44, 0x07, 0x01});  // short: the last section
        frame.btnGet->click();
        if (c.setBefore) {
            Post(At({0, 2, 0}), "99");
            // at() throws if the table is missing, which ends the test with a failure instead of
            // comparing a default entry.
            ASSERT_EQ(GatherTables(SetAndCollect(1)).at({0x40, 0x0ABC}).version, 6);
        }
        frame.btnParse->click();
        ASSERT_EQ(tree()->Root()->childCount(), 1);
        EXPECT_EQ(GatherTables(SetAndCollect(1)),
                  (std::map<TableKey, Gathered>{{{0x40, 0x0ABC}, {true, c.versionSent, 1}}}));
    }
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

// The versions one unit sends say nothing of another's: after a change of
// unit, a table the new unit is not known to send starts at 0.
TEST_F(NitTreeFrame, AnotherUnitsVersionsAreNotSteppedFrom)
{
    const Section unitTable = NitSectionsToTsPackets({*SerialiseNitSection(UnitSection(), {5, 0, 0})});
    dev.onPrefix({0x47, 0x44, 0x09}, InTurn(GetReplies(unitTable, 1)));
    frame.btnGet->click();
    // Never read with Get, so the frame knows no version it sends. The 5 in its parsed section is
    // that of its input and must not be used either.
    FakeDevice other;
    NitSection input = UnitSection();
    input.streams.pop_back();
    other.replyTo({0x47, 0x44, 0x07, 0x00}, *SerialiseNitSection(input, {5, 0, 0}));
    other.replyTo({0x47, 0x44, 0x07, 0x01}, {0x47, 0x44, 0x07, 0x01});  // short: the last section
    selection.selectUnit(3, other.ip(), other.port());
    frame.SetDeviceIp(other.ip());
    frame.btnParse->click();
    // Drops the requests Parse sent, so the one datagram counted below is the Set.
    other.clearReceived();
    // Set and waited for by hand, as SetAndCollect looks at the fixture's device and not at this
    // one.
    frame.btnSet->click();
    ASSERT_TRUE(other.waitForRequests(1, std::chrono::seconds(3)));
    const auto got = other.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(GatherTables(Section(got[0].bytes.begin() + 6, got[0].bytes.end())),
              (std::map<TableKey, Gathered>{{{0x40, 0x0ABC}, {true, 0, 1}}}));
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

namespace {

// The bytes of a literal, NULs included.
template <std::size_t N>
Section NameBytes(const char (&s)[N])
{
    // N counts the literal's closing NUL, which is left out; NULs inside the name are kept, which
    // a conversion through a C string would lose.
    return Section(s, s + N - 1);
}

// The unit's section with the network name given as its bytes.
NitSection NamedSection(const Section& name)
{
    NitSection s = UnitSection();
    s.descriptors[0].name.assign(name.begin(), name.end());
    return s;
}

// A section's bytes up to its CRC, without the stuffing behind it.
Section Trimmed(const Section& bytes)
{
    // section_length counts the bytes behind its own field, CRC included, so head and length
    // together give the whole section.
    return Section(bytes.begin(), bytes.begin() + long(kSectionHeadSize + psi_get_length(bytes.data())));
}

// The network name of the section's first descriptor, as biTStream finds it.
Section NameReadBack(Section section)
{
    // The section is taken by value because biTStream's loop getters want a non-const pointer. The
    // name found points into that copy, so its bytes are copied out before the function returns.
    std::uint8_t* desc = descs_get_desc(nit_get_descs(section.data()), 0);
    if (!desc || desc_get_tag(desc) != 0x40)
        return {};
    std::uint8_t length = 0;
    const std::uint8_t* name = desc40_get_networkname(desc, &length);
    return Section(name, name + length);
}

}  // namespace

// Names in any character table reach the tree as the unit gave them: Set
// sends the unit's own table back byte for byte at the version it holds,
// even when the name is left as it was with Post.
TEST_F(NitTreeFrame, AUnitsNameGoesBackByteForByteAtItsVersion)
{
    Section cyrillic = {0x01};
    // The selector and 199 letters make 200 bytes; the letters run from B0 to EF and start again.
    for (int i = 0; i < 199; ++i)
        cyrillic.push_back(std::uint8_t(0xB0 + i % 64));
    struct Case {
        const char* what;
        Section name;
        const char* caption;  // nothing: not checked
    };
    // The literals are split because a hex escape takes in all hex digits that follow: "\xC2e"
    // would be read as one escape. Captions may show U+FFFD for bytes that cannot be read, while
    // the bytes sent have to be the original ones.
    const Case cases[] = {
        {"default table with diacritics and the euro sign", NameBytes("T\xC2" "el\xC2" "e \xA4"),
         "network_name: \"Télé €\""},
        {"ISO 8859-5, 200 bytes", cyrillic, nullptr},
        {"emphasis and line break codes", NameBytes("\x86" "BBC\x87 One\x8A" "HD"), nullptr},
        {"padded with NULs", NameBytes("Metro\0\0"), nullptr},
        {"ISO 8859-5 by 0x10", NameBytes("\x10\x00\x05\xBC\xD8\xE0"), "network_name: \"Мир\""},
        {"UTF-8 with a byte that is not", NameBytes("\x15Z\xC3\xBC" "r\xFF"), "network_name: \"Zür\uFFFD\""},
        {"a table not read here", NameBytes("\x13\xD6\xD0"), "network_name: \"\uFFFD\uFFFD\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Section unitSection = *SerialiseNitSection(NamedSection(c.name), {5, 0, 0});
        dev.clearRules();
        dev.onPrefix({0x47, 0x44, 0x09}, InTurn(GetReplies(NitSectionsToTsPackets({unitSection}), 1)));
        frame.btnGet->click();
        ASSERT_EQ(tree()->Root()->childCount(), 1);
        if (c.caption) {
            EXPECT_EQ(At({0, 1, 0, 0})->GetText(), QString::fromUtf8(c.caption));
        }
        // Needed although Post selects as well: the argument edtValue->text() is read before Post
        // runs, so the name must already be shown.
        Select(At({0, 1, 0, 0}));
        Post(At({0, 1, 0, 0}), frame.edtValue->text());  // Enter on the name as shown

        const auto sent = SectionsFromTsPackets(SetAndCollect(1));
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(nit_validate(sent[0].data()));
        EXPECT_TRUE(psi_check_crc(sent[0].data()));
        EXPECT_EQ(psi_get_version(sent[0].data()), 5);
        EXPECT_EQ(NameReadBack(sent[0]), c.name);
        // The whole section has to match, version and CRC included, so a name re-encoded from its
        // caption would fail here even if it looked the same.
        EXPECT_EQ(Trimmed(sent[0]), unitSection);
    }
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

// A changed name is written in the character table the old one came in;
// one that table cannot hold is refused and the old name kept.
TEST_F(NitTreeFrame, AnEditedNameIsWrittenInItsTableOrRefused)
{
    struct Case {
        const char* what;
        Section name;
        const char* typed;
        // For an accepted name these are the bytes with their table selector, as they appear in
        // the descriptor.
        std::optional<Section> sent;  // nothing: refused
    };
    // An existing name fixes the table, so "Café" is refused under ISO 8859-5 though other tables
    // could hold it. In the rows for a new name the text decides: the default table for "Télé", 01
    // for Cyrillic, 03 for Greek and UTF-8 (15) for Chinese. In UCS-2 each character takes two
    // bytes, high byte first: é is 00 E9.
    const Case cases[] = {
        {"default table", NameBytes("Metro"), "Télé", NameBytes("T\xC2" "el\xC2" "e")},
        {"ISO 8859-5", NameBytes("\x01\xBC\xDE"), "Мир", NameBytes("\x01\xBC\xD8\xE0")},
        {"UCS-2", NameBytes("\x11\x04\x1C"), "Мé", NameBytes("\x11\x04\x1C\x00\xE9")},
        {"ISO 8859-5 has no é", NameBytes("\x01\xBC\xDE"), "Café", std::nullopt},
        {"the default table has no Cyrillic", NameBytes("Metro"), "Мир", std::nullopt},
        {"a table not read here", NameBytes("\x13\xD6\xD0"), "Metro", std::nullopt},
        {"longer than 255 bytes in its table", NameBytes("\x11\x04\x1C"), nullptr, std::nullopt},
        {"a new name in Latin", NameBytes(""), "Télé", NameBytes("T\xC2" "el\xC2" "e")},
        {"a new name in Cyrillic", NameBytes(""), "Мир", NameBytes("\x01\xBC\xD8\xE0")},
        {"a new name in Greek", NameBytes(""), "Γη", NameBytes("\x03\xC3\xE7")},
        {"a new name in Chinese", NameBytes(""), "中", NameBytes("\x15\xE4\xB8\xAD")},
    };
    const QString refused =
        "The new network name cannot be written in the character table of the name it replaces; the name was not "
        "changed.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree()->Clear();
        tree()->AddSection(NamedSection(c.name));
        // Taken from the tree rather than written out, because a name in an unread table has only
        // replacement characters to show.
        const QString before = At({0, 1, 0, 0})->GetText();
        const qsizetype told = dialogs.messageTexts().size();
        // 128 characters of UCS-2 are 257 bytes with the selector.
        Post(At({0, 1, 0, 0}), c.typed ? QString::fromUtf8(c.typed) : QString(128, QChar(0x041C)));
        const QStringList messages = dialogs.messageTexts().mid(told);
        if (c.sent) {
            EXPECT_TRUE(messages.isEmpty());
            EXPECT_EQ(At({0, 1, 0, 0})->GetText(), QStringLiteral("network_name: \"%1\"").arg(QString::fromUtf8(c.typed)));
        } else {
            // Two different refusals: the table lacks a character, or the encoded name is longer
            // than the descriptor's length byte can tell.
            EXPECT_EQ(messages, QStringList{c.typed ? refused
                                                    : "network_name does not fit its field; nothing was stored or sent."});
            EXPECT_EQ(At({0, 1, 0, 0})->GetText(), before);
        }
        const auto sent = SectionsFromTsPackets(SetAndCollect(1));
        ASSERT_EQ(sent.size(), 1u);
        // After a refusal the old name's bytes must still go out, so the failed Post left the
        // stored name alone as well as the caption.
        EXPECT_EQ(NameReadBack(sent[0]), c.sent.value_or(c.name));
    }
}

// Each unit keeps the versions of the tables it sends: reading another unit
// between two Sets to one unit does not make the second go out at a
// version the unit already holds.
TEST_F(NitTreeFrame, EachUnitKeepsTheVersionsItSends)
{
    FakeDevice other;
    // Same table id and network id as the first unit's table. Versions kept by table alone,
    // without the unit, would therefore mix the two.
    NitSection otherTable = UnitSection();
    otherTable.streams.clear();
    // A plain responder instead of InTurn, as both rounds of the loop read this unit and each
    // needs an answer.
    other.onPrefix({0x47, 0x44, 0x09},
                   [&otherTable](const Bytes&) -> std::vector<FakeDevice::Reply> {
                       return {{GetReplies(NitSectionsToTsPackets({*SerialiseNitSection(otherTable, {9, 0, 0})}), 1)[0],
                                {}, {}}};
                   });
    NitSection input = UnitSection();
    input.streams.pop_back();  // what the unit finds in its input
    struct Case {
        const char* what;
        std::uint8_t versionRead;
        bool setBefore;  // a changed table went out to the unit before the other unit was read
        int versionSent;
    };
    // First case: the unit holds 0, its input differs, so 1 is sent. Second: 5 is read, the
    // changed table goes out as 6, and the differing input as 7. Stepping from the other unit's 9
    // would give 10 in both.
    const Case cases[] = {
        {"read by Get", 0, false, 1},
        {"taken by a Set", 5, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dev.clearRules();
        dev.onPrefix({0x47, 0x44, 0x09},
                     InTurn(GetReplies(NitSectionsToTsPackets({*SerialiseNitSection(UnitSection(), {c.versionRead, 0, 0})}), 1)));
        dev.replyTo({0x47, 0x44, 0x07, 0x00}, *SerialiseNitSection(input, {c.versionRead, 0, 0}));
        dev.replyTo({0x47, 0x44, 0x07, 0x01}, {0x47, 0x44, 0x07, 0x01});  // short: the last section
        frame.btnGet->click();
        if (c.setBefore) {
            Post(At({0, 2, 0}), "99");
            ASSERT_EQ(GatherTables(SetAndCollect(1)).at({0x40, 0x0ABC}).version, c.versionRead + 1);
        }

        selection.selectUnit(3, other.ip(), other.port());
        frame.SetDeviceIp(other.ip());
        frame.btnGet->click();
        ASSERT_EQ(other.receivedCount(), 1u);
        // Clears the other unit's record so that the next round again counts a single Get.
        other.clearReceived();

        selection.selectUnit(3, dev.ip(), dev.port());
        frame.SetDeviceIp(dev.ip());
        // Parse and not Get, because a Get would read the unit's version anew and hide whether the
        // frame had remembered it.
        frame.btnParse->click();
        ASSERT_EQ(tree()->Root()->childCount(), 1);
        EXPECT_EQ(GatherTables(SetAndCollect(1)),
                  (std::map<TableKey, Gathered>{{{0x40, 0x0ABC}, {true, c.versionSent, 1}}}));
    }
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

namespace {

// The unit's NIT with one cable delivery descriptor of the given 11 bytes.
Section CableSection(std::initializer_list<std::uint8_t> delivery)
{
    NitSection s;
    s.networkId = 0x0ABC;
    NitDescriptor cable;
    // Tag and raw bytes are given while kind stays at its default, so the serialiser writes these
    // bytes as they are instead of coding numbers into them. The frame under test then reads them
    // as a cable descriptor.
    cable.tag = 0x44;
    cable.data.assign(delivery);
    s.streams = {NitTransportStream{0x0001, 0x0ABC, {cable}}};
    return *SerialiseNitSection(s, {5, 0, 0});
}

}  // namespace

// A delivery descriptor of BCD digits, read and set untouched: the unit's
// own section goes back.
TEST_F(NitTreeFrame, AnUntouchedCableDescriptorOfBcdDigitsGoesBackByteForByte)
{
    const Section unitSection =
        CableSection({0x04, 0x74, 0x00, 0x00, 0xFF, 0xF2, 0x03, 0x00, 0x68, 0x75, 0x05});
    dev.onPrefix({0x47, 0x44, 0x09}, InTurn(GetReplies(NitSectionsToTsPackets({unitSection}), 1)));
    frame.btnGet->click();
    const auto sent = SectionsFromTsPackets(SetAndCollect(1));
    ASSERT_EQ(sent.size(), 1u);
    // Equality covers the version too, so Set has to write the same digits and also judge the
    // table unchanged, leaving it at 5.
    EXPECT_EQ(Trimmed(sent[0]), unitSection);
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

// A nibble above 9 in a BCD field is read as ten and more: frequency
// 04 74 00 0A shows 474.001 MHz and an untouched Set sends 04 74 00 10, at
// the next version, without a word.
TEST_F(NitTreeFrame, AnUntouchedCableDescriptorWithANibbleAboveNineGoesBackOrIsTold)
{
    const Section unitSection =
        CableSection({0x04, 0x74, 0x00, 0x0A, 0xFF, 0xF2, 0x03, 0x00, 0x68, 0x75, 0x05});
    dev.onPrefix({0x47, 0x44, 0x09}, InTurn(GetReplies(NitSectionsToTsPackets({unitSection}), 1)));
    frame.btnGet->click();
    dev.clearReceived();
    // Clicked directly because a datagram is not certain here, and SetAndCollect would fail
    // without one.
    frame.btnSet->click();
    // Two outcomes pass: a message with nothing sent, or no message and the unit's own section
    // back byte for byte. A message together with a datagram fails.
    if (!dialogs.messageTexts().isEmpty()) {
        EXPECT_EQ(dev.receivedCount(), 0u) << "told, yet sent";
        return;
    }
    ASSERT_TRUE(dev.waitForRequests(1, std::chrono::seconds(3)));
    Section packets;
    for (const auto& r : dev.received())
        packets.insert(packets.end(), r.bytes.begin() + 6, r.bytes.end());
    const auto sent = SectionsFromTsPackets(packets);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Trimmed(sent[0]), unitSection);
}
