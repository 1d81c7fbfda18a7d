#pragma once
// One encoder channel of the 4-in-1 SD encoder 0x9A: its 116-byte channel
// record (standards, picture, bitrates, audio, PIDs, program number, IP
// output). The page sends nothing; the frame places its rows in the block:
//
//   Shifted(page->RecordFields(), 116 * i)
//
// Lists show the item of the record's value; the picture bars take the
// bytes, the hue as a signed byte. Reserved bytes go back as read.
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
class TIPEdit;

class TD99Params : public QWidget {
    Q_OBJECT
public:
    static constexpr std::size_t kRecordSize = 116;

    explicit TD99Params(QWidget* parent = nullptr);

    // Captions and the value lists, each on its first item.
    void LoadCaptions();
    // The record's rows, offsets within the record.
    std::vector<BoundField> RecordFields() const;

    QTabWidget* pgcParams;
    QWidget* tabVideo;
    QWidget* tabAudio;
    QWidget* tabSystem;
    QLabel* lblSRC_TV_STANDARD;
    QComboBox* cbSRC_TV_STANDARD;
    QCheckBox* chkAuto;
    RadioGroup* rgVID_ENC_STANDARD;
    RadioGroup* rgVID_BITRATE_MODE;
    QLabel* lblResolutionXX;
    QComboBox* cbResolutionXX;
    QLabel* lblVID_ASPECT_RATIO;
    QComboBox* cbVID_ASPECT_RATIO;
    QLabel* lblVideo_bitrate;
    QLineEdit* edtVideo_bitrate;
    QLabel* lblMax_video_bitrate;
    QLineEdit* edtMax_video_bitrate;
    QLabel* lblMin_video_bitrate;
    QLineEdit* edtMin_video_bitrate;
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
    RadioGroup* rgOUTPUT_AUDIO_SAMPLE_RATE;
    RadioGroup* rgAUDIO_FORMAT;
    QLabel* lblAudio_delay;
    QLineEdit* edtAudio_delay;
    QLabel* lblProgram_number;
    QLineEdit* edtProgram_number;
    QLabel* lblPmt_pid;
    QLineEdit* edtPmt_pid;
    QLabel* lblOUT_VIDEO_PID;
    QLineEdit* edtOUT_VIDEO_PID;
    QLabel* lblOUT_PCR_PID;
    QLineEdit* edtOUT_PCR_PID;
    QLabel* lblOUT_AUDIO_PID;
    QLineEdit* edtOUT_AUDIO_PID;
    QLabel* lblIp_out_address;
    QWidget* pnlIp_out_address;
    TIPEdit* ipOutAddress;
    QLabel* lblIp_out_port;
    QLineEdit* edtIp_out_port;
    QCheckBox* chkip_out_enable;

private:
    void BuildLayout();
};

}  // namespace vek
