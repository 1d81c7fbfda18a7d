// The QAM modulator page offers Set of its NIT tree only after a whole read:
// a Get whose answer came twice still reads the unit's table, a Parse with a
// section lost reads nothing, and nothing goes back from it.
#include "pages/TfmQamPage.h"

#include "PageHostDouble.h"
#include "core/NitSection.h"
#include "core/TsPackets.h"
#include "editors/TfmNitTree.h"
#include "support/OneAnswerFault.h"
#include "support/SelectionDouble.h"
#include "support/emulator/TwoSectionNit.h"
#include "support/TestWaits.h"
#include "support/emulator/FirstGenQamUnit.h"
#include "support/qt/DialogScript.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace vek;
using namespace vek::test;

namespace {

// How long to wait for a Set request that must not come. Each refused case spends it in full, so
// it is kept short.
constexpr int kNoSetWaitMs = 50;

// The transport streams of the sections the packets carry, in order.
std::vector<std::uint32_t> StreamsIn(const Bytes& packets)
{
    // A section that does not parse is reported as a failure, but the loop goes on to the next
    // one.
    std::vector<std::uint32_t> out;
    for (const auto& bytes : SectionsFromTsPackets(packets)) {
        NitSection s;
        EXPECT_TRUE(ParseNitSection(bytes, s));
        for (const auto& stream : s.streams)
            out.push_back(stream.tsId);
    }
    return out;
}

}  // namespace

TEST(QamNitTreeRead, SetIsOfferedOnlyAfterAWholeRead)
{
    // The answer to be disturbed is counted from 1; the 0 in the cases without a fault is not
    // used.
    struct Case {
        const char* what;
        bool parse;  // Parse, else Get
        std::optional<AnswerFault> fault;
        int nth;
        bool offered;
    };
    const Case cases[] = {
        {"Get", false, std::nullopt, 0, true},
        {"Get, first answer repeated", false, AnswerFault::Repeated, 1, true},
        {"Get, second answer lost", false, AnswerFault::Lost, 2, false},
        {"Parse", true, std::nullopt, 0, true},
        {"Parse, second answer lost", true, AnswerFault::Lost, 2, false},
    };
    auto state = FirstGenQamState::Plausible();
    HeadEndUnit unit(FirstGenQamUnit(state));
    PageHostDouble host;
    SelectionDouble selection;
    selection.selectUnit(3, unit.ip(), unit.port());
    DialogScript dialogs;
    // The packets the unit starts with, kept to compare with what Set sends back after a Get.
    const Bytes own = NitSectionsToTsPackets(TwoSectionNitTable());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The state is shared with the emulated unit, so it is changed under its mutex. It is
            // filled anew for each case because the end of the previous one cleared the packets
            // and may have had Set store others.
            std::lock_guard lock(state->mutex);
            state->nitSections = TwoSectionNitTable();
            state->nitTreePackets = own;
            state->nitTreeNextPart = 0;
        }
        // A new page for each case, so a Set button enabled by an earlier read cannot carry over.
        TfmQam page;
        page.SetHost(&host);
        host.node = {true, 3, unit.ip(), unit.port()};
        page.RunHook(PageHook::SetQamAddress, {});
        page.fmNitTree1->SetReplyTimeouts(kAnsweredWaitMs, kAnsweredWaitMs);
        // The script outlives the cases, so only messages from this count on belong to this one.
        const auto told = dialogs.messageTexts().size();

        std::optional<OneAnswerFault> judge;
        // Parse asks with 47 44 07 and Get with 47 44 09, so the fault strikes the requests of the
        // button pressed in this case.
        if (c.fault)
            judge.emplace(Bytes{0x47, 0x44, std::uint8_t(c.parse ? 0x07 : 0x09)}, c.nth, *c.fault);
        unit.SetJudge(judge ? &*judge : nullptr);
        (c.parse ? page.fmNitTree1->btnParse : page.fmNitTree1->btnGet)->click();
        // The unit outlives the judge, which ends with this pass of the loop, so the pointer must
        // be taken back before then.
        unit.SetJudge(nullptr);

        EXPECT_EQ(page.fmNitTree1->btnSet->isEnabled(), c.offered);
        EXPECT_EQ(dialogs.messageTexts().mid(told), c.offered ? QStringList{} : QStringList{"Get Nit Fail"});
        {
            // Emptied so that whatever is found here later was put there by Set.
            std::lock_guard lock(state->mutex);
            state->nitTreePackets.clear();
        }
        unit.device().clearReceived();
        // The handler is called directly because Qt ignores click() on a disabled button. That way
        // the cases without a whole read also check that the handler itself sends nothing.
        page.fmNitTree1btnSetClick();
        if (!c.offered) {
            EXPECT_FALSE(unit.device().waitForRequestsWith({0x47, 0x44, 0x08}, 1,
                                                           std::chrono::milliseconds(kNoSetWaitMs)));
            continue;
        }
        ASSERT_TRUE(unit.device().waitForRequestsWith({0x47, 0x44, 0x08}, 2,
                                                      std::chrono::milliseconds(kAnsweredWaitMs)));
        // Locked only after the wait, so the mutex is not held while the unit is still taking in
        // the requests.
        std::lock_guard lock(state->mutex);
        EXPECT_EQ(StreamsIn(state->nitTreePackets), (std::vector<std::uint32_t>{0x0001, 0x0002}));
        // A Get is held to the very bytes the unit had; for a Parse the stream ids and their order
        // are enough.
        if (!c.parse) {
            EXPECT_EQ(state->nitTreePackets, own) << "the table as read goes back";
        }
    }
}

// The unit parsed two tables: the first of two sections, the second (another
// network) of one. An answer lost after the first table came whole is no
// end of the list: the unit ends it with a short echo, so the second table
// was cut, and Set must not replace the unit's NIT with the first alone.
TEST(QamNitTreeRead, ParseTakesASilenceAfterAWholeTableAsAFailedRead)
{
    // One list of three sections is parsed twice, first with all answers and then with the third
    // one missing.
    struct Case {
        const char* what;
        std::optional<AnswerFault> fault;
        bool offered;
    };
    const Case cases[] = {
        {"third answer given", std::nullopt, true},
        {"third answer lost", AnswerFault::Lost, false},
    };
    // Stream 3 under another network id makes this a table of its own and not a third section of
    // the first.
    NitSection other;
    other.networkId = 0x0DEF;
    other.streams = {NitTransportStream{0x0003, 0x0DEF, {}}};
    std::vector<Bytes> sections = TwoSectionNitTable();
    sections.push_back(*SerialiseNitSection(other));

    auto state = FirstGenQamState::Plausible();
    HeadEndUnit unit(FirstGenQamUnit(state));
    PageHostDouble host;
    SelectionDouble selection;
    selection.selectUnit(3, unit.ip(), unit.port());
    DialogScript dialogs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard lock(state->mutex);
            state->nitSections = sections;
            state->nitTreePackets = NitSectionsToTsPackets(sections);
        }
        TfmQam page;
        page.SetHost(&host);
        host.node = {true, 3, unit.ip(), unit.port()};
        page.RunHook(PageHook::SetQamAddress, {});
        page.fmNitTree1->SetReplyTimeouts(kAnsweredWaitMs, kAnsweredWaitMs);
        const auto told = dialogs.messageTexts().size();

        std::optional<OneAnswerFault> judge;
        // Answers 1 and 2 carry the first table, so losing answer 3 leaves that table whole and
        // the second one missing.
        if (c.fault)
            judge.emplace(Bytes{0x47, 0x44, 0x07}, 3, *c.fault);
        unit.SetJudge(judge ? &*judge : nullptr);
        page.fmNitTree1->btnParse->click();
        unit.SetJudge(nullptr);
        // Makes sure the fault did strike. If the page had stopped asking after two answers, the
        // case would say nothing about a lost third.
        if (judge) {
            EXPECT_TRUE(judge->Met());
        }

        EXPECT_EQ(dialogs.messageTexts().mid(told), c.offered ? QStringList{} : QStringList{"Get Nit Fail"});
        EXPECT_EQ(page.fmNitTree1->btnSet->isEnabled(), c.offered);
        {
            std::lock_guard lock(state->mutex);
            state->nitTreePackets.clear();
        }
        unit.device().clearReceived();
        // As in the test above, the handler is called past the button, so a disabled button is not
        // the only thing that keeps the cut list back.
        page.fmNitTree1btnSetClick();
        if (!c.offered) {
            EXPECT_FALSE(unit.device().waitForRequestsWith({0x47, 0x44, 0x08}, 1,
                                                           std::chrono::milliseconds(kNoSetWaitMs)))
                << "a cut NIT went to the unit";
            std::lock_guard lock(state->mutex);
            EXPECT_TRUE(state->nitTreePackets.empty()) << "the unit now holds the first table alone";
            continue;
        }
        // Three sections still go out in two requests, so the number of requests is not the number
        // of sections.
        ASSERT_TRUE(unit.device().waitForRequestsWith({0x47, 0x44, 0x08}, 2,
                                                      std::chrono::milliseconds(kAnsweredWaitMs)));
        std::lock_guard lock(state->mutex);
        // Both networks must go back, in the order in which they were parsed.
        EXPECT_EQ(StreamsIn(state->nitTreePackets), (std::vector<std::uint32_t>{0x0001, 0x0002, 0x0003}));
    }
}
