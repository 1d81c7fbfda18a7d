// The DS3 adapter page: the rate formula, whole status replies only, and the
// poll's states through Refresh and Confirm.
#include "pages/TfmDs3Page.h"

#include "PageHostDouble.h"
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"
#include "support/emulator/Ds3AdapterUnit.h"
#include "support/TestWaits.h"
#include "support/qt/DialogScript.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace vek;
using namespace vek::test;

namespace {

// The formula and the text are checked side by side, so a wrong rate and a wrong format fail on
// separate lines. Each count is a signed 16-bit value, as the unit's reply carries it, and 32767
// is the largest one.
TEST(Ds3Rates, CountsToMbpsText)
{
    struct Case {
        std::int16_t count;
        int kbps;
        const char* text;
    };
    // The rates are not symmetric about zero: 1000 gives 1433 but -1000 gives -1434, and 1 gives 0
    // while -1 gives -1. Working on the size alone and putting the sign back would break these
    // rows. The text is the rate in thousandths without a leading zero, so 716 is ".716" and -1 is
    // padded to "-.001"; only zero itself reads "0.0".
    const Case cases[] = {
        {1000, 1433, "1.433"}, {500, 716, ".716"}, {0, 0, "0.0"}, {-1000, -1434, "-1.434"},
        {-500, -717, "-.717"}, {32767, 46998, "46.998"}, {1, 0, "0.0"}, {-1, -1, "-.001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(Ds3RateKbps(c.count), c.kbps);
        EXPECT_EQ(Ds3RateText(c.count), c.text);
    }
}

TEST(Ds3Status, OnlyAWholeReplyWithItsEchoCounts)
{
    // Three echo bytes, the two modes, the two lock bytes, then two signed 16-bit counts with the
    // low byte first: E8 03 is 0x03E8, 1000, and 18 FC is 0xFC18, -1000.
    const Bytes whole{0x47, 0x41, 0x01, 0x02, 0x09, 0x01, 0x02, 0xE8, 0x03, 0x18, 0xFC};
    const auto status = ReadDs3Status(whole.data(), int(whole.size()));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->modeDs3ToAsi, 2);
    EXPECT_EQ(status->modeAsiToDs3, 9);
    EXPECT_TRUE(status->lockDs3ToAsi);
    EXPECT_FALSE(status->lockAsiToDs3) << "a lock byte of 2 is no lock";
    EXPECT_EQ(status->countDs3ToAsi, 1000);
    EXPECT_EQ(status->countAsiToDs3, -1000);
    // The buffer still holds all 11 bytes; the length passed in decides, so a reply one byte short
    // is refused although its last byte could be read.
    EXPECT_FALSE(ReadDs3Status(whole.data(), 10));
    Bytes otherEcho = whole;
    // 0x02 in the third byte is how the answer to a Confirm begins, so such an answer must not be
    // taken for a status even at full length.
    otherEcho[2] = 0x02;
    EXPECT_FALSE(ReadDs3Status(otherEcho.data(), 11));
}

// Every test gets its own device, host and page. The page is declared last and so destroyed first,
// while the host it points to still exists.
class Ds3Page : public ::testing::Test {
protected:
    Ds3Page()
    {
        host.node = {true, 5, dev.ip(), dev.port()};
        page.SetHost(&host);
        page.SetWaits(kAnsweredWaitMs, kAnsweredWaitMs);
    }
    FakeDevice dev;
    PageHostDouble host;
    DialogScript dialogs;
    TfmDs3Page page;
};

// The steps build on each other: the modes and rates shown by the first Refresh are what the later
// steps expect to find kept. Reordering the steps changes the expected values.
TEST_F(Ds3Page, RefreshAndConfirmStopThePollAndStartItAgainOnlyWhenFitting)
{
    using Runs = std::vector<std::pair<MainTimer, bool>>;
    // The order matters as well as the calls: the timer is stopped before the exchange's outcome
    // is known, and the start comes second.
    const Runs stopStart{{MainTimer::Timer1, false}, {MainTimer::Timer1, true}};
    const Runs stopped{{MainTimer::Timer1, false}};
    // Modes 3 and 4, the first direction locked and the second not, then the counts 0x03E8 = 1000
    // and 0x01F4 = 500, which show as "1.433" and ".716".
    const Bytes status{0x47, 0x41, 0x01, 0x03, 0x04, 0x01, 0x00, 0xE8, 0x03, 0xF4, 0x01};

    dev.replyTo({0x47, 0x41, 0x01}, status);
    page.RunHook(PageHook::PressDs3Refresh, {});
    EXPECT_EQ(host.runs, stopStart);
    EXPECT_EQ(page.ComboBox11->currentIndex(), 3);
    EXPECT_EQ(page.ComboBox12->currentIndex(), 4);
    EXPECT_EQ((QStringList{page.Edit79->text(), page.Edit80->text(), page.Edit81->text(), page.Edit82->text()}),
              (QStringList{"Lock", "Un Lock", "1.433", ".716"}));

    // A silent Refresh empties the lock fields, keeps the rest and leaves the poll off.
    host.runs.clear();
    // The answering rule from the first step goes before the silent one is set, so that only
    // silence is in force for this request.
    dev.clearRules();
    dev.silentTo({0x47, 0x41, 0x01});
    page.BitBtn25->click();
    EXPECT_EQ(host.runs, stopped);
    EXPECT_EQ((QStringList{page.Edit79->text(), page.Edit80->text(), page.Edit81->text()}),
              (QStringList{"", "", "1.433"}));

    // A short reply is no reply: nothing of it is shown.
    dev.clearRules();
    // Nine of the eleven bytes still include a lock byte of 1. A page that read what it could
    // would show "Lock" in Edit79, which the empty text below rules out.
    dev.replyTo({0x47, 0x41, 0x01}, Bytes(status.begin(), status.begin() + 9));
    host.runs.clear();
    page.BitBtn25->click();
    EXPECT_EQ(host.runs, stopped);
    EXPECT_EQ(page.Edit79->text(), "");

    // Confirm starts the poll again, answered or not.
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered);
        dev.clearRules();
        // With the earlier requests forgotten, the size of 1 below counts this turn's Confirm
        // alone.
        dev.clearReceived();
        if (answered)
            dev.replyTo({0x47, 0x41, 0x02}, {0x47, 0x41, 0x02});
        host.runs.clear();
        page.BitBtn26->click();
        EXPECT_EQ(host.runs, stopStart);
        ASSERT_EQ(dev.received().size(), 1u);
        // The modes 3 and 4 come from the lists, which neither the silent nor the short Refresh
        // has changed.
        EXPECT_EQ(dev.received()[0].bytes, (Bytes{0x47, 0x41, 0x02, 0x03, 0x04}));
    }
    // The list covers the whole test so far: the one message belongs to the unanswered Confirm,
    // and neither failed Refresh raised any.
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Setting Error"});

    // The poll shows lock states and rates, never the modes.
    dev.clearRules();
    // Mode 7 differs from the 3 on show, so a poll that wrote the modes would be noticed. The lock
    // byte 2 reads as "Un Lock", and 0xFC18 is -1000, shown as "-1.434".
    dev.replyTo({0x47, 0x41, 0x01}, {0x47, 0x41, 0x01, 0x07, 0x07, 0x02, 0x01, 0x00, 0x00, 0x18, 0xFC});
    page.TimerTick(MainTimer::Timer1);
    EXPECT_EQ(page.ComboBox11->currentIndex(), 3);
    EXPECT_EQ((QStringList{page.Edit79->text(), page.Edit80->text(), page.Edit81->text(), page.Edit82->text()}),
              (QStringList{"Un Lock", "Lock", "0.0", "-1.434"}));
}

// A Refresh the unit never answered shows no mode: a first item would pass
// for the unit's. One it answers shows its modes.
TEST_F(Ds3Page, AnUnansweredRefreshShowsNoMode)
{
    // This wait has to run out in full, so it is kept short; the answered half below goes back to
    // the longer one.
    page.SetWaits(50, 50);
    dev.silentTo({0x47, 0x41, 0x01});
    page.BitBtn25->click();
    EXPECT_EQ(page.ComboBox11->currentIndex(), -1);
    EXPECT_EQ(page.ComboBox12->currentIndex(), -1);

    dev.clearRules();
    page.SetWaits(kAnsweredWaitMs, kAnsweredWaitMs);
    // Mode 0 selects the first item, which tells a mode really read from the -1 of an unanswered
    // Refresh.
    dev.replyTo({0x47, 0x41, 0x01}, {0x47, 0x41, 0x01, 0x00, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00});
    page.BitBtn25->click();
    EXPECT_EQ(page.ComboBox11->currentIndex(), 0);
    EXPECT_EQ(page.ComboBox12->currentIndex(), 1);
}

TEST_F(Ds3Page, AModeBeyondTheListLeavesConfirmWaitingForAChoice)
{
    // 0x0A is mode 10, while index 9 is still accepted further down. The list therefore ends up
    // with no choice, -1, which cast to a byte would be 0xFF.
    dev.replyTo({0x47, 0x41, 0x01}, {0x47, 0x41, 0x01, 0x0A, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00});
    page.BitBtn25->click();
    EXPECT_EQ(page.ComboBox11->currentIndex(), -1);
    // Drops the Refresh request, so the check for an empty record speaks of Confirm only.
    dev.clearReceived();
    page.BitBtn26->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Please choose both modes."});
    EXPECT_TRUE(dev.received().empty()) << "never a mode 0xFF";
    page.ComboBox11->setCurrentIndex(9);
    dev.replyTo({0x47, 0x41, 0x02}, {0x47, 0x41, 0x02});
    page.BitBtn26->click();
    ASSERT_EQ(dev.received().size(), 1u);
    EXPECT_EQ(dev.received()[0].bytes, (Bytes{0x47, 0x41, 0x02, 0x09, 0x01}));
}

}  // namespace

TEST(Ds3PageAgainstTheEmulatedUnit, ItsProbeAndItsPollGetTheStatusAndConfirmIsKept)
{
    HeadEndUnit unit(Ds3AdapterUnit());
    PageHostDouble host;
    host.node = {true, 5, unit.ip(), unit.port()};
    TfmDs3Page page;
    page.SetHost(&host);
    page.SetWaits(kAnsweredWaitMs, kAnsweredWaitMs);

    page.RunHook(PageHook::PressDs3Refresh, {});
    EXPECT_EQ(page.ComboBox11->currentIndex(), 2);
    EXPECT_EQ(page.Edit81->text(), ".716");
    page.ComboBox11->setCurrentIndex(4);
    page.BitBtn26->click();
    // The list already shows 4 from the line above, so only this second read proves anything: a
    // unit that had not kept the mode would bring back its 2.
    page.RunHook(PageHook::PressDs3Refresh, {});
    EXPECT_EQ(page.ComboBox11->currentIndex(), 4) << "the unit keeps the confirmed mode";
}

TEST_F(Ds3Page, ConfirmSendsOnlyModesReadFromTheSelectedUnit)
{
    // This refusal raises a message too, which is why the counts further down are 2 and 3 and not
    // 1 and 2.
    page.BitBtn26->click();
    EXPECT_EQ(dev.receivedCount(), 0u) << "nothing read yet";

    dev.replyTo({0x47, 0x41, 0x01}, {0x47, 0x41, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00});
    page.BitBtn25->click();
    FakeDevice other("127.0.0.4");
    // Only the host's selection changes; the page gets no call about it and has to notice at
    // Confirm that its modes came from elsewhere.
    host.node = {true, 5, other.ip(), other.port()};
    page.BitBtn26->click();
    EXPECT_EQ(other.receivedCount(), 0u) << "another unit's modes";
    EXPECT_EQ(dialogs.messageTexts().size(), 2);

    // Back on the first unit the lists show the page as built, not its modes.
    host.node = {true, 5, dev.ip(), dev.port()};
    const std::size_t reads = dev.receivedCount();
    page.BitBtn26->click();
    EXPECT_EQ(dev.receivedCount(), reads);
    EXPECT_EQ(dialogs.messageTexts().size(), 3);
}

// Another unit's modes, locks and rates are none of a silent unit's: the page
// shows it as built, whether the poll or the page's showing meets it first.
TEST_F(Ds3Page, ASilentUnitAfterAnotherShowsThePageAsBuilt)
{
    constexpr int kSilentWaitMs = 50;
    // This page gets no host and no reply, so its fields serve as the reference for "as built"
    // without their texts being written out here.
    const TfmDs3Page built;
    const auto looks = [](const TfmDs3Page& p) {
        return QStringList{p.ComboBox11->currentText(), p.ComboBox12->currentText(), p.Edit79->text(),
                           p.Edit80->text(),            p.Edit81->text(),            p.Edit82->text()};
    };
    const std::pair<const char*, std::function<void()>> meetings[] = {
        {"poll", [this] { page.TimerTick(MainTimer::Timer1); }},
        {"shown", [this] {
             // Showing a widget that is already visible does nothing, so it is hidden first to
             // make this a real showing.
             page.hide();
             page.show();
         }},
    };
    for (const auto& [name, meet] : meetings) {
        SCOPED_TRACE(name);
        host.node = {true, 5, dev.ip(), dev.port()};
        page.SetWaits(kAnsweredWaitMs, kAnsweredWaitMs);
        dev.replyTo({0x47, 0x41, 0x01}, {0x47, 0x41, 0x01, 0x03, 0x04, 0x01, 0x00, 0xE8, 0x03, 0xF4, 0x01});
        page.BitBtn25->click();
        // Without another unit's values on the page beforehand, the comparison with the built page
        // would prove nothing.
        ASSERT_EQ(page.Edit81->text(), "1.433");

        FakeDevice silent("127.0.0.5");
        silent.silentTo({0x47, 0x41, 0x01});
        host.node = {true, 5, silent.ip(), silent.port()};
        page.SetWaits(kSilentWaitMs, kSilentWaitMs);
        meet();
        EXPECT_EQ(looks(page), looks(built));
        page.BitBtn26->click();
        // The poll asks once and the showing not at all. Confirm adds nothing in either case,
        // since no modes were read from this unit.
        EXPECT_EQ(silent.receivedCount(), name == std::string("poll") ? 1u : 0u) << "only the poll's request";
    }
}
