// The teletext multiplexer page against its emulated unit: the program trees
// in the three list formats, routing, program editing and the remote settings.
#include "pages/TfmTeleMuxPage.h"

#include "core/PageTimeouts.h"
#include "core/ProgramListCodecs.h"
#include "pages/TeleMuxSettingsSheet.h"
#include "pages/TfmSparePrg.h"
#include "pages/TfmSparePrgItem.h"
#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/WaitPainting.h"
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/TeleTextMuxUnits.h"
#include "support/qt/DialogScript.h"
#include "support/qt/RunUntilClosed.h"
#include "widgets/ItemData.h"
#include "widgets/dialogs/TAboutBox13.h"

#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace vek;
using namespace vek::test;

namespace {

constexpr int kTeleSilentWaitMs = 300;

class TeleHost : public TMainPageHost {
public:
    SelectedNode SelectedUnit() const override { return node; }
    bool SelectedOnline() const override { return online; }
    void RunTimer(MainTimer, TMainPage&, bool) override {}
    std::optional<std::uint32_t> TeleTextIdentityWord() const override { return word; }
    void SetTeleTextProbeAllowed(bool allowed) override { probeAllowed.push_back(allowed); }
    void ShowDevVersion() override { ++versionQueries; }

    SelectedNode node;
    bool online = true;
    int versionQueries = 0;
    std::optional<std::uint32_t> word;
    std::vector<bool> probeAllowed;
};

QStringList TeleChildTexts(const QTreeWidgetItem* node)
{
    QStringList out;
    for (int i = 0; node && i < node->childCount(); ++i)
        out << node->child(i)->text(0);
    return out;
}

class TeleMuxPageTest : public ::testing::Test {
protected:
    TeleMuxPageTest()
    {
        RunningPageTimeouts().out2TextMuxTimeoutMs = kAnsweredWaitMs;
        page.SetHost(&host);
        page.SetTimings({kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, 100, 1, 10});
        page.LoadCaptions();
    }

    // Selecting the unit: its identity word, then the reset and the page-open read.
    void open(HeadEndUnit& u, std::optional<std::uint32_t> word)
    {
        host.node = {true, 12, u.ip(), u.port()};
        selection.selectUnit(12, u.ip(), u.port());
        host.word = word;
        page.RunHook(PageHook::ReadTeleTextIdentity, {});
        page.RunHook(PageHook::ResetTeleMuxPage, {});
    }
    void open(std::uint32_t format)
    {
        {
            std::lock_guard lock(state->mutex);
            state->format = format;
        }
        open(unit, format);
    }
    static QTreeWidgetItem* node(QTreeWidget* tree, int channel, int program = -1)
    {
        QTreeWidgetItem* n = tree->topLevelItem(0)->child(channel - 1);
        return program < 0 ? n : n->child(program);
    }
    void inputChannel(int channel)
    {
        page.TreeView8->setCurrentItem(node(page.TreeView8, channel));
        dialogs.answerModal(RunUntilClosed);
        page.BitBtn58->click();
    }
    std::vector<Bytes> sent(const Bytes& head)
    {
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            if (StartsWith(r.bytes, head))
                out.push_back(r.bytes);
        return out;
    }
    // Datagrams that await no answer may still be on their way.
    bool arrived(const Bytes& prefix) { return unit.device().waitForRequestsWith(prefix, 1, std::chrono::milliseconds(kAnsweredWaitMs)); }
    void silence(Bytes prefix)
    {
        std::lock_guard lock(state->mutex);
        state->silentPrefixes.insert(std::move(prefix));
    }

    std::shared_ptr<TeleTextMuxState> state = TeleTextMuxState::Plausible(2);
    HeadEndUnit unit{TeleTextMuxUnit(state)};
    SelectionDouble selection;
    TeleHost host;
    DialogScript dialogs;
    std::vector<int> pauses;
    WaitPaintingScope noPause{[this](int ms) { pauses.push_back(ms); }};
    TfmTeleMuxPage page;
};

TEST_F(TeleMuxPageTest, EachListFormatFillsBothTreesWithItsRequests)
{
    struct Case {
        std::uint32_t format;
        Bytes inputRequest;
        Bytes outputRequest;
        bool provider;  // the format carries A5
    };
    const Case cases[] = {
        {0, {0x47, 0x43, 0x03, 0x02}, {0x47, 0x43, 0x08, 0x01, 0x00}, false},
        {1, {0x47, 0x43, 0x03, 0x02, 0x00}, {0x47, 0x43, 0x08, 0x01, 0x00}, false},
        {2, {0x47, 0x43, 0x03, 0x02, 0x00}, {0x47, 0x43, 0x08, 0x01, 0x00}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format));
        unit.device().clearReceived();
        host.versionQueries = 0;
        open(c.format);
        EXPECT_EQ(page.TeleTableFormat(), c.format);
        EXPECT_EQ(host.versionQueries, 1);
        // The page-open read takes the newest form whatever the format.
        EXPECT_EQ(sent({0x47, 0x43, 0x23}).size(), 8u);
        EXPECT_EQ(node(page.TreeView8, 3)->text(0), "CH3 Program Count6");
        EXPECT_EQ(NodeImage(node(page.TreeView8, 1, 0)), 4);
        EXPECT_EQ(NodeImage(node(page.TreeView8, 1, 1)), 6);
        EXPECT_EQ(node(page.TreeView9, 1)->text(0), "CH1 Program Count1");
        EXPECT_EQ(node(page.TreeView9, 1, 0)->text(0), "Program 1 News");
        EXPECT_EQ(node(page.TreeView9, 2)->text(0), "CH2 Program Count0");
        EXPECT_EQ(sent(c.outputRequest).size(), 1u);
        EXPECT_EQ(page.lvOutCa->topLevelItemCount(), 1);

        unit.device().clearReceived();
        inputChannel(2);
        ASSERT_EQ(sent({0x47, 0x43, 0x03}).size(), 1u);
        EXPECT_EQ(sent({0x47, 0x43, 0x03})[0], c.inputRequest);
        EXPECT_EQ(node(page.TreeView8, 2)->text(0), "CH2 Program Count3");
        EXPECT_EQ(TeleChildTexts(node(page.TreeView8, 2, 0)).contains("service provider: Tele"), c.provider);
        EXPECT_EQ(host.probeAllowed, (std::vector<bool>{false, true}));
        host.probeAllowed.clear();
    }
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(TeleMuxPageTest, AFailedInputReadSaysSoKeepsTheChannelAndLetsTheMonitorBack)
{
    for (std::uint32_t format : {1u, 2u}) {
        SCOPED_TRACE("format " + std::to_string(format));
        open(format);
        inputChannel(3);
        ASSERT_EQ(node(page.TreeView8, 3)->childCount(), 6);
        silence({0x47, 0x43, 0x03});
        RunningPageTimeouts().out2TextMuxTimeoutMs = kTeleSilentWaitMs;
        host.probeAllowed.clear();
        const qsizetype before = dialogs.messageTexts().size();
        inputChannel(3);
        ASSERT_EQ(dialogs.messageTexts().size(), before + 1);
        EXPECT_TRUE(dialogs.messageTexts().back().contains("CH3 could not be read"));
        EXPECT_EQ(node(page.TreeView8, 3)->childCount(), 6);
        EXPECT_EQ(page.InputTable(3).programCount, 6u);
        EXPECT_EQ(host.probeAllowed, (std::vector<bool>{false, true}));
        std::lock_guard lock(state->mutex);
        state->silentPrefixes.clear();
        RunningPageTimeouts().out2TextMuxTimeoutMs = kAnsweredWaitMs;
    }
}

TEST_F(TeleMuxPageTest, AnOutputListOfThreeDatagramsIsReadWhole)
{
    {
        std::lock_guard lock(state->mutex);
        for (int i = 0; i < 80; ++i) {
            state->channels[3].push_back(TeleTextMuxState::Program(("Many-" + std::to_string(i)).c_str(),
                                                                   std::uint16_t(0x400 + 4 * i), std::uint16_t(i + 1)));
            state->Routed(4, i) = 1;
        }
    }
    open(2);
    EXPECT_EQ(node(page.TreeView9, 4)->text(0), "CH4 Program Count80");
    EXPECT_EQ(node(page.TreeView9, 4, 79)->text(0), "Program 80 Many-79");
    EXPECT_EQ(page.OutputTable(4).programs[79].pmtPid, 0x400 + 4 * 79);
}

TEST_F(TeleMuxPageTest, SelectAndDeleteSendTheRouteTableOfTheFormatAndTheNotice)
{
    struct Case {
        std::uint32_t format;
        std::size_t length;
        std::size_t slotCount;
        std::size_t head;
    };
    const Case cases[] = {{0, 259, 32, 3}, {1, 1029, 128, 5}, {2, 1029, 128, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format));
        {
            std::lock_guard lock(state->mutex);
            state->route = {};
            state->Routed(1, 0) = 1;
        }
        open(c.format);
        unit.device().clearReceived();
        pauses.clear();
        page.TreeView8->setCurrentItem(node(page.TreeView8, 3, 5));
        page.BitBtn57->click();

        const auto routes = sent({0x47, 0x43, 0x06});
        ASSERT_EQ(routes.size(), 1u);
        ASSERT_EQ(routes[0].size(), c.length);
        if (c.head == 5) {
            EXPECT_EQ((Bytes{routes[0][3], routes[0][4]}), (Bytes{0x08, 0x80}));
        }
        EXPECT_EQ(routes[0][c.head + 2 * c.slotCount + 5], 1);  // program 5 of channel 3
        EXPECT_EQ(routes[0][c.head + 0], 1);                // channel 1's routed program stays
        EXPECT_EQ(std::count(routes[0].begin() + std::ptrdiff_t(c.head), routes[0].end(), 1), 2);
        EXPECT_EQ(sent({0x47, 0x43, 0x08, 0x03, 0x01}).size(), 1u);
        EXPECT_EQ(pauses, std::vector<int>{100});
        ASSERT_TRUE(arrived({0x43, 0x1A}));
        EXPECT_EQ(sent({0x43, 0x1A}), (std::vector<Bytes>{{0x43, 0x1A, 0x03, 0x00, 0x05}}));
        EXPECT_EQ(NodeImage(node(page.TreeView8, 3, 5)), 4);
        EXPECT_EQ(node(page.TreeView9, 3)->text(0), "CH3 Program Count1");
        // The last program of the channel: its previous sibling is selected next.
        EXPECT_EQ(page.TreeView8->currentItem(), node(page.TreeView8, 3, 4));

        unit.device().clearReceived();
        page.TreeView9->setCurrentItem(node(page.TreeView9, 3, 0));
        page.BitBtn60->click();
        ASSERT_EQ(sent({0x47, 0x43, 0x06}).size(), 1u);
        EXPECT_EQ(sent({0x47, 0x43, 0x06})[0][c.head + 2 * c.slotCount + 5], 0);
        ASSERT_TRUE(arrived({0x43, 0x1B}));
        EXPECT_EQ(sent({0x43, 0x1B}), (std::vector<Bytes>{{0x43, 0x1B, 0x03, 0x00, 0x05}}));
        EXPECT_EQ(NodeImage(node(page.TreeView8, 3, 5)), 6);
        EXPECT_EQ(node(page.TreeView9, 3)->childCount(), 0);
    }
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(TeleMuxPageTest, RoutesThatCannotBeSentAreRefusedWithoutATrace)
{
    struct Case {
        const char* what;
        std::optional<std::uint32_t> word;  // what the selection read
        bool identityAnswers;
        int program;
        const char* message;
    };
    {
        std::lock_guard lock(state->mutex);
        state->format = 0;
        for (int i = 0; i < 30; ++i)
            state->channels[2].push_back(TeleTextMuxState::Program("More", std::uint16_t(0x800 + 4 * i), 0x99));
    }
    const Case cases[] = {
        {"no format read from this unit", std::nullopt, false, 5, "format of this unit is not known"},
        {"beyond the 32 slots of format 0", 0u, true, 32, "first 32 programs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard lock(state->mutex);
            state->identitySilent = !c.identityAnswers;
        }
        HeadEndUnit other{TeleTextMuxUnit(state), "127.0.0.2"};  // a unit of its own: no format kept
        open(other, c.word);
        other.device().clearReceived();
        page.TreeView8->setCurrentItem(node(page.TreeView8, 3, c.program));
        const int image = NodeImage(node(page.TreeView8, 3, c.program));
        page.BitBtn57->click();
        ASSERT_FALSE(dialogs.messageTexts().isEmpty());
        EXPECT_TRUE(dialogs.messageTexts().back().contains(c.message)) << dialogs.messageTexts().back().toStdString();
        EXPECT_EQ(NodeImage(node(page.TreeView8, 3, c.program)), image);
        for (const auto& r : other.device().received())
            EXPECT_FALSE(StartsWith(r.bytes, {0x47, 0x43, 0x06}) || StartsWith(r.bytes, {0x43}));
    }
}

TEST_F(TeleMuxPageTest, AFailedIdentityReadKeepsTheFormatOfTheSameUnit)
{
    open(1);
    {
        std::lock_guard lock(state->mutex);
        state->identitySilent = true;
    }
    page.RunHook(PageHook::ReadTeleTextIdentity, {});  // the selection's read: nothing came
    host.word.reset();
    page.RunHook(PageHook::ReadTeleTextIdentity, {});
    page.BitBtn61Click();
    EXPECT_EQ(page.TeleTableFormat(), 1u);
    unit.device().clearReceived();
    page.TreeView8->setCurrentItem(node(page.TreeView8, 2, 1));
    page.BitBtn57->click();
    ASSERT_EQ(sent({0x47, 0x43, 0x06}).size(), 1u);
    EXPECT_EQ(sent({0x47, 0x43, 0x06})[0].size(), 1029u);
}

TEST_F(TeleMuxPageTest, ARouteChangeWithoutReplyRestoresTheImageAndSaysSo)
{
    open(2);
    page.SetTimings({kAnsweredWaitMs, kAnsweredWaitMs, kTeleSilentWaitMs, 100, 1, 10});
    silence({0x47, 0x43, 0x06});
    unit.device().clearReceived();
    page.TreeView8->setCurrentItem(node(page.TreeView8, 2, 1));
    page.BitBtn57->click();
    EXPECT_EQ(NodeImage(node(page.TreeView8, 2, 1)), 6);
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts()[0].contains("did not answer"));
    EXPECT_TRUE(sent({0x47, 0x43, 0x08}).empty()) << "nothing re-read";
    EXPECT_TRUE(arrived({0x43, 0x1A})) << "the notice goes out after every attempt";

    // Delete: the input node goes back to routed.
    page.TreeView9->setCurrentItem(node(page.TreeView9, 1, 0));
    page.BitBtn60->click();
    EXPECT_EQ(NodeImage(node(page.TreeView8, 1, 0)), 4);
    EXPECT_EQ(NodeImage(node(page.TreeView9, 1, 0)), 0);
}

// A read of the output or input lists that stopped at a silent channel read
// none of the channels behind it either: channel 3's programs still show,
// but a press on one sends nothing and says why until a whole read came.
TEST_F(TeleMuxPageTest, AListReadThatStoppedLeavesEveryChannelBehindItUnread)
{
    struct Case {
        const char* what;
        Bytes silent;  // empty: every channel answers
        bool input;    // Select on an input program, else Edit of an output program
    };
    const Case cases[] = {
        {"output read stopped at channel 2, Edit", {0x47, 0x43, 0x08, 0x02}, false},
        {"input read stopped at channel 2, Select", {0x47, 0x43, 0x23, 0x02}, true},
        {"whole output read, Edit", {}, false},
        {"whole input read, Select", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard lock(state->mutex);
            state->route = {};
            state->Routed(3, 1) = 1;
            state->programWrites.clear();
        }
        open(2);
        if (!c.silent.empty())
            silence(c.silent);
        page.SetTimings({kTeleSilentWaitMs, kTeleSilentWaitMs, kAnsweredWaitMs, 100, 1, 10});
        if (c.input)
            page.RunHook(PageHook::ReadTeleMuxInputs, {});
        else
            page.BitBtn61->click();
        page.SetTimings({kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, 100, 1, 10});
        {
            std::lock_guard lock(state->mutex);
            state->silentPrefixes.clear();
        }
        unit.device().clearReceived();
        const std::size_t told = dialogs.messages().size();
        QTreeWidgetItem* program = c.input ? node(page.TreeView8, 3, 1) : node(page.TreeView9, 3, 0);
        ASSERT_NE(program, nullptr) << "channel 3's programs still show";
        (c.input ? page.TreeView8 : page.TreeView9)->setCurrentItem(program);
        if (!c.input && c.silent.empty())
            dialogs.answerModal([](QDialog&) { return int(QDialog::Accepted); });
        (c.input ? page.BitBtn57 : page.BitBtn59)->click();

        const Bytes write = c.input ? Bytes{0x47, 0x43, 0x06} : Bytes{0x47, 0x43, 0x07};
        if (!c.silent.empty()) {
            EXPECT_TRUE(sent(write).empty());
            EXPECT_EQ(dialogs.messageTexts().mid(qsizetype(told)), QStringList{CatalogText(MsgId::ProgramRecordNotRead)});
            continue;
        }
        EXPECT_TRUE(arrived(write));
        EXPECT_EQ(dialogs.messages().size(), told);
    }
}

TEST_F(TeleMuxPageTest, EditSendsTheProgramTlvOfTheFormat)
{
    for (std::uint32_t format : {1u, 2u}) {
        SCOPED_TRACE("format " + std::to_string(format));
        open(format);
        unit.device().clearReceived();
        page.TreeView9->setCurrentItem(node(page.TreeView9, 1, 0));
        dialogs.answerModal([](QDialog& d) {
            auto& box = dynamic_cast<TAboutBox13&>(d);
            std::vector<ProgramInfoRow> rows = box.Rows();
            rows[2].value = "0123";  // PMT PID
            box.SetRows(rows);
            return int(QDialog::Accepted);
        });
        page.BitBtn59->click();
        std::vector<Bytes> writes;
        {
            std::lock_guard lock(state->mutex);
            writes = state->programWrites;
            state->programWrites.clear();
        }
        ASSERT_EQ(writes.size(), 1u);
        const Bytes& w = writes[0];
        ASSERT_GE(w.size(), 8u);
        const std::size_t length = std::size_t(w[4] << 8 | w[5]);
        EXPECT_EQ(w.size(), length + 6);
        EXPECT_EQ((Bytes{w[0], w[1], w[2], w[3], w[6], w[7]}), (Bytes{0x47, 0x43, 0x07, 0x01, 0x00, 0x01}));
        ProgramTable table{};
        CaSystemList ca{};
        Bytes list{0x47, 0x43, 0x07, 0x01, 0, 0, 0, 1};
        list.insert(list.end(), w.begin() + 8, w.end());
        format == 2 ? ParseProgramList(list, table, ca) : ParseProgramListC(list, table, ca);
        EXPECT_EQ(table.programs[0].pmtPid, 0x123);
        EXPECT_STREQ(table.programs[0].name, "News");
        EXPECT_EQ(table.programs[0].ecmPids[0], 0x0601);
        EXPECT_EQ(sent({0x47, 0x43, 0x08}).size(), 8u) << "the output is read again";
    }
}

class TeleSettingsTest : public TeleMuxPageTest {
protected:
    TeleSettingsTest()
    {
        host.node = {true, 12, unit.ip(), unit.port()};
        selection.selectUnit(12, unit.ip(), unit.port());
        sheet().SetTimings({kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, kTeleSilentWaitMs, kAnsweredWaitMs,
                            kAnsweredWaitMs});
    }
    TeleMuxSettingsSheet& sheet() { return *page.Settings; }
    std::vector<Bytes> received()
    {
        std::vector<Bytes> out;
        for (const auto& r : unit.device().received())
            out.push_back(r.bytes);
        return out;
    }
};

TEST_F(TeleSettingsTest, ListsAreFilledAtFirstShowingWithIntervalsUnselected)
{
    EXPECT_EQ(sheet().cbBasicTimeUnit->count(), 255);
    EXPECT_EQ(sheet().cbBasicTimeUnit->itemText(0), "10ms");
    EXPECT_EQ(sheet().cbBasicTimeUnit->itemText(254), "2550ms");
    EXPECT_EQ(sheet().cbSdtInterval->itemText(254), "255");
    for (QComboBox* c : {sheet().cbBasicTimeUnit, sheet().cbPatInterval, sheet().cbPmtInterval, sheet().cbSdtInterval})
        EXPECT_EQ(c->currentIndex(), -1);
    // No port is the unit's before a read: none chosen, the first item only offered.
    for (QComboBox* c : {sheet().cbDataBroadcastPort, sheet().cbEPGPorts, sheet().cbNitSrcPort, sheet().cbBatPort})
        EXPECT_EQ(c->currentIndex(), -1) << c->objectName().toStdString();
    EXPECT_EQ(sheet().cbNitSrcPort->itemText(0), "Manual");
    EXPECT_EQ(sheet().cbBatPort->count(), 9);
    EXPECT_FALSE(page.PageControl13->isTabVisible(page.PageControl13->indexOf(page.TabSheet1)));

    // Read, then nothing selected: goes out as FF.
    sheet().btnTeleMuxIntervalGetClick();
    for (QComboBox* c : {sheet().cbBasicTimeUnit, sheet().cbPatInterval, sheet().cbPmtInterval, sheet().cbSdtInterval})
        c->setCurrentIndex(-1);
    unit.device().clearReceived();
    sheet().btnTeleMuxIntervalSetClick();
    ASSERT_TRUE(arrived({0x47, 0x43, 0x18, 0x01}));
    EXPECT_EQ(received().back(), (Bytes{0x47, 0x43, 0x18, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}));
    sheet().btnTeleMuxIntervalGetClick();
    EXPECT_EQ(sheet().cbBasicTimeUnit->currentText(), "2550ms");  // the FF just written
    EXPECT_EQ(sheet().cbPatInterval->currentText(), "255");
}

TEST_F(TeleSettingsTest, StreamTsIdAndSdtAsTheUnitAnswers)
{
    {
        std::lock_guard lock(state->mutex);
        state->streamReply = {0x47, 0x43, 0x01, 0x00, 0xD2, 0xF0, 0x12, 0x34};
    }
    sheet().Edit115->setText("1");
    sheet().TabSheet48Show(true);
    EXPECT_EQ(sheet().Edit115->text(), "54.000");
    EXPECT_EQ(sheet().Edit114->text(), "4660");
    EXPECT_TRUE(sheet().RadioButton91->isChecked()) << "the SDT read follows";

    // A 6-byte SDT reply is no SDT reply.
    unit.AnswerAlso({0x47, 0x43, 0x09, 0x00}, {0x47, 0x43, 0x09, 0x00, 0x00, 0x00});
    sheet().BitBtn66Click();
    EXPECT_TRUE(sheet().RadioButton91->isChecked());

    // A stream reply that stops inside a field leaves that field alone.
    {
        std::lock_guard lock(state->mutex);
        state->streamReply = {0x47, 0x43, 0x01, 0x00, 0x96, 0x64, 0x00};
    }
    sheet().BitBtn64Click();
    sheet().BitBtn62Click();
    EXPECT_EQ(sheet().Edit115->text(), "38.500");
    EXPECT_EQ(sheet().Edit114->text(), "4660");
}

TEST_F(TeleSettingsTest, SettingsSendExactValuesAndRefuseWhatTheChecksRefuse)
{
    struct Case {
        const char* text;
        void (TeleMuxSettingsSheet::*set)();
        QLineEdit* TeleMuxSettingsSheet::*edit;
        Bytes sent;  // empty: refused
    };
    const Case cases[] = {
        {"38.5", &TeleMuxSettingsSheet::BitBtn65Click, &TeleMuxSettingsSheet::Edit115, {0x47, 0x43, 0x02, 0x00, 0x96, 0x64}},
        {"0.001", &TeleMuxSettingsSheet::BitBtn65Click, &TeleMuxSettingsSheet::Edit115, {0x47, 0x43, 0x02, 0x00, 0x00, 0x01}},
        {"120", &TeleMuxSettingsSheet::BitBtn65Click, &TeleMuxSettingsSheet::Edit115, {0x47, 0x43, 0x02, 0x01, 0xD4, 0xC0}},
        {"120.001", &TeleMuxSettingsSheet::BitBtn65Click, &TeleMuxSettingsSheet::Edit115, {}},
        {"4660", &TeleMuxSettingsSheet::BitBtn63Click, &TeleMuxSettingsSheet::Edit114, {0x47, 0x43, 0x05, 0x12, 0x34}},
        {"65536", &TeleMuxSettingsSheet::BitBtn63Click, &TeleMuxSettingsSheet::Edit114, {}},
        {"8193", &TeleMuxSettingsSheet::btnTeleOrgNetworkIdSetClick, &TeleMuxSettingsSheet::edtTeleOrgNetworkId,
         {0x47, 0x43, 0x0D, 0x01, 0x20, 0x01}},
        {"70000", &TeleMuxSettingsSheet::btnTeleOrgNetworkIdSetClick, &TeleMuxSettingsSheet::edtTeleOrgNetworkId, {}},
    };
    {
        std::lock_guard lock(state->mutex);
        state->streamReply = {0x47, 0x43, 0x01, 0x00, 0xD2, 0xF0, 0x12, 0x34};
    }
    sheet().TabSheet48Show(true);  // rate and TS id read from this unit
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        unit.device().clearReceived();
        const int messages = int(dialogs.messages().size());
        (sheet().*c.edit)->setText(c.text);
        (sheet().*c.set)();
        if (c.sent.empty()) {
            EXPECT_EQ(int(dialogs.messages().size()), messages + 1);
            EXPECT_TRUE(received().empty());
        } else {
            ASSERT_TRUE(arrived({0x47, 0x43}));
            EXPECT_EQ(received().front(), c.sent);
        }
    }
}

TEST_F(TeleSettingsTest, SettingsNeverReadFromTheSelectedUnitSendNothing)
{
    using Set = void (TeleMuxSettingsSheet::*)();
    for (Set set : {&TeleMuxSettingsSheet::BitBtn65Click, &TeleMuxSettingsSheet::BitBtn63Click,
                    &TeleMuxSettingsSheet::BitBtn67Click, &TeleMuxSettingsSheet::btnDataServicePortsClick,
                    &TeleMuxSettingsSheet::btnTeleMuxIntervalSetClick}) {
        const int messages = int(dialogs.messages().size());
        (sheet().*set)();
        EXPECT_EQ(int(dialogs.messages().size()), messages + 1);
    }
    EXPECT_TRUE(received().empty());
}

// A new selection puts the start texts back; reading the unit again may fail,
// and then those texts must not go out as the unit's rate and TS id.
TEST_F(TeleSettingsTest, StartTextsPutBackAreNotWrittenAsReadValues)
{
    sheet().TabSheet48Show(true);
    sheet().Reset();
    silence({0x47, 0x43, 0x01});
    sheet().TabSheet48Show(true);
    unit.device().clearReceived();
    for (auto set : {&TeleMuxSettingsSheet::BitBtn65Click, &TeleMuxSettingsSheet::BitBtn63Click}) {
        const int messages = int(dialogs.messages().size());
        (sheet().*set)();
        EXPECT_EQ(int(dialogs.messages().size()), messages + 1) << "the operator is told to read first";
    }
    EXPECT_TRUE(received().empty());
}

TEST_F(TeleSettingsTest, AnUnreadNetworkIdShowsUnknownAndIsNotWritten)
{
    sheet().btnTeleOrgNetworkIdGetClick();
    EXPECT_EQ(sheet().edtTeleOrgNetworkId->text(), "8193");
    silence({0x47, 0x43, 0x0D, 0x00});
    sheet().btnTeleOrgNetworkIdGetClick();
    EXPECT_EQ(sheet().edtTeleOrgNetworkId->text(), "");
    unit.device().waitUntilTaken(std::chrono::seconds(5));  // the unanswered read counted before the clear
    unit.device().clearReceived();
    sheet().btnTeleOrgNetworkIdSetClick();
    unit.device().waitUntilTaken(std::chrono::seconds(5));
    EXPECT_TRUE(received().empty());
}

// A Read whose reply does not carry the value says so; one that does, nothing.
// The read made when the sheet is shown stays silent: nothing changes then.
TEST_F(TeleSettingsTest, AReadWithoutItsValueIsTold)
{
    struct Case {
        const char* what;
        std::function<void(TeleMuxSettingsSheet&)> read;
        Bytes streamReply;
        Bytes answerPrefix;  // empty: every reply the unit's own
        Bytes answer;
        bool told;
    };
    const Bytes whole{0x47, 0x43, 0x01, 0x00, 0x96, 0x64, 0x12, 0x34};
    const Case cases[] = {
        {"rate", &TeleMuxSettingsSheet::BitBtn64Click, whole, {}, {}, false},
        {"rate cut inside", &TeleMuxSettingsSheet::BitBtn64Click, {0x47, 0x43, 0x01, 0x00, 0x96}, {}, {}, true},
        {"TS id", &TeleMuxSettingsSheet::BitBtn62Click, whole, {}, {}, false},
        {"TS id cut inside", &TeleMuxSettingsSheet::BitBtn62Click, {0x47, 0x43, 0x01, 0x00, 0x96, 0x64, 0x12}, {}, {},
         true},
        {"network id", &TeleMuxSettingsSheet::btnTeleOrgNetworkIdGetClick, whole, {}, {}, false},
        {"network id cut inside", &TeleMuxSettingsSheet::btnTeleOrgNetworkIdGetClick, whole, {0x47, 0x43, 0x0D, 0x00},
         {0x47, 0x43, 0x0D, 0x00, 0x20}, true},
        {"SDT", &TeleMuxSettingsSheet::BitBtn66Click, whole, {}, {}, false},
        {"SDT cut inside", &TeleMuxSettingsSheet::BitBtn66Click, whole, {0x47, 0x43, 0x09, 0x00}, {0x47, 0x43, 0x09, 0x00},
         true},
        {"sheet shown, SDT cut inside", [](TeleMuxSettingsSheet& s) { s.TabSheet48Show(true); }, whole, {}, {}, false},
        {"ports", &TeleMuxSettingsSheet::btnTeleTextDataServicePortsClick, whole, {}, {}, false},
        {"ports cut inside", &TeleMuxSettingsSheet::btnTeleTextDataServicePortsClick, whole, {0x47, 0x43, 0x15, 0x00},
         {0x47, 0x43, 0x15, 0x00, 0x01, 0x02}, true},
        {"intervals", &TeleMuxSettingsSheet::btnTeleMuxIntervalGetClick, whole, {}, {}, false},
        {"intervals cut inside", &TeleMuxSettingsSheet::btnTeleMuxIntervalGetClick, whole, {0x47, 0x43, 0x18, 0x00},
         {0x47, 0x43, 0x18, 0x00, 0x0A, 0x02}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard lock(state->mutex);
            state->streamReply = c.streamReply;
        }
        if (!c.answerPrefix.empty())
            unit.AnswerAlso(c.answerPrefix, c.answer);
        const int messages = int(dialogs.messages().size());
        c.read(sheet());
        EXPECT_EQ(dialogs.messageTexts().mid(messages),
                  c.told ? QStringList{CatalogText(MsgId::GettingFailure)} : QStringList{});
    }
}

// The id read from one unit is still shown when the operator selects a
// second unit of the type: Setting must not give the second unit that id.
TEST_F(TeleSettingsTest, ANetworkIdShownFromAnotherUnitIsNotWritten)
{
    auto otherState = TeleTextMuxState::Plausible(2);
    otherState->networkId = 0x3002;
    HeadEndUnit other{TeleTextMuxUnit(otherState)};
    sheet().btnTeleOrgNetworkIdGetClick();
    ASSERT_EQ(sheet().edtTeleOrgNetworkId->text(), "8193");

    host.node = {true, 12, other.ip(), other.port()};
    selection.selectUnit(12, other.ip(), other.port());
    unit.device().clearReceived();
    const int messages = int(dialogs.messages().size());
    sheet().btnTeleOrgNetworkIdSetClick();
    EXPECT_EQ(int(dialogs.messages().size()), messages + 1) << "the operator is told to read first";
    EXPECT_TRUE(other.device().received().empty());
    EXPECT_TRUE(received().empty());

    // Its own id, read, or one the operator typed may go.
    sheet().btnTeleOrgNetworkIdGetClick();
    EXPECT_EQ(sheet().edtTeleOrgNetworkId->text(), "12290");
    other.device().clearReceived();
    sheet().btnTeleOrgNetworkIdSetClick();
    ASSERT_TRUE(other.device().waitForRequestsWith({0x47, 0x43, 0x0D, 0x01}, 1,
                                                   std::chrono::milliseconds(kAnsweredWaitMs)));
    host.node = {true, 12, unit.ip(), unit.port()};
    selection.selectUnit(12, unit.ip(), unit.port());
    page.RunHook(PageHook::ReadTeleTextIdentity, {});
    sheet().edtTeleOrgNetworkId->setText("4660");
    sheet().btnTeleOrgNetworkIdSetClick();
    ASSERT_TRUE(arrived({0x47, 0x43, 0x0D, 0x01}));
    EXPECT_EQ(received().back(), (Bytes{0x47, 0x43, 0x0D, 0x01, 0x12, 0x34}));
    EXPECT_EQ(other.device().received().size(), 1u) << "the typed id went to the selected unit alone";
}

TEST_F(TeleSettingsTest, PortsAndIntervalsRoundTrip)
{
    sheet().btnTeleTextDataServicePortsClick();
    EXPECT_EQ((QStringList{sheet().cbDataBroadcastPort->currentText(), sheet().cbEPGPorts->currentText(),
                           sheet().cbNitSrcPort->currentText(), sheet().cbBatPort->currentText()}),
              (QStringList{"1", "2", "Manual", "3"}));
    sheet().cbBatPort->setCurrentIndex(8);
    sheet().btnDataServicePortsClick();
    EXPECT_EQ(received().back(), (Bytes{0x47, 0x43, 0x15, 0x01, 1, 2, 0, 8}));

    sheet().btnTeleMuxIntervalGetClick();
    EXPECT_EQ(sheet().cbBasicTimeUnit->currentText(), "100ms");
    EXPECT_EQ(sheet().cbSdtInterval->currentText(), "4");
    sheet().btnTeleMuxIntervalSetClick();
    EXPECT_EQ(received().back(), (Bytes{0x47, 0x43, 0x18, 0x01, 10, 2, 3, 4}));
    // The buttons of PID mapping exchange nothing.
    unit.device().clearReceived();
    sheet().btnPidMappingSet->click();
    sheet().btnPidMappingGet->click();
    EXPECT_TRUE(received().empty());
}

// The unit's SDT byte, ports and intervals read, then each Setting pressed
// untouched: what goes out, one write a Setting (empty: nothing went).
std::vector<Bytes> UntouchedSettings(TeleMuxSettingsSheet& s, TeleTextMuxState& unitState,
                                     FakeDevice& device, std::uint8_t sdt, std::array<std::uint8_t, 4> ports,
                                     std::array<std::uint8_t, 4> intervals)
{
    {
        std::lock_guard lock(unitState.mutex);
        unitState.sdt = sdt;
        unitState.ports = ports;
        unitState.intervals = intervals;
    }
    s.BitBtn66Click();
    s.btnTeleTextDataServicePortsClick();
    s.btnTeleMuxIntervalGetClick();
    std::vector<Bytes> writes;
    const std::pair<void (TeleMuxSettingsSheet::*)(), Bytes> presses[] = {
        {&TeleMuxSettingsSheet::BitBtn67Click, {0x47, 0x43, 0x09, 0x01}},
        {&TeleMuxSettingsSheet::btnDataServicePortsClick, {0x47, 0x43, 0x15, 0x01}},
        {&TeleMuxSettingsSheet::btnTeleMuxIntervalSetClick, {0x47, 0x43, 0x18, 0x01}}};
    for (const auto& [press, head] : presses) {
        device.clearReceived();
        (s.*press)();
        const bool went = device.waitForRequestsWith(head, 1, std::chrono::milliseconds(kAnsweredWaitMs));
        writes.push_back(went ? device.received().back().bytes : Bytes{});
    }
    return writes;
}

// An untouched Setting carries the unit's own bytes, or tells and sends nothing.
void ExpectTheUnitsOwnBytes(const std::vector<Bytes>& writes, std::uint8_t sdt, std::array<std::uint8_t, 4> ports,
                            std::array<std::uint8_t, 4> intervals, const QStringList& told)
{
    const Bytes expected[] = {{0x47, 0x43, 0x09, 0x01, sdt, 0x00},
                              {0x47, 0x43, 0x15, 0x01, ports[0], ports[1], ports[2], ports[3]},
                              {0x47, 0x43, 0x18, 0x01, intervals[0], intervals[1], intervals[2], intervals[3]}};
    for (std::size_t i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE("Setting " + std::to_string(i + 1) + " of SDT, ports, intervals");
        if (writes[i].empty())
            EXPECT_FALSE(told.isEmpty()) << "a Setting that sent nothing says so";
        else
            EXPECT_EQ(writes[i], expected[i]);
    }
}

TEST_F(TeleSettingsTest, UntouchedSettingsSendTheUnitsValuesTheListsOffer)
{
    const std::uint8_t sdt = 0;
    const std::array<std::uint8_t, 4> ports{8, 0, 1, 2};
    const std::array<std::uint8_t, 4> intervals{255, 1, 2, 3};
    const std::vector<Bytes> writes = UntouchedSettings(sheet(), *state, unit.device(), sdt, ports, intervals);
    ExpectTheUnitsOwnBytes(writes, sdt, ports, intervals, dialogs.messageTexts());
    for (const Bytes& w : writes)
        EXPECT_FALSE(w.empty());
}

// Ports of 9 and FF and an interval of 0 show unknown and go back as given.
// An SDT byte of 2 shows "Disable" checked and goes back as 2 untouched.
TEST_F(TeleSettingsTest, UntouchedSettingsSendTheUnitsValuesNoItemOffers)
{
    const std::uint8_t sdt = 2;
    const std::array<std::uint8_t, 4> ports{9, 0xFF, 1, 2};
    const std::array<std::uint8_t, 4> intervals{0, 1, 2, 3};
    const std::vector<Bytes> writes = UntouchedSettings(sheet(), *state, unit.device(), sdt, ports, intervals);
    ExpectTheUnitsOwnBytes(writes, sdt, ports, intervals, dialogs.messageTexts());
}

// A silent unit chosen after a working one: every sheet shows what a fresh
// page shows, and no Setting sends the values the last unit gave.
TEST_F(TeleSettingsTest, ASilentUnitAfterAWorkingOneShowsWhatAFreshPageShows)
{
    const auto looks = [](const TfmTeleMuxPage& p) {
        const TeleMuxSettingsSheet& s = *p.Settings;
        const auto on = [](const QWidget* w) { return w->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"); };
        const auto checked = [](const QRadioButton* b) { return b->isChecked() ? QStringLiteral("x") : QStringLiteral("-"); };
        const auto chosen = [](const QTreeWidget* t) { return t->currentItem() ? t->currentItem()->text(0) : QString(); };
        return QStringList{s.cbDataBroadcastPort->currentText(), s.cbEPGPorts->currentText(),
                           s.cbNitSrcPort->currentText(),        s.cbBatPort->currentText(),
                           s.cbBasicTimeUnit->currentText(),     s.cbPatInterval->currentText(),
                           s.cbPmtInterval->currentText(),       s.cbSdtInterval->currentText(),
                           s.edtTeleOrgNetworkId->text(),        s.Edit115->text(),
                           s.Edit114->text(),                    checked(s.RadioButton91),
                           checked(s.RadioButton92),             on(p.BitBtn58),
                           on(p.BitBtn57),                       on(p.btnD47ChRefresh),
                           on(p.BitBtn59),                       on(p.BitBtn60),
                           chosen(p.TreeView8),                  chosen(p.TreeView9)};
    };
    TeleHost freshHost;
    TfmTeleMuxPage fresh;
    fresh.SetHost(&freshHost);
    fresh.LoadCaptions();
    const QStringList asBuilt = looks(fresh);

    open(unit, 2);
    sheet().BitBtn64Click();
    sheet().BitBtn62Click();
    sheet().BitBtn66Click();
    sheet().btnTeleOrgNetworkIdGetClick();
    sheet().btnTeleTextDataServicePortsClick();
    sheet().btnTeleMuxIntervalGetClick();
    page.TreeView8->setCurrentItem(node(page.TreeView8, 1, 0));
    page.TreeView9->setCurrentItem(node(page.TreeView9, 1, 0));
    ASSERT_NE(looks(page), asBuilt);

    FakeDevice silent("127.0.0.6");
    page.SetTimings({kTeleSilentWaitMs, kTeleSilentWaitMs, kTeleSilentWaitMs, 100, 1, 10});
    sheet().SetTimings({kTeleSilentWaitMs, kTeleSilentWaitMs, kTeleSilentWaitMs, kTeleSilentWaitMs, kTeleSilentWaitMs,
                        kTeleSilentWaitMs});
    host.node = {true, 12, silent.ip(), silent.port()};
    selection.selectUnit(12, silent.ip(), silent.port());
    host.word = std::nullopt;
    page.RunHook(PageHook::ReadTeleTextIdentity, {});
    page.RunHook(PageHook::ResetTeleMuxPage, {});
    EXPECT_EQ(looks(page), asBuilt);

    silent.clearReceived();
    sheet().btnDataServicePortsClick();
    sheet().btnTeleMuxIntervalSetClick();
    sheet().BitBtn67Click();
    sheet().btnTeleOrgNetworkIdSetClick();
    EXPECT_EQ(silent.receivedCount(), 0u);
}

}  // namespace

namespace {

class SparePrgTest : public TeleSettingsTest {
protected:
    TfmSparePrg& frame() { return *page.fmSparePrg1; }
    std::vector<Bytes> backupWrites()
    {
        std::lock_guard lock(state->mutex);
        return state->backupWrites;
    }
    static std::vector<std::vector<std::uint8_t>> Rows(std::initializer_list<std::vector<std::uint8_t>> rows) { return rows; }
};

TEST_F(SparePrgTest, GetShowsTheEntriesAndSetSendsThemPadded)
{
    {
        std::lock_guard lock(state->mutex);
        state->backupReply = {0x47, 0x43, 0x19, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x03, 0x02, 0x05, 0x04, 0x07, 0x08, 0x09};
    }
    frame().btnGetTransparentTransmitTableClick();
    EXPECT_EQ(frame().Entries().Items(), Rows({{1, 3, 2, 5}, {4, 7, 8, 9}}));
    EXPECT_EQ(frame().Entries().data(frame().Entries().index(1, 3)).toString(), "9");

    frame().btnClearClick();
    frame().btnSetTransparentTransmitTableClick();
    const auto writes = backupWrites();
    ASSERT_EQ(writes.size(), 1u);
    Bytes empty{0x47, 0x43, 0x19, 0x01};
    empty.resize(1032, 0);
    EXPECT_EQ(writes[0], empty);
}

// The backups are the unit's they were read from, on its page only: another
// unit shows none, and coming back finds none to send until Get.
TEST_F(SparePrgTest, AnotherUnitShowsNoBackupsAndComingBackSendsNone)
{
    {
        std::lock_guard lock(state->mutex);
        state->backupReply = {0x47, 0x43, 0x19, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x03, 0x02, 0x05};
    }
    frame().btnGetTransparentTransmitTableClick();
    ASSERT_EQ(frame().Entries().Items().size(), 1u);

    FakeDevice other("127.0.0.6");
    host.node = {true, 12, other.ip(), other.port()};
    page.RunHook(PageHook::ReadTeleTextIdentity, {});
    EXPECT_TRUE(frame().Entries().Items().empty());

    host.node = {true, 12, unit.ip(), unit.port()};
    frame().btnSetTransparentTransmitTableClick();
    EXPECT_TRUE(backupWrites().empty());
    EXPECT_EQ(dialogs.messageTexts().size(), 1);
}

TEST_F(SparePrgTest, WhatTheTableCannotHoldIsRefused)
{
    // Set before any Get: the unit's own table stays.
    frame().btnSetTransparentTransmitTableClick();
    EXPECT_TRUE(backupWrites().empty());
    ASSERT_EQ(dialogs.messageTexts().size(), 1);

    // A count beyond what the reply carries.
    {
        std::lock_guard lock(state->mutex);
        state->backupReply = {0x47, 0x43, 0x19, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x03, 0x02, 0x05};
    }
    frame().btnGetTransparentTransmitTableClick();
    EXPECT_TRUE(frame().Entries().Items().empty());
    EXPECT_EQ(dialogs.messageTexts().size(), 2);

    // 300 does not fit a byte: the dialog says so and stays open.
    dialogs.answerModal([](QDialog& d) {
        auto& item = dynamic_cast<TfmSparePrgItem&>(d);
        item.edtSrcPort->setText("300");
        item.btnOk->click();
        const bool stayed = item.result() != QDialog::Accepted;
        item.edtSrcPort->setText("44");
        item.btnOk->click();
        return stayed ? item.result() : int(QDialog::Rejected);
    });
    frame().btnAddClick();
    EXPECT_EQ(frame().Entries().Items(), Rows({{44, 1, 1, 1}}));
    EXPECT_TRUE(dialogs.messageTexts().last().contains("'300'"));

    // Add stops at 256 entries without asking.
    while (frame().Entries().Items().size() < 256)
        frame().Entries().Append({1, 1, 1, 1});
    frame().btnAddClick();
    EXPECT_EQ(frame().Entries().Items().size(), 256u);
}

}  // namespace
