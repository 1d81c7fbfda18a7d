#pragma once
// What the two single-channel HD encoder pages (0x61 and 0x77) share: the
// video, audio and system tabs, the block rows both layouts hold at the same
// offsets, the gain, TTL and null-packet filter beside the block, and the
// rules that enable controls by video input mode (ApplyInputMode). Every
// request goes to the unit selected in the main tree. The controls wait for
// the frame's first use (see TfmDev); until then the pointers are null.
#include "frames/TfmBlockFrame.h"

#include <QString>

#include <cstdint>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;

namespace vek {

class RadioGroup;
class TExtrScrollBar;

class TfmHdEncoder : public TfmBlockFrame {
    Q_OBJECT
public:
    // Video input modes (values of rgVideoInputMode).
    enum InputMode { kCvbs = 0, kSVideo = 1, kYPbPr = 2, kSdiHd = 3, kHdmi = 4, kSdiSd = 5 };
    static constexpr int kNameWidth = 21;

    // Enables and retitles the controls that depend on the video input mode,
    // refills the audio port list for it and gates the gain by the port.
    void ApplyInputMode();
    void rgVideoInputModeClick();
    void rgResolutionClick();
    void cbAudioInputPortClick();

    QTabWidget* pgcParam = nullptr;
    QWidget* tabVideo = nullptr;
    QWidget* tabAudio = nullptr;
    QWidget* tabSystem = nullptr;
    RadioGroup* rgVideoInputMode = nullptr;
    RadioGroup* rgResolution = nullptr;
    RadioGroup* rgVideoFieldMode = nullptr;
    RadioGroup* rgBitrateCtrlMode = nullptr;
    QLabel* lblVideoBrightness = nullptr;
    QLabel* lblVideoContrast = nullptr;
    QLabel* lblVideoSaturation = nullptr;
    QLabel* lblVideoHue = nullptr;
    QLabel* lblVideo_stream = nullptr;
    QLabel* lblOutput_stream = nullptr;
    QWidget* pnlVideoBrightness = nullptr;
    QWidget* pnlVideoContrast = nullptr;
    QWidget* pnlVideoSaturation = nullptr;
    QWidget* pnlVideoHue = nullptr;
    QWidget* pnlVideo_stream = nullptr;
    QWidget* pnlOutput_stream = nullptr;
    QWidget* pnlAudio_gain = nullptr;
    TExtrScrollBar* scbVideoBrightness = nullptr;
    TExtrScrollBar* scbVideoContrast = nullptr;
    TExtrScrollBar* scbVideoSaturation = nullptr;
    TExtrScrollBar* scbVideoHue = nullptr;
    TExtrScrollBar* scbVideo_stream = nullptr;
    TExtrScrollBar* scbOutput_stream = nullptr;
    TExtrScrollBar* scbAudio_gain = nullptr;
    QLabel* lblAudio_gain = nullptr;
    QComboBox* cbAudioESMode = nullptr;
    QComboBox* cbAudioSamplingFreq = nullptr;
    QComboBox* cbAudioBitRate = nullptr;
    QComboBox* cbAudioLayer = nullptr;
    QComboBox* cbAudioInputPort = nullptr;
    QLabel* lblAudioESMode = nullptr;
    QLabel* lblAudioSamplingFreq = nullptr;
    QLabel* lblAudioBitRate = nullptr;
    QLabel* lblAudioLayer = nullptr;
    QLabel* lblAudioInputPort = nullptr;
    QLineEdit* edtPMTPID = nullptr;
    QLineEdit* edtVideoPID = nullptr;
    QLineEdit* edtAudioPID = nullptr;
    QLineEdit* edtPCRPID = nullptr;
    QLineEdit* edtTrans_stream_id = nullptr;
    QLineEdit* edtprovider_name = nullptr;
    QLineEdit* edtprogram_name = nullptr;
    QLabel* lblPMTPID = nullptr;
    QLabel* lblVideoPID = nullptr;
    QLabel* lblAudioPID = nullptr;
    QLabel* lblPCRPID = nullptr;
    QLabel* lblTrans_stream_id = nullptr;
    QLabel* lblprovider_name = nullptr;
    QLabel* lblprogram_name = nullptr;
    QCheckBox* chkBroadcast = nullptr;
    QSpinBox* CsedtTTL = nullptr;
    QCheckBox* chkFilter = nullptr;  // chkFilterNullPkt (0x61), chkNullPktFilter (0x77)

protected:
    // Side commands in the order Get asks them; Set writes them in setOrder
    // (the write command bytes).
    struct SideOrder {
        std::vector<std::uint8_t> getOrder;
        std::vector<std::uint8_t> setOrder;
    };

    TfmHdEncoder(QWidget* owner, int type, std::size_t blockSize, const char* filterName);

    // The tabs, the controls both pages show and the button row; the system
    // tab's grid takes each page's own rows from row systemRowsUsed on.
    void BuildCommonContent();
    QGridLayout* SystemGrid() const { return systemGrid_; }
    int systemRowsUsed = 0;
    void AddSystemRow(QWidget* label, QWidget* control);

    // fourEsModes: the 0x77 list (stereo, joint, dual, single).
    void LoadCommonCaptions(bool fourEsModes);
    // Rows at offsets both blocks share (0-15, 20-101).
    std::vector<BoundField> CommonFields() const;
    // The gain, TTL and filter rows in Get's order.
    void SetSideRows(const SideOrder& order);

    // Side values first, the page's other records, then the block; after a
    // shown block the dependent controls follow its input mode.
    bool ReadUnit() override;
    BlockBinding::SetResult WriteUnit() override;
    // The page's records beside the block (the 0x77 outputs). WriteRecords:
    // false when a record sent was not taken.
    virtual void ReadRecords() {}
    virtual void BuildRecords() const {}
    virtual bool WriteRecords() { return true; }
    // The version step of ApplyInputMode (0x61 only).
    virtual void ApplyDeviceVersion() {}
    // What the version step changed, as before any unit told its version.
    virtual void ShowNoDeviceVersion() {}
    // Another unit: no input mode or version of the last one shapes the page.
    void OnAddressChanged(bool changed) override;
    // Changes the gain bar's range; a known gain outside it turns unknown
    // rather than a clamped value that Set would write.
    void SetGainRange(int min, int max);
    // The 0x77 page keeps its ES mode list disabled whatever the mode.
    bool esModeFollowsMode = true;
    // The 0x61 page picks the SDI or HDMI audio port when that mode is chosen.
    bool modePicksPort = true;

    std::vector<std::uint8_t> Command(std::uint8_t cmd) const;
    QBoxLayout* ButtonBox() const { return buttonRow_; }

    static constexpr std::uint8_t kGainGet = 0x03;
    static constexpr std::uint8_t kFilterGet = 0x05;
    static constexpr std::uint8_t kTtlGet = 0x08;
    // The widest gain any version of the unit has.
    int widestGainMin = -11;
    int widestGainMax = 11;

private:
    void SetFieldModeTexts(const QString& title, const char* first, const char* second);
    // The controls the input mode enables and retitles, as before any mode is known.
    void ShowNoInputMode();
    void UpdateGainEnable();

    const char* filterName_;
    QGridLayout* systemGrid_ = nullptr;
    QBoxLayout* buttonRow_ = nullptr;
    SideOrder order_;
    int gainMin_ = -11;
    int gainMax_ = 11;
};

}  // namespace vek
