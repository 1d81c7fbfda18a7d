#pragma once
// The stand-alone four-channel scrambler (type 0x70): its 3432-byte block of
// four channel records, stream masks, output bitrate and crypto period,
// read in fragments and written in four fragments without a reply; beside it
// the four ECMG protocol versions and the four ECM ID tables.
#include "frames/BlockBinding.h"
#include "frames/SideValueRows.h"
#include "frames/TfmDev.h"

#include <array>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QGroupBox;

namespace vek {

class D70ChannelPage;

class TfmD70 : public TfmDev {
    Q_OBJECT
public:
    static constexpr int kType = 0x70;
    static constexpr std::size_t kBlockSize = 3432;
    static constexpr std::size_t kChannels = 4;
    static constexpr std::size_t kMaskOffset = 3168;
    static constexpr std::size_t kEcmIdTableSize = 512;

    explicit TfmD70(QWidget* owner);

    void SetActive(bool active) override;
    void LoadCaptions() override;
    int AfterFactorySetting() override;
    void RefreshStatus() override;
    void SetImageList(const TImageList* images) override;
    void OnAddressChanged(bool changed) override;

    BlockBinding& Block() { return block_; }
    SideValueRows& Side() { return versions_; }
    D70ChannelPage* Channel(int n) const { return channels_.at(static_cast<std::size_t>(n - 1)); }
    // The ECM ID table of a channel (0 to 3) as last read; nullopt: unknown.
    const std::optional<std::vector<std::uint8_t>>& EcmIdTable(int c) const;
    // Waits of the ECM ID tables; tests shorten it.
    int tableTimeoutMs = 1000;

    // The reset and reload of the page.
    void TYPE8();
    bool ReadScramblerBlock();
    void ReadProtocolVersions();
    void ReadEcmIdTables();

    QLineEdit* Edit38;
    QLineEdit* edtCryptoPeriod;
    QLineEdit* edtScramblerOutputStream;
    QLineEdit* edtScramblerParseTimeout;
    QTreeWidget* TreeView4;
    QTabWidget* pgc;
    QPushButton* btnRefresh;
    QPushButton* btnConfirm;
    QPushButton* btnParsePrg;
    QPushButton* btnTableAC;
    QPushButton* btnPsiEditor;
    QLabel* Label49;
    QGroupBox* grpBasic;
    QLabel* lblIpAddress;
    QLabel* lblCryptoPeriod;
    QLabel* lblOutputBitrate;
    QLabel* lblSec;
    QLabel* lblMbps;
    QLabel* lblParseTimeout;

    void btnConfirmClick();
    void btnRefreshClick();
    void btnPsiEditorClick();
    // Channels 3 and 4 may not leave every channel off.
    void cbEnableClick(int channel);
    void edtCryptoPeriodExit();
    void edtScramblerOutputStreamExit();

private:
    void BuildControls();
    std::vector<BoundField> BlockFields();
    void ClearBoxes();

    BlockBinding block_;
    SideValueRows versions_;
    std::array<D70ChannelPage*, kChannels> channels_{};
    std::array<std::optional<std::vector<std::uint8_t>>, kChannels> ecmIdTables_{};
    std::string tablesIp_;
    int tablesPort_ = 0;
};

TfmDev* CreateD70Frame(QWidget* owner);

}  // namespace vek
