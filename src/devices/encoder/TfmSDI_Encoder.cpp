/*
 * Adapts the shared single-encoder form to a unit with component video inputs, hiding the controls
 * it does not offer. BuildContentOf maps the remaining controls to offsets in the block, and
 * LoadCaptions renames the picture bars to suit the Y, Pb and Pr signals.
 */
#include "devices/encoder/TfmSDI_Encoder.h"

#include "frames/RadioPairFlag.h"
#include "widgets/ListFill.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TIPEdit.h"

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
    // Must precede the hiding and the field table, which both use controls of this form.
    BuildForm(0);
    // Carried by no byte of the block: the unit has none of them.
    cbVideoInputMode->hide();
    Label("lblVideoInputMode")->hide();
    cbAudioInputPort->hide();
    Label("lblAudioInputPort")->hide();
    gbE1Out->hide();

    std::vector<BoundField> fields = HeadFields();
    // Offsets differ from the IP encoder's from 180 on, so the tables cannot be shared. The hidden
    // input mode list still has the row at 180, and the hue bar is a plain byte at 184, not sign
    // and magnitude.
    fields.insert(fields.end(), {
        Integer(44, 4, edtSystemBitRate).Signed(),
        Integer(48, 4, edtPort).Signed(),
        ListValue(180, cbVideoInputMode).NoneWrites(255),
        Bar(181, 1, scbVideoBrightness),
        Bar(182, 1, scbVideoContrast),
        Bar(183, 1, scbVideoSaturation),
        Bar(184, 1, scbVideoHue),
        NonZeroFlag(185, chkOut_Enable),
        RadioPairFlag(186, rbVBR, rbCBR),
        Ipv4(188, ipEdit).Big(),
        Bar(192, 4, scbOutput_stream),
        HexNumber(196, 2, edtorg_network_id).Unpadded(),
        Integer(198, 2, edtPrg_number),
        HexNumber(200, 2, edtTrans_stream_id).Unpadded(),
    });
    Block().SetFields(std::move(fields));
}

void TfmSDI_Encoder::LoadCaptions()
{
    // Before the content is built, the lambda is left to repeat the call, since the controls are
    // null.
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    LoadFormCaptions(kSdiInputModes, kSdiAudioBitrates);
    // These follow the shared captions so that they replace them; the hue bar serves here as Pr
    // saturation.
    SetLabel("lblVideoBrightness", QStringLiteral("Y Brightness"));
    SetLabel("lblVideoContrast", QStringLiteral("Y Contrast"));
    SetLabel("lblVideoSaturation", QStringLiteral("Pb Saturation"));
    SetLabel("lblVideoHue", QStringLiteral("Pr Saturation"));
    chkBroadcast->setText(QStringLiteral("Video Multiplexing Availability"));
    chkOut_Enable->setText(QStringLiteral("IP Out"));
}

TfmDev* CreateSdiEncoderFrame(QWidget* owner) { return new TfmSDI_Encoder(owner); }

}  // namespace vek
