// The first-generation QAM modulator page against its emulated unit: the
// block's fields both ways, Set only after a whole read of the same unit,
// the status rate and its peak, the PID filter and the parameter file.
#include "pages/TfmQamPage.h"

#include "PageHostDouble.h"
#include "core/NitSection.h"
#include "core/QamModulatorCodecs.h"
#include "core/TsPackets.h"
#include "editors/TfmNitTree.h"
#include "editors/TfmProgram_order.h"
#include "editors/TfmQamNIT.h"
#include "pages/QamPidListModel.h"
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"
#include "support/ScopedLanguage.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/FirstGenQamUnit.h"
#include "support/qt/DialogScript.h"
#include "widgets/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>

using namespace vek;
using namespace vek::test;

namespace {

// Used in two ways: as the page's wait for a parameter read that is meant to go unanswered, and as
// the time in which no request may reach a device. Both run to their end, so it is kept short.
constexpr int kQamSilentMs = 50;

// The 19-byte parameter block follows these three bytes in a Set, so block byte n is datagram byte
// n + 3. Tables below that count in the datagram already include the 3.
Bytes QamSetHead() { return {0x47, 0x44, 0x04}; }

// The tests drive a real page over the wire and judge it by what the emulated unit recorded, by
// the widgets and by the messages shown. The state is shared with the emulator, so it is read and
// changed under its mutex. Handlers are called directly where a disabled button would swallow a
// click.
class QamPage : public ::testing::Test {
protected:
    QamPage()
    {
        page.SetHost(&host);
        // The first wait is the one for the parameter read; the test of a Set after a load
        // shortens that one alone.
        page.SetWaits({kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs,
                       kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs});
        select(unit.ip(), unit.port());
    }
    // Changing the node in the host is not enough: the hook is what tells the page that another
    // unit is chosen. The NIT tree and program order tests move the selection double as well.
    void select(const std::string& ip, int port)
    {
        host.node = {true, 3, ip, port};
        page.RunHook(PageHook::SetQamAddress, {});
    }
    template <class T>
    std::vector<T> kept(std::vector<T> FirstGenQamState::*list)
    {
        // The list is copied under the lock, so a test can look at it while the emulator goes on
        // recording.
        std::lock_guard lock(state->mutex);
        return (*state).*list;
    }
    // The unit's block byte at is given; Refresh, check what shows, act, Set:
    // the byte that went back (-1 when no one Set went out).
    int sentAfter(std::size_t at, std::uint8_t given, const std::function<void()>& check,
                  const std::function<void()>& act)
    {
        {
            std::lock_guard lock(state->mutex);
            state->block[at] = given;
            // Earlier writes are dropped so that exactly one entry afterwards means this round's
            // Set.
            state->blockWrites.clear();
        }
        page.BitBtn34Click();
        check();
        act();
        // Called directly, so the result does not depend on the button being enabled.
        page.BitBtn35Click();
        const auto writes = kept(&FirstGenQamState::blockWrites);
        // Skips the three head bytes: block byte 10 is read at index 13. The -1 cannot be mistaken
        // for a sent byte, which lies in 0 to 255.
        return writes.size() == 1 ? writes[0][3 + at] : -1;
    }
    Bytes unitBlock()
    {
        std::lock_guard lock(state->mutex);
        return state->block;
    }

    // Declared ahead of the unit, which is built from it. The page stands last, so it is
    // constructed after the host and the dialog script and destroyed before them.
    std::shared_ptr<FirstGenQamState> state = FirstGenQamState::Plausible();
    HeadEndUnit unit{FirstGenQamUnit(state)};
    PageHostDouble host;
    SelectionDouble selection;
    DialogScript dialogs;
    TfmQam page;
};

TEST_F(QamPage, RefreshShowsEveryFieldAndSetSendsTheBlockBackAsRead)
{
    // Has to come before the hook, whose whole read is what enables Set.
    ASSERT_FALSE(page.BitBtn35->isEnabled()) << "nothing read yet";
    page.RunHook(PageHook::RefreshQam, {});
    EXPECT_EQ(page.Edit43->text(), "474.15");
    EXPECT_EQ(page.Edit41->text(), "6.875");
    EXPECT_EQ(page.ComboBox15->currentText(), "ASI--->ASI");
    EXPECT_TRUE(page.RadioButton61->isChecked());
    EXPECT_TRUE(page.RadioButton64->isChecked());
    EXPECT_EQ(page.ComboBox2->currentText(), "DS3-2");
    EXPECT_EQ(page.Edit42->text(), "1.5");
    EXPECT_EQ(page.ComboBox1->currentText(), "64QAM");
    EXPECT_EQ(page.rgEncodeMode->itemIndex(), 1);
    EXPECT_TRUE(page.cbPatIns->isChecked());
    EXPECT_FALSE(page.cbPmtIns->isChecked());
    EXPECT_TRUE(page.cbSdtIns->isChecked());
    ASSERT_TRUE(page.BitBtn35->isEnabled());

    // Taken before the click, so the expected request does not depend on what the Set leaves in
    // the unit.
    const Bytes before = unitBlock();
    // A real click, which a disabled button would ignore; this also covers the button's connection
    // to its handler.
    page.BitBtn35->click();
    ASSERT_EQ(kept(&FirstGenQamState::blockWrites).size(), 1u);
    Bytes expected = QamSetHead();
    expected.insert(expected.end(), before.begin(), before.end());
    EXPECT_EQ(kept(&FirstGenQamState::blockWrites)[0], expected) << "byte 18 goes back as the unit sent it";
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

// Spectrum inversion is "Yes" for 1 alone; any other value shows "No" and an
// untouched Set sends it back as the unit gave it. A picked button writes 1 or 0.
TEST_F(QamPage, SpectrumInversionIsYesOnlyForOne)
{
    constexpr std::size_t kInversion = 10;  // block byte; 13 in the datagram
    struct Case {
        std::uint8_t given;
        bool yes;
        QRadioButton* TfmQam::* picked;  // nullptr: left untouched
        std::uint8_t sent;
    };
    // The rows with 2 and 0xFF tell a kept byte from one rebuilt out of the buttons: "No" rebuilt
    // would give 0. Where a button is picked it is the one not yet checked, so the operator's
    // choice replaces even an odd byte, as 2 becoming 1 shows.
    const Case cases[] = {
        {1, true, nullptr, 1},
        {0, false, nullptr, 0},
        {2, false, nullptr, 2},
        {0xFF, false, nullptr, 0xFF},
        {2, false, &TfmQam::RadioButton63, 1},
        {1, true, &TfmQam::RadioButton64, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.given));
        const auto shown = [&] {
            EXPECT_EQ(page.RadioButton63->isChecked(), c.yes);
            EXPECT_EQ(page.RadioButton64->isChecked(), !c.yes);
        };
        const auto pick = [&] {
            if (c.picked)
                (page.*c.picked)->click();
        };
        EXPECT_EQ(sentAfter(kInversion, c.given, shown, pick), c.sent);
    }
}

// The PAT, PMT and SDT insertion boxes are checked for any non-zero byte; an
// untouched Set sends the unit's byte back, a changed box 1 or 0.
TEST_F(QamPage, InsertionBoxesAreCheckedForAnyNonZeroByte)
{
    struct Case {
        std::uint8_t given;
        bool checked;
        bool toggle;
        std::uint8_t sent;
    };
    // A given 2 goes back as 2 when left alone, but unchecking its box sends 0, and checking a box
    // that came as 0 sends 1. The unit's own value survives only while its box is unchanged.
    const Case cases[] = {
        {1, true, false, 1}, {0, false, false, 0}, {2, true, false, 2},
        {0xFF, true, false, 0xFF}, {2, true, true, 0}, {0, false, true, 1},
    };
    // These are the last three bytes of the 19-byte block, datagram bytes 19 to 21.
    const std::pair<std::size_t, QCheckBox*> boxes[] = {{16, page.cbPatIns}, {17, page.cbPmtIns}, {18, page.cbSdtIns}};
    for (const auto& [at, box] : boxes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << box->objectName().toStdString() << " " << int(c.given));
            const auto shown = [&] {
                // The state is compared rather than isChecked(), which is also true for a
                // partially checked box and would let that third state pass.
                EXPECT_EQ(box->checkState(), c.checked ? Qt::Checked : Qt::Unchecked) << "never shown unknown";
            };
            const auto toggle = [&] {
                if (c.toggle)
                    box->click();
            };
            EXPECT_EQ(sentAfter(at, c.given, shown, toggle), c.sent);
        }
    }
}

// The numbers travel as integers, least significant byte first: Edit43 in hundredths, Edit41 in
// thousandths and Edit42 in tenths. Decimals such as 474.15 and 0.3 have no exact binary form, so
// cutting off a scaled double could lose one step.
TEST_F(QamPage, TypedDecimalsScaleExactly)
{
    struct Case {
        QLineEdit* edit;
        const char* text;
        std::size_t offset;  // in the set request
        Bytes bytes;
    };
    // 474.15 becomes 47415, which is 0xB937 and goes out as 37 B9 00 00. 999.99 becomes 99999, or
    // 0x1869F, and needs the third byte. 6.875 becomes 6875, or 0x1ADB, and 16 becomes 160 in its
    // single byte.
    const Case cases[] = {
        {page.Edit43, "474.15", 3, {0x37, 0xB9, 0x00, 0x00}},
        {page.Edit43, "999.99", 3, {0x9F, 0x86, 0x01, 0x00}},
        {page.Edit41, "6.875", 7, {0xDB, 0x1A, 0x00, 0x00}},
        {page.Edit42, "0.3", 15, {3}},
        {page.Edit42, "16", 15, {160}},
    };
    // One read serves the whole table. Texts typed for earlier rows stay in their fields, so each
    // row compares only the bytes of its own field.
    page.BitBtn34Click();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        c.edit->setText(QString::fromLatin1(c.text));
        page.BitBtn35Click();
        const auto writes = kept(&FirstGenQamState::blockWrites);
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(Bytes(writes.back().begin() + std::ptrdiff_t(c.offset),
                        writes.back().begin() + std::ptrdiff_t(c.offset + c.bytes.size())),
                  c.bytes);
    }
}

TEST_F(QamPage, AQamModeNoItemHasLeavesTheListEmptyAndSetAsksToCompleteIt)
{
    {
        std::lock_guard lock(state->mutex);
        // Block byte 13 holds the QAM mode. It is changed before the read, so the page meets the
        // unknown value as the unit's answer.
        state->block[13] = 7;
    }
    page.BitBtn34Click();
    EXPECT_EQ(page.ComboBox1->currentIndex(), -1);
    page.BitBtn35Click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Please complete fill in"});
    EXPECT_TRUE(kept(&FirstGenQamState::blockWrites).empty());
}

// Covers both ways of having no valid reading: one that belongs to another unit, and a reply that
// is too short.
TEST_F(QamPage, NoWholeReplyOfThisUnitNoSet)
{
    FakeDevice other;
    Bytes shortBlock = {0x47, 0x44, 0x03};
    // The head is right and 18 of the 19 block bytes are there, so the length alone makes the page
    // refuse the reply.
    shortBlock.resize(3 + 18, 0x11);  // one byte short
    other.replyTo({0x47, 0x44, 0x03}, shortBlock);
    // The first unit is read so that there are values on show and an enabled Set, both of which
    // must be gone later.
    page.BitBtn34Click();
    ASSERT_TRUE(page.BitBtn35->isEnabled());

    select(other.ip(), other.port());
    EXPECT_FALSE(page.BitBtn35->isEnabled()) << "the read was the other unit's";
    page.BitBtn34Click();
    EXPECT_EQ(page.Edit43->text(), "") << "a short reply shows nothing, nor the last unit's values";
    EXPECT_FALSE(page.BitBtn35->isEnabled());
    // Bypasses the disabled button: the handler itself must refuse as well.
    page.BitBtn35Click();
    // The count covers the whole test, so it also shows that choosing the unit sent it nothing by
    // itself.
    EXPECT_EQ(other.received().size(), 1u) << "only the read went out";
}

TEST_F(QamPage, AWrongSetReplySaysSettingFailure)
{
    FakeDevice other;
    Bytes block = {0x47, 0x44, 0x03};
    const Bytes unitBytes = unitBlock();
    block.insert(block.end(), unitBytes.begin(), unitBytes.end());
    other.replyTo({0x47, 0x44, 0x03}, block);
    // The third byte is 05 where the request had 04. A reply does arrive, so the failure comes
    // from its content and not from a wait running out.
    other.replyTo(QamSetHead(), {0x47, 0x44, 0x05});
    select(other.ip(), other.port());
    page.BitBtn34Click();
    page.BitBtn35Click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Setting failure"});
}

// The peak belongs to the chosen unit: it holds while the rate falls and starts again when another
// unit is chosen. The timer's handler is called directly, so each call is one poll.
TEST_F(QamPage, StatusShowsTheRateAndThePeakOfThisUnitOnly)
{
    page.Timer1Timer();
    EXPECT_EQ(page.Edit92->text(), "1.433");
    EXPECT_EQ(page.Edit93->text(), "1.433");
    {
        std::lock_guard lock(state->mutex);
        // Shown as 0.716, below the earlier 1.433, so the rate must follow it down while the peak
        // stays.
        state->statusValue = 500;
    }
    page.Timer1Timer();
    EXPECT_EQ(page.Edit92->text(), "0.716");
    EXPECT_EQ(page.Edit93->text(), "1.433");

    FakeDevice other;
    // The value takes two bytes and only the first is here, so nothing can be shown for it.
    other.replyTo({0x47, 0x96}, {0x47, 0x96, 0xF4});  // short: no rate
    select(other.ip(), other.port());
    page.Timer1Timer();
    EXPECT_EQ(page.Edit92->text(), "");
    EXPECT_EQ(page.Edit93->text(), "") << "the first unit's peak is not this one's";
    // F4 01 is 500 with the low byte first, the same value as above. The peak now reads 0.716,
    // which it could not if the first unit's 1.433 had been carried over.
    other.replyTo({0x47, 0x96}, {0x47, 0x96, 0xF4, 0x01});
    page.Timer1Timer();
    EXPECT_EQ(page.Edit93->text(), "0.716");
}

TEST_F(QamPage, TheStatusPollRunsWhileTheParameterSheetShows)
{
    // Only the timer's state is checked. No time passes here for it to fire.
    page.StartMonitor();
    EXPECT_TRUE(page.Timer1->isActive());
    page.StopMonitor();
    EXPECT_FALSE(page.Timer1->isActive());
}

TEST_F(QamPage, TypingOnlyWarnsAndKeepsTheText)
{
    struct Case {
        QLineEdit* edit;
        const char* typed;
        const char* shown;  // after the key filter
        QStringList warnings;
    };
    // Checks run at each key, so ".5" warns twice, at the point and again at the 5. "1000" warns
    // once because 1, 10 and 100 are still in range. The letter in "1a6" is dropped by the key
    // filter and leaves 16, the highest value accepted here, without a warning.
    const Case cases[] = {
        {page.Edit41, "6.875", "6.875", {}},
        {page.Edit41, "8", "8", {"input out of Range "}},
        {page.Edit41, ".5", ".5", {"Format Error (example:6.875)", "Format Error (example:6.875)"}},
        {page.Edit42, "1a6", "16", {}},
        {page.Edit42, "17", "17", {"input out of Range "}},
        {page.Edit43, "999.9", "999.9", {}},
        {page.Edit43, "1000", "1000", {"Range<1000"}},
        {page.Edit43, "1.2.", "1.2.", {"Format Error (example:870.00)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A script for each row makes its messages count from none. It is already in place when
        // the field is cleared, so clearing must not warn either.
        DialogScript typing;
        c.edit->clear();
        QTest::keyClicks(c.edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(c.edit->text(), c.shown);
        EXPECT_EQ(typing.messageTexts(), c.warnings);
    }
}

// Two digits are a minimum and not a width: 15 is padded to 0F, while 256 and 8191 take the three
// and four digits they need.
TEST(QamPidText, HexadecimalHasTwoDigitsAtLeast)
{
    const std::pair<std::uint16_t, const char*> cases[] = {
        {0, "0x00"}, {15, "0x0F"}, {16, "0x10"}, {256, "0x100"}, {8191, "0x1FFF"}};
    for (const auto& [pid, text] : cases)
        EXPECT_EQ(QamPidHexText(pid), text);
}

TEST_F(QamPage, PidFilterSendsTheMarkedPidsOfAListReadFromThisUnit)
{
    EXPECT_FALSE(page.BitBtn43->isEnabled()) << "no PID list read";
    // The handler is called although the button is disabled, to show that it sends nothing without
    // a list.
    page.BitBtn43Click();
    EXPECT_TRUE(kept(&FirstGenQamState::filterWrites).empty());

    page.BitBtn42Click();
    // The same model is used to the end of the test; later reads and selections change its rows,
    // not the reference.
    QamPidListModel& pids = page.Pids();
    ASSERT_EQ(pids.rowCount(), 4);
    EXPECT_EQ(pids.MarkedPids(), (std::vector<std::uint16_t>{0, 16, 256, 8191}));
    EXPECT_EQ(pids.data(pids.index(1, 1)).toString(), "0x10");
    ASSERT_TRUE(page.BitBtn43->isEnabled());

    // Row 1 is PID 16. A list that was just read has its PIDs marked, so the toggle removes this
    // one from the filter.
    pids.Toggle(1);
    page.BitBtn43Click();
    auto writes = kept(&FirstGenQamState::filterWrites);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], QamPidFilterRequest(std::vector<std::uint16_t>{0, 256, 8191}));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Filter success"});

    // Now the rows are the full range 0 to 8191, while the marks come from the filter last sent
    // and so lack 16.
    page.btnSelectPidClick();
    ASSERT_EQ(pids.rowCount(), 8192);
    EXPECT_EQ(pids.MarkedPids(), (std::vector<std::uint16_t>{0, 256, 8191})) << "the remembered filter";
    page.btnClearPidClick();
    page.BitBtn43Click();
    writes = kept(&FirstGenQamState::filterWrites);
    ASSERT_EQ(writes.size(), 2u);
    // Clearing the marks does not block the request: an empty filter is a valid one and still goes
    // out.
    EXPECT_EQ(writes[1], QamPidFilterRequest(std::vector<std::uint16_t>{})) << "none marked: 8192 zero flags";

    FakeDevice other;
    select(other.ip(), other.port());
    EXPECT_FALSE(page.BitBtn43->isEnabled()) << "the list was the other unit's";
    page.btnSelectPidClick();
    // With no filter remembered for this unit, 8191 alone is marked.
    EXPECT_EQ(pids.MarkedPids(), (std::vector<std::uint16_t>{8191})) << "another unit's filter is not this one's";
}

TEST_F(QamPage, PidReadsWithoutAWholeListSayWhy)
{
    FakeDevice other;
    // One flag is set in this list, so it can be refused only for its length and not for being
    // empty.
    Bytes shortList(3 + 100, 0);
    shortList[0] = 0x47;
    shortList[1] = 0x44;
    shortList[2] = 0x05;
    shortList[3 + 5] = 1;
    Bytes none(kQamPidReplySize, 0);
    // Only the head is copied. The reply has its full size with no flag set, which is a whole
    // answer that names no PID.
    std::copy(shortList.begin(), shortList.begin() + 3, none.begin());
    other.replyTo({0x47, 0x44, 0x05}, none);
    // Limited to one answer, this rule serves the first read with the short list; the second read
    // falls through to the empty one. The two messages below come in that order.
    other.replyTo({0x47, 0x44, 0x05}, shortList, 1);  // the latest rule answers first
    select(other.ip(), other.port());
    page.BitBtn42Click();
    page.BitBtn42Click();
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{"getting failure", "there is not Filter PID"}));
    EXPECT_EQ(page.Pids().rowCount(), 0);
    EXPECT_FALSE(page.BitBtn43->isEnabled());
}

TEST_F(QamPage, TheParameterFileHoldsTheSetRequestAndLoadSendsIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("qam.bin");
    page.BitBtn34Click();
    // Typed but not sent, so the file must be built from the fields and not from the block the
    // unit holds.
    page.Edit42->setText("0.3");
    page.RunHook(PageHook::SaveQamParamFile, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // Four leading bytes and the 22-byte Set request, itself three head bytes and the 19-byte
    // block. Datagram byte n is therefore file byte 4 + n.
    ASSERT_EQ(bytes.size(), 26);
    EXPECT_EQ(bytes.left(7), QByteArray("\x03\x4D\x41\x51\x47\x44\x04", 7));
    EXPECT_EQ(bytes.mid(7, 4), QByteArray("\x37\xB9\x00\x00", 4)) << "474.15 as 47415";
    EXPECT_EQ(std::uint8_t(bytes[4 + 15]), 3);
    EXPECT_EQ(std::uint8_t(bytes[4 + 18]), 0x5A) << "the unit's own byte as read";

    page.RunHook(PageHook::LoadQamParamFile, path);
    const auto writes = kept(&FirstGenQamState::blockWrites);
    // A single write proves that saving sent nothing and that loading sent the file once.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], Bytes(bytes.begin() + 4, bytes.end()));
    EXPECT_EQ(page.Edit42->text(), "0.3") << "read again after the load";
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

// After a Local Load the unit holds the file's block: the values read before
// it are no reading of the unit now. With the load's own read answered, Set
// sends the file's values; with it unanswered, Set sends nothing and tells,
// never the block from before the load.
TEST_F(QamPage, ASetAfterALoadSendsNoValueReadBeforeIt)
{
    // Answers everything but the parameter read once armed.
    struct NoReadAfterLoad : RequestJudge {
        // Off by default; each pass sets it to the opposite of whether the read after the load is
        // to be answered.
        bool armed = false;
        RequestFate Judge(const Bytes& request, bool silent) override
        {
            if (silent)
                return RequestFate::Silenced;
            // Only the parameter read is held back. The load's own write is still answered, so the
            // file reaches the unit in both passes.
            return armed && StartsWith(request, {0x47, 0x44, 0x03}) ? RequestFate::Silenced : RequestFate::Answered;
        }
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("qam.bin");
    page.BitBtn34Click();
    const Bytes before = unitBlock();
    page.Edit42->setText("0.3");
    page.RunHook(PageHook::SaveQamParamFile, path);
    // Puts the field back, so that 0.3 exists in the file alone and a later 3 in a request can
    // only come from there.
    page.Edit42->setText("1.5");  // as read

    for (const bool readAfterLoad : {true, false}) {
        SCOPED_TRACE(readAfterLoad ? "the load's read answered" : "the load's read unanswered");
        {
            std::lock_guard lock(state->mutex);
            // The pass before left the file's block in the unit. Without this the second pass
            // would start with the loaded values already in place and prove nothing.
            state->block = before;
            state->blockWrites.clear();
        }
        page.BitBtn34Click();
        ASSERT_EQ(page.Edit42->text(), "1.5");
        NoReadAfterLoad judge;
        judge.armed = !readAfterLoad;
        unit.SetJudge(&judge);
        // Only the parameter read's wait is shortened, so the pass without an answer does not sit
        // through the long one.
        page.SetWaits({kQamSilentMs, kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs,
                       kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs});
        page.RunHook(PageHook::LoadQamParamFile, path);
        ASSERT_EQ(kept(&FirstGenQamState::blockWrites).size(), 1u) << "the file went to the unit";
        const Bytes loaded = unitBlock();
        const qsizetype told = dialogs.messageTexts().size();

        // A Set waiting for a read is disabled, or tells why it sends nothing.
        const bool waits = !page.BitBtn35->isEnabled();
        page.BitBtn35->click();
        const auto writes = kept(&FirstGenQamState::blockWrites);
        // One write is the load's own, so the Set sent nothing. That is right only when the read
        // after the load went unanswered, and then the page must have shown it by a disabled
        // button or one message.
        if (writes.size() == 1) {
            EXPECT_FALSE(readAfterLoad) << "Set after a read sent nothing";
            EXPECT_TRUE(waits || dialogs.messageTexts().size() == told + 1) << "nothing sent, nothing said";
        } else {
            ASSERT_EQ(writes.size(), 2u);
            // Datagram byte 15 is Edit42 in tenths: 3 for the file's 0.3, where the values read
            // before the load would give 15.
            EXPECT_EQ(std::uint8_t(writes[1][15]), 3) << "the load undone by the values read before it";
        }
        EXPECT_EQ(unitBlock(), loaded);
        // The unit holds a pointer to this pass's judge, which goes out of scope at the end of the
        // pass.
        unit.SetJudge(nullptr);
        page.SetWaits({kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs,
                       kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs});
    }
}

TEST_F(QamPage, AFileThatIsNoParameterFileSendsNothing)
{
    QTemporaryDir dir;
    // A complete and well-formed request, so each file below is wrong in one respect only. The
    // length is given because the data contains zero bytes, at which a plain string would end.
    const QByteArray request("\x47\x44\x04\x37\xB9\x00\x00\xDB\x1A\x00\x00\x01\x01\x00\x02\x0F\x02\x01\x5A\x01\x00\x01",
                             22);
    // A good file has 26 bytes. These differ in the fourth leading byte, in having 27 bytes and in
    // having 25.
    const std::pair<const char*, QByteArray> files[] = {
        {"other magic", QByteArray("\x03\x4D\x41\x52", 4) + request},
        {"longer", QByteArray("\x03\x4D\x41\x51", 4) + request + QByteArray(1, '\0')},
        {"cut short", QByteArray("\x03\x4D\x41\x51", 4) + request.left(21)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        page.LoadParamFile(path);
    }
    page.LoadParamFile(dir.filePath("missing"));
    EXPECT_TRUE(kept(&FirstGenQamState::blockWrites).empty());
    // One message for each of the three files and one for the path that does not exist.
    EXPECT_EQ(dialogs.messageTexts().size(), 4);
}

TEST_F(QamPage, SaveWaitsForARead)
{
    QTemporaryDir dir;
    page.Edit43->setText("474.15");
    page.Edit41->setText("6.875");
    page.Edit42->setText("1");
    page.SaveParamFile(dir.filePath("qam.bin"));
    EXPECT_FALSE(QFile::exists(dir.filePath("qam.bin")));
    // The lists show no value of a unit's yet: the save stops at them or at the read.
    EXPECT_EQ(dialogs.messageTexts().size(), 1);
}

TEST_F(QamPage, NitSendCarriesThePacketsAndSevenZeroBytes)
{
    // Clicked rather than set, so the editor's own handler runs as it would for the operator.
    page.fmQamNIT1->cbReplaceNitTable->click();  // the editor's buttons
    page.fmQamNIT1->btnSend->click();
    const auto writes = kept(&FirstGenQamState::nitWrites);
    ASSERT_EQ(writes.size(), 1u) << dialogs.messageTexts().join(" | ").toStdString();
    // Nine bytes are not packets: two of head and the seven zeros at the end. One packet of 188
    // bytes would make a datagram of 197.
    EXPECT_EQ((writes[0].size() - 9) % 188, 0u);
    EXPECT_EQ(writes[0][2], 0x47) << "the first packet's sync byte";
    EXPECT_EQ(Bytes(writes[0].end() - 7, writes[0].end()), Bytes(7, 0));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"NIT Table send success"});
}

TEST_F(QamPage, FilterAndNitOutcomesAreToldInTheOperatorsLanguage)
{
    ScopedLanguage chinese(kLanguageChinese);
    // The filter handler sends nothing without a PID list, so this read has to come before the
    // failing filter.
    page.BitBtn42Click();
    // Overrides the emulated unit's answer for this one request. The single zero byte does arrive
    // but is no valid reply, and the same is done below for the NIT.
    unit.device().replyTo({0x47, 0x44, 0x06}, {0x00});
    page.BitBtn43Click();
    unit.device().replyTo({0x47, 0x04}, {0x00});
    page.fmQamNIT1->cbReplaceNitTable->click();
    page.fmQamNIT1->btnSend->click();
    Bytes noPids(kQamPidReplySize, 0);
    // With just the head filled in, this is a whole list without a PID.
    noPids[0] = 0x47;
    noPids[1] = 0x44;
    noPids[2] = 0x05;
    FakeDevice none;
    none.replyTo({0x47, 0x44, 0x05}, noPids);
    select(none.ip(), none.port());
    page.BitBtn42Click();
    EXPECT_EQ(dialogs.messageTexts(),
              (QStringList{QString::fromUtf8("过滤失败"), QString::fromUtf8("NIT表发送失败"),
                           QString::fromUtf8("没有过滤PID")}));
}

TEST_F(QamPage, TheNitTreeGoesBackOnlyAsReadFromThisUnit)
{
    FakeDevice other;
    // Matches by the first two bytes, so reads and writes of the NIT tree are both left
    // unanswered.
    other.silentTo({0x47, 0x44});
    select(other.ip(), other.port());
    selection.selectUnit(3, other.ip(), other.port());
    EXPECT_FALSE(page.fmNitTree1->btnSet->isEnabled()) << "nothing read";
    // Called past the disabled button, before a read and again after a failed one. The single
    // message expected below belongs to the failed read, so these calls say nothing.
    page.fmNitTree1btnSetClick();
    page.fmNitTree1->btnGet->click();
    EXPECT_FALSE(page.fmNitTree1->btnSet->isEnabled()) << "the unit did not answer";
    page.fmNitTree1btnSetClick();
    // Checked after both calls, so one wait covers them. Requests are recorded even if they get no
    // answer.
    EXPECT_FALSE(other.waitForRequestsWith({0x47, 0x44, 0x08}, 1, std::chrono::milliseconds(kQamSilentMs)));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Get Nit Fail"});

    Bytes reply{0x47, 0x44, 0x09, 0x00, 0x01, 0x01};
    const Bytes packets = NitSectionsToTsPackets({*SerialiseNitSection(NitSection{0x0ABC, {}, {}})});
    reply.insert(reply.end(), packets.begin(), packets.end());
    // The later rule wins over the silence, but only for the read; the write stays unanswered and
    // is judged by its arrival.
    other.replyTo({0x47, 0x44, 0x09}, reply);
    page.fmNitTree1->btnGet->click();
    ASSERT_TRUE(page.fmNitTree1->btnSet->isEnabled());
    page.fmNitTree1->btnSet->click();
    EXPECT_TRUE(other.waitForRequestsWith({0x47, 0x44, 0x08}, 1, std::chrono::milliseconds(kAnsweredWaitMs)));
}

TEST_F(QamPage, TheNitTreeAndTheProgramOrderGoRoundTheEmulatedUnit)
{
    selection.selectUnit(3, unit.ip(), unit.port());
    page.fmNitTree1->btnGet->click();
    ASSERT_TRUE(page.fmNitTree1->btnSet->isEnabled());
    ASSERT_EQ(page.fmNitTree1->Tree()->Root()->childCount(), 1);
    Bytes before;
    {
        std::lock_guard lock(state->mutex);
        before = state->nitTreePackets;
        // Emptied after the read, so the packets found later can only have come from the Set.
        state->nitTreePackets.clear();
    }
    page.fmNitTree1->btnSet->click();
    // The state is compared only once the request has arrived; looking earlier could find the list
    // still empty.
    ASSERT_TRUE(unit.device().waitForRequestsWith({0x47, 0x44, 0x08}, 1, std::chrono::milliseconds(kAnsweredWaitMs)));
    {
        std::lock_guard lock(state->mutex);
        EXPECT_EQ(state->nitTreePackets, before) << "the tree as read goes back";
    }

    page.fmProgram_order1->btnGet->click();
    ASSERT_EQ(page.fmProgram_order1->lvProgram->topLevelItemCount(), 3);
    page.fmProgram_order1->btnSet->click();
    // The fourth byte tells the two program order requests apart: 00 reads the order and 01 sets
    // it.
    ASSERT_TRUE(unit.device().waitForRequestsWith({0x47, 0x44, 0x0A, 0x01}, 1,
                                                  std::chrono::milliseconds(kAnsweredWaitMs)));
    std::lock_guard lock(state->mutex);
    EXPECT_EQ(state->order.Count(), 3u);
}

TEST_F(QamPage, AnotherUnitGetsNoProgramOrderReadFromTheFirst)
{
    FakeDevice first;
    first.replyTo({0x47, 0x44, 0x0A, 0x00}, {0x47, 0x44, 0x0A, 0x00, 0x01, 0x03, 0x05, 0x01, 0x00, 0x10, 0x00});
    first.replyTo({0x47, 0x44, 0x0A, 0x01}, {0x47, 0x44, 0x0A, 0x01});
    select(first.ip(), first.port());
    selection.selectUnit(3, first.ip(), first.port());
    page.fmProgram_order1->btnGet->click();
    // Makes sure there is an order to carry over, without which the empty list below would prove
    // nothing.
    ASSERT_EQ(page.fmProgram_order1->lvProgram->topLevelItemCount(), 1);

    FakeDevice second;
    select(second.ip(), second.port());
    selection.selectUnit(3, second.ip(), second.port());
    // No Get was pressed for the second unit: choosing it is enough to empty the list.
    EXPECT_EQ(page.fmProgram_order1->lvProgram->topLevelItemCount(), 0);
    page.fmProgram_order1->btnSet->click();
    EXPECT_FALSE(second.waitForRequestsWith({0x47, 0x44, 0x0A, 0x01}, 1, std::chrono::milliseconds(kQamSilentMs)));
}

// A silent unit chosen after a working one shows no PID and no NIT of the
// last one: its PID list is empty and its NIT tree as a fresh page shows it.
TEST_F(QamPage, ASilentUnitAfterAWorkingOneShowsNoPidsAndAFreshNitTree)
{
    // Flattens the tree into the first-column texts of all its items, so two trees can be compared
    // as lists.
    const auto nitTexts = [](const TfmQam& p) {
        QStringList texts;
        for (QTreeWidgetItemIterator it(p.fmNitTree1->Tree()); *it; ++it)
            texts << (*it)->text(0);
        return texts;
    };
    // A page that never met a unit supplies the expected tree, so the test does not spell out its
    // default items. It has a host of its own, declared first so that it outlives the page.
    PageHostDouble freshHost;
    TfmQam fresh;
    fresh.SetHost(&freshHost);
    const QStringList freshNit = nitTexts(fresh);

    selection.selectUnit(3, unit.ip(), unit.port());
    page.fmNitTree1->btnGet->click();
    page.BitBtn42Click();
    // Guards the comparison below: the first unit's tree must differ from a fresh one, or a tree
    // left as it was would pass.
    ASSERT_NE(nitTexts(page), freshNit);
    ASSERT_GT(page.Pids().rowCount(), 0);

    FakeDevice silent("127.0.0.6");
    silent.silentTo({0x47, 0x44});
    select(silent.ip(), silent.port());
    selection.selectUnit(3, silent.ip(), silent.port());
    // Nothing is read from the silent unit, so the reset has to come from the selection itself and
    // not from a failed read.
    EXPECT_EQ(nitTexts(page), freshNit);
    EXPECT_EQ(page.Pids().rowCount(), 0);
}

}  // namespace
