/*
 * Drives a card's bitrate monitor against a scripted unit: a test chooses direction and channel,
 * takes samples and looks at the chart lines and labels. Rates arrive as big-endian words in
 * kbit/s and are shown in Mbps, so 74565 becomes 74.565. A sample without a usable reply still
 * adds a point, at -100, while the labels keep their last text.
 */
#include "devices/ipqam/CardBitrateMonitor.h"

#include "CardSubPageFixture.h"
#include "widgets/LineChart.h"

#include <QComboBox>
#include <QLabel>

using namespace vek;
using namespace vek::test;

namespace {

class CardBitrateMonitorTest : public CardSubPageTest {
protected:
    // Bind comes before InitDirection, which leaves INPUT and the first channel selected. The
    // context points to the fixture's device, so the monitor must not outlive the test.
    std::unique_ptr<CardBitrateMonitor> Monitor(int typeCode)
    {
        auto monitor = std::make_unique<CardBitrateMonitor>(IpqamMemberOf(typeCode), nullptr);
        monitor->Bind(Context(typeCode));
        monitor->InitDirection();
        return monitor;
    }
    // The text must match an item exactly: findText gives -1 for an unknown one, and that index
    // clears the selection.
    static void Choose(QComboBox* combo, const QString& text) { combo->setCurrentIndex(combo->findText(text)); }
    // Both lines must hold a point, as the index is count() - 1. For an input the pair is total,
    // then effective rate.
    static std::pair<double, double> Newest(const CardBitrateMonitor& m)
    {
        return {m.Series1->at(m.Series1->count() - 1).y(), m.Series2->at(m.Series2->count() - 1).y()};
    }
};

// Input status records (28 bytes) whose record n has valid n x 1000 and total n x 2000 kbit/s.
Bytes InputStatus(int first, int count)
{
    Bytes out;
    // Seven words make one record, with the valid rate at byte 16 and the total at byte 20. Record
    // 12 carries 12000 and 24000, shown as 12 and 24 Mbps.
    for (int n = first; n < first + count; ++n)
        out = Cat(out, Words({1, 1, 0, 0, static_cast<std::uint32_t>(n * 1000), static_cast<std::uint32_t>(n * 2000), 0}));
    return out;
}

}  // namespace

TEST_F(CardBitrateMonitorTest, ChannelItemsFollowTheMemberAndDirection)
{
    struct Case {
        int type;
        int inputs;
        QString lastInput;
        QStringList outputs;
        std::vector<int> outputValues;
    };
    // An output value is group x 256 + channel: DA02_CH03 is 0x203. Type 0x90 numbers its names
    // straight through but has groups of four, so CH06 is 0x202, while 0x4F keeps all eight in
    // group 1.
    const Case cases[] = {
        {0x86, 14, "IN14", {"DA01_CH01", "DA01_CH02", "DA01_CH03", "DA01_CH04", "DA02_CH01", "DA02_CH02", "DA02_CH03",
                            "DA02_CH04", "DA03_CH01", "DA03_CH02", "DA03_CH03", "DA03_CH04"},
         {0x101, 0x102, 0x103, 0x104, 0x201, 0x202, 0x203, 0x204, 0x301, 0x302, 0x303, 0x304}},
        {0x90, 10, "IN10", {"CH01", "CH02", "CH03", "CH04", "CH05", "CH06", "CH07", "CH08"},
         {0x101, 0x102, 0x103, 0x104, 0x201, 0x202, 0x203, 0x204}},
        {0x91, 12, "IN12", {"CH01", "CH02", "CH03", "CH04"}, {0x101, 0x102, 0x103, 0x104}},
        {0x4D, 8, "IN08", {"OUT01", "OUT02"}, {0x101, 0x102}},
        {0x4F, 256, "IN256", {"CH01", "CH02", "CH03", "CH04", "CH05", "CH06", "CH07", "CH08"},
         {0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107, 0x108}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto m = Monitor(c.type);
        EXPECT_EQ(m->cbDirection->currentText(), "INPUT");
        EXPECT_EQ(m->Direction(), 0);
        ASSERT_EQ(m->cbCh->count(), c.inputs);
        EXPECT_EQ(m->cbCh->currentText(), "IN01");
        EXPECT_EQ(m->cbCh->itemText(c.inputs - 1), c.lastInput);
        // Changing the direction must by itself refill the channel list; no other call is made
        // before the items are read.
        Choose(m->cbDirection, "OUTPUT");
        EXPECT_EQ(m->Direction(), 1);
        QStringList texts;
        std::vector<int> values;
        for (int i = 0; i < m->cbCh->count(); ++i) {
            texts << m->cbCh->itemText(i);
            values.push_back(m->cbCh->itemData(i).toInt());
        }
        EXPECT_EQ(texts, c.outputs);
        EXPECT_EQ(values, c.outputValues);
    }
}

TEST_F(CardBitrateMonitorTest, ASilentUnitPlotsGapsBelowTheAxisAndKeepsTheLabels)
{
    // Each of the three samples waits for an answer that never comes, so the cap keeps the test
    // short.
    QuickSilence();
    dev.onAny(FakeDevice::Silent());
    auto m = Monitor(0x4A);
    m->Label1->setText("before");
    for (int tick = 0; tick < 3; ++tick)
        m->AddSample();
    EXPECT_EQ(m->Series1->count(), CardBitrateMonitor::kPoints);
    EXPECT_EQ(m->Series2->count(), CardBitrateMonitor::kPoints);
    EXPECT_EQ(Newest(*m), std::make_pair(-100.0, -100.0)) << "no invented readings";
    // The number of points stays fixed while the window moves: from 0 to 24 at the start, three
    // ticks take it to 3 to 27.
    EXPECT_EQ(m->Series1->at(m->Series1->count() - 1).x(), 27.0);
    EXPECT_EQ(m->Series1->at(0).x(), 3.0);
    EXPECT_EQ(m->Label1->text(), "before");
}

TEST_F(CardBitrateMonitorTest, AnOutputChannelIsReadAtItsGroupAndChannel)
{
    struct Case {
        int type;
        QString item;
        std::size_t rateOffset;  // behind the echo
        bool label2Shown;
    };
    // The offsets follow 8 + 64 x (group - 1) + 16 x (channel - 1). DA02_CH03 gives 8 + 64 + 32 =
    // 104, OUT02 gives 8 + 16 = 24, and CH06 of 0x90, being group 2 channel 2, gives 8 + 64 + 16 =
    // 88.
    const Case cases[] = {
        {0x86, "DA02_CH03", 104, true},
        {0x4D, "OUT02", 24, false},
        {0x90, "CH06", 88, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        dev.clearRules();
        // Room for three groups of 64 bytes. All other rates stay zero, so reading a wrong channel
        // cannot yield the expected value.
        Bytes payload(192, 0);
        payload[c.rateOffset + 1] = 0x01;  // 0x00012345 = 74565 kbit/s
        payload[c.rateOffset + 2] = 0x23;
        payload[c.rateOffset + 3] = 0x45;
        dev.onPrefix(B({0x47, static_cast<std::uint8_t>(c.type), 0x06, 1}), FakeDevice::EchoHead(4, payload));
        auto m = Monitor(c.type);
        Choose(m->cbDirection, "OUTPUT");
        Choose(m->cbCh, c.item);
        m->AddSample();
        // An output has one rate, drawn on the second line but told in the first label; the first
        // line gets a gap.
        EXPECT_EQ(Newest(*m), std::make_pair(-100.0, 74.565));
        EXPECT_EQ(m->Label1->text(), "Effective bit rate:74.565000 Mbps");
        // The monitor is never shown, so isVisible() would be false in every case; isHidden()
        // tells whether the label itself was hidden.
        EXPECT_EQ(!m->Label2->isHidden(), c.label2Shown);
    }
}

TEST_F(CardBitrateMonitorTest, AnInputIsReadFromItsStatusRecord)
{
    dev.onPrefix(B({0x47, 0x91, 0x05, 1}), FakeDevice::EchoHead(4, InputStatus(1, 12)));
    auto m = Monitor(0x91);
    Choose(m->cbCh, "IN12");
    m->AddSample();
    EXPECT_EQ(Newest(*m), std::make_pair(24.0, 12.0));
    EXPECT_EQ(m->Label1->text(), "Total bit rate:24.000000 Mbps");
    EXPECT_EQ(m->Label2->text(), "Effective bit rate:12.000000 Mbps");

    // A reply that stops inside the record is no reading.
    dev.onPrefix(B({0x47, 0x91, 0x05, 1}), FakeDevice::EchoHead(4, InputStatus(1, 11)));
    // Eleven records end at byte 308, just where record 12 would begin, so IN12 has no data. The
    // lines get a gap while the label keeps the previous reading.
    m->AddSample();
    EXPECT_EQ(Newest(*m), std::make_pair(-100.0, -100.0));
    EXPECT_EQ(m->Label1->text(), "Total bit rate:24.000000 Mbps");
}

TEST_F(CardBitrateMonitorTest, The4FReadsInput256FromTheChunkedListStatus)
{
    // Echoes five bytes, the last being the number of the first record wanted, and adds 16 records
    // from there. Record 256 is thus served by a request starting at 241, which still fits the
    // single byte.
    dev.onPrefix(B({0x47, 0x4F, 0x2D, 1}), [](const Bytes& request) {
        return std::vector<FakeDevice::Reply>{{Cat(Bytes(request.begin(), request.begin() + 5), InputStatus(request[4], 16)), {}, {}}};
    });
    auto m = Monitor(0x4F);
    Choose(m->cbCh, "IN256");
    m->AddSample();
    EXPECT_EQ(Newest(*m), std::make_pair(512.0, 256.0)) << "above the axis; the labels tell the value";
}

TEST_F(CardBitrateMonitorTest, AnotherChannelContinuesTheLinesAnotherDirectionClearsThem)
{
    dev.onPrefix(B({0x47, 0x4A, 0x05, 1}), FakeDevice::EchoHead(4, InputStatus(1, 12)));
    auto m = Monitor(0x4A);
    m->AddSample();
    Choose(m->cbCh, "IN03");
    m->AddSample();
    // Each sample moves the older points one place left: IN01's 1.0 is now at 23 and IN03's 3.0 at
    // 24.
    EXPECT_EQ(m->Series2->at(23).y(), 1.0);
    EXPECT_EQ(m->Series2->at(24).y(), 3.0);

    Choose(m->cbDirection, "OUTPUT");
    EXPECT_EQ(m->Series2->count(), CardBitrateMonitor::kPoints);
    EXPECT_EQ(m->Series2->at(24).y(), -100.0);
    EXPECT_EQ(m->cbCh->currentText(), "CH01");
    // This sample moves the time axis on, so the checks below show that InitDirection resets the x
    // values as well as the rates.
    m->AddSample();
    m->InitDirection();
    EXPECT_EQ(m->cbDirection->currentText(), "INPUT");
    EXPECT_EQ(Newest(*m), std::make_pair(-100.0, -100.0));
    EXPECT_EQ(m->Series1->at(24).x(), 24.0);
}
