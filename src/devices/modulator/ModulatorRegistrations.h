#pragma once
// Device types of the modulator and adapter family, and the factories of its
// frames that the main window builds itself.
#include "devices/modulator/TfmDvb_t_china.h"
#include "devices/modulator/TfmDvb_t_euro.h"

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
TfmDev* CreateSfnAdapterFrame(QWidget* owner);

}  // namespace vek
