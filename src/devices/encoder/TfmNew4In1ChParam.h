#pragma once
// The page of one channel of the new 4-in-1 encoder (0x57): one 100-byte
// channel record (little-endian) in three tabs, and the channel's
// aspect-ratio choice, which travels outside the record. The page sends
// nothing: it hands its rows to the owning frame, which places them with
// Shifted(page->RecordFields(), 100 * (channel - 1)).
//
// Leaving the system bitrate edit clamps it to 1000..10000 kbit/s, leaving a
// PID edit to 0..0x1FFF.
#include "frames/BlockBinding.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace vek {

class TExtrScrollBar;

class TfmNew4In1ChParam : public QWidget {
    Q_OBJECT
public:
    static constexpr std::size_t kRecordSize = 100;
    // Aspect-ratio code when no ratio is chosen.
    static constexpr int kNoAspect = 255;

    explicit TfmNew4In1ChParam(QWidget* parent = nullptr);

    // Captions and value lists (item 0 of each selected).
    void LoadCaptions();
    // The record's rows, offsets within the record.
    std::vector<BoundField> RecordFields() const;

    QTabWidget* pgcParam;
    QWidget* tabVideo;
    QWidget* tabAudio;
    QWidget* tabSystem;

    QComboBox* cbVideoFieldMode;
    QComboBox* cbResolution;
    QWidget* pnlVideoBrightness;
    QWidget* pnlVideoContrast;
    QWidget* pnlVideoSaturation;
    QWidget* pnlVideoHue;
    TExtrScrollBar* scbVideoBrightness;
    TExtrScrollBar* scbVideoContrast;
    TExtrScrollBar* scbVideoSaturation;
    TExtrScrollBar* scbVideoHue;
    QRadioButton* rbCBR;
    QRadioButton* rbVBR;
    QCheckBox* chkBroadcast;
    QComboBox* cbAspect_ratio;
    QLabel* lblVideoFieldMode;
    QLabel* lblResolution;
    QLabel* lblVideoBrightness;
    QLabel* lblVideoContrast;
    QLabel* lblVideoSaturation;
    QLabel* lblVideoHue;
    QLabel* lblBitrateCtrlMode;
    QLabel* lblAspect_ratio;

    QComboBox* cbAudioBitRate;
    QComboBox* cbAudioSamplingFreq;
    QComboBox* cbAudioLayer;
    QComboBox* cbAudioESMode;
    QWidget* pnlAudio_gain;
    TExtrScrollBar* scbAudio_gain;
    QLabel* lblAudio_gain;
    QLabel* lblAudioBitRate;
    QLabel* lblAudioSamplingFreq;
    QLabel* lblAudioLayer;
    QLabel* lblAudioESMode;

    QLineEdit* edtSystemBitRate;
    QLineEdit* edtVideoPID;
    QLineEdit* edtAudioPID;
    QLineEdit* edtPMTPID;
    QLineEdit* edtPCRPID;
    QLineEdit* edtprovider_name;
    QLineEdit* edtprogram_name;
    QCheckBox* chkMuxer;
    QLabel* lblSystemBitRate;
    QLabel* lblVideoPID;
    QLabel* lblAudioPID;
    QLabel* lblPMTPID;
    QLabel* lblPCRPID;
    QLabel* lblprovider_name;
    QLabel* lblprogram_name;

private:
    void BuildVideoTab();
    void BuildAudioTab();
    void BuildSystemTab();
    void BindExitLimits();
};

}  // namespace vek
