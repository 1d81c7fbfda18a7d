/*
 * Fits the shared single-encoder form to one unit type by adding an aspect ratio list, an audio
 * gain bar and a PSI editor button. BuildContentOf then ties the controls to byte offsets in the
 * unit's block, so reading and writing are driven by that table and not by code here. The gain is
 * outside the block and goes through a side row with its own request and write headers. Controls
 * exist only once the content has been built, which is why the caption code first checks for that.
 */
#include "devices/encoder/TfmIp_Encoder.h"

#include "devices/encoder/EncoderRegistrations.h"

#include "core/MessageCatalog.h"
#include "frames/RadioPairFlag.h"
#include "platform/CatalogText.h"
#include "platform/Guard.h"
#include "platform/ToolLibraries.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TIPEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vek {

namespace {

// The codes are not consecutive, so an item's position in the list cannot stand in for its value.
const TextValue kIpEncoderInputModes[] = {{"CVBS", 12}, {"SVideo", 68}, {"SDI", 136}};
const TextValue kIpEncoderAudioBitrates[] = {{"64", 64}, {"128", 128}, {"256", 256}, {"384", 384}};
const TextValue kIpEncoderAspectRatios[] = {{"4:3", 0}, {"16:9", 1}};

constexpr std::uint8_t kIpEncoderGainItem = 1;

}  // namespace

TfmIp_Encoder::TfmIp_Encoder(QWidget* owner) : TfmSingleEncoder(owner, kTreeKind, kWireType, kBlockSize)
{
    setObjectName(QStringLiteral("fmIp_Encoder"));
    BuildContent([this] { BuildContentOf(); });
}

void TfmIp_Encoder::BuildContentOf()
{
    // The shared form has to come first: the rows, the button box and the field table below all
    // use controls it creates.
    BuildForm(-128);
    cbAspect_ratio = Named(new QComboBox, "cbAspect_ratio");
    pnlAudio_gain = Named(new QWidget, "pnlAudio_gain");
    scbAudio_gain = Named(new TExtrScrollBar, "scbAudio_gain");
    scbAudio_gain->SetParent(pnlAudio_gain);
    scbAudio_gain->SetMin(-11);
    scbAudio_gain->SetMax(11);
    // The panel gets no layout here, so this minimum size is what keeps room for the bar in its
    // row.
    pnlAudio_gain->setMinimumSize(260, 24);
    AddRow("lblAspect_ratio", cbAspect_ratio);
    AddRow("lblAudio_gain", pnlAudio_gain);
    btnPsiEditor = Named(new QPushButton, "btnPsiEditor");
    ButtonBox()->insertWidget(0, btnPsiEditor);
    ConnectGuarded(btnPsiEditor, &QPushButton::clicked, this, &TfmIp_Encoder::btnPsiEditorClick);

    std::vector<BoundField> fields = HeadFields();
    fields.insert(fields.end(), {
        Integer(44, 4, edtSystemBitRate),
        Integer(48, 4, edtPort),
        ListValue(180, cbAudioInputPort).NoneWrites(255),
        ListValue(181, cbVideoInputMode).NoneWrites(255),
        Bar(182, 1, scbVideoBrightness),
        Bar(183, 1, scbVideoContrast),
        Bar(184, 1, scbVideoSaturation),
        SignMagnitude(185, scbVideoHue),
        NonZeroFlag(186, chkOut_Enable),
        RadioPairFlag(187, rbVBR, rbCBR),
        Ipv4(188, ipEdit).Big(),
        Bar(192, 4, scbOutput_stream),
        HexNumber(200, 2, edtorg_network_id).Unpadded(),
        Integer(202, 2, edtPrg_number),
        HexNumber(204, 2, edtTrans_stream_id).Unpadded(),
        NonZeroFlag(206, chkEnableInsertNIT),
        ListValue(207, cbAspect_ratio).NoneWrites(255),
    });
    // Only the four outputs' bits of the word at 196 are the page's; the
    // rest go back as the unit gave them.
    std::uint32_t bit = 1;
    // The mask doubles on each pass, giving channels 1 to 4 the bits 1, 2, 4 and 8. With channels
    // 1 and 3 ticked, the page's part of the word is 1 + 4 = 5.
    for (QCheckBox* box : {chkChannel1Out, chkChannel2Out, chkChannel3Out, chkChannel4Out}) {
        fields.push_back(Flag(196, box, 4).Mask(bit));
        bit <<= 1;
    }
    Block().SetFields(std::move(fields));

    // 47 56 05 01 00 | 01 00 04 00 | gain: the item, then the value.
    const std::uint8_t item = kIpEncoderGainItem;
    // Read and write name the same item and differ in the command byte, 05 against 06. The wait is
    // the 200 ms of kGainWaitMs.
    Side().SetRows({SideWords({0x47, kWireType, 0x05, item, 0x00},
                              {0x47, kWireType, 0x06, item, 0x00, 0x01, 0x00, 0x04, 0x00}, {scbAudio_gain})
                        .ValuesAfter(4)
                        .Wait(kGainWaitMs)
                        .AfterBlock()});
}

void TfmIp_Encoder::LoadCaptions()
{
    // When AfterContent takes the call, nothing below may run, since the controls are still null;
    // the lambda it is given runs this method again.
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    // Runs before the page's own captions, so the texts set below are the ones that stand.
    LoadFormCaptions(kIpEncoderInputModes, kIpEncoderAudioBitrates);
    SetLabel("lblVideoBrightness", CatalogText(MsgId::Brightness));
    SetLabel("lblVideoContrast", CatalogText(MsgId::Contrast));
    SetLabel("lblVideoSaturation", CatalogText(MsgId::Saturation));
    SetLabel("lblVideoHue", CatalogText(MsgId::Hue));
    SetLabel("lblAspect_ratio", QStringLiteral("Aspect ratio"));
    SetLabel("lblAudio_gain", QStringLiteral("Audio Gain"));
    chkBroadcast->setText(QStringLiteral("Radio Server"));
    chkOut_Enable->setText(QStringLiteral("Out"));
    btnPsiEditor->setText(QStringLiteral("PSI/SI Editor"));
    // Starts on 4:3, so an untouched list gives code 0 and not the 255 kept for no selection.
    FillStrings(cbAspect_ratio, kIpEncoderAspectRatios, FillSelection::First);
}

void TfmIp_Encoder::btnPsiEditorClick() { ShowPsiEditor(QString::fromStdString(GetIp()), 2); }

TfmDev* CreateIpEncoderFrame(QWidget* owner) { return new TfmIp_Encoder(owner); }

}  // namespace vek
