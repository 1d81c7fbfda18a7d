// The main window's own pages behind TMainPage: recording pages stand in for
// the first-generation pages of a few kinds and show what the selection, the
// toolbar, the monitor and the timers hand them.
#include "support/qt/EventWait.h"
#include "MainWindowFixture.h"

#include "core/DeviceLink.h"
#include "core/DeviceTypeNames.h"
#include "platform/ReplyWait.h"
#include "platform/UiThread.h"
#include "platform/WaitPainting.h"
#include "shell/monitor/AlarmQuery.h"
#include "shell/monitor/QueuedMonitorSink.h"

#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <map>
#include <thread>

using namespace vek;
using namespace vek::test;
using namespace std::chrono_literals;

namespace {

// Checks how the main window drives its own pages, by putting recording pages in place of real
// ones. The fixture fills env.Pages with factories; when the window runs one, the new page is
// entered in a map, and the tests read from it which hooks, notices, lamps and ticks the page was
// handed. One fake device answers for the units the tests add to the tree, and pauses are recorded
// through a scope object. Each test calls setUp() first, then selects units or presses toolbar
// actions and compares the records.
class RecordingPage : public TMainPage {
public:
    // The caption list is held by reference because the pages of a fixture share one, which
    // preserves the order in which different pages load their captions.
    RecordingPage(QWidget* owner, QString sheet, QStringList& captions)
        : TMainPage(owner), sheet_(std::move(sheet)), captions_(captions)
    {
    }
    QString SheetName() const override { return sheet_; }
    void RunHook(PageHook hook, const QString& path) override
    {
        // The hook and its path are stored at the same index, with an empty path when the hook has
        // no file. Both are stored before onHook runs, so the callback already sees them.
        hooks.push_back(hook);
        paths.push_back(path);
        if (onHook)
            onHook(hook);
    }
    void LoadCaptions() override { captions_ << sheet_; }
    // The thread is checked at the moment of the call, since the sender may be on the monitor's
    // thread.
    void FrameNotice(bool online) override { notices.push_back({online, OnUiThread()}); }
    void ShowAlarmLamps(const AlarmLamps& lamps) override { this->lamps.push_back(lamps); }
    void TimerTick(MainTimer timer) override
    {
        ++ticks[timer];
        // Counts ticks that arrive while a reply is being waited for; the timer test requires this
        // to stay 0.
        ticksInWait += ReplyWaitActive() ? 1 : 0;
    }
    // Stores 0 or 1, so a test can tell "closed with no worker left" from the initial -1, where
    // the hook did not run.
    void OnMainClose() override { closedWithWorkers = WorkersRunning() ? 1 : 0; }

    using TMainPage::ShowFromWorker;
    using TMainPage::StartWorker;

    std::vector<PageHook> hooks;
    QStringList paths;
    std::function<void(PageHook)> onHook;
    std::vector<std::pair<bool, bool>> notices;  // {online, on the UI thread}
    std::vector<AlarmLamps> lamps;
    std::map<MainTimer, int> ticks;
    int ticksInWait = 0;
    int closedWithWorkers = -1;  // -1: not closed

private:
    QString sheet_;
    QStringList& captions_;
};

// Supplies recording pages for six kinds and leaves the others without one, so that the
// placeholder sheet can be tested too.
class MainWindowPages : public MainWindowFixture {
protected:
    MainWindowPages()
    {
        // The page kind and sheet name are captured by value because the factory runs after this
        // lambda has returned; the name points to a string literal, which stays valid. A page
        // enters the map only when its factory runs, so the map also shows which pages have been
        // made.
        const auto row = [this](FirstGenPage page, const char* sheet) {
            return MainPageRow{page, [this, page, sheet](QWidget* owner) {
                                   auto* made = new RecordingPage(owner, sheet, captions);
                                   pages[page] = made;
                                   return made;
                               }};
        };
        env.Pages = MainPageTable{row(FirstGenPage::Encoder, "tabEncoder"),
                                  row(FirstGenPage::QamModulator, "tabQam"),
                                  row(FirstGenPage::Qpsk, "tabQpsk"),
                                  row(FirstGenPage::Ds3Adaptor, "tabDs3"),
                                  row(FirstGenPage::Enc4in1, "tabEncoder4in1"),
                                  row(FirstGenPage::SuperEncoder, "tabSuperEncoder")};
        // The commands pause through the platform's one pause, which records here.
        env.CommandWait = {};
        // The version reply: after the echoed 47 97 come one hardware byte, two software bytes and
        // a four-byte date number.
        dev.replyTo(B({0x47, 0x97}), B({0x47, 0x97, 0x12, 0x01, 0x05, 0x20, 0x21, 0x06, 0x01}));
    }

    // Throws when the page has not been made yet, so select a unit of its kind or call w->Page()
    // first.
    RecordingPage& page(FirstGenPage kind) { return *pages.at(kind); }
    // Each call adds another tree node at the same device address, so two calls with one kind give
    // two different units to select.
    DevNodeId unit(int kind, bool online = false) { return unitOn(dev, kind, point, online); }
    // Hooks that reached any page but the given one.
    std::size_t hooksElsewhere(FirstGenPage own) const
    {
        // With FirstGenPage::None no page is exempt and the hooks of all pages made so far are
        // summed.
        std::size_t n = 0;
        for (const auto& [kind, p] : pages)
            n += kind == own ? 0 : p->hooks.size();
        return n;
    }
    void clearHooks()
    {
        // Only hooks and paths are emptied; notices, lamps, ticks and the shared captions keep
        // what they have.
        for (auto& [kind, p] : pages) {
            p->hooks.clear();
            p->paths.clear();
        }
    }
    // The lower-case name means gtest does not call it: each test does so itself, and point is not
    // a valid parent for units before that.
    void setUp()
    {
        create();
        point = w->Tree().addFreqPoint("P");
    }

    FakeDevice dev;
    DevNodeId point = kNoDevNode;
    QStringList captions;
    std::map<FirstGenPage, RecordingPage*> pages;
    std::vector<int> pauses;
    // Records the pauses of the commands in place of waiting them out. It is declared after the
    // vector it writes to, so it is destroyed first.
    WaitPaintingScope noPause{[this](int ms) { pauses.push_back(ms); }};
};

TEST_F(MainWindowPages, SelectingAKindShowsItsSheetAndHandsItThePlansHooksInOrder)
{
    setUp();
    using H = PageHook;
    struct Case {
        const char* what;
        int kind;
        bool online;
        FirstGenPage page;  // None: no page of the test's own
        QString sheet;
        std::vector<PageHook> hooks;  // those the window does not run itself
        bool refreshConfirm;
    };
    const Case cases[] = {
        {"QAM online", 3, true, FirstGenPage::QamModulator, "tabQam",
         {H::SetQamAddress, H::ShowQamFirstPage, H::RefreshQam}, false},
        {"QPSK offline", 4, false, FirstGenPage::Qpsk, "tabQpsk", {H::SetQpskAddress, H::QpskOffline}, false},
        {"QPSK online", 4, true, FirstGenPage::Qpsk, "tabQpsk", {H::SetQpskAddress, H::QpskOnline}, false},
        {"encoder", 1, false, FirstGenPage::Encoder, "tabEncoder", {H::ShowEncoderFirstPage, H::PressRefresh}, true},
        {"multiplexer without a page", 2, false, FirstGenPage::None, "tabPlaceholder", {}, false},
        {"scrambler without a page", 8, true, FirstGenPage::None, "tabPlaceholder", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Selecting the point first moves the selection off the previous case's unit. The records
        // are cleared after that, so only the hooks of the selection under test are compared.
        click(point);
        clearHooks();
        dev.clearReceived();
        click(unit(c.kind, c.online));
        EXPECT_EQ(visibleTabs(), QStringList{c.sheet});
        EXPECT_EQ(w->PageControl1->FindPage(c.sheet)->Caption(), Q(DeviceTypeName(c.kind)));
        if (c.page != FirstGenPage::None) {
            // Compares the order as well as the set: the address hook has to come before those
            // that show or read the unit.
            EXPECT_EQ(page(c.page).hooks, c.hooks);
        }
        EXPECT_EQ(hooksElsewhere(c.page), 0u) << "another kind's hooks reach no page";
        // isHidden() is asked because the window is not shown here, and isVisible() is false for
        // every child of a window that is not shown.
        EXPECT_EQ(!w->BitBtn1->isHidden(), c.refreshConfirm);
        EXPECT_EQ(!w->BitBtn2->isHidden(), c.refreshConfirm);
    }

    // Panel8's buttons press the shown page's Refresh and Confirm.
    click(point);
    click(unit(1));
    // Selecting an encoder itself hands out PressRefresh, which has to be cleared before the
    // buttons are counted.
    clearHooks();
    w->BitBtn1->click();
    w->BitBtn2->click();
    EXPECT_EQ(page(FirstGenPage::Encoder).hooks, (std::vector<PageHook>{H::PressRefresh, H::PressConfirm}));
    EXPECT_EQ(hooksElsewhere(FirstGenPage::Encoder), 0u);
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(MainWindowPages, TheToolbarsFileAndUnitCommandsReachTheShownPage)
{
    setUp();
    const QString file = dir.filePath("qam.par");
    click(unit(3));
    clearHooks();

    // Each dialog answer is queued before the action that opens the dialog.
    dialogs.answerFile(file);
    w->btnSaveDevCfg->trigger();
    dialogs.answerFile(file);
    w->btnLoadDevCfg->trigger();

    dev.onPrefix(B({0x47, 0x0B}), FakeDevice::Echo());
    dialogs.answer(QMessageBox::Ok);
    w->SpeedButton8->trigger();  // factory setting: 47 0B, the pause, the page forgets and re-reads
    // The request has to be on the device's record before the handler for the next command is
    // added.
    ASSERT_TRUE(dev.waitForRequestsWith(B({0x47, 0x0B}), 1, 2000ms));

    dev.onPrefix(B({0x47, 0x0A}), FakeDevice::Echo());
    w->SpeedButton3->trigger();  // remote load: the page forgets and re-reads

    using H = PageHook;
    EXPECT_EQ(page(FirstGenPage::QamModulator).hooks,
              (std::vector<PageHook>{H::SaveQamParamFile, H::LoadQamParamFile, H::UnitReplaced, H::RefreshQam,
                                     H::UnitReplaced, H::RefreshQam}));
    // Six entries to match the six hooks; only the save and the load carry a file name.
    EXPECT_EQ(page(FirstGenPage::QamModulator).paths, (QStringList{file, file, "", "", "", ""}));
    // The single pause is factorySettingWaitMs from the fixture; the remote load of this kind adds
    // none.
    EXPECT_EQ(pauses, std::vector<int>{5000});
    EXPECT_EQ(hooksElsewhere(FirstGenPage::QamModulator), 0u);
}

TEST_F(MainWindowPages, MonitorNoticesAndLampsArriveOnTheUiThreadAtTheirPage)
{
    setUp();
    // These pages are made up front, so that a notice finds them although their kinds are not
    // selected.
    for (FirstGenPage made : {FirstGenPage::Qpsk, FirstGenPage::SuperEncoder, FirstGenPage::QamModulator})
        w->Page(made);
    click(unit(9));  // the 4-in-1 encoder at dev's address is shown
    QueuedMonitorSink toUi(w.get(), *w);
    AlarmPageEffects channelAlarms{.ip = dev.ip(), .port = dev.port(), .family = kFamilyFourInOne, .encoderMuxReply = {},
                                   .fourInOneGreenIfSelected = true,
                                   .fourInOneRedIfSelected = {false, true, false, true},
                                   .scramblerCommandsIfSelected = {}, .fourInOneGreenIfAddressShown = false};
    // The same effects with one part of the address changed at a time: here the IP differs, in the
    // next one only the port.
    AlarmPageEffects otherUnit = channelAlarms;
    otherUnit.ip = "127.0.0.254";
    // Another unit behind the shown unit's address, quiet and old or with alarms.
    AlarmPageEffects sameAddress = channelAlarms;
    sameAddress.port = dev.port() + 1;
    AlarmPageEffects sameAddressQuiet = sameAddress;
    sameAddressQuiet.fourInOneGreenIfSelected = false;
    sameAddressQuiet.fourInOneGreenIfAddressShown = true;
    // An older 4-in-1 encoder without alarms, at the address the information list shows.
    AlarmPageEffects oldUnitQuiet{.ip = dev.ip(), .port = dev.port(), .family = kFamilyFourInOneOld, .encoderMuxReply = {},
                                  .fourInOneGreenIfSelected = false, .fourInOneRedIfSelected = {},
                                  .scramblerCommandsIfSelected = {}, .fourInOneGreenIfAddressShown = true};
    // Carries a reply and an address that is not shown. It is expected at its page all the same,
    // unlike the 4-in-1 lamps, which need the shown unit.
    AlarmPageEffects encoderMux{.ip = "127.0.0.254", .family = kFamilyEncoderMux,
                                .encoderMuxReply = AlarmReply{kFamilyEncoderMux, 1, {3}, {}},
                                .fourInOneGreenIfSelected = false, .fourInOneRedIfSelected = {},
                                .scramblerCommandsIfSelected = {}, .fourInOneGreenIfAddressShown = false};
    std::thread monitor([&] {
        // Kinds 4 and 13 are sent while a unit of kind 9 is shown: the kind in the notice picks
        // the page, and the IP and port must both match the shown unit.
        toUi.FrameNotice(4, dev.ip(), dev.port(), true);
        toUi.FrameNotice(13, dev.ip(), dev.port(), true);
        // Another unit behind the shown unit's address, and one elsewhere.
        toUi.FrameNotice(4, dev.ip(), dev.port() + 1, false);
        toUi.FrameNotice(13, "127.0.0.254", dev.port(), false);
        toUi.ApplyAlarmEffects(otherUnit);
        toUi.ApplyAlarmEffects(sameAddress);
        toUi.ApplyAlarmEffects(sameAddressQuiet);
        toUi.ApplyAlarmEffects(channelAlarms);
        toUi.ApplyAlarmEffects(oldUnitQuiet);
        toUi.ApplyAlarmEffects(encoderMux);
        // Sent last, so its arrival as the second QPSK notice shows that the ones before it have
        // been dealt with.
        toUi.FrameNotice(4, dev.ip(), dev.port(), false);
    });
    // No window events run during the join, so the sink must queue its calls; one that waited for
    // the window's thread would hang here.
    monitor.join();
    RecordingPage& qpsk = page(FirstGenPage::Qpsk);
    ASSERT_TRUE(ProcessEventsUntil([&] { return qpsk.notices.size() == 2; }));

    EXPECT_EQ(qpsk.notices, (std::vector<std::pair<bool, bool>>{{true, true}, {false, true}}));
    const auto& lamps = page(FirstGenPage::Enc4in1).lamps;
    // Of the five 4-in-1 effects, two match both IP and port: channelAlarms with the second and
    // fourth channel red, then oldUnitQuiet with none red.
    ASSERT_EQ(lamps.size(), 2u) << "only the shown unit's lamps";
    EXPECT_EQ(lamps[0].ip, dev.ip());
    EXPECT_EQ(lamps[0].channelsRed, (std::array<bool, 4>{false, true, false, true}));
    EXPECT_EQ(lamps[1].channelsRed, (std::array<bool, 4>{}));
    RecordingPage& encoderMuxPage = page(FirstGenPage::SuperEncoder);
    EXPECT_EQ(encoderMuxPage.notices, (std::vector<std::pair<bool, bool>>{{true, true}}));
    ASSERT_EQ(encoderMuxPage.lamps.size(), 1u);
    ASSERT_TRUE(encoderMuxPage.lamps[0].reply);
    EXPECT_EQ(encoderMuxPage.lamps[0].reply->codes, std::vector<std::uint16_t>{3});
    EXPECT_TRUE(page(FirstGenPage::QamModulator).notices.empty());
}

TEST_F(MainWindowPages, ATimerTicksIntoItsPageOnlyWhileStartedAndNeverDuringAWait)
{
    setUp();
    // A short interval keeps the test quick and makes a tick during the 150 ms wait below
    // practically certain if ticks were let through.
    w->Timer1->setInterval(5);
    const DevNodeId adaptor = unit(5, true);
    click(adaptor);  // an online DS3 adapter starts its poll
    RecordingPage& ds3 = page(FirstGenPage::Ds3Adaptor);
    ASSERT_TRUE(ProcessEventsUntil([&] { return ds3.ticks[MainTimer::Timer1] >= 2; }));

    // A request of the window's thread waits for a slow reply meanwhile.
    dev.onPrefix(B({0x47, 0x41, 0x02}), FakeDevice::Echo({0x01}, 150ms));
    const int before = ds3.ticks[MainTimer::Timer1];
    const u8 request[] = {0x47, 0x41, 0x02};
    u8 reply[1] = {};
    ASSERT_TRUE(QueryDevice(dev.ip(), dev.port(), request, 3, reply, 1, kAnsweredWaitMs));
    // About 30 intervals of 5 ms pass while the reply is awaited, yet the count must not move.
    EXPECT_EQ(ds3.ticks[MainTimer::Timer1], before);
    EXPECT_EQ(ds3.ticksInWait, 0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return ds3.ticks[MainTimer::Timer1] > before; }))
        << "the poll comes again after the wait";

    // Remote load stops it before it asks the unit, then the page forgets what it read and refreshes.
    dev.onPrefix(B({0x47, 0x0A}), FakeDevice::Echo());
    ds3.hooks.clear();
    w->SpeedButton3->trigger();
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_EQ(ds3.hooks, (std::vector<PageHook>{PageHook::UnitReplaced, PageHook::PressDs3Refresh}));
    // The one pause is ds3ReloadWaitMs, which the remote load of this kind takes before the page
    // is refreshed.
    EXPECT_EQ(pauses, std::vector<int>{500});

    // Started again, it stops when the selection shows another unit.
    click(point);
    click(adaptor);
    EXPECT_TRUE(w->Timer1->isActive());
    click(unit(3));
    EXPECT_FALSE(w->Timer1->isActive());
    const int stopped = ds3.ticks[MainTimer::Timer1];
    // The condition is never true, so this simply runs events for 50 ms, ten intervals of the
    // stopped timer.
    ProcessEventsUntil([] { return false; }, 50);
    EXPECT_EQ(ds3.ticks[MainTimer::Timer1], stopped);
    EXPECT_EQ(ds3.ticks[MainTimer::Timer2], 0);
}

TEST_F(MainWindowPages, APageAsksTheSelectedUnitsVersionIntoTheInformationRows)
{
    setUp();
    click(unit(3));  // offline: the selection itself asks no version
    dev.clearReceived();
    // The call goes through the host interface, as a page would make it, and not through TForm1
    // itself.
    TMainPageHost& host = *w;
    host.ShowDevVersion();
    EXPECT_EQ(Sent(dev), std::vector<Bytes>{B({0x47, 0x97})});
    // The hardware byte 0x12 is shown digit by digit as 1.2, and the software bytes 01 05 as 1.05,
    // with the second part padded to two digits.
    EXPECT_EQ(info(TForm1::kRowHardware), "1.2");
    EXPECT_EQ(info(TForm1::kRowSoftware), "1.05");
    // The date bytes 20 21 06 01 are read with the lowest byte first: 0x01062120 is 17178912.
    EXPECT_EQ(w->PanelText(TForm1::kPanelVersionDate), "  VersionDate  17178912");
}

TEST_F(MainWindowPages, StoppingThePagesWorkersWaitsForThemBeforeAPageIsReset)
{
    setUp();
    w->Page(FirstGenPage::QamModulator);
    RecordingPage& qam = page(FirstGenPage::QamModulator);
    std::atomic<bool> reset{false};
    std::atomic<bool> inWork{false};
    std::atomic<bool> wroteIntoResetPage{false};
    // SetQamAddress marks the point where the selection starts to reset the page. A worker that
    // still runs after it would find the flag set and record the overlap.
    qam.onHook = [&](PageHook hook) {
        if (hook == PageHook::SetQamAddress)
            reset = true;
    };
    // A worker that is inside its read when the next selection comes.
    qam.StartWorker([&] {
        inWork = true;
        std::this_thread::sleep_for(30ms);
        if (reset)
            wroteIntoResetPage = true;
        inWork = false;
    }, 1);
    // Makes sure the click lands while the worker is inside its 30 ms sleep; without it the worker
    // might not have started.
    while (!inWork)
        std::this_thread::yield();
    click(unit(3));  // every first-generation selection stops the pages' workers first
    EXPECT_TRUE(reset);
    EXPECT_FALSE(qam.WorkersRunning());
    EXPECT_FALSE(inWork);
    EXPECT_FALSE(wroteIntoResetPage);

    // A worker waiting for the window's thread is let go, not waited for forever.
    std::atomic<bool> handedOver{false};
    qam.StartWorker([&] {
        inWork = true;
        // The hand-over needs the window's thread, which is itself waiting in click() for this
        // worker to end. It must give up and return false, or the two would wait for each other.
        handedOver = qam.ShowFromWorker([] {});
    });
    // Relies on the first worker having set the flag back to false. Yielding runs no window
    // events, so the hand-over cannot complete before the click.
    while (!inWork)
        std::this_thread::yield();
    click(point);  // the frequency point stops them as well
    EXPECT_FALSE(qam.WorkersRunning());
    EXPECT_FALSE(handedOver);

    // At close the workers end before the pages' close hook.
    qam.StartWorker([] { std::this_thread::sleep_for(5ms); });
    w->FormClose();
    // Zero shows two things: the close hook did run, as the value is no longer -1, and no worker
    // was left by then.
    EXPECT_EQ(qam.closedWithWorkers, 0);
}

TEST_F(MainWindowPages, PagesAreMadeAtTheirFirstNeedAndTheFirstShowingCaptionsQpskQamFirst)
{
    setUp();
    EXPECT_TRUE(pages.empty()) << "no page before its kind is needed";
    // Made in a different order from the one expected below, so the caption order must come from
    // the window and not from the order of creation.
    for (FirstGenPage made : {FirstGenPage::Encoder, FirstGenPage::QamModulator, FirstGenPage::Qpsk})
        w->Page(made);
    w->FormShow();
    EXPECT_EQ(captions, (QStringList{"tabQpsk", "tabQam", "tabEncoder"}));

    // A page made later loads its captions as it is made, once.
    click(unit(5));
    click(point);
    // A second unit of the same kind gets the existing page, so "tabDs3" appears once in the list.
    click(unit(5));
    EXPECT_EQ(captions, (QStringList{"tabQpsk", "tabQam", "tabEncoder", "tabDs3"}));
    // Each page sits on its own hidden sheet; kinds without one keep the placeholder.
    for (const QString& sheet : captions)
        EXPECT_NE(w->PageControl1->FindPage(sheet), nullptr) << sheet.toStdString();
    // This kind has a factory in the table but was not needed, so it has no sheet either.
    EXPECT_EQ(w->PageControl1->FindPage("tabEncoder4in1"), nullptr);
    EXPECT_NE(w->PageControl1->FindPage("tabPlaceholder"), nullptr);
}

}  // namespace
