/*
 * Checks how an alarm reply becomes report rows and page effects, and how the registry of codes
 * already seen per address holds back repeats. The tests build replies by hand and pass them to
 * EvaluateAlarmReply with a registry, which that call both consults and fills. What a reply
 * reports therefore depends on the replies evaluated before it, until the registry is cleared.
 */
#include "shell/monitor/AlarmQuery.h"
#include "shell/monitor/TDevWarringMange.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vek;

namespace {

// Builds a reply whose announced count matches its codes, unless announced is 0 or more; then the
// two can disagree, as in a cut or overlong reply.
AlarmReply Reply(u8 family, std::vector<std::uint16_t> codes, int announced = -1)
{
    AlarmReply r;
    r.family = family;
    // The size has to be read before the next statement moves the codes away.
    r.count = static_cast<u8>(announced < 0 ? codes.size() : announced);
    r.codes = std::move(codes);
    return r;
}

// Reduces an outcome to its texts in report order, so one comparison catches missing, extra and
// misplaced reports.
std::vector<std::string> AlarmTexts(const AlarmQueryOutcome& out)
{
    std::vector<std::string> texts;
    for (const MonitorReport& r : out.reports)
        texts.push_back(r.text);
    return texts;
}

}  // namespace

TEST(TDevWarringMange, CodesAreKeptPerAddressUntilCleared)
{
    TDevWarringMange registry;
    EXPECT_FALSE(registry.IsRegistered("10.0.0.1", 5));
    registry.Register("10.0.0.1", 5);
    registry.Register("10.0.0.1", 7);
    registry.Register("10.0.0.1", 5);  // twice: no second entry, no harm
    EXPECT_TRUE(registry.IsRegistered("10.0.0.1", 5));
    EXPECT_TRUE(registry.IsRegistered("10.0.0.1", 7));
    EXPECT_FALSE(registry.IsRegistered("10.0.0.2", 5)) << "another address has its own list";
    EXPECT_EQ(registry.AddressCount(), 1);

    registry.ClearAlarmRegistry();
    EXPECT_FALSE(registry.IsRegistered("10.0.0.1", 5));
    EXPECT_EQ(registry.AddressCount(), 0);
}

TEST(AlarmQuery, ReportsEachCodeOncePerAddressAcrossTypes)
{
    TDevWarringMange registry;
    // Two units behind one address (types 0x90 and 0x4A) raise the same code.
    const AlarmQueryOutcome first = EvaluateAlarmReply("10.0.0.1", Reply(0x90, {5}), registry);
    // Code 5 is already registered for this address by the 0x90 reply, so of 5 and 7 only 7 is
    // reported.
    const AlarmQueryOutcome second = EvaluateAlarmReply("10.0.0.1", Reply(0x4A, {5, 7}), registry);
    const AlarmQueryOutcome other = EvaluateAlarmReply("10.0.0.2", Reply(0x90, {5}), registry);

    ASSERT_EQ(first.reports.size(), 1u);
    EXPECT_EQ(first.reports[0], (MonitorReport{0, "10.0.0.1", 0x90, "Channel 2 No Video Input"}));
    EXPECT_EQ(AlarmTexts(second), std::vector<std::string>{"Channel 4 No Video Input"});
    EXPECT_EQ(second.reports[0].devType, 0x4A) << "the reply family is the report's type";
    EXPECT_EQ(AlarmTexts(other), std::vector<std::string>{"Channel 2 No Video Input"});

    // A persisting code is not reported again; after "Refresh Report" it is.
    EXPECT_TRUE(EvaluateAlarmReply("10.0.0.1", Reply(0x90, {5, 7}), registry).reports.empty());
    registry.ClearAlarmRegistry();
    EXPECT_EQ(AlarmTexts(EvaluateAlarmReply("10.0.0.1", Reply(0x90, {5, 7}), registry)),
              (std::vector<std::string>{"Channel 2 No Video Input", "Channel 4 No Video Input"}));
}

TEST(AlarmQuery, CodeListEndsAtZeroAndAtWhatCame)
{
    struct Case {
        const char* what;
        AlarmReply reply;
        std::vector<std::string> texts;
    };
    const std::vector<std::uint16_t> nine{1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The count and the carried codes both limit the list: 10 announced with two carried gives two
    // texts, 1 announced with two carried gives one. A code without a text is shown in decimal, so
    // 0x1234 reads 4660.
    const Case cases[] = {
        {"codes 5, 0, 7: the 0 ends the list", Reply(0x90, {5, 0, 7}), {"Channel 2 No Video Input"}},
        {"more announced than carried", Reply(0x90, {2, 3}, 10), {"TS Overflow", "No Video Input"}},
        {"fewer announced than carried", Reply(0x90, {2, 3}, 1), {"TS Overflow"}},
        {"more carried than fit: the first 8",
         Reply(0x90, nine),
         {"0 Bit Rate", "TS Overflow", "No Video Input", "Channel 1 No Video Input",
          "Channel 2 No Video Input", "Channel 3 No Video Input", "Channel 4 No Video Input",
          "Save Failed"}},
        {"a code without text", Reply(0x90, {16, 0x1234}), {"unknown error Code:16", "unknown error Code:4660"}},
        {"no codes", Reply(0x90, {}), {}},
    };
    for (const Case& c : cases) {
        // The cases share one address and repeat codes such as 2, 3 and 5, so a common registry
        // would swallow the later reports.
        TDevWarringMange registry;
        EXPECT_EQ(AlarmTexts(EvaluateAlarmReply("10.0.0.9", c.reply, registry)), c.texts) << c.what;
    }
}

TEST(AlarmQuery, RowImageFollowsTheReplyFamily)
{
    const std::pair<u8, int> images[] = {{0x40, 7}, {0x41, 11}, {0x42, 4}, {0x43, 2}, {0x44, 3},
                                         {0x45, 1}, {0x46, 9}, {0x48, 0}, {0x90, 0}};
    for (const auto& [family, image] : images) {
        // Code 3 comes from the same address each time; without a fresh registry only the first
        // family would report it.
        TDevWarringMange registry;
        const AlarmQueryOutcome out = EvaluateAlarmReply("10.0.0.1", Reply(family, {3}), registry);
        ASSERT_EQ(out.reports.size(), 1u);
        EXPECT_EQ(out.reports[0].imageIndex, image) << int(family);
    }
}

TEST(AlarmQuery, PageEffectsOfTheFirstGenerationFamilies)
{
    // One registry serves all the cases on purpose or not, the effects must not depend on it:
    // codes 14 and 2 are both registered when the third case sends them, yet its effect is still
    // expected. Effects follow the codes in the reply, not the new reports.
    TDevWarringMange registry;
    struct Case {
        const char* what;
        AlarmReply reply;
        AlarmPageEffects expect;
    };
    auto fx = [](u8 family) {
        AlarmPageEffects e;
        e.ip = "10.0.0.1";
        e.family = family;
        return e;
    };
    AlarmPageEffects fourInOne = fx(0x46);
    fourInOne.fourInOneGreenIfSelected = true;
    // One flag per channel, at index code minus 4: code 5 sets index 1 and code 7 sets index 3,
    // while code 2 is no channel alarm and sets none.
    fourInOne.fourInOneRedIfSelected = {false, true, false, true};
    AlarmPageEffects scramblerBusy = fx(0x40);
    // Codes 2, 14 end on 14 and switch the commands off; 14, 2 end on 2 and switch them on again.
    scramblerBusy.scramblerCommandsIfSelected = false;
    AlarmPageEffects scramblerFree = fx(0x40);
    scramblerFree.scramblerCommandsIfSelected = true;
    AlarmPageEffects oldFourInOne = fx(9);
    oldFourInOne.fourInOneGreenIfAddressShown = true;

    const Case cases[] = {
        {"4-in-1: green, then red for codes 5 and 7", Reply(0x46, {5, 2, 7}), fourInOne},
        {"scrambler saving (14): commands off", Reply(0x40, {2, 14}), scramblerBusy},
        {"scrambler: the last code decides", Reply(0x40, {14, 2}), scramblerFree},
        {"family 9: green when the list ends with 0", Reply(9, {3, 0}), oldFourInOne},
        {"family 9 without a 0: nothing", Reply(9, {3}), fx(9)},
        {"other family: nothing", Reply(0x90, {5, 0}), fx(0x90)},
    };
    for (const Case& c : cases) {
        const AlarmPageEffects got = EvaluateAlarmReply("10.0.0.1", c.reply, registry).effects;
        EXPECT_EQ(got.fourInOneGreenIfSelected, c.expect.fourInOneGreenIfSelected) << c.what;
        EXPECT_EQ(got.fourInOneRedIfSelected, c.expect.fourInOneRedIfSelected) << c.what;
        EXPECT_EQ(got.scramblerCommandsIfSelected, c.expect.scramblerCommandsIfSelected) << c.what;
        EXPECT_EQ(got.fourInOneGreenIfAddressShown, c.expect.fourInOneGreenIfAddressShown) << c.what;
        // None of the cases uses family 0x48, the one whose whole reply is handed on below.
        EXPECT_FALSE(got.encoderMuxReply) << c.what;
        EXPECT_EQ(got.Empty(), c.expect.Empty()) << c.what;
    }

    // The encoder+multiplexer paints its own lamps from the whole reply.
    const AlarmPageEffects encMux = EvaluateAlarmReply("10.0.0.1", Reply(0x48, {4}), registry).effects;
    // Stops the test here if no reply was handed on, as the next line reads through it.
    ASSERT_TRUE(encMux.encoderMuxReply);
    EXPECT_EQ(encMux.encoderMuxReply->codes, std::vector<std::uint16_t>{4});
}
