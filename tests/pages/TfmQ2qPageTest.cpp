// The QPSK-to-QAM adapter page against its emulated unit: the parameter
// block's scaled fields, the program tree with its check boxes, Confirm and
// the single repetition of a reset whose parameter read fails.
#include "pages/TfmQ2qPage.h"

#include "platform/WaitPainting.h"
#include "support/HeadEndEmulator.h"
#include "support/TestWaits.h"
#include "support/emulator/QpskToQamUnits.h"
#include "support/emulator/WireFaults.h"
#include "support/qt/DialogScript.h"
#include "support/qt/ListOverWire.h"
#include "widgets/TreeHelpers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <array>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

class Q2qHost : public TMainPageHost {
public:
    SelectedNode SelectedUnit() const override { return node; }
    bool SelectedOnline() const override { return online; }
    void RunTimer(MainTimer, TMainPage&, bool) override {}
    void ShowDevVersion() override { ++versionQueries; }
    SelectedNode node;
    bool online = true;
    int versionQueries = 0;
};

QStringList Q2qChildTexts(const QTreeWidgetItem* node)
{
    QStringList out;
    for (int i = 0; node && i < node->childCount(); ++i)
        out << node->child(i)->text(0);
    return out;
}

class Q2qPageTest : public ::testing::Test {
protected:
    Q2qPageTest()
    {
        host.node = {true, 6, unit.ip(), unit.port()};
        page.SetHost(&host);
        page.SetTimings({kAnsweredWaitMs, kAnsweredWaitMs, 1000});
        page.Params().Exchange().getTimeoutMs = kAnsweredWaitMs;
        page.Flags().Exchange().getTimeoutMs = kAnsweredWaitMs;
    }
    QTreeWidgetItem* program(int i) const { return page.TreeView5->topLevelItem(0)->child(i); }
    std::vector<Bytes> writes(std::vector<Bytes> QpskToQamState::*list)
    {
        std::lock_guard lock(state->mutex);
        return (*state).*list;
    }
    // Writes await no answer: they may still be on their way.
    void settle(const Bytes& head, std::size_t n)
    {
        unit.device().waitForRequestsWith(head, n, std::chrono::milliseconds(kAnsweredWaitMs));
    }

    // A program list of 1840 bytes: two datagrams.
    void fortyPrograms()
    {
        std::lock_guard lock(state->mutex);
        state->programs.clear();
        for (int i = 0; i < 40; ++i)
            state->programs.push_back(QpskToQamState::Entry(std::uint16_t(0x0101 + i), 0x0201, 0x0100,
                                                            {{2, 0x0201}}, "Prg"));
    }

    // The unit's byte 13 (1: RadioButton65), then an untouched Confirm: the
    // block goes back with the unit's own byte.
    std::size_t confirms = 0;
    void expectRadioByteBack(std::uint8_t given)
    {
        SCOPED_TRACE(int(given));
        {
            std::lock_guard lock(state->mutex);
            state->block[13] = given;
        }
        page.RunHook(PageHook::RefreshQ2qPage, {});
        page.BitBtn40->click();
        settle({0x47, 0x42, 0x08}, ++confirms);
        const auto blocks = writes(&QpskToQamState::blockWrites);
        ASSERT_EQ(blocks.size(), confirms);
        EXPECT_EQ(blocks.back().at(3 + 13), given);
    }

    // The unit's selection flags of its three programs, then an untouched
    // Confirm: the flags go back as the unit gave them.
    void expectFlagsBack(std::array<std::uint8_t, 3> given)
    {
        Bytes expected{0x47, 0x42, 0x08};
        {
            std::lock_guard lock(state->mutex);
            std::copy(given.begin(), given.end(), state->flags.begin());
            expected.insert(expected.end(), state->flags.begin(), state->flags.end());
        }
        page.RunHook(PageHook::RefreshQ2qPage, {});
        page.BitBtn40->click();
        settle({0x47, 0x42, 0x08}, ++confirms);
        const auto flags = writes(&QpskToQamState::flagWrites);
        ASSERT_EQ(flags.size(), confirms);
        EXPECT_EQ(flags.back(), expected);
    }

    std::shared_ptr<QpskToQamState> state = QpskToQamState::Plausible();
    HeadEndUnit unit{QpskToQamUnit(state)};
    Q2qHost host;
    DialogScript dialogs;
    std::vector<int> pauses;
    WaitPaintingScope noPause{[this](int ms) { pauses.push_back(ms); }};
    TfmQ2qPage page;
};

TEST_F(Q2qPageTest, ResetAndReadShowsTheBlockTheProgramsAndTheirSelection)
{
    page.RunHook(PageHook::RefreshQ2qPage, {});
    EXPECT_EQ((QStringList{page.Edit85->text(), page.Edit86->text(), page.Edit83->text(), page.Edit84->text(),
                           page.Edit87->text(), page.ComboBox13->currentText(), page.ComboBox14->currentText()}),
              (QStringList{"474.25", "6.952", "1200", "27500", "3.5", "64QAM", "Tuner Mode"}));
    EXPECT_TRUE(page.RadioButton65->isChecked());
    ASSERT_EQ(page.TreeView5->topLevelItem(0)->childCount(), 3);
    EXPECT_EQ(program(0)->text(0), "Prg Name  Alpha");
    EXPECT_EQ(Q2qChildTexts(program(0)), (QStringList{"Prg Number  0101", "PMT PID 0x0100", "PCR PID 0x0201",
                                                      "VID PID 0x0201", "AUD PID 0x0202"}));
    // A first stream type of 0 still gives its stream node.
    EXPECT_EQ(Q2qChildTexts(program(1)).last(), "VID PID 0x0211");
    EXPECT_EQ((std::vector<int>{GetNodeChecked(program(0)), GetNodeChecked(program(1)), GetNodeChecked(program(2))}),
              (std::vector<int>{1, 0, 1}));
}

TEST_F(Q2qPageTest, ConfirmSendsTheReadBlockBackWithTheOperatorsValuesAndTheBoxes)
{
    page.RunHook(PageHook::RefreshQ2qPage, {});
    page.Edit86->setText("3.5");   // 3500 ksym/s
    page.Edit87->setText("2.25");  // rounds to 23 tenths, where truncation gave 22
    page.RadioButton66->setChecked(true);
    // Checked and unchecked again before Confirm: not selected.
    SetNodeChecked(program(1), true);
    SetNodeChecked(program(1), false);
    SetNodeChecked(program(0), false);
    page.BitBtn40->click();
    settle({0x47, 0x42, 0x08}, 1);

    const auto blocks = writes(&QpskToQamState::blockWrites);
    ASSERT_EQ(blocks.size(), 1u);
    Bytes expected{0x47, 0x42, 0x02, 0x41, 0xB9, 0x00, 0x00, 0xAC, 0x0D, 0xB0, 0x04, 0x6C, 0x6B, 0x5A, 23, 2, 0, 1, 0xA5};
    EXPECT_EQ(blocks[0], expected) << "474.25 MHz stays 47425; bytes 13 and 18 as read";
    const auto flags = writes(&QpskToQamState::flagWrites);
    ASSERT_EQ(flags.size(), 1u);
    Bytes sel(35, 0);
    sel[0] = 0x47;
    sel[1] = 0x42;
    sel[2] = 0x08;
    sel[3 + 2] = 1;
    EXPECT_EQ(flags[0], sel);
    EXPECT_EQ(pauses, std::vector<int>{1000});
    EXPECT_TRUE(page.BitBtn40->isEnabled());
}

TEST_F(Q2qPageTest, AnUntouchedConfirmSendsTheRadioByteAsTheUnitGaveIt)
{
    for (std::uint8_t given : {0, 1})
        expectRadioByteBack(given);
}

// 2 (or FF) shows RadioButton66 checked and an untouched Confirm sends it as read.
TEST_F(Q2qPageTest, AnUntouchedConfirmSendsARadioByteNeitherButtonStandsForAsGiven)
{
    for (std::uint8_t given : {2, 0xFF})
        expectRadioByteBack(given);
}

TEST_F(Q2qPageTest, AnUntouchedConfirmSendsFlagsOfZeroAndOneAsTheUnitGaveThem)
{
    expectFlagsBack({1, 0, 1});
    expectFlagsBack({0, 1, 0});
}

// A flag other than 1 (2, all bits set) shows an unchecked box, and an
// untouched Confirm sends it back, never 0 in its place.
TEST_F(Q2qPageTest, AnUntouchedConfirmSendsFlagsNoBoxStandsForAsTheUnitGaveThem)
{
    expectFlagsBack({2, 0xFF, 1});
}

TEST_F(Q2qPageTest, ConfirmSendsNothingUnreadOrIncomplete)
{
    struct Case {
        const char* what;
        bool read;      // the page read the unit first
        bool clearAtt;  // Edit87 emptied
        const char* message;
    };
    const Case cases[] = {
        {"never read", false, false, "Please Input Value"},
        {"attenuation empty", true, true, "Please Input Value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.read)
            page.RunHook(PageHook::RefreshQ2qPage, {});
        if (c.clearAtt)
            page.Edit87->clear();
        page.BitBtn40->click();
        EXPECT_EQ(dialogs.messageTexts().last(), c.message);
    }
    // Filled in by hand for a unit never read: still nothing goes out.
    host.online = false;
    page.RunHook(PageHook::RefreshQ2qPage, {});
    for (QLineEdit* e : {page.Edit83, page.Edit84, page.Edit85, page.Edit86, page.Edit87})
        e->setText("1000");
    page.ComboBox13->setCurrentIndex(0);
    page.ComboBox14->setCurrentIndex(0);
    page.BitBtn40->click();
    EXPECT_TRUE(dialogs.messageTexts().last().contains("not read"));
    EXPECT_TRUE(writes(&QpskToQamState::blockWrites).empty());
    EXPECT_TRUE(writes(&QpskToQamState::flagWrites).empty());
}

TEST_F(Q2qPageTest, ASilentParameterReadRepeatsTheResetOnceOnly)
{
    page.Params().Exchange().getTimeoutMs = 200;
    {
        std::lock_guard lock(state->mutex);
        state->silentParamReads = 5;
    }
    page.RunHook(PageHook::RefreshQ2qPage, {});
    std::lock_guard lock(state->mutex);
    EXPECT_EQ(state->parameterReads, 2);
    EXPECT_EQ(page.Edit85->text(), "");
}

TEST_F(Q2qPageTest, ResetAndReadQueriesTheVersionOnlyAfterAWholeRead)
{
    page.RunHook(PageHook::RefreshQ2qPage, {});
    EXPECT_EQ(host.versionQueries, 1);
    // Offline: the page is reset and nothing is asked.
    host.online = false;
    page.RunHook(PageHook::RefreshQ2qPage, {});
    EXPECT_EQ(host.versionQueries, 1);
    // The parameters do not answer: the unit is not read, so no version either.
    host.online = true;
    page.Params().Exchange().getTimeoutMs = 200;
    {
        std::lock_guard lock(state->mutex);
        state->silentParamReads = 2;
    }
    page.RunHook(PageHook::RefreshQ2qPage, {});
    EXPECT_EQ(host.versionQueries, 1);
}

TEST_F(Q2qPageTest, AnotherUnitWhoseParametersDoNotAnswerNeverShowsTheFirstUnitsValues)
{
    page.RunHook(PageHook::RefreshQ2qPage, {});
    ASSERT_EQ(page.Edit85->text(), "474.25");

    // B lists its programs but keeps its parameters to itself.
    auto stateB = QpskToQamState::Plausible();
    stateB->silentParamReads = 5;
    stateB->programs.resize(1);
    HeadEndUnit unitB{QpskToQamUnit(stateB)};
    host.node = {true, 6, unitB.ip(), unitB.port()};
    page.Params().Exchange().getTimeoutMs = 200;
    page.RunHook(PageHook::RefreshQ2qPage, {});

    for (QLineEdit* e : {page.Edit83, page.Edit84, page.Edit85, page.Edit86, page.Edit87})
        EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
    EXPECT_EQ(page.ComboBox13->currentIndex(), -1);
    EXPECT_EQ(page.ComboBox14->currentIndex(), -1);
    {
        std::lock_guard lock(stateB->mutex);
        EXPECT_EQ(stateB->parameterReads, 2);
    }
    // Filled in by hand, Confirm still sends nothing to B.
    for (QLineEdit* e : {page.Edit83, page.Edit84, page.Edit85, page.Edit86, page.Edit87})
        e->setText("1000");
    page.ComboBox13->setCurrentIndex(0);
    page.ComboBox14->setCurrentIndex(0);
    page.BitBtn40->click();
    std::lock_guard lock(stateB->mutex);
    EXPECT_TRUE(stateB->blockWrites.empty());
    EXPECT_TRUE(stateB->flagWrites.empty());
}

TEST_F(Q2qPageTest, AFailedRefreshShowsNoOtherUnitsValuesAndKeepsTheUnitsOwn)
{
    struct Case {
        const char* what;
        bool anotherUnit;
        QString frequency;  // Edit85 after the failed Refresh
    };
    const Case cases[] = {
        {"another unit that keeps its parameters to itself", true, ""},
        {"the same unit, silent this once", false, "474.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.node = {true, 6, unit.ip(), unit.port()};
        {
            std::lock_guard lock(state->mutex);
            state->silentParamReads = 0;
        }
        page.Params().Exchange().getTimeoutMs = kAnsweredWaitMs;
        page.RunHook(PageHook::RefreshQ2qPage, {});
        ASSERT_EQ(page.Edit85->text(), "474.25");

        auto stateB = QpskToQamState::Plausible();
        stateB->silentParamReads = 5;
        HeadEndUnit unitB{QpskToQamUnit(stateB)};
        if (c.anotherUnit) {
            host.node = {true, 6, unitB.ip(), unitB.port()};
        } else {
            std::lock_guard lock(state->mutex);
            state->silentParamReads = 5;
        }
        page.Params().Exchange().getTimeoutMs = 200;
        page.BitBtn36->click();

        EXPECT_EQ(page.Edit85->text(), c.frequency);
        if (!c.anotherUnit)
            continue;
        for (QLineEdit* e : {page.Edit83, page.Edit84, page.Edit85, page.Edit86, page.Edit87})
            EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
        EXPECT_EQ(page.ComboBox13->currentIndex(), -1);
        EXPECT_EQ(page.ComboBox14->currentIndex(), -1);
        EXPECT_FALSE(page.RadioButton65->isChecked() || page.RadioButton66->isChecked())
            << "no frequency reverse is known";
    }
}

TEST_F(Q2qPageTest, ParseWithNoProgramsSaysSo)
{
    {
        std::lock_guard lock(state->mutex);
        state->programs.clear();
    }
    page.BitBtn38->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Program is Null"});
    EXPECT_TRUE(page.BitBtn38->isEnabled());
}

// A program list of two datagrams that came swapped is refused: the tree
// stays empty, and the page says the list did not come instead of showing
// an empty list as the unit's, once a press. Clean: the forty programs, no word.
TEST_F(Q2qPageTest, AProgramListThatDidNotComeWholeIsTold)
{
    fortyPrograms();
    WireFaults wire(std::chrono::milliseconds(0));
    unit.SetJudge(&wire);
    const auto press = [this](QPushButton* TfmQ2qPage::*button) { return [this, button] { (page.*button)->click(); }; };
    const auto select = [this] { page.RunHook(PageHook::RefreshQ2qPage, {}); };
    struct Case {
        const char* what;
        std::function<void()> act;
        std::optional<WireFault> fault;
        int programs;
        QStringList messages;
        bool confirm = false;  // then Confirm
    };
    const Case cases[] = {
        {"Refresh, clean wire", press(&TfmQ2qPage::BitBtn36), std::nullopt, 40, {}},
        {"Refresh, swapped", press(&TfmQ2qPage::BitBtn36), WireFault::Swap, 0, {"getting failure"}, true},
        {"Parse Prg, clean wire", press(&TfmQ2qPage::BitBtn38), std::nullopt, 40, {}},
        {"Parse Prg, swapped", press(&TfmQ2qPage::BitBtn38), WireFault::Swap, 0, {"getting failure"}},
        {"unit selected, clean wire", select, std::nullopt, 40, {}},
        {"unit selected, swapped", select, WireFault::Swap, 0, {"getting failure"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype before = dialogs.messageTexts().size();
        wire.Set(c.fault);
        c.act();
        EXPECT_EQ(page.TreeView5->topLevelItem(0)->childCount(), c.programs);
        EXPECT_EQ(dialogs.messageTexts().mid(before), c.messages);
        if (!c.confirm)
            continue;
        // The flags read after the refused list go back as read: none comes from it.
        Bytes own{0x47, 0x42, 0x08};
        {
            std::lock_guard lock(state->mutex);
            own.insert(own.end(), state->flags.begin(), state->flags.end());
        }
        const std::size_t sent = writes(&QpskToQamState::flagWrites).size();
        page.BitBtn40->click();  // a write is followed by a read of the flags, which the unit answers after it
        const auto flags = writes(&QpskToQamState::flagWrites);
        ASSERT_EQ(flags.size(), sent + 1);
        EXPECT_EQ(flags.back(), own);
        EXPECT_EQ(dialogs.messageTexts().size(), before + c.messages.size());
    }
    unit.SetJudge(nullptr);
}

// After a remote load the page is read afresh and then refreshed, as one
// command: a program list that does not come whole is told once, not once a
// read. Clean: the forty programs, no word.
TEST_F(Q2qPageTest, ARemoteLoadsReadsTellAListThatDidNotComeWholeOnce)
{
    fortyPrograms();
    WireFaults wire(std::chrono::milliseconds(0));
    unit.SetJudge(&wire);
    for (const ListOverWire& c : CleanAndSwappedList(40)) {
        SCOPED_TRACE(c.what);
        const qsizetype before = dialogs.messageTexts().size();
        wire.Set(c.fault);
        // The hooks a remote load of this kind runs, in its order.
        page.RunHook(PageHook::RefreshQ2qPage, {});
        page.RunHook(PageHook::PressQ2qRefresh, {});
        EXPECT_EQ(page.TreeView5->topLevelItem(0)->childCount(), c.programs);
        EXPECT_EQ(dialogs.messageTexts().mid(before), c.messages);
    }
    unit.SetJudge(nullptr);
}

}  // namespace
