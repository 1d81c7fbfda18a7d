// The NIT tree frame's reads on a network that loses, repeats or holds back
// one answer: Get takes each numbered part once and in its place, Parse
// reads a table up to its own last section, and a read that did not come
// whole is told and leaves the tree as it was.
#include "editors/TfmNitTree.h"

#include "core/NitSection.h"
#include "core/TsPackets.h"
#include "support/OneAnswerFault.h"
#include "support/SelectionDouble.h"
#include "support/emulator/TwoSectionNit.h"
#include "support/TestWaits.h"
#include "support/emulator/FirstGenQamUnit.h"
#include "support/qt/DialogScript.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include <optional>

using namespace vek;
using namespace vek::test;

namespace {

struct FaultCase {
    const char* what;
    std::optional<AnswerFault> fault;
    int nth = 1;
    bool whole = true;  // the read comes whole despite the fault
};

class NitTreeReadFaults : public ::testing::Test {
protected:
    NitTreeReadFaults()
    {
        {
            std::lock_guard lock(state->mutex);
            state->nitSections = TwoSectionNitTable();
            state->nitTreePackets = NitSectionsToTsPackets(state->nitSections);
        }
        selection.selectUnit(3, unit.ip(), unit.port());
        frame.InitTree();
        frame.SetDeviceIp(unit.ip());
        frame.SetReplyTimeouts(kAnsweredWaitMs, kAnsweredWaitMs);
    }

    QStringList Captions()
    {
        QStringList out;
        const TTagTreeNode* root = frame.Tree()->Root();
        for (int i = 0; root && i < root->childCount(); ++i) {
            const TTagTreeNode* section = root->GetItem(i);
            out << section->GetItem(0)->GetText();
            const TTagTreeNode* streams = section->GetItem(2);
            for (int s = 0; streams && s < streams->childCount(); ++s)
                out << streams->GetItem(s)->GetText();
        }
        return out;
    }
    // Reads with the fault on the requests beginning with prefix; the tree's
    // captions and the messages shown are checked by the caller.
    void ReadWith(const FaultCase& c, const Bytes& prefix, QPushButton* button)
    {
        frame.InitTree();
        std::optional<OneAnswerFault> judge;
        if (c.fault)
            judge.emplace(prefix, c.nth, *c.fault, std::chrono::milliseconds(kAnsweredWaitMs + 500));
        unit.SetJudge(judge ? &*judge : nullptr);
        button->click();
        unit.SetJudge(nullptr);
        if (judge) {
            EXPECT_TRUE(judge->Met());
        }
    }

    const QStringList wholeTable{"network_id: 0x0ABC", "transport_stream_id: 0x0001", "network_id: 0x0ABC",
                                 "transport_stream_id: 0x0002"};
    const QStringList emptyTree{"Network_id"};

    std::shared_ptr<FirstGenQamState> state = FirstGenQamState::Plausible();
    HeadEndUnit unit{FirstGenQamUnit(state)};
    SelectionDouble selection;
    DialogScript dialogs;
    TfmNitTree frame;
};

}  // namespace

TEST_F(NitTreeReadFaults, GetTakesEachPartOnceAndInItsPlace)
{
    const FaultCase cases[] = {
        {"clean", std::nullopt},
        {"first answer repeated", AnswerFault::Repeated, 1},
        {"second answer repeated", AnswerFault::Repeated, 2},
        {"second answer lost", AnswerFault::Lost, 2, false},
        {"first answer held back", AnswerFault::HeldBack, 1, false},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto told = dialogs.messageTexts().size();
        {
            std::lock_guard lock(state->mutex);
            state->nitTreeNextPart = 0;
        }
        ReadWith(c, {0x47, 0x44, 0x09}, frame.btnGet);
        if (!c.whole) {
            EXPECT_EQ(dialogs.messageTexts().mid(told), QStringList{"Get Nit Fail"});
            EXPECT_EQ(Captions(), emptyTree) << "the tree stays as it was";
            continue;
        }
        EXPECT_TRUE(dialogs.messageTexts().mid(told).isEmpty());
        EXPECT_EQ(Captions(), wholeTable);

        // Set gives the unit back its own table, byte for byte.
        Bytes before;
        {
            std::lock_guard lock(state->mutex);
            before = state->nitTreePackets;
            state->nitTreePackets.clear();
        }
        unit.device().clearReceived();
        frame.btnSet->click();
        ASSERT_TRUE(unit.device().waitForRequestsWith({0x47, 0x44, 0x08}, 2, std::chrono::milliseconds(kAnsweredWaitMs)));
        std::lock_guard lock(state->mutex);
        EXPECT_EQ(state->nitTreePackets, before);
        state->nitTreePackets = before;
    }
}

TEST_F(NitTreeReadFaults, ParseReadsATableUpToItsLastSectionOrTellsItFailed)
{
    const FaultCase cases[] = {
        {"clean", std::nullopt},
        // No repeated answer: Parse asks each section on a socket of its
        // own, so a repeat reaches only a socket already closed.
        {"first answer lost", AnswerFault::Lost, 1, false},
        {"second answer lost", AnswerFault::Lost, 2, false},
        {"second answer held back", AnswerFault::HeldBack, 2, false},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto told = dialogs.messageTexts().size();
        ReadWith(c, {0x47, 0x44, 0x07}, frame.btnParse);
        if (c.whole) {
            EXPECT_TRUE(dialogs.messageTexts().mid(told).isEmpty());
            EXPECT_EQ(Captions(), wholeTable);
        } else {
            EXPECT_EQ(dialogs.messageTexts().mid(told), QStringList{"Get Nit Fail"});
            EXPECT_EQ(Captions(), emptyTree) << "nothing of a cut table shows";
        }
    }
}

TEST_F(NitTreeReadFaults, ParseEndsAtTheUnitsOwnEndOnlyOnceTheTableIsWhole)
{
    struct Case {
        const char* what;
        std::vector<Bytes> sections;
        int shown;  // sections in the tree; -1: the read failed
    };
    const std::vector<Bytes> table = TwoSectionNitTable();
    NitSection other;
    other.networkId = 0x0DEF;
    const Case cases[] = {
        {"no section at all", {}, 0},
        {"two tables, each whole", {table[0], table[1], *SerialiseNitSection(other)}, 3},
        {"section 0 twice", {table[0], table[0], table[1]}, 2},
        {"section 1 of 1 without section 0", {table[1]}, -1},
        {"section 0 of 1 alone", {table[0]}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto told = dialogs.messageTexts().size();
        {
            std::lock_guard lock(state->mutex);
            state->nitSections = c.sections;
        }
        frame.InitTree();
        frame.btnParse->click();
        if (c.shown >= 0) {
            EXPECT_TRUE(dialogs.messageTexts().mid(told).isEmpty());
            EXPECT_EQ(frame.Tree()->Root()->childCount(), c.shown);
        } else {
            EXPECT_EQ(dialogs.messageTexts().mid(told), QStringList{"Get Nit Fail"});
            EXPECT_EQ(Captions(), emptyTree);
        }
    }
}
