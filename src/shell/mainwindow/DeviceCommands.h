#pragma once
// The toolbar commands on the unit on screen. Each takes that unit as one copy
// (read once) and reaches the main window's own pages and the frame on screen
// only through DeviceCommandHost; every question and message goes through
// the dialog gate.
//
// Wiring for the main window (commands_ is a DeviceCommands over the window,
// unit = its CommandUnit(entry): a node the keys moved to is selected first, then
// the unit the selection handed the page; nothing runs when that selection
// disabled the entry):
//   SpeedButton3Click  "Remote  Load", menu "Open"          commands_.RemoteLoad(unit)
//   SpeedButton4Click  "Remote Save", menus "Save", "Save As" commands_.RemoteSave(unit, SpeedButton4)
//   SpeedButton8Click  "Factory Setting" (toolbar and menu)   commands_.FactorySetting(unit)
//   SpeedButton7Click  "Restart"                             commands_.Restart(unit)
//   btnSaveDevCfgClick "Local Save"                          commands_.LocalSave(unit)
//   btnLoadDevCfgClick "Local Load"                          commands_.LocalLoad(unit)
//   btnUndoClick / btnRedoClick                              commands_.Undo(unit) / Redo(unit)
// Each returns what it did (CommandOutcome), which only tests need.
// The host implements RunPageHook for the hooks below, FrameOf for the frame
// table (FindDevFrame by default) and BuiltinFrame for kinds 16 and 17.
#include "core/DeviceLink.h"
#include "core/Selection.h"
#include "frames/PageHooks.h"

#include <QString>

#include <array>
#include <cstddef>
#include <functional>
#include <string>

class QAbstractButton;

namespace vek {

class TfmDev;

// What the commands need of the main window.
class DeviceCommandHost {
public:
    virtual ~DeviceCommandHost() = default;
    // One of the page actions; path is the chosen file for the file hooks.
    virtual void RunPageHook(PageHook hook, const QString& path = {}) = 0;
    // The frame of a device-tree kind in the frame table, or none. A host
    // that shows one frame at a time answers only with the frame on screen.
    virtual TfmDev* FrameOf(int kind);
    // The built-in frame of kind 16 or 17 that the main window keeps itself.
    virtual TfmDev* BuiltinFrame(int kind) = 0;
};

// The waits and receive timeouts of the commands; tests shorten them.
struct DeviceCommandTimings {
    int replyTimeoutMs = 500;        // remote load and restart
    int remoteSaveWaitMs = 1000;     // after 47 09
    int factorySettingWaitMs = 5000; // after 47 0B
    int ds3ReloadWaitMs = 500;       // before the DS3 page re-reads after a remote load
    int configFileTimeoutMs = 6000;  // each reply of a configuration transfer
};

// What a command did.
enum class CommandOutcome {
    Nothing,      // not for this kind or nothing selected
    Cancelled,    // the operator said no, or chose no file
    Done,
    NoReply,      // the unit did not answer
    Failed,       // a file or transfer failed (the operator was told)
};

class DeviceCommands {
public:
    using Wait = std::function<void(int ms)>;

    // wait defaults to WaitPainting (platform/WaitPainting.h).
    explicit DeviceCommands(DeviceCommandHost& host, DeviceCommandTimings timings = {}, Wait wait = {});

    CommandOutcome RemoteLoad(const SelectedNode& unit);
    // button: the toolbar button, disabled while the unit stores (may be null).
    CommandOutcome RemoteSave(const SelectedNode& unit, QAbstractButton* button = nullptr);
    CommandOutcome FactorySetting(const SelectedNode& unit);
    CommandOutcome Restart(const SelectedNode& unit);
    CommandOutcome LocalSave(const SelectedNode& unit);
    CommandOutcome LocalLoad(const SelectedNode& unit);
    CommandOutcome Undo(const SelectedNode& unit);
    CommandOutcome Redo(const SelectedNode& unit);
    // "Modif Ip" concerns no selected unit: the main window opens its IP
    // settings dialog itself, so this does nothing.
    CommandOutcome ModifyIp(const SelectedNode& unit);

private:
    void Run(PageHook hook, const QString& path = {});
    QString AskFile(bool save) const;
    CommandOutcome LocalFile(const SelectedNode& unit, bool save);
    // The unit's whole configuration was replaced: its frame, or the main
    // window's page or built-in frame that shows it, forgets what it read.
    void UnitReplaced(const SelectedNode& unit);
    // Calls the operation of the frame of the unit's kind, when there is one.
    CommandOutcome OnFrame(const SelectedNode& unit, void (TfmDev::*operation)());
    // The 4-in-1 encoder block (kind 9) and the configuration blob (11, 12).
    CommandOutcome SaveOwnFile(const SelectedNode& unit, const QString& path);
    CommandOutcome LoadOwnFile(const SelectedNode& unit, const QString& path);

    DeviceCommandHost& host_;
    DeviceCommandTimings timings_;
    Wait wait_;
};

// "Are you sure?" with the caption and OK / Cancel; true for OK.
bool ConfirmAreYouSure(const QString& caption);

}  // namespace vek
