/*
 * Works out what selecting a device does to the main window without touching the window itself.
 * PlanSelection turns type, address and online state into button states, menus, info rows and page
 * hooks: it sets common values first, then lays the matching table row over them.
 * DeviceSelectionTracker decides whether a tree node is a new selection at all, by probing the
 * unit and comparing it with the last one, and publishes it through ShownUnit, which a mutex
 * guards. Begin must come before Reprobe, which works on the Change that Begin returned.
 */
#include "shell/mainwindow/DeviceSelectionPlan.h"

#include "core/DeviceTypeNames.h"
#include "core/MessageCatalog.h"
#include "shell/tree/DeviceProbe.h"
#include "frames/TfmDev.h"

namespace vek {

namespace {

constexpr auto On = ToolState::On;
constexpr auto Off = ToolState::Off;
constexpr auto Keep = ToolState::Unchanged;
constexpr auto IfOnline = ToolState::OnWhenOnline;
// Differs from IfOnline only while offline: this one switches the button off, IfOnline leaves it
// as it is.
constexpr auto OnlineElseOff = ToolState::OnWhenOnlineElseOff;

constexpr HookWhen Online = HookWhen::Online;
constexpr HookWhen Offline = HookWhen::Offline;

constexpr int kFrequencyPoint = 100;
constexpr int kNoLocalFileType = 117;  // its frame keeps no configuration file

// Menu groups that several kinds share.
constexpr MenuStates kAllMenusOn{On, On, On, On};
constexpr MenuStates kMenusNoSaveAs{On, On, Off, On};
constexpr MenuStates kMenusOpenSave{On, On, Off, Off};
constexpr MenuStates kAllMenusOff{Off, Off, Off, Off};
constexpr MenuStates kMenusKept{};

// The order of hooks in a row is the order they get in the plan, so a hook that sets an address
// stands before those that query the unit. Kinds 11 and 15 share one hook list, as do 16 and 17,
// so a change to either list affects both of its kinds.
std::vector<FirstGenKind> BuildTable()
{
    using P = FirstGenPage;
    using H = PageHook;
    const std::vector<HookStep> fourOutMux{
        {H::SetupFourOutMux}, {H::ReloadFourOutMuxTrees, Online}, {H::QueryVersion, Online}};
    const std::vector<HookStep> builtinFrame{
        {H::BuiltinFrameSetAddress}, {H::QueryVersion, Online}, {H::BuiltinFrameActivate}};
    // kind, page, title, {FS, RS, RL, Restart}, menus, resets, short tree, Refresh/Confirm, hooks, row 0
    return {
        {1, P::Encoder, "Encoder", {On, On, On, Off}, kAllMenusOn, true, false, true,
         {{H::ShowEncoderFirstPage}, {H::PressRefresh}}, nullptr},
        {2, P::Multiplexer, "Multiplexer", {On, On, On, Off}, kMenusNoSaveAs, true, true, false,
         {{H::MuxLayersToLayer1}, {H::ReadMuxOutputs, Online}, {H::QueryVersion, Online}}, nullptr},
        {3, P::QamModulator, "QAM Modulator", {On, On, On, Keep}, kMenusNoSaveAs, true, true, false,
         {{H::SetQamAddress}, {H::ShowQamFirstPage}, {H::QueryVersion, Online}, {H::RefreshQam}},
         nullptr},
        {4, P::Qpsk, "Qpsk", {IfOnline, IfOnline, On, IfOnline}, kMenusKept, false, false, false,
         {{H::SetQpskAddress}, {H::QueryVersion, Online}, {H::QpskOnline, Online},
          {H::QpskOffline, Offline}},
         nullptr},
        {5, P::Ds3Adaptor, "DS3 Network Adaptor", {Off, On, On, Off}, kMenusOpenSave, true, true, false,
         {{H::StartDs3Timer, Online}}, nullptr},
        {6, P::QpskToQamAdaptor, "QPSK To QAM Adaptor", {Off, On, On, Off}, kMenusOpenSave, true, true,
         false, {{H::RefreshQ2qPage}}, nullptr},
        {7, P::None, "", {Keep, Keep, On, Keep}, kMenusKept, false, false, false, {}, "DVB-T Modulator"},
        {8, P::StandAloneScrambler, "Stand Alone Scrambler", {Off, On, On, On}, kMenusOpenSave, true,
         true, false, {{H::ResetScramblerPage}}, nullptr},
        {9, P::Enc4in1, "General Parameters", {On, On, On, Off}, kAllMenusOn, true, false, true,
         {{H::ResetEnc4in1Page}, {H::QueryVersion}}, nullptr},
        {11, P::FourOutMux, "4 Out Mux", {On, On, On, On}, kMenusNoSaveAs, true, true, false, fourOutMux,
         nullptr},
        {12, P::TeleTextMux, "Multiplexer(TeleText)", {On, On, On, On}, kMenusNoSaveAs, true, true,
         false, {{H::ReadTeleTextIdentity}, {H::ResetTeleMuxPage}}, nullptr},
        {13, P::SuperEncoder, "Super Encoder", {OnlineElseOff, OnlineElseOff, On, OnlineElseOff},
         kMenusKept, false, false, false,
         {{H::SetSuperEncoderAddress}, {H::SuperEncoderReadAll, Online}, {H::QueryVersion, Online},
          {H::SuperEncoderOffline, Offline}},
         nullptr},
        {15, P::FourOutMux, "4 Out Mux", {On, On, On, On}, kMenusNoSaveAs, true, true, false, fourOutMux,
         nullptr},
        {16, P::Transmux, "Transmux", {On, On, On, On}, kMenusKept, false, false, false, builtinFrame,
         nullptr},
        {17, P::E1Adapter, "E1 Adapter ", {Off, Off, On, Off}, kMenusKept, false, false, false,
         builtinFrame, nullptr},
        {kFrequencyPoint, P::FreqPoint, "Freq Point", {Off, Off, Off, Off}, kAllMenusOff, true, false,
         false, {}, nullptr},
    };
}

bool Applies(HookWhen when, bool online)
{
    switch (when) {
    case HookWhen::Always:
        return true;
    case HookWhen::Online:
        return online;
    case HookWhen::Offline:
        return !online;
    }
    return false;
}

// A kind's own state where it has one, else what the selection set before.
std::optional<bool> Over(std::optional<bool> earlier, ToolState state, bool online)
{
    const std::optional<bool> own = ResolveToolState(state, online);
    // Tests whether own holds a state, not which one: an own false still beats an earlier true.
    // For kind 100 the earlier remoteLoad is true and the row's Off makes it false.
    return own ? own : earlier;
}

}  // namespace

// No value means that the button is to stay as it is. Offline, kind 4's Restart (OnWhenOnline)
// gives no value, while kind 13's (OnWhenOnlineElseOff) gives false; online both give true.
std::optional<bool> ResolveToolState(ToolState state, bool online)
{
    switch (state) {
    case ToolState::Unchanged:
        return std::nullopt;
    case ToolState::On:
        return true;
    case ToolState::Off:
        return false;
    case ToolState::OnWhenOnline:
        return online ? std::optional<bool>(true) : std::nullopt;
    case ToolState::OnWhenOnlineElseOff:
        return online;
    }
    return std::nullopt;
}

const std::vector<FirstGenKind>& FirstGenKinds()
{
    // Built once on first use and never changed, so the row pointers that FindFirstGenKind returns
    // and the plan keeps stay valid.
    static const std::vector<FirstGenKind> table = BuildTable();
    return table;
}

const FirstGenKind* FindFirstGenKind(int kind)
{
    for (const FirstGenKind& row : FirstGenKinds())
        if (row.kind == kind)
            return &row;
    return nullptr;
}

SelectionPlan PlanSelection(int type, const std::string& ip, bool online)
{
    SelectionPlan plan;
    plan.type = type;
    plan.firstGen = FindFirstGenKind(type);
    plan.pageCaption = DeviceTypeName(type);

    const bool localFiles = type != kNoLocalFileType && type != kFrequencyPoint;
    plan.toolbar.remoteLoad = true;
    plan.toolbar.localSave = localFiles;
    plan.toolbar.localLoad = localFiles;
    plan.undoRedoFromFrame = type == kUndoFrameType;

    if (type != kFrequencyPoint)
        plan.rows[1] = ip;
    const std::string version = Msg(MsgId::Version);
    plan.row2Caption = "VEK " + version;
    plan.rows[2] = "VEK " + VersionText();
    plan.rows[3] = std::string();
    plan.rows[4] = std::string();

    const FirstGenKind* kind = plan.firstGen;
    // Types outside the table get all the toolbar commands; the plan leaves here with menus, tree
    // height and hooks as a new plan has them.
    if (!kind) {
        plan.toolbar.remoteSave = true;
        plan.toolbar.factorySetting = true;
        plan.toolbar.restart = true;
        return plan;
    }

    plan.toolbar.factorySetting = Over(plan.toolbar.factorySetting, kind->toolbar.factorySetting, online);
    plan.toolbar.remoteSave = Over(plan.toolbar.remoteSave, kind->toolbar.remoteSave, online);
    plan.toolbar.remoteLoad = Over(plan.toolbar.remoteLoad, kind->toolbar.remoteLoad, online);
    plan.toolbar.restart = Over(plan.toolbar.restart, kind->toolbar.restart, online);
    // Menus are resolved first and then cut back to the toolbar by the two checks below. Kind 17
    // shows it: its toolbar withholds factorySetting and remoteSave, so factorySetting, save and
    // saveAs all end false. A toolbar state without a value does not compare equal to false and
    // leaves the menus alone.
    plan.menus.open = ResolveToolState(kind->menus.open, online);
    plan.menus.save = ResolveToolState(kind->menus.save, online);
    plan.menus.saveAs = ResolveToolState(kind->menus.saveAs, online);
    plan.menus.factorySetting = ResolveToolState(kind->menus.factorySetting, online);
    // The menu never offers the factory setting the toolbar withholds from this kind.
    if (plan.toolbar.factorySetting == false)
        plan.menus.factorySetting = false;
    // Nor the remote save ("Save", "Save As") the toolbar withholds.
    if (plan.toolbar.remoteSave == false)
        plan.menus.save = plan.menus.saveAs = false;

    if (kind->resetsPages) {
        // The two menu settings below are made only for kinds that reset pages:
        // readSaveDataVisible comes out true for kind 2 alone, addCommandsEnabled for kind 100
        // alone.
        plan.stopWorkers = true;
        plan.menus.readSaveDataVisible = type == 2;
        plan.menus.addCommandsEnabled = type == kFrequencyPoint;
    }
    if (kind->shortTree)
        plan.treeHeight = kTreeHeightShort;
    plan.showRefreshConfirm = kind->showRefreshConfirm;

    if (kind->row0)
        plan.rows[0] = kind->row0;
    if (type == kFrequencyPoint)
        for (int row = 1; row < kInfoRowCount; ++row)
            plan.rows[static_cast<std::size_t>(row)] = std::string();

    // For kind 4 online this drops QpskOffline; offline it drops QueryVersion and QpskOnline.
    for (const HookStep& step : kind->hooks)
        if (Applies(step.when, online))
            plan.hooks.push_back(step.hook);
    return plan;
}

// --- DeviceSelectionTracker ----------------------------------------------------

void ShownUnit::Set(const SelectedNode& node)
{
    std::lock_guard lock(mutex_);
    node_ = node;
}

SelectedNode ShownUnit::Selected() const
{
    // The copy is made while the lock is held, so a reader never gets the address of one unit with
    // the port of another.
    std::lock_guard lock(mutex_);
    return node_;
}

DeviceSelectionTracker::DeviceSelectionTracker(Probe probe) : probe_(std::move(probe))
{
    if (!probe_)
        probe_ = [](const std::string& ip, int port, int kind) { return ProbeDevType(ip, port, kind); };
}

std::optional<DeviceSelectionTracker::Change> DeviceSelectionTracker::Begin(const SelectedNode& node)
{
    if (!node.present)
        return std::nullopt;
    // Probed before the comparison, so a unit that now answers as another type at the same address
    // counts as a new selection.
    const int type = probe_(node.ip, node.port, node.kind);
    // A unit is its address and port: two units of one type behind one
    // address are two selections.
    if (node.ip == lastIp_ && node.port == lastPort_ && type == lastType_)
        return std::nullopt;
    Change change{lastType_, type, node.ip, node.port};
    lastIp_ = node.ip;
    lastPort_ = node.port;
    lastType_ = type;
    shown_.Set({true, static_cast<std::uint8_t>(type), node.ip, node.port});
    return change;
}

int DeviceSelectionTracker::Reprobe(Change& change)
{
    change.type = probe_(change.ip, change.port, change.type);
    shown_.Set({true, static_cast<std::uint8_t>(change.type), change.ip, change.port});
    return change.type;
}

// Deactivates the frame being left but does not activate the new one; that is up to the caller.
// The pointer is used again at the next switch, so a frame must be switched away from before it is
// deleted.
void DeviceSelectionTracker::SwitchFrame(TfmDev* frame)
{
    if (currentFrame_ && currentFrame_ != frame)
        currentFrame_->SetActive(false);
    currentFrame_ = frame;
}

void DeviceSelectionTracker::Forget()
{
    SwitchFrame(nullptr);
    lastIp_.clear();
    // No unit has an empty address with port -1, so the next Begin reports a change even for the
    // unit shown before.
    lastPort_ = -1;
    lastType_ = 0;
    shown_.Set({});
}

}  // namespace vek
