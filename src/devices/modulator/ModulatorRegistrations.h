#pragma once
// Device types of the modulator and adapter family, and the factories of its
// frames that the main window builds itself.
class QWidget;

namespace vek {

class TfmDev;

void RegisterAtscTModulator();
void RegisterD64Allocator();
void RegisterD68();
void RegisterD51();
void RegisterD75();
void RegisterD76();
void RegisterD83();
void RegisterD88();
void RegisterD94();
void RegisterD4B();

TfmDev* CreateAnalogModulatorFrame(QWidget* owner);
TfmDev* CreateE1AdapterFrame(QWidget* owner);
TfmDev* CreateDvbTEuroFrame(QWidget* owner);
TfmDev* CreateDvbTChinaFrame(QWidget* owner);
TfmDev* CreateSfnAdapterFrame(QWidget* owner);
TfmDev* CreateDs3QamModulatorFrame(QWidget* owner);

}  // namespace vek
