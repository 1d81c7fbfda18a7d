#pragma once
// Device types of the encoder, decoder and transcoder family, and the
// factories of its frames that the main window builds itself.
class QWidget;

namespace vek {

class TfmDev;

void RegisterSDIEncoder();
void RegisterD66Encoder();
void RegisterD71();
void RegisterD73();
void RegisterD77();
void RegisterD78();
void RegisterD87();
void RegisterD92();
void RegisterDA0();
void RegisterD99();

TfmDev* CreateIpEncoderFrame(QWidget* owner);
TfmDev* CreateHdEncoderFrame(QWidget* owner);
TfmDev* CreateNew4In1EncoderFrame(QWidget* owner);

}  // namespace vek
