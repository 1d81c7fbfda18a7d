#pragma once
// One channel sheet of the 4-in-1 encoder page ("CH1" to "CH4"): the
// channel's 96-byte record in three inner pages, and the channel's program
// number, bitrate control mode and GOP, which the block keeps in its general
// area. The sheet sends nothing: the page binds its rows,
//
//   Enc4in1ChannelSheet ch2(2, rgCh2Multiplexing, parent);
//   rows += ch2.Fields();   // record rows Shifted to 96 x (n - 1), general rows at their own offsets
//
// where the offsets count from the block's byte 1 (byte 0 is the command).
//
// PID edits take hexadecimal text; an emptied edit goes out as the channel's
// default PID. A typed PID outside its field's range, or a video PID equal to
// the audio PID, stops Confirm naming the field: nothing is sent. A unit's PID
// shows whole and, while its edit holds it, goes back as read, one the edit
// would not take included. Changing one PID edit gives every other one that
// is empty or "0" its default text.
#include "frames/BlockBinding.h"

#include <QWidget>

#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QSlider;
class QTabWidget;

namespace vek {

class RadioGroup;
class TExtrScrollBar;

// A choice of the encoder's block (little-endian): the button whose value
// the field holds; a value no button has shows none checked and goes back as
// read until the operator chooses.
BoundField Enc4in1Choice(std::size_t offset, RadioGroup* group, std::size_t width = 1);

class Enc4in1ChannelSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr std::size_t kRecordSize = 96;
    enum Pid { Pmt, Video, Audio, Pcr };

    // channel 1 to 4; multiplexing: the channel's "Yes"/"No" group on the
    // General sheet, which the record's byte 52 belongs to.
    Enc4in1ChannelSheet(int channel, RadioGroup* multiplexing, QWidget* parent);

    int Channel() const { return channel_; }
    // The record's rows placed in the block, then the general-area rows.
    std::vector<BoundField> Fields() const;
    // What a show leaves to the handlers: the decimal PID labels, the SDT
    // edits and the audio bitrates the ES mode allows.
    void AfterShow();
    // The start values of a new selection; GOP and control mode stay.
    void ShowStartValues();
    // Hides what the "Zarevovu1" build leaves out.
    void HideResolutionAndControlMode();
    // The PID the block takes for the text of one PID edit; throws
    // ConvertError, naming the field, for a PID the field refuses.
    int PidOfEdit(Pid pid) const;
    static int DefaultPid(int channel, Pid pid) { return 0x20 + 4 * (channel - 1) + pid; }

    QTabWidget* pages;  // PageControl2 .. PageControl5
    RadioGroup* videoStandard;
    RadioGroup* broadcast;
    TExtrScrollBar* brightness;
    TExtrScrollBar* contrast;
    TExtrScrollBar* saturation;
    TExtrScrollBar* hue;
    QLabel* resolutionLabel;
    QSlider* resolution;  // TrackBar3 .. TrackBar9
    std::array<QLabel*, 5> resolutionValues{};
    RadioGroup* controlMode;  // rg4In1ChnEncoderBitrateCtrlMode
    RadioGroup* gop;
    QSlider* esMode;  // TrackBar4 .. TrackBar10
    RadioGroup* layer;
    RadioGroup* sampling;
    RadioGroup* audioBitrate;
    TExtrScrollBar* outputBitrate;
    std::array<QLineEdit*, 4> pidEdits{};
    std::array<QLabel*, 4> pidLabels{};
    RadioGroup* sdt;
    QLineEdit* provider;
    QLineEdit* name;
    QLineEdit* programNumber;

private:
    void BuildVideoPage(QWidget* page);
    void BuildAudioPage(QWidget* page);
    void BuildSystemPage(QWidget* page);
    void PidEdited(Pid pid);
    void ShowPidLabel(Pid pid);
    void SdtChosen();
    void EnableAudioBitrates();
    BoundField PidField(std::size_t offset, Pid pid) const;
    // The PID an edit's text stands for (an empty edit: the default).
    std::optional<int> PidOfText(Pid pid) const;
    // "CH2 Video PID".
    QString PidName(Pid pid) const;

    int channel_;
    RadioGroup* multiplexing_;
    bool refilling_ = false;
};

}  // namespace vek
