/*
 * Ties the type number of each encoder, decoder or transcoder to a display name and the function
 * that builds its frame. Each Register function makes one RegisterDeviceType call and passes its
 * factory without calling it, so registering builds no frame. The new 4-in-1 encoder has no
 * registration here, just a factory that is called directly.
 */
#include "devices/encoder/EncoderRegistrations.h"

#include "core/MessageCatalog.h"
#include "devices/encoder/TfmD66Encoder.h"
#include "devices/encoder/TfmD99.h"
#include "devices/encoder/TfmD71.h"
#include "devices/encoder/TfmD73.h"
#include "devices/encoder/TfmNew4In1Encoder.h"
#include "devices/encoder/TfmD92.h"
#include "devices/encoder/TfmDA0.h"
#include "devices/encoder/TfmD77.h"
#include "devices/encoder/TfmD78.h"
#include "devices/encoder/TfmHigh_definition_encoder.h"
#include "devices/encoder/TfmIp_Encoder.h"
#include "devices/encoder/TfmSDI_Encoder.h"
#include "frames/TDevInfos.h"
#include "frames/TfmPlainDev.h"

namespace vek {

void RegisterSDIEncoder() { RegisterDeviceType(TfmSDI_Encoder::kType, "Transcoder", CreateSdiEncoderFrame, false); }
void RegisterD66Encoder()
{
    RegisterDeviceType(TfmD66Encoder::kType, "H.264 Encoder 4In1", CreateD66EncoderFrame, false);
}
void RegisterD71() { RegisterDeviceType(TfmD71::kType, "H.264 Encoder 4In1 (SPTS)", CreateD71Frame, false); }
void RegisterD73() { RegisterDeviceType(TfmD73::kType, "New 4in1 Encoder(SPTS)", CreateD73Frame, false); }
// The one display text of the registry that follows the language.
void RegisterD77()
{
    // PickText runs at the moment of registration, so the language has to be set before this call;
    // a later change does not alter the text handed over.
    RegisterDeviceType(
        TfmD77::kType, QString::fromStdString(PickText("QM-135B高清编码器", "QM-135B High Definition Encoder")),
        CreateD77Frame, false);
}
// The same Chinese text in both languages.
void RegisterD78() { RegisterDeviceType(TfmD78::kType, QString::fromUtf8("高清H264解码器"), CreateD78Frame, false); }
// TfmD87 derives from TfmD66Encoder, and its factory is defined in the same source as that class.
void RegisterD87() { RegisterDeviceType(TfmD87::kType, "QM-136", CreateD87Frame, false); }
void RegisterD92() { RegisterDeviceType(TfmD92::kType, "QM-xxx transcoder", CreateD92Frame, false); }
void RegisterDA0()
{
    RegisterDeviceType(TfmDA0::kType, "QM-T20 H.264 To MPEG-2 Transcoder", CreateDA0Frame, false);
}
// The one registration of this group that passes true as its last argument.
void RegisterD99() { RegisterDeviceType(TfmD99::kType, "QM-137A 4 in 1 MPEG-2 H.264 SD Encoder", CreateD99Frame, true); }

TfmDev* CreateNew4In1EncoderFrame(QWidget* owner) { return new TfmNew4In1Encoder(owner); }

}  // namespace vek
