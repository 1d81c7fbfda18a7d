// The teletext multiplexer's remote settings sheet and its backup programs
// against the emulated unit.
#include "TeleMuxPageFixture.h"

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;
using namespace vek::test::tele_mux;

namespace {

// Ties each list row to the byte it stands for. Rows of the interval lists start at byte 1, so row
// 0 is 10ms, row 254 is byte 255, and the time unit shows ten times its byte: 255 * 10 = 2550ms.
// The port lists start at 0 instead, with "Manual" as row 0, so nine rows cover ports 0 to 8.
TEST_F(TeleSettingsTest, ListsAreFilledAtFirstShowingWithIntervalsUnselected)
{
    EXPECT_EQ(sheet().cbBasicTimeUnit->count(), 255);
    EXPECT_EQ(sheet().cbBasicTimeUnit->itemText(0), "10ms");
    EXPECT_EQ(sheet().cbBasicTimeUnit->itemText(254), "2550ms");
    EXPECT_EQ(sheet().cbSdtInterval->itemText(254), "255");
    // A QComboBox without placeholder text makes its first item current as soon as it is filled,
    // so -1 holds only if the sheet drops the selection after filling. Otherwise an unread list
    // would look like a value of the unit.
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
    // The read before this is needed: a Setting pressed before any read is refused with a message
    // and would never reach the FF case.
    for (QComboBox* c : {sheet().cbBasicTimeUnit, sheet().cbPatInterval, sheet().cbPmtInterval, sheet().cbSdtInterval})
        c->setCurrentIndex(-1);
    unit.device().clearReceived();
    sheet().btnTeleMuxIntervalSetClick();
    ASSERT_TRUE(arrived({0x47, 0x43, 0x18, 0x01}));
    // FF stands both for "nothing selected" and for 255, the value of the last row. That is why
    // the next read shows the last row of each list instead of an empty box.
    EXPECT_EQ(received().back(), (Bytes{0x47, 0x43, 0x18, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}));
    sheet().btnTeleMuxIntervalGetClick();
    EXPECT_EQ(sheet().cbBasicTimeUnit->currentText(), "2550ms");  // the FF just written
    EXPECT_EQ(sheet().cbPatInterval->currentText(), "255");
}

// Follows one stream reply into two fields. After the three head bytes come a 24-bit rate in
// thousandths and a 16-bit TS id, both high byte first: 00 D2 F0 is 54000, shown as 54.000, and 12
// 34 is 4660. Showing the sheet reads the stream and then the SDT, while the single buttons read
// one value each.
TEST_F(TeleSettingsTest, StreamTsIdAndSdtAsTheUnitAnswers)
{
    {
        std::lock_guard lock(state->mutex);
        state->streamReply = {0x47, 0x43, 0x01, 0x00, 0xD2, 0xF0, 0x12, 0x34};
    }
    // A text the reply cannot produce, so that 54.000 below can only have come from the read.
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
        // The rate is whole here, 00 96 64 = 38500, but only one of the two TS id bytes follows.
        // BitBtn64 therefore takes the new rate, and BitBtn62 must keep 4660 rather than build an
        // id from half a field.
        std::lock_guard lock(state->mutex);
        state->streamReply = {0x47, 0x43, 0x01, 0x00, 0x96, 0x64, 0x00};
    }
    sheet().BitBtn64Click();
    sheet().BitBtn62Click();
    EXPECT_EQ(sheet().Edit115->text(), "38.500");
    EXPECT_EQ(sheet().Edit114->text(), "4660");
}

// Runs each Setting with texts at and just over its limit. A refused text must raise exactly one
// message and send nothing; an accepted one must go out byte for byte.
TEST_F(TeleSettingsTest, SettingsSendExactValuesAndRefuseWhatTheChecksRefuse)
{
    // The two member pointers let one loop body type into any edit and press any Setting. An
    // accepted write is never empty, so an empty list is free to mean refusal.
    struct Case {
        const char* text;
        void (TeleMuxSettingsSheet::*set)();
        QLineEdit* TeleMuxSettingsSheet::*edit;
        Bytes sent;  // empty: refused
    };
    // The rate goes out in thousandths as three bytes: 38.5 is 38500 = 00 96 64, and the highest
    // accepted rate, 120, is 120000 = 01 D4 C0. 120.001 is one step too far. The ids have two
    // bytes, so 65536 and 70000 do not fit, while 8193 goes out as 20 01.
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
    // Without this read the rate and TS id Settings would refuse every text, and the refusal cases
    // would pass for the wrong reason.
    sheet().TabSheet48Show(true);  // rate and TS id read from this unit
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The requests are cleared but the messages only counted, because the dialog record runs
        // on through all cases. Each case is then judged by its own requests and by the one
        // message it may add.
        unit.device().clearReceived();
        const int messages = int(dialogs.messages().size());
        (sheet().*c.edit)->setText(c.text);
        (sheet().*c.set)();
        if (c.sent.empty()) {
            EXPECT_EQ(int(dialogs.messages().size()), messages + 1);
            EXPECT_TRUE(received().empty());
        } else {
            ASSERT_TRUE(arrived({0x47, 0x43}));
            // The first request is compared, not the last, so the write must go out with no other
            // request ahead of it.
            EXPECT_EQ(received().front(), c.sent);
        }
    }
}

// No read is made here, so each Setting must answer with its own message. The network id's Setting
// is left out because its rule differs: an id typed by the operator may go.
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
    // The first showing succeeds, so the sheet has once held values read from the unit. Reset must
    // drop that standing together with the texts; if it stayed, the two Settings below would send
    // the start texts.
    sheet().TabSheet48Show(true);
    sheet().Reset();
    // Only the stream read, 47 43 01, goes unanswered. The second showing therefore brings back
    // neither the rate nor the TS id.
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

// A failed read must also remove the value an earlier read has shown. 8193 stands in the edit
// first, so the empty text proves that the silent read cleared it and that the old id cannot be
// written back.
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
    // The device may take a request a little after the click returns. Waiting here gives a wrong
    // write time to arrive before the list is checked for being empty.
    unit.device().waitUntilTaken(std::chrono::seconds(5));
    EXPECT_TRUE(received().empty());
}

// A Read whose reply does not carry the value says so; one that does, nothing.
// The read made when the sheet is shown stays silent: nothing changes then.
TEST_F(TeleSettingsTest, AReadWithoutItsValueIsTold)
{
    // The reader is a std::function, so a case can hold a button's method or a lambda that shows
    // the whole sheet. Rate and TS id cases vary the stream reply; the others override the answer
    // to one request prefix.
    struct Case {
        const char* what;
        std::function<void(TeleMuxSettingsSheet&)> read;
        Bytes streamReply;
        Bytes answerPrefix;  // empty: every reply the unit's own
        Bytes answer;
        bool told;
    };
    const Bytes whole{0x47, 0x43, 0x01, 0x00, 0x96, 0x64, 0x12, 0x34};
    // Each cut reply ends inside its value: two of three rate bytes, one of two id bytes, two of
    // four ports or intervals. The order of the cases matters. Nothing in the loop withdraws an
    // AnswerAlso, so the whole reply of a kind has to be tried before its cut one, and the "sheet
    // shown" case, which sets no answer itself, relies on the cut SDT answer of the case before
    // it.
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
        // Compares just the messages added by this case. The whole list is checked, so a second
        // message for the same failure would fail as well as a missing one.
        EXPECT_EQ(dialogs.messageTexts().mid(messages),
                  c.told ? QStringList{CatalogText(MsgId::GettingFailure)} : QStringList{});
    }
}

// The id read from one unit is still shown when the operator selects a
// second unit of the type: Setting must not give the second unit that id.
TEST_F(TeleSettingsTest, ANetworkIdShownFromAnotherUnitIsNotWritten)
{
    // The second unit gets an id of its own, 0x3002 = 12290, so the text in the edit tells which
    // of the two units was read last.
    auto otherState = TeleTextMuxState::Plausible(2);
    otherState->networkId = 0x3002;
    HeadEndUnit other{TeleTextMuxUnit(otherState)};
    sheet().btnTeleOrgNetworkIdGetClick();
    ASSERT_EQ(sheet().edtTeleOrgNetworkId->text(), "8193");

    host.node = {true, 12, other.ip(), other.port()};
    // The host's node and the selection are changed together, and no page hook is run. The edit
    // thus still shows 8193 from the first unit when Setting is pressed.
    selection.selectUnit(12, other.ip(), other.port());
    unit.device().clearReceived();
    const int messages = int(dialogs.messages().size());
    sheet().btnTeleOrgNetworkIdSetClick();
    EXPECT_EQ(int(dialogs.messages().size()), messages + 1) << "the operator is told to read first";
    EXPECT_TRUE(other.device().received().empty());
    // Both units are checked: the id must not reach the newly selected unit, nor go back to the
    // one it was read from.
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
    // 4660 is neither unit's id, so it can only count as typed. It is accepted although the first
    // unit has not been read again since it was reselected.
    sheet().edtTeleOrgNetworkId->setText("4660");
    sheet().btnTeleOrgNetworkIdSetClick();
    ASSERT_TRUE(arrived({0x47, 0x43, 0x0D, 0x01}));
    EXPECT_EQ(received().back(), (Bytes{0x47, 0x43, 0x0D, 0x01, 0x12, 0x34}));
    // The one request is the unit's own id written back after the clear above. A second one would
    // mean that the typed id had gone to the wrong unit.
    EXPECT_EQ(other.device().received().size(), 1u) << "the typed id went to the selected unit alone";
}

// Reads, changes one list and writes, so that the bytes show both directions of the mapping. Port
// byte 0 is shown as "Manual" and goes back as 0, and the time unit byte 10 is shown as 100ms and
// goes back as 10.
TEST_F(TeleSettingsTest, PortsAndIntervalsRoundTrip)
{
    sheet().btnTeleTextDataServicePortsClick();
    EXPECT_EQ((QStringList{sheet().cbDataBroadcastPort->currentText(), sheet().cbEPGPorts->currentText(),
                           sheet().cbNitSrcPort->currentText(), sheet().cbBatPort->currentText()}),
              (QStringList{"1", "2", "Manual", "3"}));
    // Row and port number are the same in this list, so row 8 must go out as byte 8 while the
    // three untouched ports keep the bytes just read.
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
        // The state is shared with the emulated unit, so it is changed under its mutex. The lock
        // ends with this block, before the reads start; holding it longer could block the unit's
        // answers to them.
        std::lock_guard lock(unitState.mutex);
        unitState.sdt = sdt;
        unitState.ports = ports;
        unitState.intervals = intervals;
    }
    s.BitBtn66Click();
    s.btnTeleTextDataServicePortsClick();
    s.btnTeleMuxIntervalGetClick();
    std::vector<Bytes> writes;
    // The fourth byte tells a write, 01, from a read, 00, so a read sent by a Setting is not taken
    // for its write.
    const std::pair<void (TeleMuxSettingsSheet::*)(), Bytes> presses[] = {
        {&TeleMuxSettingsSheet::BitBtn67Click, {0x47, 0x43, 0x09, 0x01}},
        {&TeleMuxSettingsSheet::btnDataServicePortsClick, {0x47, 0x43, 0x15, 0x01}},
        {&TeleMuxSettingsSheet::btnTeleMuxIntervalSetClick, {0x47, 0x43, 0x18, 0x01}}};
    for (const auto& [press, head] : presses) {
        // Cleared before each press, so that a write can only be credited to the Setting that sent
        // it.
        device.clearReceived();
        (s.*press)();
        // When nothing is to be sent, this waits out its full time. An empty entry therefore means
        // that no write came within that time.
        const bool went = device.waitForRequestsWith(head, 1, std::chrono::milliseconds(kAnsweredWaitMs));
        writes.push_back(went ? device.received().back().bytes : Bytes{});
    }
    return writes;
}

// An untouched Setting carries the unit's own bytes, or tells and sends nothing.
void ExpectTheUnitsOwnBytes(const std::vector<Bytes>& writes, std::uint8_t sdt, std::array<std::uint8_t, 4> ports,
                            std::array<std::uint8_t, 4> intervals, const QStringList& told)
{
    // Same order as the presses in UntouchedSettings. The SDT write carries a zero byte after its
    // value; ports and intervals are four plain bytes each.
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

// These values all have an item: ports from 0 to 8 and intervals from 1 to 255, with both ends
// included. Refusing is no way out here, so the closing loop also demands that all three writes
// went.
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
    // None of the marked values has a row: port 9 is one past the last, FF is far beyond it, and
    // interval rows start at 1. Without the kept byte, a list could only send its selection and
    // would change the unit's value. Here a Setting may also refuse, provided a message was shown.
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
    // Reduces a page to the texts, checks, enabled states and chosen tree items an operator would
    // see. Two pages can then be compared in one step, and a mismatch prints the differing list.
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
    // Declared before the page that is given its address, so it is destroyed after that page.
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
    // Guards the test itself: if the working unit had left no trace on the page, the comparison at
    // the end would hold without any reset.
    ASSERT_NE(looks(page), asBuilt);

    FakeDevice silent("127.0.0.6");
    // Short waits, because every read sent to the silent unit runs into its time limit.
    page.SetTimings({kTeleSilentWaitMs, kTeleSilentWaitMs, kTeleSilentWaitMs, 100, 1, 10});
    sheet().SetTimings({kTeleSilentWaitMs, kTeleSilentWaitMs, kTeleSilentWaitMs, kTeleSilentWaitMs, kTeleSilentWaitMs,
                        kTeleSilentWaitMs});
    host.node = {true, 12, silent.ip(), silent.port()};
    selection.selectUnit(12, silent.ip(), silent.port());
    host.word = std::nullopt;
    page.RunHook(PageHook::ReadTeleTextIdentity, {});
    page.RunHook(PageHook::ResetTeleMuxPage, {});
    EXPECT_EQ(looks(page), asBuilt);

    // The hooks may have sent reads to the silent unit. Clearing them leaves the four Settings
    // below as the only possible source of a request.
    silent.clearReceived();
    sheet().btnDataServicePortsClick();
    sheet().btnTeleMuxIntervalSetClick();
    sheet().BitBtn67Click();
    sheet().btnTeleOrgNetworkIdSetClick();
    EXPECT_EQ(silent.receivedCount(), 0u);
}

}  // namespace

namespace {

// Adds access to the backup table to the settings fixture. Writes are copied under the state's
// mutex, so a test can look at them while the unit keeps running. Rows gives a nested braced list
// a type, which the EXPECT_EQ macro needs to compare it with the entries.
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

// In the reply the count, 2, follows the four head bytes, then three zero bytes, then four bytes
// per entry, so the entries start at byte 8. Set works on a cleared table too, because the table
// was read from this unit first.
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
    // A write has the same length whatever the table holds: 8 bytes before the entries and room
    // for 256 entries of 4 bytes, 8 + 1024 = 1032. An empty table is therefore a zero count
    // followed by zeros, which overwrites all the unit's entries.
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

    // The node goes back to the first unit without a new Get. The entries read from it earlier
    // must not revive, and Set must refuse instead of sending an empty table over the unit's own.
    host.node = {true, 12, unit.ip(), unit.port()};
    frame().btnSetTransparentTransmitTableClick();
    EXPECT_TRUE(backupWrites().empty());
    EXPECT_EQ(dialogs.messageTexts().size(), 1);
}

// Goes through four refusals in one run; the message count carries on from step to step, so the
// order of the steps matters.
TEST_F(SparePrgTest, WhatTheTableCannotHoldIsRefused)
{
    // Set before any Get: the unit's own table stays.
    frame().btnSetTransparentTransmitTableClick();
    EXPECT_TRUE(backupWrites().empty());
    ASSERT_EQ(dialogs.messageTexts().size(), 1);

    // A count beyond what the reply carries.
    {
        std::lock_guard lock(state->mutex);
        // The count says 3, which would need 8 + 12 = 20 bytes, but the reply has 12 and carries
        // one entry. That entry is not shown either: a partial table sent back by Set would delete
        // the rest.
        state->backupReply = {0x47, 0x43, 0x19, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x03, 0x02, 0x05};
    }
    frame().btnGetTransparentTransmitTableClick();
    EXPECT_TRUE(frame().Entries().Items().empty());
    EXPECT_EQ(dialogs.messageTexts().size(), 2);

    // 300 does not fit a byte: the dialog says so and stays open.
    dialogs.answerModal([](QDialog& d) {
        // Runs while the dialog is open. The first OK must leave it unaccepted; the second, with
        // 44, must close it. If the first OK had been accepted, the script returns Rejected, so
        // the fault shows up as a missing entry below.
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
    // 256 entries are all that the fixed-length write has room for. No answer is scripted for a
    // dialog here, since Add has to stop before opening one.
    frame().btnAddClick();
    EXPECT_EQ(frame().Entries().Items().size(), 256u);
}

}  // namespace
