#pragma once
// One encoder channel of the encoder-multiplexer: its 36-byte channel record
// (standards, bitrates, picture size, frame rate, audio, PIDs) and its
// 24-byte picture record (brightness, contrast, saturation, hue, provider).
// The page sends nothing; the frame places both tables in its block:
//
//   Shifted(page->ChannelFields(), 96 + 36 * i), Shifted(page->AdjustFields(), 24 * i)
//
// The frame-rate, display-size and aspect-ratio lists follow the source
// standard, the encoding standard and the profile. A record is shown
// standards first, then the lists are rebuilt, then the rest is selected.
#include "frames/BlockBinding.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace vek {

class RadioGroup;
class TExtrScrollBar;

class TfmEnParams : public QWidget {
    Q_OBJECT
public:
    static constexpr std::size_t kChannelRecordSize = 36;
    static constexpr std::size_t kAdjustRecordSize = 24;
    static constexpr std::size_t kProviderLength = 20;

    explicit TfmEnParams(QWidget* parent = nullptr);

    // Captions, every list filled with its default selected, the maximum
    // bitrate and the profile disabled.
    void LoadCaptions();
    // The rows of the channel record and of the picture record, offsets
    // within each record, in the order a record is shown.
    std::vector<BoundField> ChannelFields();
    std::vector<BoundField> AdjustFields();
    // The unit's firmware knows MPEG-4: the standard, the profile and AAC MPEG4.
    void EnableMpeg4Choices(int version);
    // The lists that follow the standards, with their defaults selected.
    void RebuildDependentLists();

    void rgVID_BITRATE_MODEClick();
    void rgVID_ENC_STANDARDClick() { RebuildDependentLists(); }
    void rgMP4_PROFILEClick() { RebuildDependentLists(); }
    void cbSRC_TV_STANDARDChange() { RebuildDependentLists(); }

    QTabWidget* pgcParams;
    QWidget* tabVideo;
    QWidget* tabAudio;
    QWidget* tabSystem;
    QComboBox* cbSRC_TV_STANDARD;
    QLabel* lblSRC_TV_STANDARD;
    QCheckBox* chkAuto;
    RadioGroup* rgVID_ENC_STANDARD;
    RadioGroup* rgMP4_PROFILE;
    RadioGroup* rgVID_BITRATE_MODE;
    RadioGroup* rgVIDEO_SHARPNESS;
    RadioGroup* rgGOP_B_PICTURE_NUM;
    QComboBox* cbVID_BITRATE;
    QLabel* lblVID_BITRATE;
    QComboBox* cbVID_MAX_BITRATE;
    QLabel* lblVID_MAX_BITRATE;
    QComboBox* cbVID_DIS_WIDTH;
    QLabel* lblVID_DIS_WIDTH;
    QComboBox* cbVID_FRAME_RATE;
    QLabel* lblVID_FRAME_RATE;
    QComboBox* cbVID_ASPECT_RATIO;
    QLabel* lblVID_ASPECT_RATIO;
    QWidget* pnlVideoBrightness;
    QWidget* pnlVideoContrast;
    QWidget* pnlVideoSaturation;
    QWidget* pnlVideoHue;
    QLabel* lblVideoBrightness;
    QLabel* lblVideoContrast;
    QLabel* lblVideoSaturation;
    QLabel* lblVideoHue;
    TExtrScrollBar* scbVideoBrightness;
    TExtrScrollBar* scbVideoContrast;
    TExtrScrollBar* scbVideoSaturation;
    TExtrScrollBar* scbVideoHue;
    RadioGroup* rgAUDIO_BITRATE;
    RadioGroup* rgAUDIO_FORMAT;
    RadioGroup* rgOUTPUT_AUDIO_SAMPLE_RATE;
    QLineEdit* edtOUT_AUDIO_PID;
    QLineEdit* edtOUT_VIDEO_PID;
    QLineEdit* edtOUT_PCR_PID;
    QLabel* lblOUT_AUDIO_PID;
    QLabel* lblOUT_VIDEO_PID;
    QLabel* lblOUT_PCR_PID;
    QGroupBox* gbProvider;
    QLabel* lblProvider;
    QLineEdit* edtProvider;
    QLabel* lblProgramName;
    QLineEdit* edtProgramName;
    RadioGroup* rgProgramNameInsert;

private:
    void BuildLayout();
    bool NtscSource() const;
    bool Mpeg4() const;
    void ApplyBitrateMode();
};

}  // namespace vek
