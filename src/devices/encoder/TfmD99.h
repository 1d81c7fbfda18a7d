#pragma once
// The 4-in-1 SD encoder (type 0x9A): four channel records and the common
// output settings in one 492-byte block (47 9A 04 / 05), the channels' Auto
// flags (47 9A 15, shown only), and the multiplexer half it shares with the
// encoder-multiplexer (devices/mux/EnMulMultiplexPart.h). Its poll paints
// the channel lamps from the unit's alarms and feeds the monitor.
#include "frames/TfmBlockFrame.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace vek {

class EnMulMultiplexPart;
class RadioGroup;
class TD99Params;
class TIPEdit;

class TfmD99 : public TfmBlockFrame {
    Q_OBJECT
public:
    static constexpr int kType = 0x9A;
    static constexpr int kChannels = 4;
    static constexpr std::size_t kBlockSize = 492;
    static constexpr std::size_t kCommonAt = 464;
    static constexpr int kGetTimeoutMs = 5000;
    static constexpr int kAutoTimeoutMs = 3000;

    explicit TfmD99(QWidget* owner);

    void LoadCaptions() override;
    // Activation and the factory setting read nothing.
    void SetActive(bool active) override;
    int AfterFactorySetting() override;
    void OnAddressChanged(bool changed) override;
    void SetImageList(const TImageList* images) override;
    // Only a unit that says it is a 0x9A: its alarms into the lamps, then a monitor sample.
    void RefreshStatus() override;

    void btnPsiEditorClick();
    TD99Params* ChannelPage(int channel) const { return pages_.at(static_cast<std::size_t>(channel)); }

    // The Auto flags' wait; tests shorten it.
    int autoTimeoutMs = kAutoTimeoutMs;

    QTabWidget* pgcEnMul;
    QWidget* tabEn;
    QWidget* TabSheet2;
    QTabWidget* PageControl3;
    std::array<QWidget*, kChannels> channelSheets{};
    QWidget* tabGeneralParams;
    QLabel* lblOutput_stream;
    QLineEdit* edtbOutput_stream;
    QLabel* lblStreamId;
    QLineEdit* edtStreamId;
    QLabel* lblOrgNetworkId;
    QLineEdit* edtOrgNetworkId;
    RadioGroup* rgNitInsert;
    QCheckBox* chkSDT_insert;
    QLabel* lblIpOutPort;
    QLineEdit* edtIpOutPort;
    QLabel* lblOutAddress;
    QWidget* pnlOutAddress;
    TIPEdit* ipOut;
    QCheckBox* chkOutEnable;
    QLabel* lblDevice_mode;
    QComboBox* cbDevice_mode;
    QLabel* lblAsi_out_channel;
    QComboBox* cbAsi_out_channel;
    QPushButton* btnPsiEditor;
    EnMulMultiplexPart* multiplex;  // on TabSheet2

protected:
    bool ReadUnit() override;

private:
    void BuildControls();
    void BuildGeneralPage();
    std::vector<BoundField> BlockFields() const;

    std::array<TD99Params*, kChannels> pages_{};
    UnitView autoLooks_;  // the Auto boxes as built
};

TfmDev* CreateD99Frame(QWidget* owner);

}  // namespace vek
