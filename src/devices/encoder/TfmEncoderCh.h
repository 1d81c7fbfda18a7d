#pragma once
// The channel page of the four-channel SPTS encoders: one 112-byte channel
// record (video, audio, stream identifiers, IP output) in three tabs. The
// page sends nothing itself: it hands its record rows to the owning frame,
// whose block binding shows and builds them, and it applies the enable rules
// of the chosen video input.
//
// Two members: TfmD71Ch (its profile, level, program number and audio gain
// travel outside the record, as the frame's side rows) and TfmD73Ch (program
// number inside the record, IP output enable inverted).
#include "frames/BlockBinding.h"
#include "frames/UnitViews.h"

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

class TfmEncoderCh : public QWidget {
    Q_OBJECT
public:
    static constexpr std::size_t kRecordSize = 112;

    // Video input mode codes, the same in both members.
    enum InputMode { kCvbs = 0, kSVideo = 1, kYPbPr = 2, kSdi = 3, kHdmi = 4 };

    // Captions, value lists (item 0 of each selected quietly).
    virtual void LoadCaptions();
    // The record's rows, offsets within the record.
    virtual std::vector<BoundField> RecordFields() const;
    // Runs once a record has been shown.
    virtual void AfterShowRecord() {}

    void rgVideoInputModeClick();
    void rgResolutionClick();
    void ApplyInputModeRules();
    // From now on another unit shows the page's layout as built: no input
    // mode's rules, the field mode's own captions. Register once the page is
    // built, after the block that shows its record.
    void ShowAsBuiltForAnotherUnit(UnitViews& views);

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
    QWidget* pnlVideoBrightness;
    QWidget* pnlVideoContrast;
    QWidget* pnlVideoSaturation;
    QWidget* pnlVideoHue;
    QWidget* pnlVideo_stream;
    QLabel* lblVideoBitrate;  // lblVideo_stream or lblChannelBitrate
    TExtrScrollBar* scbVideoBrightness;
    TExtrScrollBar* scbVideoContrast;
    TExtrScrollBar* scbVideoSaturation;
    TExtrScrollBar* scbVideoHue;
    TExtrScrollBar* scbVideo_stream;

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

    QLineEdit* edtPMTPID;
    QLineEdit* edtPCRPID;
    QLineEdit* edtVideoPID;
    QLineEdit* edtAudioPID;
    QLabel* lblPMTPID;
    QLabel* lblPCRPID;
    QLabel* lblVideoPID;
    QLabel* lblAudioPID;
    QLineEdit* edtorg_network_id;
    QLineEdit* edtTrans_stream_id;
    QLabel* lblorg_network_id;
    QLabel* lblTrans_stream_id;
    QLineEdit* edtprovider_name;
    QLineEdit* edtprogram_name;
    QLabel* lblprovider_name;
    QLabel* lblprogram_name;
    QWidget* pnlIp;
    TIPEdit* ipEdit;
    QLineEdit* edtPort;
    QCheckBox* chkIp_out_enable;
    QLineEdit* edtProgram_number;
    QLabel* lblProgram_number;

protected:
    struct Member {
        bool d71;  // the 0x71 page: the resolution follows the input more strictly
        const char* bitrateLabelName;
    };
    TfmEncoderCh(QWidget* parent, Member member);

    // Rows both members own; each member adds its own.
    std::vector<BoundField> CommonFields() const;
    // The extra rows of the system tab (member controls).
    QWidget* SystemExtras() const { return systemExtras_; }
    // The audio tab's row for the member's own control.
    QWidget* AudioExtras() const { return audioExtras_; }

private:
    void BuildLayout();
    void SetFieldModeTexts(std::initializer_list<const char*> texts);
    void ShowFieldModeCaptions();
    void EnableLowResolutions(bool enabled);

    Member member_;
    QWidget* systemExtras_;
    QWidget* audioExtras_;
    UnitView layoutAsBuilt_;
    UnitView captionsAsBuilt_;
};

// The 0x71 member.
class TfmD71Ch : public TfmEncoderCh {
    Q_OBJECT
public:
    explicit TfmD71Ch(QWidget* parent);

    void LoadCaptions() override;
    std::vector<BoundField> RecordFields() const override;
    void AfterShowRecord() override;

    QComboBox* cbH264_profile;
    QComboBox* cbH264_level;
    QLabel* lblH264_profile;
    QLabel* lblH264_level;
    QWidget* pnlAudio_gain;
    QLabel* lblAudio_gain;
    TExtrScrollBar* scbAudio_gain;
    QLineEdit* edtGOP;
    QLabel* lblGOP;
};

// The 0x73 member.
class TfmD73Ch : public TfmEncoderCh {
    Q_OBJECT
public:
    explicit TfmD73Ch(QWidget* parent);

    void LoadCaptions() override;
    std::vector<BoundField> RecordFields() const override;
};

}  // namespace vek
