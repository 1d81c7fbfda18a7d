#pragma once
// The stand-alone four-channel scrambler (type 0x70): its 3432-byte block of
// four channel records, stream masks, output bitrate and crypto period,
// read in fragments and written in four fragments without a reply; beside it
// the four ECMG protocol versions and the four ECM ID tables.
#include "frames/BlockBinding.h"
#include "frames/BuiltLooks.h"
#include "frames/SideValueRows.h"
#include "core/ScramblerReplies.h"
#include "frames/TfmDev.h"
#include "platform/PollWorker.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QGroupBox;
class QComboBox;

namespace vek {

class D70ChannelPage;
class D70ProgramTree;
class TYesNoShape;

class TfmD70 : public TfmDev {
    Q_OBJECT
public:
    static constexpr int kType = 0x70;
    static constexpr std::size_t kBlockSize = 3432;
    static constexpr std::size_t kChannels = 4;
    static constexpr std::size_t kMaskOffset = 3168;
    static constexpr std::size_t kEcmIdTableSize = 512;

    explicit TfmD70(QWidget* owner);

    ~TfmD70() override;

    void SetActive(bool active) override;
    void LoadCaptions() override;
    int AfterFactorySetting() override;
    // The poll: the status is asked off the UI thread and shown when it comes.
    void RefreshStatus() override;
    bool StatusPollRunning() const { return statusPoll_.Running(); }
    void SetImageList(const TImageList* images) override;
    void OnAddressChanged(bool changed) override;

    BlockBinding& Block() { return block_; }
    SideValueRows& Side() { return versions_; }
    D70ChannelPage* Channel(int n) const { return channels_.at(static_cast<std::size_t>(n - 1)); }
    // The ECM ID table of a channel (0 to 3) as last read; nullopt: unknown.
    const std::optional<std::vector<std::uint8_t>>& EcmIdTable(int c) const;
    D70ProgramTree& Programs() { return *programs_; }
    int CurrentProgram() const { return currentProgram_; }
    int ParseTimeout() const { return parseTimeoutMs_; }
    // Waits of the ECM ID tables and the status; tests shorten them.
    int tableTimeoutMs = 1000;
    int statusTimeoutMs = 500;
    int listTimeoutMs = 500;
    int acPieceTimeoutMs = 100;

    // The reset and reload of the page; false when the program list did not
    // come whole.
    bool TYPE8();
    bool ReadScramblerBlock();
    void ReadProtocolVersions();
    void ReadEcmIdTables();
    // 47 70 02 (current) or 47 70 01 (parse first); true when the list came whole.
    bool ReadProgramList(bool parse = false);
    // The status, asked and shown at once (inside the page's own jobs).
    void ReadStatus();

    QLineEdit* Edit38{};
    QLineEdit* edtCryptoPeriod{};
    QLineEdit* edtScramblerOutputStream{};
    QLineEdit* edtScramblerParseTimeout{};
    QTreeWidget* TreeView4{};
    QTabWidget* pgc{};
    QPushButton* btnRefresh{};
    QPushButton* btnConfirm{};
    QPushButton* btnParsePrg{};
    QPushButton* btnTableAC{};
    QPushButton* btnPsiEditor{};
    QLabel* Label49{};
    QGroupBox* grpBasic{};
    QLabel* lblIpAddress{};
    QLabel* lblCryptoPeriod{};
    QLabel* lblOutputBitrate{};
    QLabel* lblSec{};
    QLabel* lblMbps{};
    QLabel* lblParseTimeout{};
    QWidget* Panel1{};
    QLineEdit* Edit45{};
    std::array<QComboBox*, kChannels> cbAcIndex{};
    std::array<QLineEdit*, kChannels> edtEcmPid{};
    std::array<QLineEdit*, kChannels> edtEcmId{};
    TYesNoShape* shpEcmg1{};
    TYesNoShape* shpEmmg1{};
    QLabel* Label155{};
    QLabel* Label258{};
    // What the reads made on selecting the unit could not get; empty when
    // they came whole.
    QLabel* lblReadState{};

    void btnConfirmClick();
    // Refresh and Parse Prg run their job under the progress dialog over Label49.
    void btnRefreshClick();
    void btnParsePrgClick();
    // The jobs themselves; true when the list and the block (Refresh) or the
    // list (Parse) came whole.
    bool RefreshJob();
    bool ParseJob();
    void edtScramblerParseTimeoutChange();
    // The per-program boxes store into the current program.
    void ShowProgram(int index);
    void cbAcIndexChange(int c);
    void edtEcmPidExit(int c);
    void edtEcmIdExit(int c);
    void btnPsiEditorClick();
    // "AC Table": the shared table, sent when the operator confirmed it.
    void btnTableACClick();
    // Sends the shared AC table; false when it was refused (no good read of
    // this unit since the last reset, a table the unit cannot hold) or could
    // not be sent.
    bool DataAC();
    // The shared AC table was read from the unit and port shown.
    bool AcTableReadHere() const;
    // Replaces the shared AC table by the unit's when one came whole.
    bool DataCA();
    // Channels 3 and 4 may not leave every channel off.
    void cbEnableClick(int channel);
    void edtCryptoPeriodExit();
    void edtScramblerOutputStreamExit();

private:
    void BuildControls();
    void RunUnderProgress(const std::function<void()>& job);
    std::vector<BoundField> BlockFields();
    void ClearBoxes();
    // Empties the shared AC table and the choice lists: what a reload fills.
    void ForgetAcTable();
    void BuildPanel(QWidget* parent);
    void EnableProgramBoxes(int c, bool enabled);
    void ColourProgramBoxes();
    void ShowMasks(std::span<const std::uint8_t> bytes);
    void BuildMasks(std::span<std::uint8_t> bytes) const;
    void PaintLamps(std::optional<std::uint8_t> flags);
    void ShowStatus(const std::optional<ScramblerStatus>& status);
    // The record bytes of channel c (0 to 3) as last read; empty before a read.
    std::span<std::uint8_t> Record(int c);

    BlockBinding block_;
    SideValueRows versions_;
    std::array<D70ChannelPage*, kChannels> channels_{};
    std::array<std::optional<std::vector<std::uint8_t>>, kChannels> ecmIdTables_{};
    // Channels whose typed ECM ID found no table to go into since their last read.
    std::array<bool, kChannels> ecmIdsLeftOut_{};
    UnitView ecmIdView_;
    // The lamp captions and the channel 3 and 4 program rows, which no reset
    // touches, look as built for another unit.
    UnitView builtLooks_;
    D70ProgramTree* programs_ = nullptr;
    int currentProgram_ = 0;
    int parseTimeoutMs_ = 20000;
    std::string tablesIp_;
    int tablesPort_ = 0;
    // Where the shared AC table was last read from; none since the last reset.
    std::optional<std::pair<std::string, int>> acReadFrom_;
    PollWorker statusPoll_{[this] { return PollUnit{GetIp(), SelectedDevicePort()}; }};
};

TfmDev* CreateD70Frame(QWidget* owner);

}  // namespace vek
