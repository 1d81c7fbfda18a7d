#pragma once
// The page of the IP multiplexer 0x79 ("QM-121N IP Multiplexer"): the
// twelve-input two-output page (TfmMul12In2Out.h) with 0x79 in every
// command, plus the original network ID of A and B, EIT multiplexing per
// input and ECM descriptor insertion (items 19-22), its own NIT send, PID
// pass lists of all twelve inputs and a route table write closed by a CRC.
//
// Every change written through the page, and every activation of an online
// unit, downloads the unit's whole configuration into a snapshot file of the
// process-wide undo history (core/UndoRedo.h, core/ConfigSnapshots.h);
// Undo and Redo upload an earlier or later snapshot and read the page again.
// The history belongs to one unit: pointed at another, the page clears it.
// A command that replaces the whole unit (a Local or Remote Load, the
// factory setting) counts as such a change; it and every Undo and Redo drop
// what the page read, which then reads the unit again.
// A change whose snapshot fails (or that is made while the unit counts as
// offline) cuts the history, so no Undo or Redo ever spans two changes; a
// restore uploads a snapshot only while its file holds what it wrote.
#include "core/ConfigSnapshots.h"
#include "core/UndoRedo.h"
#include "devices/mux/TfmMul12In2Out.h"

#include <array>
#include <map>
#include <memory>
#include <string>

namespace vek {

class TfmD79 : public TfmMul12In2Out {
    Q_OBJECT
public:
    static constexpr int kD79TypeCode = 0x79;
    static constexpr int kD79Inputs = 12;

    explicit TfmD79(QWidget* owner);
    ~TfmD79() override;

    void SetActive(bool active) override;
    void LoadCaptions() override;
    int AfterFactorySetting() override;
    // One step of the history like a change through the page (or a cut,
    // told, when no snapshot can be taken), so Undo never takes back the
    // change before it; then the page reads the unit again.
    void UnitReplaced() override;
    // The history ends at the restart: Undo never takes back what the unit
    // held before it.
    void UnitRestarted() override;
    bool CanUndo() override;
    bool CanRedo() override;
    void Undo() override;
    void Redo() override;

    void btnRefreshInputClick() override;
    void tbsRemoteParametersShow() override;
    void btnGetClick() override;
    void OnAddressChanged(bool changed) override;
    void fmNIT1btnSendClick();
    // Trees, IP outputs, output parameters, ECM, EIT and PID pass, from the unit.
    void ReadAllParameters();
    // Online only: the unit's configuration into the next snapshot of the
    // history. False when no snapshot was pushed.
    bool TakeSnapshot();

    // The configuration transfers' wait per exchange (6 s in the program).
    void SetSnapshotTimeout(int ms) { snapshotTimeoutMs_ = ms; }
    void SetD79ItemTimeouts(int itemMs, int echoMs);

    // One output's original network ID.
    struct NetworkIdControls {
        QGroupBox* group = nullptr;
        QLabel* label = nullptr;
        QLineEdit* edit = nullptr;
        QPushButton* get = nullptr;
        QPushButton* set = nullptr;
    };
    std::array<NetworkIdControls, 2> networkId;  // A, B
    QGroupBox* rgMultiplexing = nullptr;
    std::array<QCheckBox*, kD79Inputs> chkCh{};
    QPushButton* btnMulGet = nullptr;
    QPushButton* btnMulSet = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QCheckBox* chkCA_PMT = nullptr;
    QPushButton* btnCA_PMT_GET = nullptr;
    QPushButton* btnCA_PMT_SET = nullptr;

protected:
    void UnitChanged() override;
    void ReadOnActivation() override;
    std::vector<std::vector<std::uint8_t>> RouteWriteDatagrams(const std::vector<std::uint8_t>& table) const override;
    std::vector<std::uint8_t> ProgramEdit(const ProgramRecord& record) const override;
    std::optional<TwoOutputSample> MonitorSample(std::span<const std::uint8_t> reply) const override;
    double RateMbps(int rate) const override;

private:
    void BuildD79Controls();
    void BindD79Items();
    void RewirePidPass();
    // "ip:port" of the unit the page talks to; empty without a selected unit.
    std::string UnitKey() const;
    // Clears the history when it holds another unit's snapshots.
    void KeepHistoryToUnit();
    bool HistoryIsThisUnits() const;
    // Forgets the history after a change no snapshot records; tells the
    // operator when Undo or Redo was on offer.
    void CutHistory();
    // Uploads path (what step will move the cursor to) and moves the cursor
    // only when the file was read whole and sent.
    void Restore(const std::string& path, std::string (TUndoRedo::*step)(), int notice);
    void Notify(int code);

    std::array<std::unique_ptr<SliceBinding>, 2> networkIdItems_;
    std::unique_ptr<SliceBinding> eitItem_;
    std::unique_ptr<SliceBinding> ecmItem_;
    std::string historyUnit_;
    std::map<std::string, SnapshotSeal> seals_;
    int snapshotTimeoutMs_ = kConfigFileTimeoutMs;
    QString pidPassCaption_;
};

}  // namespace vek
