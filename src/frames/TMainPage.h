#pragma once
// A page that lives in the main window itself: the page of a first-generation
// kind (encoders, multiplexers, the stand-alone scrambler, the adapters, the
// QAM and QPSK modulators). The main window keeps one page per FirstGenPage,
// puts each on a hidden tab sheet named SheetName() at creation and, for the
// shown kind only, hands it the selection's and the toolbar's hooks, the
// monitor's notices and lamps, and the ticks of the timer it started.
//
//   class TfmQpskPage : public TMainPage {
//   public:
//       using TMainPage::TMainPage;
//       QString SheetName() const override { return "tabQpsk"; }
//       void RunHook(PageHook hook, const QString& path) override
//       {
//           switch (hook) {
//           case PageHook::SetQpskAddress: unit_.Set(Host().SelectedUnit().ip, Host().SelectedUnit().port); break;
//           case PageHook::QpskRestart:    SendRestart(); WaitPainting(5000); break;
//           default:                       break;            // not this page's
//           }
//       }
//       void FrameNotice(bool online) override { ShowOnline(online); }
//   };
//
// The page's unit is the kit's (unit_): its BlockBindings, read marks and read
// gates register with unit_.Views(), and a whole-unit command that may have
// replaced what the unit holds blanks them all (UnitReplaced) before the
// page's own hook runs, so no page can forget it.
//
// and one row in the main window's page table (shell/mainwindow/MainPages.cpp):
//
//   {FirstGenPage::Qpsk, [](QWidget* owner) { return new TfmQpskPage(owner); }},
//
// Every call comes on the UI thread. Requests go through the device link like
// any frame's, so each waits in the UI thread's one wait.
//
// A periodic job of the page runs on a worker (StartWorker); what it read
// reaches the controls through ShowFromWorker. StopWorkers (the main window
// calls it before a selection resets the pages, and at close) returns only
// once every worker has ended, so no worker writes into a page being cleared.
#include "core/CommonCommands.h"
#include "core/Selection.h"
#include "frames/PageHooks.h"
#include "frames/UnitAddress.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vek {

class CAThread;
class UiThreadCall;
class TMainPage;

// The main window's two poll timers: Timer1 (2000 ms), Timer2 (500 ms).
enum class MainTimer { Timer1, Timer2 };

// What a page gets of the main window.
class TMainPageHost {
public:
    // The unit the page shows: the one the selection handed it, which the
    // tree's current node may have left already.
    virtual SelectedNode SelectedUnit() const = 0;
    // The shown unit's node shows the online image.
    virtual bool SelectedOnline() const = 0;
    // Starts or stops a timer; while it runs its ticks reach this page
    // (TMainPage::TimerTick), a tick falling into a reply wait is skipped.
    virtual void RunTimer(MainTimer timer, TMainPage& page, bool run) = 0;
    // The teletext multiplexer's identity word as the selection read it.
    virtual std::optional<std::uint32_t> TeleTextIdentityWord() const { return std::nullopt; }
    // False while the teletext page reads a long list: the monitor leaves
    // that unit alone meanwhile.
    virtual void SetTeleTextProbeAllowed(bool /*allowed*/) {}
    // Asks the selected unit for its version and shows it in the information
    // rows and the status bar; nothing changes without a reply. For a page
    // whose unit may have changed its version (a remote load).
    virtual void ShowDevVersion() {}

protected:
    ~TMainPageHost() = default;
};

// The lamps of one alarm reply that concern a page; the main window has
// already decided that the reply's unit is the one shown.
struct AlarmLamps {
    std::string ip;
    int port = 0;
    // The whole reply, for a page that paints its lamps from it (the
    // encoder+multiplexer).
    std::optional<AlarmReply> reply;
    // The four channel lamps of the 4-in-1 encoder: true red, false green.
    std::optional<std::array<bool, 4>> channelsRed;
};

class TMainPage : public QWidget {
public:
    explicit TMainPage(QWidget* owner = nullptr);
    // Stops the workers first: none outlives the page.
    ~TMainPage() override;

    // The objectName of its tab sheet ("tabQpsk").
    virtual QString SheetName() const = 0;
    // One of the hooks of PageHooks.h; a page ignores those it does not own.
    // path: the chosen file of the file hooks.
    virtual void RunHook(PageHook hook, const QString& path) = 0;
    // Captions and fixed lists from the catalog, once at the window's first showing.
    virtual void LoadCaptions() {}
    // The selection handed the page its unit (Host().SelectedUnit()), online
    // or not, before the selection's hooks run. It comes only from another
    // unit, perhaps of another kind whose page was shown meanwhile: what the
    // page holds of this unit from before is no reading of it now.
    virtual void UnitChosen() {}
    // The monitor's online and offline notice (kinds 4 and 13).
    virtual void FrameNotice(bool /*online*/) {}
    virtual void ShowAlarmLamps(const AlarmLamps& /*lamps*/) {}
    // A tick of a timer this page runs (TMainPageHost::RunTimer).
    virtual void TimerTick(MainTimer /*timer*/) {}
    // The main window closes; the workers are stopped already.
    virtual void OnMainClose() {}
    // The unit may hold another configuration whole (a remote load, a file
    // loaded into it, its factory one), answered or not: every view of unit_
    // is blanked and its marks dropped, then the page's UnitReplaced hook runs.
    void UnitReplaced();
    // The same for a unit told to restart; the page's hook reads nothing.
    void UnitRestarted();

    // Ends every worker and waits for it; a worker waiting in ShowFromWorker
    // is released. UI thread.
    void StopWorkers();
    bool WorkersRunning() const;

    void SetHost(TMainPageHost* host) { host_ = host; }

protected:
    // Calls work on a thread of its own every periodMs until StopWorkers.
    void StartWorker(std::function<void()> work, int periodMs = 1000);
    // From a worker: runs show on the UI thread and waits for it, held back
    // while a dialog is open; false (nothing ran) once the workers are stopping.
    bool ShowFromWorker(std::function<void()> show);

    // The main window; set before the first hook.
    TMainPageHost& Host() const { return *host_; }

    // The unit the page reads and writes; what shows its values registers
    // with unit_.Views().
    FixedUnitAddress unit_;

private:
    TMainPageHost* host_ = nullptr;
    std::unique_ptr<UiThreadCall> toUi_;
    std::vector<std::unique_ptr<CAThread>> workers_;
};

}  // namespace vek
