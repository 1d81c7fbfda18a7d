/*
 * Tests the page that drives the three QAM port groups of one card through its Get and Set buttons
 * and its status refresh. A scripted FakeDevice plays the unit, and the tests compare the requests
 * it received or what the groups show. After 0x47 and the type code, command 0x01 reads a port
 * block, 0x02 writes one and 0x06 reads the status of the card's channels. Set needs a good read
 * first, so the write test presses Get and then clears the recorded requests.
 */
#include "devices/ipqam/QamChannelGroup.h"
#include "devices/ipqam/QamPortGroup.h"
#include "widgets/TYesNoShape.h"

#include "CardSubPageFixture.h"
#include "platform/Colors.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>

using namespace vek;
using namespace vek::test;

namespace {

class QamChannelGroupTest : public CardSubPageTest {
protected:
    std::unique_ptr<QamChannelGroup> Page(int typeCode, int card = 1)
    {
        auto page = std::make_unique<QamChannelGroup>(IpqamMemberOf(typeCode), nullptr);
        page->Bind(Context(typeCode, card));
        page->InitChannelGroup();
        return page;
    }
    // Scripts reads and writes of card 1 for the listed groups only. Each group has its own
    // frequency, so a reply shown in the wrong group stands out: group 2 holds 474000 + 2 * 1000 =
    // 476000 kHz, shown as 476.
    void PortsAnswer(int typeCode, std::initializer_list<int> groups)
    {
        const auto t = static_cast<std::uint8_t>(typeCode);
        const std::size_t size = static_cast<std::size_t>(IpqamMemberOf(typeCode).portGroup.blockSize);
        for (int g : groups) {
            Bytes block = Words({2, 6875, static_cast<std::uint32_t>(474000 + g * 1000), 8000, 2});
            // The five words fill 20 bytes; zeros pad the rest, because a group refuses a block
            // shorter than its member's size.
            block.resize(size, 0);
            dev.onPrefix(B({0x47, t, 0x01, 1, static_cast<std::uint8_t>(g)}), FakeDevice::EchoHead(5, block));
            dev.onPrefix(B({0x47, t, 0x02, 1, static_cast<std::uint8_t>(g)}), FakeDevice::EchoHead(5));
        }
    }
    // Commands and groups of the port requests, in the order sent.
    std::vector<std::pair<int, int>> PortTraffic(int typeCode) const
    {
        std::vector<std::pair<int, int>> out;
        for (const Bytes& r : Requests(B({0x47, static_cast<std::uint8_t>(typeCode)})))
            if (r.size() >= 5 && (r[2] == 0x01 || r[2] == 0x02))
                out.emplace_back(r[2], r[4]);
        return out;
    }
};

// Builds one 16-byte record per channel: frequency in kHz, overflow flag, rate in kbps and a zero
// word. Values grow with the index and only the second channel has a flag, so a value in the wrong
// cell shows. Index 1 gives 482500, 7 and 38001.
Bytes QamStatusPayload(std::size_t channels)
{
    Bytes out;
    for (std::uint32_t n = 0; n < channels; ++n)
        out = Cat(out, Words({474500 + n * 8000, n == 1 ? 7u : 0u, 38000 + n, 0}));
    return out;
}

}  // namespace

TEST_F(QamChannelGroupTest, GroupBoxesAreTitledByCardAndChannelsCountedByGroup)
{
    struct Case {
        int type;
        int card;
        QStringList boxes;
        QStringList group1Channels;
        QString group3Channel4;
    };
    // Box titles count through the whole unit, twelve channels a card and four a box: card 2
    // starts at (2 - 1) * 12 + 1 = 13. Channel labels differ by type: on 0x91 and 0x86 group 3
    // still ends at Ch4, while 0x4A and 0x90 count on to CH12.
    const Case cases[] = {
        {0x91, 1, {"CH1-CH4", "CH5-CH8", "CH9-CH12"}, {"Ch1", "Ch2", "Ch3", "Ch4"}, "Ch4"},
        {0x86, 2, {"CH13-CH16", "CH17-CH20", "CH21-CH24"}, {"Ch1", "Ch2", "Ch3", "Ch4"}, "Ch4"},
        {0x4A, 2, {"CH13-CH16", "CH17-CH20", "CH21-CH24"}, {"CH1", "CH2", "CH3", "CH4"}, "CH12"},
        {0x90, 3, {"CH25-CH28", "CH29-CH32", "CH33-CH36"}, {"CH1", "CH2", "CH3", "CH4"}, "CH12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto page = Page(c.type, c.card);
        QStringList boxes, channels;
        for (int b = 1; b <= 3; ++b)
            boxes << page->GroupBox(b)->title();
        for (QLabel* l : page->PortGroup(1)->lblChTitle)
            channels << l->text();
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(channels, c.group1Channels);
        EXPECT_EQ(page->PortGroup(3)->lblChTitle[3]->text(), c.group3Channel4);
    }
    EXPECT_TRUE(Page(0x4A)->GroupBox(2)->isHidden()) << "0x4A shows one group at first";
}

TEST_F(QamChannelGroupTest, GetReadsEveryGroupEvenAfterASilentOne)
{
    PortsAnswer(0x91, {2, 3});
    // Group 1 gets no answer, so it must keep the typed 1, which matches no frequency scripted
    // here.
    dev.silentTo(B({0x47, 0x91, 0x01, 1, 1}));
    auto page = Page(0x91);
    page->PortGroup(1)->edtfrequency->setText("1");
    page->btnGet->click();
    EXPECT_EQ(PortTraffic(0x91), (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 3}}));
    EXPECT_EQ(page->PortGroup(1)->edtfrequency->text(), "1");
    EXPECT_EQ(page->PortGroup(2)->edtfrequency->text(), "476");
    EXPECT_EQ(page->PortGroup(3)->edtfrequency->text(), "477");
}

TEST_F(QamChannelGroupTest, SetWritesTheGroupsTwiceAndTheAnnexMembersReadEachBack)
{
    using Traffic = std::vector<std::pair<int, int>>;
    PortsAnswer(0x91, {1, 2, 3});
    auto g2 = Page(0x91);
    g2->btnGet->click();
    dev.clearReceived();
    g2->btnSet->click();
    EXPECT_EQ(PortTraffic(0x91), (Traffic{{2, 1}, {2, 2}, {2, 3}, {2, 1}, {2, 2}, {2, 3}}));

    PortsAnswer(0x4F, {1, 2, 3});
    auto g3 = Page(0x4F);
    g3->btnGet->click();
    dev.clearReceived();
    g3->btnSet->click();
    // Each pair is command and group. A group is read back straight after its write, before the
    // next group is written, and the second pass repeats both.
    EXPECT_EQ(PortTraffic(0x4F),
              (Traffic{{2, 1}, {1, 1}, {2, 2}, {1, 2}, {2, 3}, {1, 3}, {2, 1}, {1, 1}, {2, 2}, {1, 2}, {2, 3}, {1, 3}}));
}

TEST_F(QamChannelGroupTest, SetBeforeAnyGoodReadSendsNothing)
{
    dev.onAny(FakeDevice::Silent());
    auto page = Page(0x86);
    page->btnSet->click();
    EXPECT_TRUE(Requests(B({0x47, 0x86, 0x02})).empty());
}

TEST_F(QamChannelGroupTest, StatusFillsTheChannelsTheReplyCarries)
{
    auto page = Page(0x91);
    QamPortGroup& g1 = *page->PortGroup(1);
    QamPortGroup& g3 = *page->PortGroup(3);

    dev.onPrefix(B({0x47, 0x91, 0x06, 1}), FakeDevice::EchoHead(4, QamStatusPayload(12)));
    page->RefreshQamStatus();
    EXPECT_EQ(g1.frequencyCell[0]->text(), "474.5MHz");
    EXPECT_EQ(g1.frequencyCell[1]->text(), "482.5MHz");
    EXPECT_EQ(g1.rateCell[0]->text(), "38Mbps");
    EXPECT_EQ(g1.rateCell[1]->text(), "38.001Mbps");
    EXPECT_EQ(ToBgr(g1.overflowLamp[1]->brushColor()), bgr::Red) << "any non-zero flag";
    EXPECT_EQ(ToBgr(g1.overflowLamp[0]->brushColor()), bgr::Silver);
    EXPECT_EQ(g3.rateCell[3]->text(), "38.011Mbps");

    // An echo alone changes nothing; a reply of five records leaves channels 6 to 12.
    dev.onPrefix(B({0x47, 0x91, 0x06, 1}), FakeDevice::EchoHead(4));
    page->RefreshQamStatus();
    EXPECT_EQ(g1.rateCell[0]->text(), "38Mbps");
    Bytes five = QamStatusPayload(12);
    std::fill(five.begin(), five.end(), 0);
    // 95 bytes are five whole records and 15 bytes of the sixth. The bytes present are zero, so a
    // channel that took them would show 0Mbps; channel 6 must keep the rate of the first reply.
    five.resize(5 * 16 + 15);
    dev.onPrefix(B({0x47, 0x91, 0x06, 1}), FakeDevice::EchoHead(4, five));
    page->RefreshQamStatus();
    EXPECT_EQ(g1.rateCell[0]->text(), "0Mbps");
    EXPECT_EQ(page->PortGroup(2)->rateCell[0]->text(), "0Mbps");
    EXPECT_EQ(page->PortGroup(2)->rateCell[1]->text(), "38.005Mbps") << "channel 6 was cut short";
    EXPECT_EQ(g3.rateCell[3]->text(), "38.011Mbps");
}

TEST_F(QamChannelGroupTest, TheAnnexMembersProbeTheModeBeforeEachStatusRead)
{
    QuickSilence();
    dev.onAny(FakeDevice::Silent());
    // A silent unit's requests may still be on their way when the page gives up.
    const Bytes probe = B({0x47, 0x0F});
    const auto arrived = [this](const Bytes& prefix, std::size_t n) {
        return dev.waitForRequestsWith(prefix, n, std::chrono::seconds(5));
    };
    auto d4a = Page(0x4A);
    d4a->RefreshQamStatus();
    // One refresh sends one probe for each of the three groups. The wait shows that three have
    // come; the count after it catches a surplus one already received.
    ASSERT_TRUE(arrived(probe, 3));
    EXPECT_EQ(Requests(probe).size(), 3u);
    d4a->ResetChannelGroup();
    ASSERT_TRUE(arrived(probe, 6));
    EXPECT_EQ(Requests(probe).size(), 6u);

    // The probe prefix carries no type code, so probes of the 0x4A page would count against the
    // 0x4F page if the record were kept.
    dev.clearReceived();
    auto d4f = Page(0x4F);
    d4f->RefreshQamStatus();
    const Bytes status = B({0x47, 0x4F, 0x06, 1});
    ASSERT_TRUE(arrived(status, 1));
    EXPECT_TRUE(Requests(probe).empty()) << "sent before the status read, so it would be here";
    EXPECT_EQ(Requests(status).size(), 1u);
}
