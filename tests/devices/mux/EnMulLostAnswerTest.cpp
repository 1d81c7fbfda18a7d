// The encoder multiplexer's Local Save and Load over a network that loses
// one answer: a program write the unit did not echo stops the load there and
// is named; without the unit's firmware version neither file format is
// chosen, so nothing is saved or sent.
#include "devices/mux/TfmEn_Mul.h"

#include "core/EnMulConfigFile.h"
#include "devices/mux/TfmEnMulPage.h"
#include "platform/CatalogText.h"
#include "support/SelectionDouble.h"
#include "support/TestWaits.h"
#include "support/emulator/EnMulUnit.h"
#include "support/qt/DialogScript.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vek;
using namespace vek::test;

namespace {

// Answers every request but the nth of one kind (its first bytes), which
// meets fate.
class OneOfAKind : public RequestJudge {
public:
    OneOfAKind(Bytes kind, int nth, RequestFate fate) : kind_(std::move(kind)), nth_(nth), fate_(fate) {}

    RequestFate Judge(const Bytes& request, bool silent) override
    {
        // A silent request returns before the counter is reached, so it does not use up the nth
        // place.
        if (silent)
            return RequestFate::Silenced;
        // The size check has to come first: std::equal would read past the end of a request
        // shorter than the kind.
        const bool ofKind = request.size() >= kind_.size() && std::equal(kind_.begin(), kind_.end(), request.begin());
        // The && advances seen_ only for requests of the kind, so nth counts from 1 among those
        // alone. With nth 5, four are answered, the fifth meets fate and a sixth would be answered
        // again. The count lives as long as the judge, so every replay needs a new one.
        return ofKind && ++seen_ == nth_ ? fate_ : RequestFate::Answered;
    }

private:
    Bytes kind_;
    int nth_;
    RequestFate fate_;
    int seen_ = 0;
};

// googletest builds a new fixture for each test, but the cases looped inside one test share its
// unit and page. What one case leaves there is still present for the next unless the loop resets
// it.
class EnMulLostAnswerTest : public ::testing::Test {
protected:
    // How long a replay waits for a write that meets a fault.
    static constexpr int kLostWriteWaitMs = 300;

    EnMulLostAnswerTest()
    {
        // Selection and frame are each given the emulated unit's address, since the tests drive
        // both the page's hooks and the frame directly.
        selection.selectUnit(13, unit.ip(), unit.port());
        frame().SetAddress(unit.ip(), unit.port());
        frame().LoadCaptions();
        frame().Block().Exchange().getTimeoutMs = kAnsweredWaitMs;
        frame().Block().Exchange().setTimeoutMs = kAnsweredWaitMs;
    }
    // A judge is a local of a test body, and a test can end with it still set, as
    // TheLoadTellsTheProgramNotTaken does. It is taken off here, before the members are destroyed.
    ~EnMulLostAnswerTest() override { unit.SetJudge(nullptr); }

    TfmEn_Mul& frame() { return *page.Frame(); }

    // Counts the recorded writes whose second and third bytes are 0x48 and cmd; the size test
    // keeps w[2] in range. It locks the state itself, so the tests let go of their own lock before
    // calling it.
    std::size_t writesOf(std::uint8_t cmd)
    {
        std::lock_guard lock(state->mutex);
        return static_cast<std::size_t>(std::count_if(state->writes.begin(), state->writes.end(), [cmd](const Bytes& w) {
            return w.size() > 2 && w[1] == 0x48 && w[2] == cmd;
        }));
    }
    // Counts what the unit recorded, not what the load saw echoed: a program whose echo was lost
    // is included.
    std::size_t programsHeld()
    {
        std::lock_guard lock(state->mutex);
        return state->programChanges.size();
    }

    // A step-by-step image with 12 programs in output table 1 and 3 in table 2.
    QString WriteImage()
    {
        EnMulConfigFile file;
        // The file gets the unit's block as it stands at this moment, so a test that wants other
        // parameters in the file changes state->block before the call.
        std::copy(state->block.begin(), state->block.end(), file.block.begin());
        // 12 and 3 make the 15 program writes the tests expect of a full load, and the fifth of
        // them falls in the first table.
        for (auto [table, count] : {std::pair{0, 12u}, {1, 3u}}) {
            file.outputs[table].programCount = count;
            for (std::uint32_t i = 0; i < count; ++i) {
                file.outputs[table].programs[i].channel = static_cast<std::uint32_t>(table + 1);
                file.outputs[table].programs[i].index = i;
            }
        }
        file.onOff.length = 640;
        // Only the third list is given an entry, yet a full load is expected to make five list
        // writes, so lists without entries are sent as well.
        file.pidPass[2].count = 1;
        file.pidPass[2].items[0] = {0xFF, 0x0030, 0x0040};
        const QString path = dir.filePath("image.cfg");
        const std::vector<std::uint8_t> image = BuildEnMulConfigFile(file);
        QFile out(path);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a QString. The file is flushed and closed when out leaves scope.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<qint64>(image.size()));
        return path;
    }

    // Shared with the emulated unit, hence the mutex around its members. It is declared before
    // unit because unit is constructed from it.
    std::shared_ptr<EnMulState> state = EnMulState::Plausible();
    HeadEndUnit unit{EnMulUnit(state)};
    SelectionDouble selection;
    TfmEnMulPage page;
    QTemporaryDir dir;
};

}  // namespace

TEST_F(EnMulLostAnswerTest, ALoadStopsAtTheFirstProgramTheUnitDidNotTakeAndNamesIt)
{
    struct Case {
        const char* what;
        std::optional<RequestFate> fifth;  // of the 15 program writes
        ConfigFileResult result;
        // The two losses differ only here: a lost request leaves the unit with 4 programs, while a
        // lost echo leaves it with 5, the fifth having arrived. The load cannot tell them apart
        // and names the same step.
        std::size_t held;
        QStringList unanswered;
    };
    // Steps are named from 1: the fifth write carries index 4 of output table 0 and is reported as
    // 1, 5.
    const QString fifth = CatalogFormat(MsgId::FmtReplayProgramStep, 1, 5);
    const Case cases[] = {
        {"every program echoed", std::nullopt, ConfigFileResult::Done, 15, {}},
        {"the fifth lost on the way", RequestFate::RequestLost, ConfigFileResult::DeviceFailed, 4, {fifth}},
        {"the fifth's echo lost", RequestFate::ReplyLost, ConfigFileResult::DeviceFailed, 5, {fifth}},
    };
    const QString path = WriteImage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard lock(state->mutex);
            state->writes.clear();
            state->programChanges.clear();
        }
        // The short wait is used only where a write is meant to go unanswered. The full load keeps
        // the normal timeout, so a slow echo does not fail it.
        frame().replayWaits.programChangeMs = c.fifth ? kLostWriteWaitMs : kProgramChangeTimeoutMs;
        // Without a fate the judge still counts, but its fifth request is answered like the
        // others, so one code path serves every case.
        OneOfAKind judge({0x47, 0x48, 0x07}, 5, c.fifth.value_or(RequestFate::Answered));
        unit.SetJudge(&judge);
        const EnMulReplay replay = frame().ReplayConfigFile(path);
        unit.SetJudge(nullptr);
        EXPECT_EQ(replay.result, c.result);
        EXPECT_EQ(replay.unanswered, c.unanswered);
        EXPECT_EQ(programsHeld(), c.held);
        const bool done = c.result == ConfigFileResult::Done;
        EXPECT_EQ(writesOf(0x12), done ? 5u : 0u) << "the PID pass lists come after the programs";
        EXPECT_EQ(writesOf(0x05), done ? 1u : 0u) << "the parameters come last";
    }
}

TEST_F(EnMulLostAnswerTest, TheLoadTellsTheProgramNotTaken)
{
    const QString path = WriteImage();
    frame().replayWaits.programChangeMs = kLostWriteWaitMs;
    OneOfAKind judge({0x47, 0x48, 0x07}, 5, RequestFate::RequestLost);
    unit.SetJudge(&judge);
    DialogScript dialogs;
    // Runs the load through the page's hook instead of ReplayConfigFile, to check the text the
    // user sees. The dialog script is in place before the hook so that it catches the message.
    page.RunHook(PageHook::LoadSuperEncoderFile, path);
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{CatalogFormat(MsgId::FmtUnitDidNotAnswer, CatalogFormat(MsgId::FmtReplayProgramStep, 1, 5))});
    EXPECT_FALSE(frame().btnSet->isEnabled()) << "the file's parameters never reached the unit";
}

// The version picks the format: a unit's configuration image or the
// step-by-step file. Lost, it picks neither.
TEST_F(EnMulLostAnswerTest, ASaveOrLoadWithoutTheUnitsVersionIsRefused)
{
    const QString image = WriteImage();
    const QString saved = dir.filePath("saved.cfg");
    struct Case {
        const char* what;
        bool identityLost;
    };
    for (const Case c : {Case{"identity answered", false}, Case{"identity answer lost", true}}) {
        SCOPED_TRACE(c.what);
        {
            // Known content lets a refused save be told from one that emptied or rewrote the file.
            // Truncate also removes the full image that the first case saved here.
            QFile old(saved);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write("old");
        }
        {
            std::lock_guard lock(state->mutex);
            state->writes.clear();
        }
        // Reads the unit before the judge is set, so the save has a block to work with and a
        // refusal can come only from the lost identity answer. None of these requests count
        // towards the judge's first.
        frame().ReadAll();
        ASSERT_TRUE(frame().Block().HasLastRead());
        OneOfAKind judge({0x47, 0x0F}, 1, c.identityLost ? RequestFate::ReplyLost : RequestFate::Answered);
        unit.SetJudge(&judge);
        DialogScript saving;
        page.RunHook(PageHook::SaveSuperEncoderFile, saved);
        QFile kept(saved);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        if (c.identityLost) {
            EXPECT_EQ(saving.messageTexts(), QStringList{CatalogText(MsgId::VersionUnknownNothingSaved)});
            EXPECT_EQ(kept.readAll(), QByteArray("old"));
        } else {
            EXPECT_TRUE(saving.messageTexts().isEmpty());
            EXPECT_EQ(static_cast<std::size_t>(kept.size()), kEnMulFileSize);
        }

        // The save has already used up the first judge's count, so the load gets its own, which
        // meets the first identity request the load makes.
        OneOfAKind loadJudge({0x47, 0x0F}, 1, c.identityLost ? RequestFate::ReplyLost : RequestFate::Answered);
        unit.SetJudge(&loadJudge);
        DialogScript loading;
        page.RunHook(PageHook::LoadSuperEncoderFile, image);
        unit.SetJudge(nullptr);
        if (c.identityLost) {
            EXPECT_EQ(loading.messageTexts(), QStringList{CatalogText(MsgId::VersionUnknownNothingSent)});
            // The writes were cleared before the read and the save, so an empty list shows that
            // neither those nor the load wrote anything.
            std::lock_guard lock(state->mutex);
            EXPECT_TRUE(state->writes.empty()) << "nothing of the file went to the unit";
        } else {
            EXPECT_TRUE(loading.messageTexts().isEmpty());
            // programChanges is not cleared in this loop. The count holds because the answered
            // case comes first and is the only one that loads programs.
            EXPECT_EQ(programsHeld(), 15u);
        }
    }
}

// The steps around the programs form the same sequence of writes: the
// program selection or a PID pass list the unit did not take stops the load
// there and is named, so the file's other lists and its parameters do not
// reach a unit left half loaded.
TEST_F(EnMulLostAnswerTest, ALoadStopsAtTheSelectionOrPidPassListTheUnitDidNotTake)
{
    struct Case {
        const char* what;
        Bytes kind;
        int nth;
        std::optional<RequestFate> fate;
        std::size_t programs;
        std::size_t pidPassWrites;
        std::size_t parameterWrites;
        QStringList unanswered;
    };
    // The counts follow the order selection, 15 programs, five lists, parameters. A lost selection
    // leaves all three at 0. Losing the first list request leaves 15, 0, 0. Losing the third
    // list's echo leaves 15, 3, 0, as the unit recorded that list before its echo vanished.
    const Case cases[] = {
        {"every write echoed", {0x47, 0x48, 0x12}, 1, std::nullopt, 15, 5, 1, {}},
        {"the selection lost on the way", {0x47, 0x48, 0x02}, 1, RequestFate::RequestLost, 0, 0, 0,
         {CatalogText(MsgId::ReplayProgramSelectionStep)}},
        {"channel 1's list lost on the way", {0x47, 0x48, 0x12}, 1, RequestFate::RequestLost, 15, 0, 0,
         {CatalogFormat(MsgId::FmtReplayPidPassStep, 1)}},
        {"channel 3's list echo lost", {0x47, 0x48, 0x12}, 3, RequestFate::ReplyLost, 15, 3, 0,
         {CatalogFormat(MsgId::FmtReplayPidPassStep, 3)}},
    };
    const QString path = WriteImage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard lock(state->mutex);
            state->writes.clear();
            state->programChanges.clear();
        }
        // Assigning the whole struct shortens these two waits and puts the others, the program
        // wait among them, at their initial values.
        if (c.fate)
            frame().replayWaits = {.onOffMs = kLostWriteWaitMs, .pidPassMs = kLostWriteWaitMs};
        OneOfAKind judge(c.kind, c.nth, c.fate.value_or(RequestFate::Answered));
        unit.SetJudge(&judge);
        const EnMulReplay replay = frame().ReplayConfigFile(path);
        unit.SetJudge(nullptr);
        // Restores the waits so that a following case does not inherit the short ones.
        frame().replayWaits = {};
        EXPECT_EQ(replay.result, c.fate ? ConfigFileResult::DeviceFailed : ConfigFileResult::Done);
        EXPECT_EQ(replay.unanswered, c.unanswered);
        EXPECT_EQ(programsHeld(), c.programs) << "programs written past the selection not taken";
        EXPECT_EQ(writesOf(0x12), c.pidPassWrites) << "PID pass lists written after the first not taken";
        EXPECT_EQ(writesOf(0x05), c.parameterWrites) << "the file's parameters written after a step not taken";
    }
}

// A load stopped at a program not taken never sent the file's parameters:
// the page must not show them as the unit's.
TEST_F(EnMulLostAnswerTest, AStoppedLoadShowsTheUnitsParametersNotTheFiles)
{
    Bytes own;
    {
        std::lock_guard lock(state->mutex);
        own = state->block;
        // The file's IP output port: 4660 (little-endian), not the unit's.
        state->block[260] = 0x34;
        state->block[261] = 0x12;
        state->block[262] = 0x00;
        state->block[263] = 0x00;
    }
    // The image takes the altered block with port 4660 (0x1234). The unit gets its own block back
    // at the start of each pass, so only the file carries that port.
    const QString path = WriteImage();
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "the fifth program lost" : "every program echoed");
        {
            std::lock_guard lock(state->mutex);
            // The first pass is the full load and leaves the file's block in the unit. Without
            // this reset the second pass would start with port 4660 already there.
            state->block = own;
            state->programChanges.clear();
        }
        frame().ReadAll();
        const QString unitsPort = frame().edtIpOutPort->text();
        // If the unit's own port were 4660 too, the checks below could not tell the file's value
        // from the unit's.
        ASSERT_NE(unitsPort, "4660");
        frame().replayWaits.programChangeMs = lost ? kLostWriteWaitMs : kProgramChangeTimeoutMs;
        OneOfAKind judge({0x47, 0x48, 0x07}, 5, lost ? RequestFate::RequestLost : RequestFate::Answered);
        unit.SetJudge(&judge);
        const EnMulReplay replay = frame().ReplayConfigFile(path);
        unit.SetJudge(nullptr);
        ASSERT_EQ(replay.result, lost ? ConfigFileResult::DeviceFailed : ConfigFileResult::Done);
        std::lock_guard lock(state->mutex);
        // Looks into the unit's block as well as at the page, so the displayed port is compared
        // with what the unit really holds.
        const bool unitTookIt = state->block[260] == 0x34 && state->block[261] == 0x12;
        EXPECT_EQ(unitTookIt, !lost);
        if (lost) {
            EXPECT_NE(frame().edtIpOutPort->text(), "4660") << "the file's port shown, the unit holds " << unitsPort.toStdString();
        } else {
            EXPECT_EQ(frame().edtIpOutPort->text(), "4660");
        }
    }
}
