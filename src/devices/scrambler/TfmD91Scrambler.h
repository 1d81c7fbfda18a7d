#pragma once
// The Simulcrypt scrambler behind one output of one card of a second-
// generation IPQAM unit (0x91, 0x4A, 0x4D, 0x4F; the type byte is the only
// difference but for the 32-bit program number of 0x4D's records). It reads
// and writes the output's 1276-byte block (47 T 1C / 1D card output,
// big-endian): four CA channel records of 284 bytes, the programs' stream
// masks, crypto period, output bitrate and the scrambler's address. Per
// program and channel it keeps ECM ID, ECM PID and AC choice in the block as
// read; the AC table itself is the program-wide one (TAboutBox10).
//
//   page->SetCard(2); page->SetOutput(1);
//   page->btnRefresh->click();     // block, program tree, AC table, masks
//   page->btnConfirm->click();     // enabled once the block was read
#include "devices/ipqam/RemuxScramblerPage.h"
#include "core/AcTable.h"
#include "frames/BlockBinding.h"

#include <array>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTreeWidget;

namespace vek {

class D70ChannelPage;
class SimulcryptProgramTree;
class TIPEdit;
class TYesNoShape;

class TfmD91Scrambler : public RemuxScramblerPage {
    Q_OBJECT
public:
    static constexpr std::size_t kBlockSize = 1276;
    static constexpr std::size_t kRecordSize = 284;
    static constexpr std::size_t kChannels = 4;
    static constexpr std::size_t kMaskOffset = 1136;
    static constexpr std::size_t kEcmIdOffset = 24;
    static constexpr std::size_t kEcmPidOffset = 88;
    static constexpr std::size_t kAcChoiceOffset = 152;

    TfmD91Scrambler(int typeCode, QWidget* parent);
    ~TfmD91Scrambler() override;

    void LoadCaptions() override;
    void SetOwnerFrame(TfmDev* frame) override;
    void SetCard(int card) override;
    void SetOutput(int output) override;
    void Reset(bool full) override;
    void RefreshStatus() override;

    BlockBinding& Block() { return *block_; }
    SimulcryptProgramTree& Programs() { return *programs_; }
    // The AC table of this output of the unit shown: as read, or as edited here.
    std::vector<AcRow>& AcTable() { return acTable_; }
    D70ChannelPage* Channel(int n) const { return channels_.at(static_cast<std::size_t>(n - 1)); }
    int TypeCode() const { return type_; }
    // Waits of the status, each program read and each AC piece; tests shorten them.
    int statusTimeoutMs = 1000;
    int programTimeoutMs = 1000;
    int acPieceTimeoutMs = 1000;

    void btnRefreshClick();
    void btnConfirmClick();
    void btnTableACClick();
    void btnPsiEditorClick();
    void pgcChange();
    void cbEnableClick(int channel);
    void PrgTreeChange();
    // Channel c from 0; each stores into the selected program only.
    void cbAcIndexChange(int c);
    void edtEcmPidExit(int c);
    void edtEcmIdExit(int c);
    void edtCryptoPeriodExit();
    void edtScramblerOutputStreamExit();
    // Sends the AC table; false when it was refused or could not be sent. A
    // table not read from this output of this card of the unit shown is
    // refused: it would replace the unit's own entries.
    bool _set_ac();
    // Reads the unit's AC table into the shared table; false when none came whole.
    bool _get_ac();
    void ReadProgramTree();
    // The program of the selected node or a line under it; -1 for the root or none.
    int SelectedProgramIndex() const;

    QTreeWidget* PrgTree;
    QGroupBox* grpBasic;
    QLabel* lblIpAddress;
    QLabel* lblCryptoPeriod;
    QLabel* lblOutputBitrate;
    QLabel* lblSec;
    QLabel* lblMbps;
    QWidget* pnlIp;
    TIPEdit* edtScramblerIp;
    QLineEdit* edtCryptoPeriod;
    QLineEdit* edtScramblerOutputStream;
    QLineEdit* edtIp;
    QTabWidget* pgc;
    QWidget* Panel1;
    QLineEdit* Edit45;
    QLabel* lblProgramLimit;
    std::array<QComboBox*, kChannels> cbAcIndex{};
    std::array<QLineEdit*, kChannels> edtEcmPid{};
    std::array<QLineEdit*, kChannels> edtEcmId{};
    TYesNoShape* shpEcmg1;
    TYesNoShape* shpEmmg1;
    QLabel* lblEcmg1;
    QLabel* lblEmmg1;
    QPushButton* btnConfirm;
    QPushButton* btnTableAC;
    QPushButton* btnPsiEditor;
    QPushButton* btnParsePrg;

private:
    class OwnerAddress;

    void BuildControls();
    void BuildPanel();
    std::vector<BoundField> BlockFields();
    void UpdateRequests();
    void EnableProgramRow(int c, bool enabled);
    void ShowProgram(int j);
    void FillAcChoices();
    // Another unit: its programs, their names and its AC table are none of this one's.
    void ForgetPrograms();
    // Tells the operator and is true when the AC table shown was not read
    // from where it would go.
    bool RefuseUnreadAcTable();
    void PaintLamps(const std::array<std::uint8_t, 4>* ecmg, const std::array<std::uint8_t, 4>* emmg);
    void BuildMasks(std::span<std::uint8_t> bytes) const;
    // The per-program bytes of channel c for the selected program; empty
    // when no block is kept or no program is selected.
    std::span<std::uint8_t> ProgramBytes(int c, std::size_t arrayOffset, std::size_t width);

    int type_;
    int card_ = 0;
    int output_ = 0;
    std::unique_ptr<OwnerAddress> owner_;
    std::unique_ptr<BlockBinding> block_;
    // The owner frame's change of unit blanks what this page's proxy address read.
    UnitView ownerView_;
    UnitView builtLooks_;
    SimulcryptProgramTree* programs_ = nullptr;
    std::array<D70ChannelPage*, kChannels> channels_{};
    // The AC table last read from this output of the unit shown, or edited here.
    std::vector<AcRow> acTable_;
    // Where acTable_ was read; dropped with the proxy address's views, so on
    // another output, card or unit, or once the unit was replaced.
    ReadMark acRead_;
    // The read showed every record of the unit's table.
    bool acWhole_ = true;
    UnitView acView_;
};

}  // namespace vek
