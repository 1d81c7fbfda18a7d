#pragma once
// The first-generation encoder-multiplexer (tree kind 13, class 0x48): four
// encoder channel pages and the general output settings in one 268-byte
// block (47 48 04 / 05), the channels' Auto flags (47 48 15 / 14), and the
// multiplexer half: program control of five channels, the bitrate monitor,
// the PID filter, the PID pass lists and the NIT. The main window holds it
// on its own page (TfmEnMulPage) and tells it the selected unit's address;
// the monitor paints its four channel lamps.
//
// Its configuration file is the unit's blob on firmware 0x0100, else the
// 490,316-byte image of core/EnMulConfigFile.h: saved only when every read
// succeeded, replayed step by step into the unit.
#include "core/CommonCommands.h"
#include "core/EnMulConfigFile.h"
#include "devices/mux/EnMulCommands.h"
#include "frames/TfmBlockFrame.h"
#include "frames/UnitVersionCache.h"

#include <QStringList>

#include <array>
#include <optional>
#include <string>
#include <utility>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace vek {

class EnMulMultiplexPart;
class RadioGroup;
class TIPEdit;
class TfmEnParams;

// What a replay of a configuration file came to.
struct EnMulReplay {
    ConfigFileResult result = ConfigFileResult::Done;
    QStringList unanswered;  // the steps the unit did not answer, in order
};

class TfmEn_Mul : public TfmBlockFrame {
    Q_OBJECT
public:
    static constexpr int kTreeKind = 13;
    static constexpr std::uint8_t kType = 0x48;
    static constexpr int kChannels = 4;
    static constexpr std::size_t kAdjustAt = 0;
    static constexpr std::size_t kChannelAt = 96;
    static constexpr int kAutoTimeoutMs = 3000;
    static constexpr int kMonitorTimeoutMs = 100;
    static constexpr int kPidFilterTimeoutMs = 1000;
    static constexpr std::uint16_t kBlobVersion = 0x0100;

    explicit TfmEn_Mul(QWidget* owner);
    ~TfmEn_Mul() override;

    void LoadCaptions() override;
    // Activation reads nothing: the main window's read-all does.
    void SetActive(bool active) override;
    void OnAddressChanged(bool changed) override;

    // The monitor's notices.
    void OnOnline() override;
    void OnOffline() override;
    bool Online() const { return online_; }
    // Green, then red for each of the codes 4 to 7 (channels 1 to 4) before the first 0.
    void ShowVideoAlarms(const AlarmReply& reply);
    // Its offline notice paints the four lamps red.

    // Get, the input trees and the output trees, as the main window asks on selection.
    void ReadAll();
    void RefreshInputTree();
    // One monitor sample; only while the monitor tab is shown.
    void RefreshMonitor();

    void fmEnParamsChkAutoClick(int channel);
    void btnPsiEditorClick();

    ConfigFileResult SaveConfigFile(const QString& path) override;
    ConfigFileResult LoadConfigFile(const QString& path) override;
    // The replay with the steps the unit left unanswered.
    EnMulReplay ReplayConfigFile(const QString& path);

    TfmEnParams* ChannelPage(int channel) const { return pages_.at(static_cast<std::size_t>(channel)); }
    // The reply waits of the monitor and the Auto flags; tests shorten them.
    int autoTimeoutMs = kAutoTimeoutMs;
    EnMulReplayWaits replayWaits;

    QTabWidget* pgcEnMul;
    QWidget* tabEn;
    QWidget* TabSheet2;
    QTabWidget* PageControl3;
    std::array<QWidget*, kChannels> channelSheets{};
    QWidget* tabGeneralParams;
    QLabel* lblOutput_stream;
    QLineEdit* edtbOutput_stream;
    QLabel* lblMbps;
    QLabel* lblStreamId;
    QLineEdit* edtStreamId;
    QLabel* lblOrgNetworkId;
    QLineEdit* edtOrgNetworkId;
    QLabel* lblServiceIp;
    QWidget* pnlServiceIp;
    TIPEdit* ipService;
    QLabel* lblOutAddress;
    QWidget* pnlOutAddress;
    TIPEdit* ipOut;
    RadioGroup* rgNitInsert;
    QCheckBox* chkOutEnable;
    QLabel* lblIpOutPort;
    QLineEdit* edtIpOutPort;
    QPushButton* btnPsiEditor;
    EnMulMultiplexPart* multiplex;  // on TabSheet2

protected:
    bool ReadUnit() override;

private:
    void BuildControls();
    void BuildGeneralPage();
    std::vector<BoundField> BlockFields() const;
    // The reply to request at the unit; empty when none came.
    std::vector<std::uint8_t> Ask(const std::vector<std::uint8_t>& request, int timeoutMs) const;
    bool ReadAutoFlags();
    void CheckDeviceVersion();
    // Every read a saved image needs; nullopt as soon as one fails.
    std::optional<EnMulConfigFile> ReadImage();
    EnMulReplay Replay(const EnMulConfigFile& file);
    // Each stored program, in order, until the first the unit does not echo
    // (named in replay); false then.
    bool SendStoredPrograms(const EnMulConfigFile& file, EnMulReplay& replay);
    // Each PID pass list, channel by channel, until the first the unit does
    // not take (named in replay); false then.
    bool SendStoredPidPassLists(const EnMulConfigFile& file, EnMulReplay& replay);
    // After a step not taken: the page shows the unit's lists again and
    // Confirm waits for a read of its parameters.
    EnMulReplay StoppedAt(EnMulReplay replay);

    std::array<TfmEnParams*, kChannels> pages_{};
    UnitVersionCache versions_;
    bool online_ = false;
    ReadMark autoRead_;  // the unit the Auto boxes show
    std::array<std::uint8_t, kChannels> autoFlags_{};  // its flags as read, and as clicked since
    UnitView autoView_;
    UnitView profileLooks_;  // the MPEG-4 profile groups as built
};

}  // namespace vek
