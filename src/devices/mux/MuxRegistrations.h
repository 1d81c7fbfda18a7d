#pragma once
// Device types of the multiplexer, remultiplexer and gateway family, and the
// factories of its frames that the main window builds itself.
class QWidget;

namespace vek {

class TfmDev;

void RegisterD67();
void RegisterD69();
void RegisterD72();
void RegisterD79();
void RegisterD85();
void RegisterD89();
void RegisterD93();
void RegisterD4E();
void RegisterDA2();

TfmDev* CreateTsOverIpFrame(QWidget* owner);
TfmDev* CreateIpDecoderFrame(QWidget* owner);
TfmDev* CreateMul12In2OutFrame(QWidget* owner);
TfmDev* CreateQpskToTransMuxFrame(QWidget* owner);
// The DS3 QAM modulator, kept under tree kind 23.
TfmDev* CreateDs3QamModulatorFrame(QWidget* owner);

}  // namespace vek
