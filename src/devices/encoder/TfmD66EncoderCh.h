#pragma once
// The channel page of the H.264 4-in-1 encoder (0x66): one 104-byte channel
// record, the channel's output resolution word and its H.264 profile and
// level. The page sends nothing itself: the frame places its record rows in
// the block and its profile and level in the side table.
//
// The unit's identity version picks the page's layout: 0x0001 a standard-
// definition unit (two resolutions, no output resolution), 0x2001 a high-
// definition one; ApplyVersionLayout refills the lists only when the version
// changes.
#include "frames/BlockBinding.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace vek {

class RadioGroup;
class TExtrScrollBar;

class TfmD66EncoderCh : public QWidget {
    Q_OBJECT
public:
    static constexpr std::size_t kRecordSize = 104;
    static constexpr int kStandardDefinition = 0x0001;
    static constexpr int kHighDefinition = 0x2001;

    explicit TfmD66EncoderCh(QWidget* parent);

    // Captions, value lists (first items selected quietly), bar ranges; the
    // remembered layout version is forgotten.
    virtual void LoadCaptions();
    // The record's rows, offsets within the record.
    virtual std::vector<BoundField> RecordFields() const;
    // The layout of that identity version, once per change of version; true
    // when it changed (the resolution lists were refilled).
    bool ApplyVersionLayout(int version);
    virtual void ApplyInputModeRules();
    // Once a record is shown: the rules run as after the input mode, and the
    // field mode stays the record's.
    void AfterShowRecord();
    // Another unit: the layout as before any unit told its version or input
    // mode; the values stay as the blanking left them.
    void ShowNoUnit();
    int AppliedVersion() const { return appliedVersion_; }

    virtual void rgVideoInputModeClick() { ApplyInputModeRules(); }
    void rgResolutionClick() { ApplyInputModeRules(); }

    QTabWidget* pgcParam;
    QWidget* tabVideo;
    QWidget* tabAudio;
    QWidget* tabSystem;

    RadioGroup* rgVideoInputMode;
    RadioGroup* rgVideoFieldMode;
    RadioGroup* rgResolution;
    RadioGroup* rgBitrateCtrlMode;
    QLabel* lblVideoBrightness;
    QLabel* lblVideoContrast;
    QLabel* lblVideoSaturation;
    QLabel* lblVideoHue;
    QLabel* lblVideo_stream;
    QWidget* pnlVideoBrightness;
    QWidget* pnlVideoContrast;
    QWidget* pnlVideoSaturation;
    QWidget* pnlVideoHue;
    QWidget* pnlVideo_stream;
    TExtrScrollBar* scbVideoBrightness;
    TExtrScrollBar* scbVideoContrast;
    TExtrScrollBar* scbVideoSaturation;
    TExtrScrollBar* scbVideoHue;
    TExtrScrollBar* scbVideo_stream;
    QComboBox* cbOUTresolution;
    QLabel* Label3;  // "OUT resolution"
    QLabel* Label4;  // "GOP Size"
    QLineEdit* edtGOP;

    QComboBox* cbAudioESMode;
    QComboBox* cbAudioSamplingFreq;
    QComboBox* cbAudioBitRate;
    QComboBox* cbAudioLayer;
    QComboBox* cbAudioInputPort;
    QLabel* lblAudioESMode;
    QLabel* lblAudioSamplingFreq;
    QLabel* lblAudioBitRate;
    QLabel* lblAudioLayer;
    QLabel* lblAudioInputPort;
    QLabel* lblAudio_gain;
    QWidget* pnlAudio_gain;
    TExtrScrollBar* scbAudio_gain;

    QLineEdit* edtPMTPID;
    QLineEdit* edtPCRPID;
    QLineEdit* edtVideoPID;
    QLineEdit* edtAudioPID;
    QLabel* lblPMTPID;
    QLabel* lblPCRPID;
    QLabel* lblVideoPID;
    QLabel* lblAudioPID;
    QLineEdit* edtprovider_name;
    QLineEdit* edtprogram_name;
    QLabel* lblprovider_name;
    QLabel* lblprogram_name;
    QLineEdit* edtPrg_number;
    QLabel* lblPrg_number;
    QCheckBox* chkMux_flag;
    QComboBox* cbH264_profile;
    QComboBox* cbH264_level;
    QLabel* lblH264_profile;
    QLabel* lblH264_level;

protected:
    // The value lists every member shares.
    void FillSharedLists();

private:
    void BuildLayout();
    // Every control an input mode rule may close, open.
    void OpenModeControls();

    static constexpr int kNoVersion = -1000;  // no version word equals it
    int appliedVersion_ = kNoVersion;
};

// The page of the four-channel HDMI encoder (0x87): the same record with an
// HDMI input, two resolutions and frame rates, three sampling rates; the
// audio gain byte goes back as received, and the picture bars, hidden, still
// write what the last Get showed.
class TfmD87Ch : public TfmD66EncoderCh {
    Q_OBJECT
public:
    explicit TfmD87Ch(QWidget* parent);

    void LoadCaptions() override;
    std::vector<BoundField> RecordFields() const override;
    void ApplyInputModeRules() override;
    void rgVideoInputModeClick() override {}
};

}  // namespace vek
