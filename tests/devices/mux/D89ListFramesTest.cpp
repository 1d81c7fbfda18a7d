// The ISDB-T remultiplexer's NIT list and local-time-offset list, each for
// one output, against the emulated unit and scripted ones.
#include "core/LocalTimeOffsetEntryCodec.h"
#include "devices/mux/IsdbMuxTransfers.h"
#include "devices/mux/TfmD89Nit.h"
#include "devices/mux/TfmLocal_time_offse_frame.h"
#include "frames/UnitAddress.h"
#include "platform/CatalogText.h"
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"
#include "support/TestWaits.h"
#include "support/emulator/IsdbMuxUnits.h"
#include "support/qt/DialogScript.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace vek::test {
namespace {

constexpr int kNitListSilentMs = 30;

std::vector<Bytes> NitListSent(const FakeDevice& dev)
{
    std::vector<Bytes> out;
    for (const auto& r : dev.received())
        out.push_back(r.bytes);
    return out;
}

QStringList NitRowTexts(const QTreeWidgetItem* item)
{
    QStringList texts;
    for (int c = 0; c < item->columnCount(); ++c)
        texts << item->text(c);
    return texts;
}

class D89NitFrameTest : public ::testing::Test {
protected:
    D89NitFrameTest()
    {
        nit.SetUnit(&address, 0);
        nit.timeoutMs = kAnsweredWaitMs;
    }
    HeadEndUnit unit{IsdbMuxUnit()};
    FixedUnitAddress address{unit.ip(), unit.port()};
    DialogScript dialogs;
    TfmD89Nit nit;
};

TEST_F(D89NitFrameTest, GetShowsTheOutputsNitAndSetWritesItBack)
{
    EXPECT_FALSE(nit.btnNit1Set->isEnabled());
    nit.btnNit1Get->click();
    EXPECT_EQ(nit.edtVersion_number->text(), "3");
    EXPECT_EQ(nit.edtNetwork_id->text(), "7FE1");
    EXPECT_TRUE(nit.chkNit_enable->isChecked());
    EXPECT_EQ(nit.edtNetworkName->text(), "ISDB-T");
    ASSERT_EQ(nit.lvNit->topLevelItemCount(), 2);
    EXPECT_EQ(NitRowTexts(nit.lvNit->topLevelItem(0)), (QStringList{"0x12", "0x7FE1", "DTV", "1", "15", "3 12"}));

    nit.edtNetworkName->setText("Renamed");
    nit.edtVersion_number->setText("4");
    delete nit.lvNit->topLevelItem(1);
    unit.device().clearReceived();
    nit.btnNit1Set->click();
    EXPECT_EQ(unit.device().receivedCount(), 22u);
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());

    const Bytes kept = [&] {
        Bytes joined;
        for (const Bytes& piece : NitListSent(unit.device()))
            joined.insert(joined.end(), piece.begin() + 12, piece.end());
        return joined;
    }();
    const auto block = DecodeIsdbNitBlock(kept);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->version, 4);
    EXPECT_EQ(block->networkName, "Renamed");
    ASSERT_EQ(block->entries.size(), 1u);
    EXPECT_EQ(block->entries[0].transportStreamId, 0x12);
}

TEST_F(D89NitFrameTest, AFailedGetKeepsTheRowsAndSaysSo)
{
    nit.btnNit1Get->click();
    unit.SetSilent(true);
    nit.timeoutMs = kNitListSilentMs;
    nit.btnNit1Get->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
    EXPECT_EQ(nit.lvNit->topLevelItemCount(), 2);
    EXPECT_EQ(nit.edtNetworkName->text(), "ISDB-T");
    EXPECT_TRUE(nit.chkNit_enable->isChecked());
}

TEST_F(D89NitFrameTest, AVersionThatIsNoNumberStopsSetBeforeAnythingIsSent)
{
    nit.btnNit1Get->click();
    unit.device().clearReceived();
    nit.edtVersion_number->setText("x");
    nit.btnNit1Set->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"'x' is not a valid integer value"});
    EXPECT_EQ(unit.device().receivedCount(), 0u);
}

// The version travels in one byte and the network id in two: a number beyond
// its field stops Set with a word, before anything is sent; the largest that
// fits goes out whole.
TEST_F(D89NitFrameTest, ANumberBeyondItsFieldStopsSetBeforeAnythingIsSent)
{
    nit.btnNit1Get->click();
    const QString version = "The version number is 0 to 255";
    const QString networkId = "The network id is 0 to FFFF";
    struct Case {
        QLineEdit* edit;
        const char* typed;
        QString refusal;  // empty: it fits
        int sent = 0;     // what goes out when it fits
    };
    const Case cases[] = {
        {nit.edtVersion_number, "256", version}, {nit.edtVersion_number, "300", version},
        {nit.edtVersion_number, "-1", version},  {nit.edtVersion_number, "255", {}, 255},
        {nit.edtNetwork_id, "12345", networkId}, {nit.edtNetwork_id, "10000", networkId},
        {nit.edtNetwork_id, "0x1FFFF", networkId}, {nit.edtNetwork_id, "FFFF", {}, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        nit.edtVersion_number->setText("3");
        nit.edtNetwork_id->setText("7FE1");
        c.edit->setText(c.typed);
        unit.device().clearReceived();
        const qsizetype shownBefore = dialogs.messageTexts().size();
        nit.btnNit1Set->click();
        if (!c.refusal.isEmpty()) {
            ASSERT_EQ(dialogs.messageTexts().size(), shownBefore + 1);
            EXPECT_EQ(dialogs.messageTexts().back(), c.refusal);
            EXPECT_EQ(unit.device().receivedCount(), 0u);
            continue;
        }
        EXPECT_EQ(dialogs.messageTexts().size(), shownBefore);
        Bytes sent;
        for (const Bytes& piece : NitListSent(unit.device()))
            sent.insert(sent.end(), piece.begin() + 12, piece.end());
        const auto block = DecodeIsdbNitBlock(sent);
        ASSERT_TRUE(block);
        EXPECT_EQ(c.edit == nit.edtVersion_number ? int(block->version) : int(block->networkId), c.sent);
    }
}

// The unit's NIT read and set untouched goes back as the unit keeps it: an
// enable byte other than 1 and a network name with bytes behind a zero
// inside it too. What the operator changes goes out as changed.
TEST_F(D89NitFrameTest, AnUntouchedNitGoesBackAsTheUnitKeepsIt)
{
    struct Case {
        const char* what;
        std::function<void(Bytes&)> edge;
        std::function<void()> operatorChange = [] {};
        std::function<void(Bytes&)> changed = [](Bytes&) {};  // from the unit's block to what goes out
    };
    const auto behindZero = [](Bytes& b) { b[4 + 7] = 'X'; b[4 + 99] = 'Y'; };  // "ISDB-T" 0 "X"
    const Case cases[] = {
        {"as the emulator keeps it", [](Bytes&) {}},
        {"NIT enable 2", [](Bytes& b) { b[0] = 2; }},
        {"bytes behind a zero in the name", behindZero},
        {"NIT enable 2, cleared", [](Bytes& b) { b[0] = 2; }, [this] { nit.chkNit_enable->setChecked(false); },
         [](Bytes& b) { b[0] = 0; }},
        {"bytes behind a zero in the name, renamed", behindZero, [this] { nit.edtNetworkName->setText("DTV"); },
         [](Bytes& b) { std::fill(b.begin() + 4, b.begin() + 104, 0); std::memcpy(&b[4], "DTV", 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes block = IsdbMuxNitBlock(0);
        c.edge(block);
        ASSERT_TRUE(WriteIsdbNitBlock(unit.ip(), unit.port(), kD89NitCommands, 0, block, kAnsweredWaitMs));
        nit.btnNit1Get->click();
        c.operatorChange();
        unit.device().clearReceived();
        nit.btnNit1Set->click();
        Bytes sent;
        for (const Bytes& piece : NitListSent(unit.device()))
            sent.insert(sent.end(), piece.begin() + 12, piece.end());
        c.changed(block);
        EXPECT_EQ(sent, block);
    }
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

TEST_F(D89NitFrameTest, SetWaitsForAGetAtTheCurrentAddress)
{
    nit.btnNit1Get->click();
    EXPECT_TRUE(nit.btnNit1Set->isEnabled());
    FakeDevice other;
    address.Set(other.ip(), other.port());
    nit.btnNit1SetClick();
    // The press's tell waits for its end: left pending, it would stand for
    // the next press's in whatever test comes next.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{CatalogText(MsgId::ParamsNotReadPressGet)});
    EXPECT_EQ(other.receivedCount(), 0u);
    nit.DropLastRead();
    EXPECT_FALSE(nit.btnNit1Set->isEnabled());
}

// The unit's NIT block is image: each read of it gets its bytes from the
// offset asked for.
void ServeNitBlock(FakeDevice& dev, const Bytes& image)
{
    dev.onPrefix({0x47, 0x89, 0x24}, [image](const Bytes& r) -> std::vector<FakeDevice::Reply> {
        const std::size_t offset = std::size_t(r[4] | r[5] << 8);
        Bytes reply(r.begin(), r.begin() + 12);
        for (std::size_t k = offset; k < offset + 200 && k < image.size(); ++k)
            reply.push_back(image[k]);
        return {{reply, {}, {}}};
    });
}

TEST_F(D89NitFrameTest, AddRefusesATwentyFirstRow)
{
    IsdbNitBlock full;
    full.entries.resize(kMaxIsdbNitEntries);
    const Bytes image = *EncodeIsdbNitBlock(full);
    FakeDevice dev;
    ServeNitBlock(dev, image);
    address.Set(dev.ip(), dev.port());
    nit.btnNit1Get->click();
    ASSERT_EQ(nit.lvNit->topLevelItemCount(), kMaxIsdbNitEntries);
    nit.btnQam_Add->click();  // no dialog opens
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"The list is full"});
    EXPECT_EQ(nit.lvNit->topLevelItemCount(), kMaxIsdbNitEntries);
}

// A unit whose NIT block is image: a Get, then an untouched Set. What the
// Set wrote, joined, or nothing.
Bytes UntouchedNitSet(TfmD89Nit& nit, FixedUnitAddress& address, const Bytes& image)
{
    FakeDevice dev;
    ServeNitBlock(dev, image);
    dev.onPrefix({0x47, 0x89, 0x25}, FakeDevice::EchoHead(12));
    address.Set(dev.ip(), dev.port());
    nit.btnNit1Get->click();
    dev.clearReceived();
    nit.btnNit1Set->click();
    Bytes sent;
    for (const Bytes& piece : NitListSent(dev))
        sent.insert(sent.end(), piece.begin() + 12, piece.end());
    return sent;
}

// The unit's enable byte and network name go back as it gave them while
// untouched: a flag of 2 is not 1, and a name in another table keeps the
// bytes behind the zero of its selector. Or the Set says why it sends nothing.
TEST_F(D89NitFrameTest, AnUntouchedSetWritesTheBlockAsTheUnitGaveIt)
{
    struct Case {
        const char* what;
        std::uint8_t enabled;
        Bytes name;
    };
    const Case cases[] = {
        {"a plain block (control)", 1, {'I', 'S', 'D', 'B', '-', 'T'}},
        {"an enable byte of 2", 2, {'I', 'S', 'D', 'B', '-', 'T'}},
        {"a name behind the selector 10 00 05", 1, {0x10, 0x00, 0x05, 0xBD, 0xDE, 0xD2, 0xDE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IsdbNitBlock block;
        block.version = 3;
        block.networkId = 0x7FE1;
        block.entries.resize(1);
        std::memcpy(block.entries[0].tsName, "DTV", 3);
        Bytes image = *EncodeIsdbNitBlock(block);
        image[0] = c.enabled;
        std::copy(c.name.begin(), c.name.end(), image.begin() + 4);
        const std::size_t toldBefore = std::size_t(dialogs.messageTexts().size());
        const Bytes sent = UntouchedNitSet(nit, address, image);
        if (sent.empty()) {
            EXPECT_GT(std::size_t(dialogs.messageTexts().size()), toldBefore) << "nothing sent, and nothing said";
            continue;
        }
        EXPECT_EQ(sent, image);
    }
}

// A unit answering entry i of output 0 (country "JPN" for the first, "BRA"
// for the others) with the count `countSaid`[i]; no entry past the list, and
// no reply from index `answered` on.
FakeDevice::Responder LocalTimeUnitSaying(std::vector<int> countSaid, int answered)
{
    return [countSaid, answered](const Bytes& r) -> std::vector<FakeDevice::Reply> {
        const std::size_t i = r[4];
        if (int(i) >= answered)
            return {};
        Bytes reply(r.begin(), r.begin() + 5);
        if (i >= countSaid.size()) {
            reply[4] = 0xFF;
            return {{reply, {}, {}}};
        }
        LocalTimeOffsetEntry entry;
        std::memcpy(entry.countryCode, i == 0 ? "JPN" : "BRA", 3);
        const auto bytes = EncodeLocalTimeOffsetEntry(entry);
        reply.push_back(std::uint8_t(countSaid[i]));
        reply.insert(reply.end(), bytes.begin(), bytes.end());
        return {{reply, {}, {}}};
    };
}

// A unit holding `count` entries; `answered` indexes get a reply.
FakeDevice::Responder ScriptedLocalTimeUnit(int count, int answered)
{
    return LocalTimeUnitSaying(std::vector<int>(std::size_t(count), count), answered);
}

class LocalTimeFrameTest : public ::testing::Test {
protected:
    LocalTimeFrameTest()
    {
        frame.SetUnit(&address, 0);
        frame.timeoutMs = kAnsweredWaitMs;
    }
    FakeDevice dev;
    FixedUnitAddress address{dev.ip(), dev.port()};
    DialogScript dialogs;
    TfmLocal_time_offse_frame frame;
};

TEST_F(LocalTimeFrameTest, GetAsksEachEntryTheUnitHolds)
{
    struct Case {
        int count;
        std::size_t requests;
        QStringList rows;
    };
    const std::vector<Case> cases = {
        {3, 3, {"JAPAN", "BRAZIL", "BRAZIL"}},
        {0, 1, {}},  // FF at index 0: an empty list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        dev.clearRules();
        dev.clearReceived();
        dev.onPrefix({0x47, 0x89, 0x2C, 0x00}, ScriptedLocalTimeUnit(c.count, 100));
        frame.btnNit1Get->click();
        const auto sent = NitListSent(dev);
        ASSERT_EQ(sent.size(), c.requests);
        for (std::size_t i = 0; i < sent.size(); ++i)
            EXPECT_EQ(sent[i], (Bytes{0x47, 0x89, 0x2C, 0x00, std::uint8_t(i)}));
        QStringList rows;
        for (int i = 0; i < frame.lvNit->topLevelItemCount(); ++i)
            rows << frame.lvNit->topLevelItem(i)->text(0);
        EXPECT_EQ(rows, c.rows);
    }
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

TEST_F(LocalTimeFrameTest, AListCutShortKeepsTheRowsAndSaysSo)
{
    dev.onPrefix({0x47, 0x89, 0x2C, 0x00}, ScriptedLocalTimeUnit(3, 100));
    frame.btnNit1Get->click();
    dev.clearRules();
    dev.onPrefix({0x47, 0x89, 0x2C, 0x00}, ScriptedLocalTimeUnit(2, 1));  // index 1 goes unanswered
    frame.timeoutMs = kNitListSilentMs;
    frame.btnNit1Get->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"getting failure"});
    EXPECT_EQ(frame.lvNit->topLevelItemCount(), 3);
}

// Each reply gives the count of the list: replies that disagree, or an entry
// the count leaves out, are no list of the unit's.
TEST_F(LocalTimeFrameTest, RepliesThatDisagreeOnTheCountAreAFailedRead)
{
    struct Case {
        const char* what;
        std::vector<int> countSaid;  // per index; past its end the unit has no entry
        QStringList told;
    };
    const QStringList failed{"getting failure"};
    const Case cases[] = {
        {"each says 3", {3, 3, 3}, {}},
        {"the second says 2", {3, 2, 2}, failed},
        {"the second says 4", {3, 4, 4, 4}, failed},
        {"an entry with the count 0", {0}, failed},
        {"no second entry where 3 were said", {3}, failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dev.clearRules();
        dev.onPrefix({0x47, 0x89, 0x2C, 0x00}, LocalTimeUnitSaying(c.countSaid, 100));
        const qsizetype before = dialogs.messageTexts().size();
        frame.btnNit1Get->click();
        EXPECT_EQ(dialogs.messageTexts().mid(before), c.told);
        EXPECT_EQ(frame.lvNit->topLevelItemCount(), 3) << "the rows of the last good read stay";
    }
}

TEST_F(LocalTimeFrameTest, SetOnAUnitNotReadSaysSoAndSendsNothing)
{
    dev.onPrefix({0x47, 0x89, 0x2C, 0x00}, ScriptedLocalTimeUnit(2, 100));
    frame.btnNit1Get->click();
    FakeDevice other;
    address.Set(other.ip(), other.port());
    frame.btnNit1SetClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{CatalogText(MsgId::ParamsNotReadPressGet)});
    EXPECT_EQ(other.receivedCount(), 0u);
}

TEST_F(LocalTimeFrameTest, SetSendsEachRowOrOneZeroedRequestForAnEmptyList)
{
    dev.onPrefix({0x47, 0x89, 0x2C, 0x00}, ScriptedLocalTimeUnit(2, 100));
    dev.onPrefix({0x47, 0x89, 0x2D}, FakeDevice::EchoHead(6));
    frame.btnNit1Get->click();
    dev.clearReceived();
    frame.btnNit1Set->click();
    auto sent = NitListSent(dev);
    ASSERT_EQ(sent.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(sent[i].size(), 490u);
        EXPECT_EQ(Bytes(sent[i].begin(), sent[i].begin() + 9), (Bytes{0x47, 0x89, 0x2D, 0x00, std::uint8_t(i), 0x02,
                                                                       std::uint8_t(i ? 'B' : 'J'),
                                                                       std::uint8_t(i ? 'R' : 'P'),
                                                                       std::uint8_t(i ? 'A' : 'N')}));
    }

    frame.btnClear->click();
    dev.clearReceived();
    frame.btnNit1Set->click();
    sent = NitListSent(dev);
    ASSERT_EQ(sent.size(), 1u);
    Bytes cleared{0x47, 0x89, 0x2D, 0x00, 0x00, 0x00};
    cleared.resize(490, 0);
    EXPECT_EQ(sent[0], cleared);
}

}  // namespace
}  // namespace vek::test
