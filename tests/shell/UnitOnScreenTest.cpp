// The page on screen is the unit selected, and it talks only to that unit:
// keys on the tree select as a click does, a page keeps the unit it was
// handed, and the monitor wakes only the page on screen for its own unit.
#include "support/qt/EventWait.h"
#include "MainWindowFixture.h"
#include "PageWalk.h"

#include "frames/DevFrameTable.h"
#include "frames/TDevMange.h"
#include "frames/TMainPage.h"
#include "shell/mainwindow/TPageControl.h"
#include "support/HeadEndEmulator.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <map>
#include <ostream>

using namespace vek;
using namespace vek::test;

namespace {

// Page types of their own, each a frame that records its calls and sends nothing.
constexpr int kAlphaType = 0xE4;
constexpr int kBravoType = 0xE5;
constexpr int kCharlieType = 0xE6;
constexpr int kDeltaType = 0xE7;
constexpr int kHourMs = 60 * 60 * 1000;
constexpr int kDvbTKind = 18;  // the DVB-T modulator, a page that reads its block when it wakes

// The monitor's own requests: its identity probe and its alarm query.
bool FromTheMonitor(const Bytes& request)
{
    return StartsWith(request, B({0x47, 0x0F})) || StartsWith(request, B({0x47, 0x95}));
}

// Cancels every question and dialog: nothing a page asks leads to a write.
class RefusingAnswerer : public DialogAnswerer {
public:
    RefusingAnswerer() : previous_(CurrentDialogAnswerer()) { SetDialogAnswerer(this); }
    ~RefusingAnswerer() override { SetDialogAnswerer(previous_); }
    QMessageBox::StandardButton answerMessage(const MessageRequest& request) override
    {
        return request.buttons & QMessageBox::Ok && !(request.buttons & QMessageBox::Cancel) ? QMessageBox::Ok
                                                                                          : QMessageBox::Cancel;
    }
    int answerModal(QDialog&) override { return QDialog::Rejected; }
    QString answerFile(const FileDialogRequest&) override { return {}; }

private:
    DialogAnswerer* previous_ = nullptr;
};

class UnitOnScreen : public MainWindowFixture {
protected:
    UnitOnScreen()
    {
        env.SelectionSettleMs = 0;
        // The monitor walks the tree once, when the window shows, and then
        // rests: the tests play its online edges themselves.
        env.MonitorPauses = {.unitPauseMs = 1, .passPauseMs = kHourMs, .retryWaitMs = kHourMs, .encoderPort = 1000};
        for (int type : {kAlphaType, kBravoType, kCharlieType, kDeltaType})
            RegisterDeviceType(type, "Page",
                               [this, type](QWidget* owner) {
                                   auto* frame = new ProbeFrame(owner, type);
                                   frames[type] = frame;
                                   return frame;
                               },
                               true);
        LoadDevTypeList();
    }

    void showWindow()
    {
        if (!w) {
            create();
            point = w->Tree().addFreqPoint("P");
        }
        w->resize(900, 700);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    // The monitor's one pass, when the window showed, has judged every unit:
    // the last one has been asked and the monitor rests.
    bool firstPassDone(const FakeDevice& last)
    {
        return ProcessEventsUntil([&] { return last.receivedCount() > 0 && !w->MonitorBusy(); }, 5000);
    }
    DevNodeId unit(int kind, const char* name, int port)
    {
        return w->Tree().addUnit(point, static_cast<std::uint8_t>(kind), name, "127.0.0.1", port).id;
    }
    // A key on the window, as the window system delivers it to the tree.
    void press(int key)
    {
        w->TreeView1->setFocus();
        QTest::keyClick(w->windowHandle(), static_cast<Qt::Key>(key), Qt::NoModifier);
    }
    void type(const char* text)
    {
        w->TreeView1->setFocus();
        for (; *text; ++text)
            QTest::keyClick(w->windowHandle(), *text);
    }
    SelectedNode shown() const { return w->SelectionTracker().Shown().Selected(); }
    bool shows(DevNodeId id) const
    {
        const auto node = w->Tree().node(id);
        if (!node)
            return false;
        const SelectedNode now = shown();
        if (node->record.isFreqPoint())
            return now.present && now.kind == kFreqPointKind;
        return now.present && now.ip == node->record.ip && now.port == node->record.port;
    }
    bool waitShown(DevNodeId id) { return ProcessEventsUntil([&] { return shows(id) && !ReplyWaitActive(); }, 5000); }
    QTimer* settle() const { return w->findChild<QTimer*>("SelectionSettle"); }
    // What the window shows of the unit on screen.
    struct View {
        QString title;
        QStringList tabs;
        QStringList rows;
        QList<bool> commands;
        bool operator==(const View&) const = default;
        friend void PrintTo(const View& v, std::ostream* out)
        {
            *out << "title \"" << v.title.toStdString() << "\", tabs {" << v.tabs.join(", ").toStdString()
                 << "}, rows {" << v.rows.join(" | ").toStdString() << "}, enabled ";
            for (const bool enabled : v.commands)
                *out << (enabled ? '1' : '0');
        }
    };
    View view() const
    {
        View v;
        if (TTabSheet* page = w->PageControl1->ActivePage())
            v.title = page->Caption();
        v.tabs = visibleTabs();
        for (int row = 0; row < 5; ++row)
            v.rows << info(row);
        for (QAction* a : {w->SpeedButton3, w->SpeedButton4, w->SpeedButton8, w->SpeedButton7, w->btnSaveDevCfg,
                           w->btnLoadDevCfg, w->btnUndo, w->btnRedo, w->mnuFactorySetting})
            v.commands << a->isEnabled();
        return v;
    }
    void takeAll()
    {
        for (auto& [type, frame] : frames)
            frame->take();
    }

    std::map<int, ProbeFrame*> frames;
    DevNodeId point = kNoDevNode;
};

}  // namespace

TEST_F(UnitOnScreen, KeysOnTheTreeOpenThePageOfTheNewUnitAndRestTheOldOne)
{
    showWindow();
    std::map<std::string, DevNodeId> nodes{{"P", point}};
    nodes["alpha"] = unit(kAlphaType, "alpha", 2001);
    nodes["bravo"] = unit(kBravoType, "bravo", 2002);
    nodes["charlie"] = unit(kCharlieType, "charlie", 2003);
    nodes["delta"] = unit(kDeltaType, "delta", 2004);
    const std::map<std::string, int> types{
        {"alpha", kAlphaType}, {"bravo", kBravoType}, {"charlie", kCharlieType}, {"delta", kDeltaType}};

    struct Case {
        const char* what;
        const char* from;
        int key;            // 0: type the text instead
        const char* text;
        const char* to;
    };
    const Case cases[] = {
        {"Down", "alpha", Qt::Key_Down, "", "bravo"},
        {"Up", "charlie", Qt::Key_Up, "", "bravo"},
        {"End", "alpha", Qt::Key_End, "", "delta"},
        {"Home", "charlie", Qt::Key_Home, "", "P"},
        {"Page Down", "alpha", Qt::Key_PageDown, "", "delta"},
        {"Page Up", "delta", Qt::Key_PageUp, "", "P"},
        {"type-ahead", "alpha", 0, "c", "charlie"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        click(nodes[c.from]);
        ProbeFrame* old = frames[types.at(c.from)];
        ASSERT_NE(old, nullptr);
        ASSERT_TRUE(old->Timer1->isActive());
        takeAll();

        if (c.key)
            press(c.key);
        else
            type(c.text);
        ASSERT_TRUE(waitShown(nodes[c.to])) << "the page of " << c.to << " opened";
        EXPECT_EQ(w->NodeOfItem(w->TreeView1->currentItem()), nodes[c.to]);
        EXPECT_EQ(old->take(), QStringList{"SetActive 0"});
        EXPECT_FALSE(old->Timer1->isActive()) << "the old page's timer stopped";
        if (types.count(c.to)) {
            ProbeFrame* now = frames[types.at(c.to)];
            ASSERT_NE(now, nullptr);
            EXPECT_TRUE(now->Timer1->isActive());
            EXPECT_TRUE(now->take().contains("SetActive 1"));
            EXPECT_EQ(w->SelectionTracker().CurrentFrame(), now);
        } else {
            EXPECT_EQ(visibleTabs(), QStringList{"tabFreqPoint"});
            EXPECT_EQ(GetCurDevPort(), -1);
        }
    }
}

TEST_F(UnitOnScreen, AHeldKeyOpensOnlyWhereItRestsAndTheSameUnitChangesNothing)
{
    showWindow();
    const DevNodeId alpha = unit(kAlphaType, "alpha", 2001);
    unit(kBravoType, "bravo", 2002);
    unit(kCharlieType, "charlie", 2003);
    const DevNodeId delta = unit(kDeltaType, "delta", 2004);
    QTimer* rest = settle();
    ASSERT_NE(rest, nullptr);
    const auto letItRest = [rest] {
        rest->setInterval(0);
        rest->start();
    };

    click(alpha);
    takeAll();
    rest->setInterval(kHourMs);  // the key is held: the node never rests
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Down);
    EXPECT_TRUE(shows(alpha)) << "nothing opens while the key moves on";
    EXPECT_TRUE(frames[kAlphaType]->take().isEmpty());
    letItRest();
    ASSERT_TRUE(waitShown(delta));
    EXPECT_EQ(frames[kAlphaType]->take(), QStringList{"SetActive 0"});
    EXPECT_EQ(frames.count(kBravoType) + frames.count(kCharlieType), 0u) << "pages passed by are never built";
    ASSERT_TRUE(frames.count(kDeltaType));
    frames[kDeltaType]->take();

    // Away and back before the node rests: the same unit, nothing changes.
    rest->setInterval(kHourMs);
    press(Qt::Key_Up);
    press(Qt::Key_Down);
    letItRest();
    ProcessEventsUntil([rest] { return !rest->isActive(); });
    QApplication::processEvents();
    EXPECT_TRUE(shows(delta));
    EXPECT_TRUE(frames[kDeltaType]->take().isEmpty());
    EXPECT_TRUE(frames[kAlphaType]->take().isEmpty());

    // A click selects at once and leaves no selection pending behind it.
    click(alpha);
    EXPECT_TRUE(shows(alpha));
    EXPECT_FALSE(rest->isActive());
    EXPECT_EQ(frames[kDeltaType]->take(), QStringList{"SetActive 0"});
}

TEST_F(UnitOnScreen, TwoUnitsOfOneTypeOnOneAddressAreTwoUnits)
{
    showWindow();
    const DevNodeId first = unit(kAlphaType, "first", 2001);
    const DevNodeId second = unit(kAlphaType, "second", 2002);
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "key" : "click");
        click(first);
        ProbeFrame* frame = frames[kAlphaType];
        ASSERT_NE(frame, nullptr);
        frame->take();
        if (byKey)
            press(Qt::Key_Down);
        else
            click(second);
        ASSERT_TRUE(waitShown(second));
        EXPECT_EQ(frame->take(), (QStringList{"SetAddress 127.0.0.1:2002", "OnAddressChanged 1", "SetActive 1"}));
        EXPECT_EQ(frame->GetPort(), 2002);
        EXPECT_EQ(GetCurDevPort(), 2002);
    }
}

// Every page of every emulated kind: while another unit is on screen, nothing
// of the old page (its timers, the monitor's online edge) reaches that unit's
// port; selected again, the page asks its own unit and no other.
TEST_F(UnitOnScreen, APageNeverTalksToTheUnitSelectedAfterIt)
{
    const ShortWaitScope shortWaits(kGuardWaitMs);
    showWindow();
    std::vector<std::string> caught;
    int walked = 0;
    int ticks = 0;  // polls of a page while the key's node had not rested
    for (const auto& [kind, profile] : EmulatedProfilesByKind()) {
        if (kind == kSerialLineType)
            continue;
        SCOPED_TRACE(kind);
        w->Tree().clear();
        point = w->Tree().addFreqPoint("P");
        click(point);
        HeadEndUnit own(profile);
        FakeDevice next;  // the unit selected after it; its page sends nothing
        GetDevMange().Add(own.ip(), kind);
        const DevNodeId ownNode = unitOn(own.device(), kind, point, true);
        const DevNodeId nextNode = unit(kAlphaType, "next", next.port());
        if (!w->ItemOfNode(ownNode)) {
            GetDevMange().Remove(own.ip(), kind);
            continue;  // a kind the tree does not show
        }
        {
            RefusingAnswerer refuse;
            click(ownNode);
            ProcessEventsUntil([] { return !ReplyWaitActive(); });
            QApplication::processEvents();
            QWidget* page = w->SelectionTracker().CurrentFrame();
            if (!page)
                page = ShownPageOn(w->PageControl1->ActivePage());
            ++walked;

            // While the key's node has not rested, the page is still on
            // screen and its polls ask its own unit, not the tree's current one.
            QTimer* rest = settle();
            ASSERT_NE(rest, nullptr);
            rest->setInterval(kHourMs);
            press(Qt::Key_Down);
            std::vector<QTimer*> polls{w->Timer1, w->Timer2};
            for (QTimer* timer : page ? page->findChildren<QTimer*>() : QList<QTimer*>{})
                if (timer->property(kPollTimerProperty).isValid())
                    polls.push_back(timer);
            for (QTimer* timer : polls)
                if (timer->isActive() && QMetaObject::invokeMethod(timer, "timeout"))
                    ++ticks;
            ProcessEventsUntil([] { return !ReplyWaitActive(); });
            rest->setInterval(0);
            rest->start();
            if (!waitShown(nextNode)) {
                caught.push_back("kind " + std::to_string(kind) + ": the key did not open the next unit's page");
            } else {
                for (QTimer* timer : page ? page->findChildren<QTimer*>() : QList<QTimer*>{})
                    if (timer->isActive() && timer->property(kPollTimerProperty).isValid())
                        caught.push_back("kind " + std::to_string(kind) + ": timer " +
                                         timer->objectName().toStdString() + " still polls while hidden");
                for (QTimer* timer : {w->Timer1, w->Timer2})
                    if (timer->isActive())
                        caught.push_back("kind " + std::to_string(kind) + ": " + timer->objectName().toStdString() +
                                         " still runs for a hidden page");
                // The old unit comes online again while the next one is shown.
                w->Tree().applyIfPresent(ownNode, {.kind = std::nullopt, .image = kImageOffline});
                w->ActivateCurrentFrame();
                QApplication::processEvents();
            }

            press(Qt::Key_Up);
            if (!waitShown(ownNode))
                caught.push_back("kind " + std::to_string(kind) + ": the key did not open the page again");
            QApplication::processEvents();
            for (const auto& r : next.received())
                if (!FromTheMonitor(r.bytes))
                    caught.push_back("kind " + std::to_string(kind) + ": [" + HexBytes(r.bytes) +
                                 "] reached the port of a unit the page does not show");
        }
        GetDevMange().Remove(own.ip(), kind);
        click(point);
    }
    EXPECT_GE(walked, 30);
    EXPECT_GE(ticks, 10);
    std::string text;
    for (const std::string& line : caught)
        text += "\n  " + line;
    EXPECT_TRUE(caught.empty()) << text;
}

TEST_F(UnitOnScreen, TheMonitorWakesOnlyThePageOnScreenAndOnlyForItsOwnUnit)
{
    FakeDevice shownUnit;
    FakeDevice other;
    create();
    point = w->Tree().addFreqPoint("P");
    const DevNodeId shownNode = unit(kAlphaType, "shown", shownUnit.port());
    const DevNodeId otherNode = unit(kCommType, "other", other.port());
    showWindow();
    ASSERT_TRUE(firstPassDone(other));
    GetDevMange().Add(shownUnit.ip(), kAlphaType);
    w->Tree().applyIfPresent(shownNode, {.kind = std::nullopt, .image = kImageOnline});
    click(shownNode);
    ProbeFrame* frame = frames[kAlphaType];
    ASSERT_NE(frame, nullptr);
    // The page's poll has seen its unit online.
    frame->Timer1->setInterval(10);
    ASSERT_TRUE(ProcessEventsUntil([frame] { return frame->IsOnline(); }));
    frame->Timer1->stop();
    frame->take();

    // Another unit comes online while the tree's current node has moved to it
    // without a selection: neither the page on screen nor the hidden page of
    // the current node's kind wakes.
    w->SelectNode(otherNode);
    GetDevMange().Add(other.ip(), kCommType);
    w->ActivateCurrentFrame();
    QApplication::processEvents();
    EXPECT_TRUE(frame->take().isEmpty()) << "the page on screen was woken";
    TfmDev* hidden = FindDevFrame(kCommType);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->Timer1->isActive()) << "a hidden page was woken";
    EXPECT_FALSE(hidden->IsActive());

    // The shown unit's own edge, painted offline by the last pass: its page wakes.
    GetDevMange().Remove(shownUnit.ip(), kAlphaType);
    w->Tree().applyIfPresent(shownNode, {.kind = std::nullopt, .image = kImageOffline});
    GetDevMange().Add(shownUnit.ip(), kAlphaType);
    w->ActivateCurrentFrame();
    EXPECT_EQ(frame->take(), QStringList{"SetActive 1"});
    EXPECT_FALSE(hidden->IsActive());

    GetDevMange().Remove(shownUnit.ip(), kAlphaType);
    GetDevMange().Remove(other.ip(), kCommType);
}

TEST_F(UnitOnScreen, TheShownUnitsOnlineEdgeKeepsWhatThePageShowsAndTheOperatorEdits)
{
    HeadEndUnit shownUnit(HeadEndUnit::DvbTModulator());
    create();
    point = w->Tree().addFreqPoint("P");
    const DevNodeId shownNode = unitOn(shownUnit.device(), kDvbTKind, point);
    showWindow();
    ASSERT_TRUE(firstPassDone(shownUnit.device()));
    ASSERT_TRUE(GetDevMange().IsOnline(shownUnit.ip(), kDvbTKind)) << "the monitor found it online";
    ASSERT_EQ(w->Tree().node(shownNode)->image, kImageOnline);
    click(shownNode);
    TfmDev* frame = w->SelectionTracker().CurrentFrame();
    ASSERT_NE(frame, nullptr);
    auto* freq = frame->findChild<QLineEdit*>("edtFreq");
    auto* rf = frame->findChild<QLineEdit*>("edtRf");
    ASSERT_NE(freq, nullptr);
    ASSERT_NE(rf, nullptr);
    ASSERT_EQ(freq->text(), "474000");
    const QString shownRf = rf->text();
    ASSERT_FALSE(shownRf.isEmpty());
    freq->setText("482000");  // the operator's edit, not yet set

    GetDevMange().Remove(shownUnit.ip(), kDvbTKind);
    w->Tree().applyIfPresent(shownNode, {.kind = std::nullopt, .image = kImageOffline});
    GetDevMange().Add(shownUnit.ip(), kDvbTKind);
    w->ActivateCurrentFrame();
    ProcessEventsUntil([] { return !ReplyWaitActive(); });
    EXPECT_EQ(freq->text(), "482000");
    EXPECT_EQ(rf->text(), shownRf);
    EXPECT_TRUE(frame->IsActive());
    GetDevMange().Remove(shownUnit.ip(), kDvbTKind);
}

TEST_F(UnitOnScreen, APageWhoseUnitLeftTheTreeRests)
{
    showWindow();
    const DevNodeId alpha = unit(kAlphaType, "alpha", 2001);
    click(alpha);
    ProbeFrame* frame = frames[kAlphaType];
    ASSERT_NE(frame, nullptr);
    frame->take();
    dialogs.answer(QMessageBox::Ok);
    w->N14->trigger();
    EXPECT_EQ(frame->take(), QStringList{"SetActive 0"});
    EXPECT_FALSE(frame->Timer1->isActive());
    EXPECT_FALSE(shown().present);
    EXPECT_EQ(GetCurDevPort(), -1);

    // The same unit added again is a new selection, read afresh.
    point = w->Tree().addFreqPoint("P");
    click(unit(kAlphaType, "alpha", 2001));
    EXPECT_EQ(frame->take(), (QStringList{"OnAddressChanged 1", "SetAddress 127.0.0.1:2001", "SetActive 1"}));
    EXPECT_EQ(GetCurDevPort(), 2001);

    // Deleting the unit on screen, with nothing selected after it: its page rests too.
    dialogs.answer(QMessageBox::Ok);
    w->SpeedButton2->trigger();
    EXPECT_EQ(w->Tree().selected(), kNoDevNode);
    EXPECT_EQ(frame->take(), QStringList{"SetActive 0"});
    EXPECT_FALSE(frame->Timer1->isActive());
    EXPECT_EQ(GetCurDevPort(), -1);
}

// The keyboard and the mouse select through one path: a unit reached either
// way shows the same page title, tabs, information rows and toolbar.
TEST_F(UnitOnScreen, AUnitReachedByKeyShowsWhatAClickShows)
{
    const ShortWaitScope shortWaits(kGuardWaitMs);
    showWindow();
    const DevNodeId start = unit(kAlphaType, "start", 2001);
    // An IPQAM member built at start-up, one built on first use, a plain page.
    for (int kind : {0x86, 0x91, kCommType}) {
        SCOPED_TRACE(kind);
        HeadEndUnit own(HeadEndUnit::Newer(kind));
        GetDevMange().Add(own.ip(), kind);
        const DevNodeId target = unitOn(own.device(), kind, point, true);
        std::map<bool, View> seen;
        for (bool byKey : {false, true}) {
            click(start);
            if (byKey)
                press(Qt::Key_Down);
            else
                click(target);
            ASSERT_TRUE(waitShown(target));
            QApplication::processEvents();
            seen[byKey] = view();
            if (TfmDev* frame = w->SelectionTracker().CurrentFrame())
                frame->Timer1->stop();  // its status poll is no part of what is compared
        }
        EXPECT_FALSE(seen[false].title.isEmpty()) << "the unit's page is shown";
        EXPECT_EQ(seen[true].title, seen[false].title);
        EXPECT_EQ(seen[true].tabs, seen[false].tabs);
        EXPECT_EQ(seen[true].rows, seen[false].rows);
        EXPECT_EQ(seen[true].commands, seen[false].commands);
        EXPECT_EQ(seen[true].rows.value(0), seen[true].title) << "Equipment Type names the page";
        w->Tree().remove(target);
        GetDevMange().Remove(own.ip(), kind);
    }
}

// The window paints while a page waits for its unit's first replies. From the
// first wait on, by key as by click, the title and Equipment Type name the
// unit's type, not the text the page was registered with.
TEST_F(UnitOnScreen, APageOpeningForAUnitNamesItsTypeWhileItWaits)
{
    // Each on a window of its own: an IPQAM member built at start-up and one
    // built on first use, their pages opening for the first time; and the
    // 4-out multiplexer page, shown for one kind and then opening for the
    // other kind that shares it.
    struct Case {
        int earlierKind;  // shown on the page first; 0: none
        int kind;
    };
    for (const Case c : {Case{0, 0x86}, Case{0, 0x91}, Case{11, 15}}) {
        std::map<bool, std::vector<View>> seen;
        for (bool byKey : {true, false}) {
            SCOPED_TRACE(std::to_string(c.kind) + (byKey ? " by key" : " by click"));
            // Online and answering nothing: each request of a page waits,
            // and no wait takes real time.
            FakeDevice startUnit, earlier, silent;
            create();
            point = w->Tree().addFreqPoint("P");
            const DevNodeId start = unit(kAlphaType, "start", startUnit.port());
            showWindow();
            ASSERT_TRUE(firstPassDone(startUnit));
            std::vector<View>* sampled = nullptr;
            WaitTimeScope clock([&](int) {
                if (sampled)
                    sampled->push_back(view());
            });
            if (c.earlierKind) {
                GetDevMange().Add(earlier.ip(), c.earlierKind);
                // Under a point of its own: Down from start still reaches the target.
                const DevNodeId before = unitOn(earlier, c.earlierKind, w->Tree().addFreqPoint("Q"), true);
                click(before);
                ASSERT_TRUE(waitShown(before));
            }
            GetDevMange().Add(silent.ip(), c.kind);
            const DevNodeId target = unitOn(silent, c.kind, point, true);
            click(start);
            sampled = &seen[byKey];
            if (byKey)
                press(Qt::Key_Down);
            else
                click(target);
            ASSERT_TRUE(waitShown(target));
            sampled = nullptr;
            if (TfmDev* frame = w->SelectionTracker().CurrentFrame())
                frame->Timer1->stop();
            GetDevMange().Remove(silent.ip(), c.kind);
            GetDevMange().Remove(earlier.ip(), c.earlierKind);
            ASSERT_FALSE(seen[byKey].empty()) << "the page asked its unit";
            seen[byKey].push_back(view());
            const std::string typeName = DeviceTypeName(c.kind);
            for (const View& v : seen[byKey]) {
                EXPECT_EQ(v.title.toStdString(), typeName);
                EXPECT_EQ(v.rows.value(0).toStdString(), typeName) << "Equipment Type";
            }
        }
        // The first wait and the end; how often the page's poll waited in
        // between is no part of it.
        EXPECT_EQ(seen[true].front(), seen[false].front());
        EXPECT_EQ(seen[true].back(), seen[false].back());
    }
}
