#include "devices/encoder/TfmSDI_Encoder.h"

#include "frames/RadioPairFlag.h"
#include "widgets/ListFill.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace vek {

namespace {

const TextValue kSdiInputModes[] = {{"CVBS", 12}, {"YPbPr", 150}};
const TextValue kSdiAudioBitrates[] = {{"128", 128}, {"256", 256}, {"384", 384}};

}  // namespace

TfmSDI_Encoder::TfmSDI_Encoder(QWidget* owner) : TfmSingleEncoder(owner, kType, kType, kBlockSize)
{
    setObjectName(QStringLiteral("fmSDI_Encoder"));
    BuildContent([this] { BuildContentOf(); });
}

void TfmSDI_Encoder::BuildContentOf()
{
    BuildForm(0);
    // Carried by no byte of the block: the unit has none of them.
    cbVideoInputMode->hide();
    Label("lblVideoInputMode")->hide();
    cbAudioInputPort->hide();
    Label("lblAudioInputPort")->hide();
    gbE1Out->hide();

    Block().SetFields({
        HexNumber(0, 4, edtPMTPID).Unpadded(),
        HexNumber(4, 4, edtVideoPID).Unpadded(),
        HexNumber(8, 4, edtAudioPID).Unpadded(),
        HexNumber(12, 4, edtPCRPID).Unpadded(),
        ListValue(16, cbVideoFieldMode, 4).NoneWrites(-1),
        ListValue(20, cbAudioESMode, 4).NoneWrites(-1),
        Flag(24, chkBroadcast, 4),
        ListValue(28, cbAudioSamplingFreq, 4).NoneWrites(-1),
        ListValue(32, cbAudioBitRate, 4).NoneWrites(-1),
        ListValue(36, cbAudioLayer, 4).NoneWrites(-1),
        ListValue(40, cbResolution, 4).NoneWrites(-1),
        Integer(44, 4, edtSystemBitRate).Signed(),
        Integer(48, 4, edtPort).Signed(),
        Text(52, 64, edtprovider_name).FullWidth(),
        Text(116, 64, edtprogram_name).FullWidth(),
        ListValue(180, cbVideoInputMode).NoneWrites(255),
        Bar(181, 1, scbVideoBrightness),
        Bar(182, 1, scbVideoContrast),
        Bar(183, 1, scbVideoSaturation),
        Bar(184, 1, scbVideoHue),
        Flag(185, chkOut_Enable),
        RadioPairFlag(186, rbVBR, rbCBR),
        Ipv4(188, ipEdit).Big(),
        Bar(192, 4, scbOutput_stream),
        HexNumber(196, 2, edtorg_network_id).Unpadded(),
        Integer(198, 2, edtPrg_number),
        HexNumber(200, 2, edtTrans_stream_id).Unpadded(),
    });
}

void TfmSDI_Encoder::LoadCaptions()
{
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    LoadFormCaptions(kSdiInputModes, kSdiAudioBitrates);
    SetLabel("lblVideoBrightness", QStringLiteral("Y Brightness"));
    SetLabel("lblVideoContrast", QStringLiteral("Y Contrast"));
    SetLabel("lblVideoSaturation", QStringLiteral("Pb Saturation"));
    SetLabel("lblVideoHue", QStringLiteral("Pr Saturation"));
    chkBroadcast->setText(QStringLiteral("Video Multiplexing Availability"));
    chkOut_Enable->setText(QStringLiteral("IP Out"));
}

TfmDev* CreateSdiEncoderFrame(QWidget* owner) { return new TfmSDI_Encoder(owner); }

}  // namespace vek
