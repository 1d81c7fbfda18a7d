#pragma once
// The controls and layout the single-channel SDI and IP encoder pages share:
// one panel of PIDs, names, lists, picture bars, the IP output and the
// bitrate mode, with Get and Set. Each page binds them to its own block.
#include "frames/TfmBlockFrame.h"

#include <span>

class QCheckBox;
class QComboBox;
class QBoxLayout;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace vek {

class TExtrScrollBar;
class TIPEdit;
struct TextValue;

class TfmSingleEncoder : public TfmBlockFrame {
    Q_OBJECT
public:
    QLineEdit* edtPMTPID = nullptr;
    QLineEdit* edtVideoPID = nullptr;
    QLineEdit* edtAudioPID = nullptr;
    QLineEdit* edtPCRPID = nullptr;
    QLineEdit* edtTrans_stream_id = nullptr;
    QLineEdit* edtorg_network_id = nullptr;
    QLineEdit* edtPrg_number = nullptr;
    QLineEdit* edtSystemBitRate = nullptr;
    QLineEdit* edtPort = nullptr;
    QLineEdit* edtprovider_name = nullptr;
    QLineEdit* edtprogram_name = nullptr;
    QComboBox* cbVideoFieldMode = nullptr;
    QComboBox* cbVideoInputMode = nullptr;
    QComboBox* cbResolution = nullptr;
    QComboBox* cbAudioESMode = nullptr;
    QComboBox* cbAudioSamplingFreq = nullptr;
    QComboBox* cbAudioBitRate = nullptr;
    QComboBox* cbAudioLayer = nullptr;
    QComboBox* cbAudioInputPort = nullptr;
    QWidget* Panel1 = nullptr;
    QRadioButton* rbCBR = nullptr;
    QRadioButton* rbVBR = nullptr;
    QGroupBox* gbE1Out = nullptr;
    QCheckBox* chkChannel1Out = nullptr;
    QCheckBox* chkChannel2Out = nullptr;
    QCheckBox* chkChannel3Out = nullptr;
    QCheckBox* chkChannel4Out = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* chkEnableInsertNIT = nullptr;
    QCheckBox* chkOut_Enable = nullptr;
    QCheckBox* chkBroadcast = nullptr;
    QWidget* pnlIp = nullptr;
    TIPEdit* ipEdit = nullptr;
    QWidget* pnlVideoBrightness = nullptr;
    QWidget* pnlVideoContrast = nullptr;
    QWidget* pnlVideoSaturation = nullptr;
    QWidget* pnlVideoHue = nullptr;
    QWidget* pnlOutput_stream = nullptr;
    TExtrScrollBar* scbVideoBrightness = nullptr;
    TExtrScrollBar* scbVideoContrast = nullptr;
    TExtrScrollBar* scbVideoSaturation = nullptr;
    TExtrScrollBar* scbVideoHue = nullptr;
    TExtrScrollBar* scbOutput_stream = nullptr;

    QLabel* Label(const char* name) const;

protected:
    TfmSingleEncoder(QWidget* owner, int treeKind, int wireType, std::size_t blockSize);

    // Builds the shared controls; hue runs from hueMin to 127.
    void BuildForm(int hueMin);
    // A labelled row below the shared ones.
    void AddRow(const char* labelName, QWidget* control);
    void SetLabel(const char* name, const QString& text);
    // Rows of bytes 0-43 and the two names at 52 and 116, alike in both blocks.
    std::vector<BoundField> HeadFields() const;
    // The row of Get and Set, for a page's own buttons.
    QBoxLayout* ButtonBox() const { return buttonRow_; }
    // The shared captions and list items, each list at its first item.
    void LoadFormCaptions(std::span<const TextValue> inputModes, std::span<const TextValue> audioBitrates);

private:
    QGridLayout* grid_ = nullptr;
    QBoxLayout* buttonRow_ = nullptr;
    int rows_ = 0;
};

}  // namespace vek
