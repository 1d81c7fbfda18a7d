/*
 * Extends the twelve-input, two-output multiplexer page with network ID, EIT and ECM items, its
 * own NIT sending, and undo by whole-configuration snapshots. Each added control is bound to a
 * SliceBinding that its Get and Set buttons read and write. After a change, UnitChanged downloads
 * the configuration into a file and pushes its path, or cuts the history if that fails. The
 * history belongs to one unit, named by UnitKey, and seals_ holds a seal of each snapshot's bytes.
 * Restore checks unit and seal, uploads the file, moves the history only on success and reads the
 * page again.
 */
#include "devices/mux/TfmD79.h"

#include "core/AtomicFile.h"
#include "core/ConfigSnapshots.h"
#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "core/ProgramListCodecs.h"
#include "devices/mux/D79Requests.h"
#include "devices/mux/MuxItemExchange.h"
#include "editors/PidPass2OutList.h"
#include "editors/TfmNIT.h"
#include "frames/TMainInterface.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/LineChart.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TfmMonitor2Out.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {

namespace {

// The array order is the output order: entry 0 serves output A and entry 1 output B, matching
// networkId and networkIdItems_.
constexpr std::uint16_t kD79NetworkIdItems[2] = {19, 20};
constexpr std::uint16_t kD79EitItem = 21;
constexpr std::uint16_t kD79EcmItem = 22;
constexpr int kD79NitReplyTimeoutMs = 500;
constexpr int kD79NitReplyBuffer = 2048;

}  // namespace

// The bindings are made here with only their item number and size: two bytes for a network ID, one
// per input for the EIT switches, one for the ECM flag. Their fields follow in BindD79Items,
// because the controls do not exist until the content is built.
TfmD79::TfmD79(QWidget* owner)
    : TfmMul12In2Out(owner, Variant{.type = kD79Type, .pidPassInputs = kD79Inputs}),
      networkIdItems_{std::make_unique<SliceBinding>(*this, MuxItem(kD79Type, kD79NetworkIdItems[0], 2)),
                      std::make_unique<SliceBinding>(*this, MuxItem(kD79Type, kD79NetworkIdItems[1], 2))},
      eitItem_(std::make_unique<SliceBinding>(*this, MuxItem(kD79Type, kD79EitItem, kD79Inputs))),
      ecmItem_(std::make_unique<SliceBinding>(*this, MuxItem(kD79Type, kD79EcmItem, 1)))
{
    setObjectName(QStringLiteral("fmD79"));
    DevType = kD79TypeCode;
    // The order matters. BuildPages creates the tabs and editors that the later steps extend, and
    // BindD79Items needs the controls that BuildD79Controls makes.
    BuildContent([this] {
        BuildPages();
        BuildD79Controls();
        BindD79Items();
        RewirePidPass();
        fmMonitor->SetRateFactor(1);
        // Null receiver and slot drop every handler of this signal. Without that, one click would
        // run the earlier send as well as this frame's.
        QObject::disconnect(fmNIT1->btnSend, &QPushButton::clicked, nullptr, nullptr);
        ConnectGuarded(fmNIT1->btnSend, &QPushButton::clicked, this, &TfmD79::fmNIT1btnSendClick);
    });
}

TfmD79::~TfmD79() = default;

void TfmD79::BuildD79Controls()
{
    static const char* const kNames[2][5] = {
        {"gbChAOrg_network_id", "lblOutA", "edtChAOrg_network_id", "btnChAOrg_network_idGet", "ChAOrg_network_idSet"},
        {"gbChBOrg_network_id", "lblOutB", "edtChBOrg_network_id", "btnChBOrg_network_idGet", "btnChBOrg_network_idSet"}};
    // The widgets are created without a parent. They get one, and with it an owner, when their
    // layout is installed on a group box or inserted into the page, so each must end up in a
    // layout.
    auto* networkIds = new QHBoxLayout;
    for (std::size_t i = 0; i < 2; ++i) {
        NetworkIdControls& c = networkId[i];
        c.group = Named(new QGroupBox, kNames[i][0]);
        c.label = NamedLabel(nullptr, kNames[i][1]);
        c.edit = Named(new QLineEdit, kNames[i][2]);
        c.edit->setMaxLength(7);
        c.get = NamedButton(nullptr, kNames[i][3], "Get");
        c.set = NamedButton(nullptr, kNames[i][4], "Set");
        auto* row = new QHBoxLayout(c.group);
        for (QWidget* w : std::initializer_list<QWidget*>{c.label, c.edit, c.get, c.set})
            row->addWidget(w);
        networkIds->addWidget(c.group);
    }

    rgMultiplexing = Named(new QGroupBox, "rgMultiplexing");
    auto* boxes = new QGridLayout(rgMultiplexing);
    for (int n = 1; n <= kD79Inputs; ++n) {
        // A reference to the array's slot, so the assignment below stores the new box in chkCh
        // itself.
        QCheckBox*& box = chkCh[std::size_t(n - 1)];
        box = Named(new QCheckBox(QStringLiteral("CH%1").arg(n)), QStringLiteral("chkCh%1").arg(n).toLatin1().constData());
        // Six boxes to a row: CH8 goes to row 1, column 1. Columns 0 to 5 are taken by the boxes,
        // which leaves column 6 for Get and Set.
        boxes->addWidget(box, (n - 1) / 6, (n - 1) % 6);
    }
    btnMulGet = NamedButton(nullptr, "btnMulGet", "Get");
    btnMulSet = NamedButton(nullptr, "btnMulSet", "Set");
    boxes->addWidget(btnMulGet, 0, 6);
    boxes->addWidget(btnMulSet, 1, 6);

    GroupBox2 = Named(new QGroupBox, "GroupBox2");
    chkCA_PMT = Named(new QCheckBox, "chkCA_PMT");
    btnCA_PMT_GET = NamedButton(nullptr, "btnCA_PMT_GET", "Get");
    btnCA_PMT_SET = NamedButton(nullptr, "btnCA_PMT_SET", "Set");
    auto* ecm = new QHBoxLayout(GroupBox2);
    for (QWidget* w : std::initializer_list<QWidget*>{chkCA_PMT, btnCA_PMT_GET, btnCA_PMT_SET})
        ecm->addWidget(w);

    // Two rows more at most, or the tab outgrows the page area at the
    // default window: the EIT switches join the PSI editor's row, the ECM
    // insertion the original network IDs, above the stretch that closes the
    // page.
    EditorRow()->addWidget(rgMultiplexing);
    networkIds->addWidget(GroupBox2);
    // The cast is unchecked, so the remote parameters tab must keep a QVBoxLayout as its layout.
    auto* page = static_cast<QVBoxLayout*>(tbsRemoteParameters->layout());
    // Inserting at count() - 1 puts the row before the last item; with five items it becomes the
    // one at index 4 and the stretch moves to 5.
    page->insertLayout(page->count() - 1, networkIds);
}

void TfmD79::BindD79Items()
{
    for (std::size_t i = 0; i < 2; ++i) {
        // This names the binding itself, not the loop's index, so the lambdas that capture it by
        // reference stay valid after the loop for as long as the frame owns the binding.
        SliceBinding& item = *networkIdItems_[i];
        item.SetFields({HexNumber(0, 2, networkId[i].edit).Unpadded()});
        item.SetSetButton(networkId[i].set);
        connect(networkId[i].get, &QPushButton::clicked, this, Guarded([this, &item] { GetItemFlag(item); }));
        connect(networkId[i].set, &QPushButton::clicked, this, Guarded([this, &item] { SetItemFlag(item); }));
    }
    // One flag per input at the byte of the same index: CH1 is byte 0. The item was sized to
    // kD79Inputs for this.
    std::vector<BoundField> eit;
    for (std::size_t i = 0; i < chkCh.size(); ++i)
        eit.push_back(Flag(i, chkCh[i]));
    eitItem_->SetFields(std::move(eit));
    eitItem_->SetSetButton(btnMulSet);
    ecmItem_->SetFields({Flag(0, chkCA_PMT)});
    ecmItem_->SetSetButton(btnCA_PMT_SET);
    // Without a reply the boxes keep what they showed: no box is cleared on a guess.
    connect(btnMulGet, &QPushButton::clicked, this, Guarded([this] { GetItemFlag(*eitItem_); }));
    connect(btnMulSet, &QPushButton::clicked, this, Guarded([this] { SetItemFlag(*eitItem_); }));
    connect(btnCA_PMT_GET, &QPushButton::clicked, this, Guarded([this] { GetItemFlag(*ecmItem_); }));
    connect(btnCA_PMT_SET, &QPushButton::clicked, this, Guarded([this] { SetItemFlag(*ecmItem_); }));
}

// Adapts the inherited PID pass editor through its hooks: rows are painted by the decimal painter,
// and entries are edited in a dialog that takes this unit's input count.
void TfmD79::RewirePidPass()
{
    fmPidPass->PaintRowHook = &ShowPidPass2OutItemDecimal;
    fmPidPass->EditEntryHook = [this](TTransparentTransmitEntry& entry) {
        return EditPidPass2OutEntry(this, entry,
                                    {.inputs = kD79Inputs, .decimalInput = true, .caption = pidPassCaption_, .rangeLabel = {}});
    };
    // The entry dialog says whether it adds or modifies.
    const std::pair<QPushButton*, const char*> editors[] = {{fmPidPass->btnAdd, "Add"}, {fmPidPass->btnModify, "Modify"}};
    // The old click handlers are removed before the new ones are connected, or each click would
    // open the editor twice. The new handler stores the caption first because EditEntryHook reads
    // pidPassCaption_ only when it runs.
    for (const auto& [button, caption] : editors) {
        QObject::disconnect(button, &QPushButton::clicked, nullptr, nullptr);
        const bool add = button == fmPidPass->btnAdd;
        connect(button, &QPushButton::clicked, this, Guarded([this, add, text = QString::fromLatin1(caption)] {
                    pidPassCaption_ = text;
                    if (add)
                        fmPidPass->btnAddClick();
                    else
                        fmPidPass->btnModifyClick();
                }));
    }
}

// The base class sets the waits of the inherited items; the four bindings added here are not among
// them and are set one by one. The echo wait concerns the base class only.
void TfmD79::SetD79ItemTimeouts(int itemMs, int echoMs)
{
    SetItemTimeouts(itemMs, echoMs);
    for (SliceBinding* item : {networkIdItems_[0].get(), networkIdItems_[1].get(), eitItem_.get(), ecmItem_.get()})
        item->Exchange().timeoutMs = itemMs;
}

void TfmD79::LoadCaptions()
{
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    // The base class goes first, so that the wording set below replaces its captions and is not
    // overwritten by them.
    TfmMul12In2Out::LoadCaptions();
    for (OutputControls& c : output) {
        for (QPushButton* get : {c.btnGet_Output_stream, c.btnGetStreamId, c.btnSdtInsertGet, c.btnNitInsertGet})
            get->setText(QStringLiteral("Get"));
        for (QPushButton* set : {c.btnSet_Output_stream, c.btnSetStreamId, c.btnSdtInsertSet, c.btnNitInsertSet})
            set->setText(QStringLiteral("Set"));
    }
    for (OutputControls& c : output)
        c.gbBitRate->setTitle(CatalogText(MsgId::TotalBitrate));
    gbPidMapping->setTitle(QStringLiteral("PID Remapping"));
    fmPidPass->lvTransparentTransmit->setHeaderLabels(
        {"Input Channel Number", "Output Channel Number", "Input PID", "Output PID"});
    fmMonitor->Chart1->leftAxis()->setTitleText(QStringLiteral("Bitrate(Mbps)"));
    fmMonitor->Chart1->bottomAxis()->setTitleText(QStringLiteral("Time(second)"));
    networkId[0].group->setTitle(QStringLiteral("A Original Network ID(0x)"));
    networkId[1].group->setTitle(QStringLiteral("B Original Network ID(0x)"));
    networkId[0].label->setText(QStringLiteral("Out A"));
    networkId[1].label->setText(QStringLiteral("Out B"));
    rgMultiplexing->setTitle(QStringLiteral("EIT Multiplexing Enable"));
    chkCA_PMT->setText(QStringLiteral("ECM Descriptor Insertion"));
}

void TfmD79::SetActive(bool active)
{
    TfmMul12In2Out::SetActive(active);
    // An offline unit takes no snapshot, but another unit's history must not stay.
    if (active)
        KeepHistoryToUnit();
}

void TfmD79::ReadOnActivation()
{
    // Called here as well because TakeSnapshot gives up before its own call when the unit is
    // offline. It also drops another unit's steps silently, so that CutHistory has no loss to
    // announce for them.
    KeepHistoryToUnit();
    // The unit may have changed while the page was away: a failed snapshot
    // leaves no step behind that the next Undo would pass unseen.
    if (!TakeSnapshot() && IsDeviceOnline())
        CutHistory();
    ReadAllParameters();
}

// Reads by clicking the Get buttons, so every read takes the same path as a user's click. Qt
// ignores click() on a disabled button, so such a read is left out.
void TfmD79::ReadAllParameters()
{
    if (!ContentBuilt())
        return;
    btnRefreshCha->click();
    btnRefreshChb->click();
    btnGet->click();
    for (OutputControls& c : output)
        for (QPushButton* get : {c.btnGet_Output_stream, c.btnGetStreamId, c.btnSdtInsertGet, c.btnNitInsertGet})
            get->click();
    btnCA_PMT_GET->click();
    btnMulGet->click();
    fmPidPass->btnGetTransparentTransmitTable->click();
}

void TfmD79::tbsRemoteParametersShow()
{
    // Stops before the base class too, so an offline unit is sent none of the reads of this tab.
    if (!IsDeviceOnline())
        return;
    TfmMul12In2Out::tbsRemoteParametersShow();
    networkId[0].get->click();
    networkId[1].get->click();
    btnMulGet->click();
}

void TfmD79::OnAddressChanged(bool changed)
{
    TfmMul12In2Out::OnAddressChanged(changed);
    // The switches went back to unknown with the last unit: its rows open
    // again, as a fresh page has them.
    if (ContentBuilt())
        FollowIpOutSwitches();
}

void TfmD79::btnGetClick()
{
    TfmMul12In2Out::btnGetClick();
    // The panels follow the boxes as read.
    FollowIpOutSwitches();
}

// The report to the main window follows the refresh and is left out when the frame has no main
// window.
void TfmD79::btnRefreshInputClick()
{
    TfmMul12In2Out::btnRefreshInputClick();
    if (TMainInterface* main = MainInterface())
        main->AddReport(0, QString::fromStdString(GetIp()), kD79TypeCode, QStringLiteral("RefreshInput"));
}

int TfmD79::AfterFactorySetting()
{
    // The main window sent 47 0B already: the frame only reads the unit again.
    if (ContentBuilt())
        btnGetClick();
    return 0;
}

void TfmD79::fmNIT1btnSendClick()
{
    const int port = ExchangePort(*this, BlockExchange::Port::SelectedUnit);
    // A negative port means that no unit can be addressed; nothing is built or sent then.
    if (port < 0)
        return;
    std::array<u8, TNitListFrame::kPacketRoom> packets{};
    const int length = fmNIT1->BuildNitPackets(packets);
    // The datagram is formed before length is tested, so a negative length is raised to 0 here.
    // Converted to size_t as it is, -1 would become a huge span.
    const std::vector<u8> datagram =
        D79NitDatagram(fmNIT1->rbToCh1->isChecked(), std::span<const u8>(packets.data(), std::size_t(std::max(length, 0))));
    if (length <= 0 || datagram.empty())
        return;
    std::array<u8, kD79NitReplyBuffer> reply{};
    // Zero bytes count as a failure just like a negative result. UnitChanged follows in either
    // case, since a missing reply does not prove that the unit ignored the datagram.
    if (UdpRequestBuf(GetIp(), port, datagram.data(), int(datagram.size()), reply.data(), int(reply.size()),
                      kD79NitReplyTimeoutMs) <= 0)
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
    UnitChanged();
}

std::vector<std::vector<u8>> TfmD79::RouteWriteDatagrams(const std::vector<u8>& table) const
{
    return D79RouteWriteDatagrams(table);
}

std::vector<u8> TfmD79::ProgramEdit(const ProgramRecord& record) const
{
    return ProgramEditRequest(kD79Type, record, &PackProgramTlvCa2);
}

std::optional<TwoOutputSample> TfmD79::MonitorSample(std::span<const u8> reply) const { return ParsePacketCountMonitor(reply); }

// The sample's rates are a thousandth of what the chart shows: 38500 becomes 38.5.
double TfmD79::RateMbps(int rate) const { return rate * 0.001; }

// --- snapshots ---------------------------------------------------------------

void TfmD79::UnitChanged()
{
    // A change that no snapshot records would go back with the one before it
    // at the next Undo.
    if (!TakeSnapshot())
        CutHistory();
}

// Address and port together name the unit, so two units that share an address keep separate
// histories. The key is empty while no port can be had.
std::string TfmD79::UnitKey() const
{
    const int port = ExchangePort(*this, BlockExchange::Port::SelectedUnit);
    return port < 0 ? std::string() : GetIp() + ":" + std::to_string(port);
}

// Drops the history as soon as the key differs, also when it turns empty. Going from one unit to
// another and back therefore does not bring the first one's steps back.
void TfmD79::KeepHistoryToUnit()
{
    const std::string unit = UnitKey();
    if (unit == historyUnit_)
        return;
    ProcessUndoRedo().Clear();
    // Seals are looked up by path and must go together with the paths they belong to.
    seals_.clear();
    historyUnit_ = unit;
}

// Empties the history but leaves historyUnit_ alone, since the unit is still the same one; the
// next good snapshot starts a new history for it. Unlike KeepHistoryToUnit, it tells the user.
void TfmD79::CutHistory()
{
    TUndoRedo& history = ProcessUndoRedo();
    if (history.Paths().empty())
        return;
    // Has to be asked before Clear, after which both answers would be no. With a single snapshot
    // there may be nothing to undo, and then no message appears.
    const bool offered = CanUndo() || CanRedo();
    history.Clear();
    seals_.clear();
    Notify(kUndoSnapshotPushed);
    // Told when Undo or Redo goes away; an empty history has nothing more to lose.
    if (offered)
        ShowMessage(CatalogText(MsgId::UndoHistoryCut), this);
}

// The test for empty is needed because two empty keys would compare equal and pass as the same
// unit.
bool TfmD79::HistoryIsThisUnits() const { return !historyUnit_.empty() && UnitKey() == historyUnit_; }

void TfmD79::Notify(int code)
{
    if (TMainInterface* main = MainInterface())
        main->UndoRedoChanged(this, code);
}

// Returns true only when a new step has been added. Every failure leaves the steps already there
// as they are, and the caller decides whether they can still stand: UnitChanged and
// ReadOnActivation cut them.
bool TfmD79::TakeSnapshot()
{
    const int port = ExchangePort(*this, BlockExchange::Port::SelectedUnit);
    if (!IsDeviceOnline() || port < 0)
        return false;
    KeepHistoryToUnit();
    TUndoRedo& history = ProcessUndoRedo();
    // Only a good, non-empty download that reached its file enters the history.
    std::vector<u8> blob;
    // A download that did not end as Done is refused even if it delivered bytes, because Restore
    // would later send them to the unit as a whole configuration.
    if (FetchSteadyConfigBlob(GetIp(), port, blob, snapshotTimeoutMs_) != SteadyFetch::Done || blob.empty())
        return false;
    const std::string path = MakeSnapshotPath(history);
    if (path.empty() || !WriteFileReplacing(path, blob.data(), blob.size()))
        return false;
    // Pushed only once the file is written, so no step points to a file that was never made. The
    // seal is taken from the downloaded bytes in memory, so a file altered later no longer matches
    // it.
    history.Push(path);
    seals_[path] = SnapshotSeal::Of(blob);
    Notify(kUndoSnapshotPushed);
    return true;
}

void TfmD79::UnitReplaced()
{
    // Shown afresh, an online unit's page takes its snapshot and reads it.
    TfmMul12In2Out::UnitReplaced();
    // An online unit keeps its history here, because its page is shown afresh and ReadOnActivation
    // then settles it by taking a snapshot or cutting.
    if (!IsDeviceOnline())
        CutHistory();
}

void TfmD79::UnitRestarted()
{
    TfmMul12In2Out::UnitRestarted();
    // Cut whether or not the unit is online, in contrast to UnitReplaced.
    CutHistory();
}

// Another unit's history counts as nothing to undo, even in the time before KeepHistoryToUnit has
// cleared it. CanRedo follows the same rule.
bool TfmD79::CanUndo() { return HistoryIsThisUnits() && ProcessUndoRedo().CanUndo(); }

bool TfmD79::CanRedo() { return HistoryIsThisUnits() && ProcessUndoRedo().CanRedo(); }

// Peeking gives the path without moving the history; the step itself is passed along for Restore
// to run once the upload has worked. Redo differs only in direction and notice.
void TfmD79::Undo() { Restore(ProcessUndoRedo().PeekUndo(), &TUndoRedo::Undo, kUndoSnapshotUndone); }

void TfmD79::Redo() { Restore(ProcessUndoRedo().PeekRedo(), &TUndoRedo::Redo, kUndoSnapshotRedone); }

// Sends one snapshot back to the unit. With snapshots 1, 2 and 3 taken and 3 the current one, Undo
// uploads 2. No new snapshot is taken here, so the step just undone stays available to Redo.
void TfmD79::Restore(const std::string& path, std::string (TUndoRedo::*step)(), int notice)
{
    const int port = ExchangePort(*this, BlockExchange::Port::SelectedUnit);
    if (!IsDeviceOnline() || port < 0 || !HistoryIsThisUnits() || path.empty())
        return;
    std::vector<u8> blob;
    if (!ReadWholeFile(path, kMaxConfigBlobSize, blob) || blob.empty()) {
        ShowMessage(CatalogText(MsgId::FileOpenFail), this);
        return;
    }
    // Only the bytes the snapshot itself wrote go back to the unit.
    const auto seal = seals_.find(path);
    // The end test must come first, since a path without a seal has no entry to compare. Such a
    // file is refused like one whose bytes have changed.
    if (seal == seals_.end() || !(seal->second == SnapshotSeal::Of(blob))) {
        ShowMessage(CatalogText(MsgId::SnapshotNotAsSaved), this);
        return;
    }
    const bool uploaded = UploadConfigBlob(GetIp(), port, blob.data(), std::uint32_t(blob.size()), snapshotTimeoutMs_);
    // Even a failed upload may have changed the unit: nothing read before stands.
    ForgetUnitReads();
    // The position moves only after a successful upload. After a failure the history still points
    // where it did, and the same Undo or Redo can be tried again.
    if (uploaded) {
        (ProcessUndoRedo().*step)();
        Notify(notice);
    } else {
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
    }
    // Runs after success and failure alike, because ForgetUnitReads has already discarded what the
    // page knew.
    ReadAllParameters();
}

}  // namespace vek
