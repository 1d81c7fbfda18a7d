#pragma once
// The decisions of a click on a device-tree node, apart from the widgets that
// carry them out: the type probes, the same-device test, the toolbar, menu and
// information-list states, the page to show and the page actions in order.
//
// Wiring for the main window's TreeView1Click (inside Guarded(...), any
// exception shows "Choose Error"):
//   auto change = tracker.Begin(selection.Selected());        // steps 1-4
//   if (!change) return;                                        // nothing or the same device
//   if (change->previousType == 16 || == 17) that built-in frame->SetActive(false);
//   online = the node's image is kImageOnline;
//   stop the 4-output multiplexer's timer; hide BitBtn1, BitBtn2 and every tab;
//   tracker.Reprobe(*change);                                   // step 7
//   SelectionPlan plan = PlanSelection(change->type, change->ip, online);
//   apply plan.toolbar / plan.menus / plan.rows (nullopt: leave as it is);
//   Undo/Redo: off; with plan.undoRedoFromFrame, CanUndo/CanRedo of FindDevFrame(121);
//   if (plan.firstGen) { show the tab of plan.firstGen->page (none for FirstGenPage::None);
//                        run plan.hooks in order; newFrame = nullptr; }
//   else { CreateDeferredDevPage(host, type); newFrame = FindDevFrame(type);
//          if (newFrame) { row 0 = its page's caption; show its tab;
//                          if (online) PageHook::QueryVersion;
//                          newFrame->SetAddress(ip, port); SetMainInterface(this); SetActive(true); } }
//   tracker.SwitchFrame(newFrame);                              // step 13
//   first visible tab: caption = row 0 = plan.pageCaption.
#include "core/Selection.h"
#include "frames/PageHooks.h"

#include <array>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vek {

// The one frame with configuration snapshots: its undo and redo are the toolbar's.
constexpr int kUndoFrameType = 121;

class TfmDev;

// How a selection sets a toolbar button or menu entry.
enum class ToolState : unsigned char {
    Unchanged,
    On,
    Off,
    OnWhenOnline,        // on when the unit is online, else unchanged
    OnWhenOnlineElseOff, // on when the unit is online, else off
};
// The button's new state; nullopt leaves it as it was.
std::optional<bool> ResolveToolState(ToolState state, bool online);

// The main window's own pages of the first-generation kinds.
enum class FirstGenPage {
    None,               // kind 7: no page
    Encoder,
    Multiplexer,
    QamModulator,
    Qpsk,
    Ds3Adaptor,
    QpskToQamAdaptor,
    StandAloneScrambler,
    Enc4in1,            // "General Parameters" with "CH1" to "CH4"
    FourOutMux,
    TeleTextMux,
    SuperEncoder,
    Transmux,           // the page of the built-in TfmQpskToTransMux (kind 16)
    E1Adapter,          // the page of the built-in TfmE1Adapter (kind 17)
    FreqPoint,
};

enum class HookWhen { Always, Online, Offline };
struct HookStep {
    PageHook hook;
    HookWhen when = HookWhen::Always;
};

// The commands of one toolbar or menu group.
struct ToolbarStates {
    ToolState factorySetting = ToolState::Unchanged;
    ToolState remoteSave = ToolState::Unchanged;
    ToolState remoteLoad = ToolState::Unchanged;
    ToolState restart = ToolState::Unchanged;
};
struct MenuStates {
    ToolState open = ToolState::Unchanged;
    ToolState save = ToolState::Unchanged;
    ToolState saveAs = ToolState::Unchanged;
    ToolState factorySetting = ToolState::Unchanged;
};

// One first-generation kind (or the frequency point) and what selecting it does.
struct FirstGenKind {
    int kind = 0;
    FirstGenPage page = FirstGenPage::None;
    const char* pageTitle = "";     // the page's own title
    ToolbarStates toolbar;
    MenuStates menus;
    // Stops the first-generation pages' worker threads, hides "Read Data" and
    // "Save Data" (kind 2 shows them) and disables "AddFreqPoint" and "Add
    // Equipment" (the frequency point enables them).
    bool resetsPages = false;
    bool shortTree = false;            // the tree's height becomes 485 pixels
    bool showRefreshConfirm = false;   // BitBtn1 "Refresh", BitBtn2 "Confirm"
    std::vector<HookStep> hooks;       // in order
    const char* row0 = nullptr;        // information row 0 when no page is shown
};

// The kinds 1 to 9, 11 to 13, 15 to 17 and 100, in that order.
const std::vector<FirstGenKind>& FirstGenKinds();
// nullptr for a kind that the main window shows through a registered frame.
const FirstGenKind* FindFirstGenKind(int kind);

inline constexpr int kTreeHeightShort = 485;
inline constexpr int kInfoRowCount = 5;

struct SelectionPlan {
    int type = 0;
    const FirstGenKind* firstGen = nullptr;  // nullptr: the registered frame of the type
    std::string pageCaption;                 // for the shown page and row 0

    struct Toolbar {
        std::optional<bool> remoteLoad, remoteSave, factorySetting, restart, localSave, localLoad;
    } toolbar;
    bool undoRedoFromFrame = false;  // type 121; otherwise Undo and Redo are off

    struct Menus {
        std::optional<bool> open, save, saveAs, factorySetting;
        std::optional<bool> readSaveDataVisible;  // "Read Data", "Save Data"
        std::optional<bool> addCommandsEnabled;   // "AddFreqPoint", "Add Equipment"
    } menus;
    bool stopWorkers = false;
    std::optional<int> treeHeight;
    bool showRefreshConfirm = false;

    // Values of information rows 0..4; nullopt leaves a row as it is.
    std::array<std::optional<std::string>, kInfoRowCount> rows;
    std::optional<std::string> row2Caption;  // "VEK Version"

    std::vector<PageHook> hooks;  // the kind's hooks that apply to the online state
};

// Steps 8 to 11 for a probed type.
SelectionPlan PlanSelection(int type, const std::string& ip, bool online);

// The unit on screen as pages and the link read it (ShownUnitSource), from
// any thread: one copy under its own lock.
class ShownUnit : public DeviceSelection {
public:
    void Set(const SelectedNode& node);
    SelectedNode Selected() const override;

private:
    mutable std::mutex mutex_;
    SelectedNode node_;
};

// The last selection: which device the main window shows, and its frame.
class DeviceSelectionTracker {
public:
    using Probe = std::function<int(const std::string& ip, int port, int kind)>;

    // The probe is ProbeDevType unless a test gives another.
    explicit DeviceSelectionTracker(Probe probe = {});

    struct Change {
        int previousType = 0;  // the type of the last selection (0 before the first)
        int type = 0;
        std::string ip;
        int port = -1;
    };

    // Probes the node's kind. nullopt when nothing is selected or when the
    // unit (address, port) and type equal the last selection's; otherwise
    // remembers them and makes the node the shown unit.
    std::optional<Change> Begin(const SelectedNode& node);
    // Probes the type once more (a new selection of kinds 2, 12, 18, 81, 83
    // is probed twice) and returns it.
    int Reprobe(Change& change);

    // Makes the frame current; the previous one, when it differs, is deactivated.
    void SwitchFrame(TfmDev* frame);
    // The shown unit has left the tree: its frame rests, nothing
    // is shown, and the next selection of any node is a new one.
    void Forget();
    TfmDev* CurrentFrame() const { return currentFrame_; }

    const std::string& LastIp() const { return lastIp_; }
    int LastType() const { return lastType_; }
    // The unit of the last selection, its kind the probed type.
    const ShownUnit& Shown() const { return shown_; }

private:
    Probe probe_;
    std::string lastIp_;
    int lastPort_ = -1;
    int lastType_ = 0;
    TfmDev* currentFrame_ = nullptr;
    ShownUnit shown_;
};

}  // namespace vek
