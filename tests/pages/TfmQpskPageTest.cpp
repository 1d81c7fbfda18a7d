// The QPSK modulator page against its emulated unit: the datagram's fields
// both ways, Set only after a good Get from the unit shown, the rate monitor,
// the restart and the NIT send.
#include "pages/TfmQpskPage.h"

#include "PageHostDouble.h"
#include "editors/TfmNIT.h"
#include "frames/BlockBinding.h"
#include "pages/QpskRateMonitor.h"
#include "pages/QpskReplies.h"
#include "platform/WaitPainting.h"
#include "support/FakeDevice.h"
#include "support/HeadEndEmulator.h"
#include "support/TestWaits.h"
#include "support/emulator/QpskModulatorUnit.h"
#include "support/qt/DialogScript.h"
#include "widgets/LineChart.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace vek;
using namespace vek::test;

namespace {

// A parameter reply is a three-byte echo followed by a 14-byte block, so block index i sits at
// datagram byte i + 3. The last byte that must be present is byte 14, which is why 15 bytes pass
// and 14 do not.
TEST(QpskReplies, ParamsNeedFifteenBytesWithTheEchoAndReadZeroBeyond)
{
    // The two spare bytes, block indexes 8 and 11, hold 0x5A and 0xA5 so that a parser that drops
    // or shifts them is caught.
    const Bytes whole{0x47, 0x49, 0x03, 0x37, 0xB9, 0, 0, 0x6C, 0x6B, 0, 0, 0x5A, 1, 2, 0xA5, 50, 2};
    const auto block = ReadQpskParams(whole.data(), int(whole.size()));
    ASSERT_TRUE(block);
    EXPECT_EQ(Bytes(block->begin(), block->end()), Bytes(whole.begin() + 3, whole.end()));

    // The same buffer is passed with a shorter length. The bytes 50 and 2 are still in memory
    // behind it, so the zeros below prove that the parser goes by the length and not by what
    // follows.
    const auto fifteen = ReadQpskParams(whole.data(), 15);
    ASSERT_TRUE(fifteen);
    EXPECT_EQ((*fifteen)[11], 0xA5);
    EXPECT_EQ((*fifteen)[12], 0) << "byte 15 was not sent";
    EXPECT_EQ((*fifteen)[13], 0) << "byte 16 was not sent";

    EXPECT_FALSE(ReadQpskParams(whole.data(), 14));
    EXPECT_FALSE(ReadQpskParams(whole.data(), -1));
    // Only the third echo byte differs here: the answer to another command is refused even at full
    // length.
    Bytes otherEcho = whole;
    otherEcho[2] = 0x04;
    EXPECT_FALSE(ReadQpskParams(otherEcho.data(), int(otherEcho.size())));
}

// The rate is a big-endian 24-bit value after the two echo bytes, times 8, divided by 1024 and cut
// to a whole number. 0x010000 is 65536, and 65536 * 8 / 1024 gives 512.
TEST(QpskReplies, RateIsEightTimesTheValueOver1024)
{
    struct Case {
        Bytes reply;
        std::optional<std::int64_t> kbps;
    };
    // 0x7F gives 127 * 8 / 1024 = 0.99, which is cut to 0, and 0x80 gives exactly 1. The largest
    // value gives 131071, so the product must not overflow. A reply one byte short and a wrong
    // echo give no rate at all, which is different from a rate of 0.
    const Case cases[] = {
        {{0x47, 0x96, 0x01, 0x00, 0x00}, 512},
        {{0x47, 0x96, 0x00, 0x00, 0x7F}, 0},
        {{0x47, 0x96, 0x00, 0x00, 0x80}, 1},
        {{0x47, 0x96, 0xFF, 0xFF, 0xFF}, 131071},
        {{0x47, 0x96, 0x01, 0x00}, std::nullopt},
        {{0x47, 0x95, 0x01, 0x00, 0x00}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.reply));
        EXPECT_EQ(ReadQpskRateKbps(c.reply.data(), int(c.reply.size())), c.kbps);
    }
}

// Member order matters. The unit is built from the state, and the page comes last so that it is
// destroyed first, while the host it points to, the dialog script and the pause hook still exist.
class QpskPage : public ::testing::Test {
protected:
    // The node has to be filled in before the hook runs, because SetQpskAddress makes the page
    // take its unit from the host's node. A test that changes units repeats these two steps in the
    // same order.
    QpskPage()
    {
        host.node = {true, 4, unit.ip(), unit.port()};
        page.SetHost(&host);
        page.SetWaits({kAnsweredWaitMs, kAnsweredWaitMs, kAnsweredWaitMs});
        page.RunHook(PageHook::SetQpskAddress, {});
    }
    // Returns a copy of the recorded Set datagrams. If none is recorded before the deadline, the
    // copy is empty and the caller's size check fails instead of the test hanging.
    std::vector<Bytes> writes()
    {
        // The unit answers no Set: it may still be on its way, and the
        // emulated unit records it after the datagram has arrived.
        unit.device().waitForRequestsWith({0x47, 0x49, 0x04}, 1, std::chrono::milliseconds(kAnsweredWaitMs));
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnsweredWaitMs);
        for (;;) {
            {
                // The lock lives in its own block so that it is released before the sleep. Held
                // across the sleep, it would keep the unit from recording the write this loop
                // waits for.
                std::lock_guard lock(state->mutex);
                if (!state->writes.empty() || std::chrono::steady_clock::now() > until)
                    return state->writes;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Counts over everything received since the fixture was built, as no test here clears the log.
    // A check for zero therefore covers all earlier steps of the test too.
    std::size_t sentWith(const Bytes& head)
    {
        std::size_t n = 0;
        for (const auto& r : unit.device().received())
            n += StartsWith(r.bytes, head) ? 1 : 0;
        return n;
    }
    // The order is frequency, symbol rate, NIT flag, code rate, attenuation and roll-off, and the
    // expected lists below rely on it.
    QStringList shown() const
    {
        return {page.edtFreq->text(), page.edtSymbol_rate->text(), page.chkNit->isChecked() ? "NIT" : "-",
                page.cbFreq_Convolute->currentText(), page.cbRf->currentText(), page.cbRoll_off->currentText()};
    }
    // The event is delivered directly to the control and handled before sendEvent returns, so
    // neither focus nor a running event loop is needed.
    void pressEnter(QWidget* control)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(control, &press);
    }

    // Shared with the emulated unit, so tests take its mutex before they change or read it.
    std::shared_ptr<QpskModulatorState> state = QpskModulatorState::Plausible();
    HeadEndUnit unit{QpskModulatorUnit(state)};
    PageHostDouble host;
    DialogScript dialogs;
    std::vector<int> pauses;
    // Records each requested pause in the vector above, which is declared first because the lambda
    // writes to it until this scope ends.
    WaitPaintingScope noPause{[this](int ms) { pauses.push_back(ms); }};
    TfmQpskPage page;
};

TEST_F(QpskPage, GetShowsTheDatagramAndSetSendsItBackWithItsSpareBytesZero)
{
    EXPECT_FALSE(page.btnSet->isEnabled());
    ASSERT_TRUE(page.btnGetClick());
    EXPECT_EQ(shown(), (QStringList{"1234.56", "27.5", "NIT", "3/4", "5.0", "0.35"}));
    EXPECT_TRUE(page.btnSet->isEnabled());

    page.edtFreq->setText("474.15");
    page.edtSymbol_rate->setText("6.952");
    page.chkNit->setChecked(false);
    page.cbFreq_Convolute->setCurrentIndex(4);
    page.cbRf->setCurrentIndex(20);
    page.cbRoll_off->setCurrentIndex(0);
    page.btnSet->click();
    const std::vector<Bytes> sent = writes();
    ASSERT_EQ(sent.size(), 1u);
    // Numbers go out with the low byte first. 474.15 is sent as 47415 = 0xB937, so 0x37 0xB9, and
    // 6.952 as 6952 = 0x1B28. Code rate item 4 is sent as 4, while attenuation item 20 becomes
    // 200, tenths of the shown value. Bytes 11 and 14 are the spare ones.
    EXPECT_EQ(sent[0], (Bytes{0x47, 0x49, 0x04, 0x37, 0xB9, 0, 0, 0x28, 0x1B, 0, 0, 0, 0, 4, 0, 200, 0}));
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(QpskPage, SetWaitsForAGoodGetFromTheUnitShown)
{
    // Before any Get: Enter runs Set, which sends nothing and says why.
    pressEnter(page.edtFreq);
    // The disabled button does not stop the Enter key, so the Set handler itself has to check for
    // a good Get.
    EXPECT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(sentWith({0x47, 0x49, 0x04}), 0u);

    ASSERT_TRUE(page.btnGetClick());
    HeadEndUnit other(QpskModulatorUnit(QpskModulatorState::Plausible()), "127.0.0.2");
    // The second unit stays silent so that the Get below fails and the page has nothing read from
    // it, although the first unit did answer.
    other.SetSilent(true);
    host.node = {true, 4, other.ip(), other.port()};
    page.RunHook(PageHook::SetQpskAddress, {});
    EXPECT_FALSE(page.btnSet->isEnabled()) << "what was read is the other unit's";
    EXPECT_EQ(page.edtFreq->text(), "") << "the last unit's values do not stand as this one's";
    page.SetWaits({50, 50, 50});
    EXPECT_FALSE(page.btnGetClick());
    pressEnter(page.cbRf);
    // Waits until the failed Get is in the log, so that the loop below does not pass merely
    // because the log is still empty.
    other.device().waitForRequestsWith({0x47, 0x49, 0x03}, 1, std::chrono::milliseconds(kAnsweredWaitMs));
    for (const auto& r : other.device().received())
        EXPECT_FALSE(StartsWith(r.bytes, {0x47, 0x49, 0x04}));
}

TEST_F(QpskPage, AFifteenByteReplyShowsItsFieldsAndTheRestAsZero)
{
    {
        std::lock_guard lock(state->mutex);
        state->replyBytes = 15;
    }
    ASSERT_TRUE(page.btnGetClick());
    // Bytes 15 and 16 were not sent and count as code 0, which reads as attenuation 0.0 and
    // roll-off 0.20.
    EXPECT_EQ(shown(), (QStringList{"1234.56", "27.5", "NIT", "3/4", "0.0", "0.20"}));
    pressEnter(page.edtSymbol_rate);
    const std::vector<Bytes> sent = writes();
    ASSERT_EQ(sent.size(), 1u);
    // The Set has its full 17 bytes even though the reply it is based on had 15.
    EXPECT_EQ(sent[0].size(), 17u);
    EXPECT_EQ(sent[0][15], 0);
    EXPECT_EQ(sent[0][16], 0);
}

TEST_F(QpskPage, ListCodesNoItemCarriesShowUnknownAndGoBackAsRead)
{
    {
        std::lock_guard lock(state->mutex);
        // The list holds whole steps, such as code 50 for 5.0, so 25 matches no item.
        state->block[12] = 25;  // no such attenuation
        state->block[10] = 9;   // no such code rate
    }
    ASSERT_TRUE(page.btnGetClick());
    for (const QComboBox* list : {page.cbRf, page.cbFreq_Convolute}) {
        EXPECT_EQ(list->currentIndex(), -1) << list->objectName().toStdString();
        EXPECT_EQ(list->placeholderText(), "unknown") << list->objectName().toStdString();
    }
    page.btnSet->click();
    const std::vector<Bytes> sent = writes();
    ASSERT_EQ(sent.size(), 1u);
    // Block index 10 is datagram byte 13 and index 12 is byte 15, each moved by the three command
    // bytes.
    EXPECT_EQ(sent[0][13], 9) << "a code the list does not know goes back as read";
    EXPECT_EQ(sent[0][15], 25) << "an attenuation the list does not offer goes back as read";
}

// An untouched box returns the byte that was read, so 2 stays 2. Once toggled, the box sends plain
// 0 or 1.
TEST_F(QpskPage, TheNitBoxIsCheckedForAnyNonZeroByteAndGoesBackAsGivenWhileUntouched)
{
    struct Case {
        std::uint8_t given;
        bool checked;
        bool toggle;
        std::uint8_t sent;
    };
    const Case cases[] = {{2, true, false, 2}, {0xFF, true, false, 0xFF}, {2, true, true, 0}, {0, false, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.given));
        {
            std::lock_guard lock(state->mutex);
            state->block[9] = c.given;
            // Without this, writes() would return the datagram of the round before. The request
            // log is not cleared, so from the second round on its first wait ends at once and the
            // recorded list is what it really waits for.
            state->writes.clear();
        }
        ASSERT_TRUE(page.btnGetClick());
        EXPECT_EQ(page.chkNit->checkState(), c.checked ? Qt::Checked : Qt::Unchecked) << "never shown unknown";
        if (c.toggle)
            page.chkNit->click();
        page.btnSet->click();
        const std::vector<Bytes> sent = writes();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0][3 + 9], c.sent);
    }
}

TEST_F(QpskPage, ATypingErrorSendsNothing)
{
    ASSERT_TRUE(page.btnGetClick());
    page.edtFreq->setText("12x");
    page.btnSet->click();
    EXPECT_EQ(dialogs.messages().size(), 1u);
    // A Set sent by mistake could still be on its way, so it gets 50 ms to arrive before the count
    // is taken.
    unit.device().waitForRequestsWith({0x47, 0x49, 0x04}, 1, std::chrono::milliseconds(50));
    EXPECT_EQ(sentWith({0x47, 0x49, 0x04}), 0u);
}

TEST_F(QpskPage, ShowingTheParameterTabReadsOnlyAnOnlineUnit)
{
    // The read hangs on the change of tab, so the test leaves the parameter tab and comes back to
    // trigger it.
    page.PageControl1->setCurrentWidget(page.tsMonitor);
    page.PageControl1->setCurrentWidget(page.tsParameters);
    EXPECT_EQ(sentWith({0x47, 0x49, 0x03}), 0u);
    EXPECT_TRUE(page.edtFreq->text().isEmpty());

    page.FrameNotice(true);
    page.PageControl1->setCurrentWidget(page.tsMonitor);
    page.PageControl1->setCurrentWidget(page.tsParameters);
    EXPECT_EQ(page.edtFreq->text(), "1234.56");

    page.RunHook(PageHook::QpskOffline, {});
    EXPECT_FALSE(page.Online());
    page.RunHook(PageHook::QpskOnline, {});
    EXPECT_TRUE(page.Online());
}

TEST_F(QpskPage, MonitorTicksShowTheRateAndOfflineTicksZero)
{
    page.PageControl1->setCurrentWidget(page.tsMonitor);
    const ChartSeries& series = *page.fmMonitor->Series1;
    ASSERT_EQ(series.count(), QpskRateMonitor::kPoints);

    page.Timer1Timer();
    EXPECT_EQ(sentWith({0x47, 0x96}), 0u) << "an offline unit is not asked";
    EXPECT_EQ(page.fmMonitor->edtCurStream->text(), " Current Bitrate: 0.000Mbps");
    // An offline tick draws a point at 0, unlike an unanswered one, which adds no point.
    EXPECT_EQ(series.at(series.count() - 1).y(), 0);

    page.FrameNotice(true);
    page.Timer1Timer();
    EXPECT_EQ(page.fmMonitor->edtCurStream->text(), " Current Bitrate: 0.512Mbps");
    EXPECT_GE(QpskRateMonitor::HighestMbps(), 0.512);
    EXPECT_EQ(series.count(), QpskRateMonitor::kPoints);
    EXPECT_DOUBLE_EQ(series.at(series.count() - 1).y(), 0.512);

    // A tick without an answer draws no rate of 0.
    unit.SetSilent(true);
    page.SetWaits({50, 50, 50});
    // The x value shows whether a point was added. The y value could not, as a repeated 0.512
    // would look the same.
    const double lastX = series.at(series.count() - 1).x();
    page.Timer1Timer();
    EXPECT_EQ(series.at(series.count() - 1).x(), lastX);
    EXPECT_EQ(page.fmMonitor->edtCurStream->text(), " Current Bitrate: 0.512Mbps");
}

TEST_F(QpskPage, TheMonitorTimerRunsOnlyWhileItsTabShows)
{
    page.show();
    // The timer needs both conditions: the page is visible, but the monitor tab is not the current
    // one yet.
    EXPECT_FALSE(page.Timer1->isActive());
    page.PageControl1->setCurrentWidget(page.tsMonitor);
    EXPECT_TRUE(page.Timer1->isActive());
    page.hide();
    EXPECT_FALSE(page.Timer1->isActive()) << "another kind's page is shown";
    page.show();
    EXPECT_TRUE(page.Timer1->isActive());
    page.PageControl1->setCurrentWidget(page.tsNit);
    EXPECT_FALSE(page.Timer1->isActive());
}

TEST_F(QpskPage, RestartSendsItsCommandPausesAndReads)
{
    page.RunHook(PageHook::QpskRestart, {});
    unit.device().waitForRequestsWith({0x47, 0x0B}, 1, std::chrono::milliseconds(kAnsweredWaitMs));
    EXPECT_EQ(sentWith({0x47, 0x0B}), 1u);
    EXPECT_EQ(pauses, (std::vector<int>{TfmQpskPage::kRestartPauseMs}));
    // Nobody pressed Get here. The restart reads the parameters itself after the pause, and that
    // read counts as a good Get, so Set is enabled.
    EXPECT_EQ(page.edtFreq->text(), "1234.56");
    EXPECT_TRUE(page.btnSet->isEnabled());
}

TEST_F(QpskPage, NitGoesAsPacketsBehind4704WithSevenZeroBytes)
{
    page.fmNIT1->edtNetworkId->setText("4660");
    page.fmNIT1->edtNetworkName->setText("DTV");
    page.fmNIT1->cbReplaceNitTable->click();
    page.fmNIT1->btnSend->click();
    std::vector<Bytes> nits;
    {
        std::lock_guard lock(state->mutex);
        nits = state->nits;
    }
    ASSERT_EQ(nits.size(), 1u);
    const Bytes& d = nits[0];
    // Two header bytes and seven trailing zeros make 9. The size must exceed that, since an empty
    // payload would also pass the division by 188, the length of a transport stream packet.
    ASSERT_GT(d.size(), 9u);
    EXPECT_EQ((d.size() - 9) % 188, 0u);
    EXPECT_EQ(d[2], 0x47) << "the first packet follows the header";
    EXPECT_EQ(Bytes(d.end() - 7, d.end()), Bytes(7, 0));
    EXPECT_TRUE(dialogs.messages().empty());

    unit.SetSilent(true);
    page.SetWaits({50, 50, 50});
    page.fmNIT1->btnSend->click();
    EXPECT_EQ(dialogs.messages().size(), 1u) << "a send without answer is reported";
}

// A silent unit chosen after a working one shows no rate of the last one:
// the rates stay blank until it answers, and the peak starts again with it.
TEST_F(QpskPage, ASilentUnitAfterAWorkingOneShowsNoRateOfTheLast)
{
    page.PageControl1->setCurrentWidget(page.tsMonitor);
    page.FrameNotice(true);
    page.Timer1Timer();
    ASSERT_EQ(page.fmMonitor->edtCurStream->text(), " Current Bitrate: 0.512Mbps");

    FakeDevice silent("127.0.0.6");
    host.node = {true, 4, silent.ip(), silent.port()};
    page.RunHook(PageHook::SetQpskAddress, {});
    page.SetWaits({50, 50, 50});
    page.Timer1Timer();
    // An empty text means that no rate is known, which differs from the 0.000Mbps of an offline
    // tick.
    EXPECT_EQ(page.fmMonitor->edtCurStream->text(), "");
    EXPECT_EQ(page.fmMonitor->edtMaxStream->text(), "");
    const ChartSeries& series = *page.fmMonitor->Series1;
    // A blank point is stored with a negative y, so 0 or more here would be a rate left over from
    // the first unit.
    for (int i = 0; i < series.count(); ++i)
        EXPECT_LT(series.at(i).y(), 0) << "point " << i << " is the last unit's";
    EXPECT_EQ(QpskRateMonitor::HighestMbps(), 0.0);
}

}  // namespace
