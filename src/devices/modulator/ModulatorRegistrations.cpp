/*
 * Ties device type codes and display texts to the functions that create their frames, with one
 * RegisterDeviceType call per type. The analog modulator has no such call here; its frame is built
 * directly through CreateAnalogModulatorFrame.
 */
#include "devices/modulator/ModulatorRegistrations.h"

#include "devices/modulator/TfmD76.h"
#include "devices/modulator/TfmAnalogModulator.h"
#include "devices/modulator/TfmAtsc_t_modulatorFrame.h"
#include "devices/modulator/TfmD51.h"
#include "devices/modulator/TfmD64Allocator.h"
#include "devices/modulator/TfmD68.h"
#include "devices/modulator/TfmD75.h"
#include "devices/modulator/TfmD83.h"
#include "devices/modulator/TfmD88.h"
#include "devices/modulator/TfmD94.h"
#include "devices/modulator/TfmSFN_AdapterFrame.h"
#include "frames/TDevInfos.h"

namespace vek {

void RegisterAtscTModulator()
{
    RegisterDeviceType(TfmAtsc_t_modulatorFrame::kWireType, "ATSC-T Modulator", CreateAtscTModulatorFrame, false);
}
void RegisterD64Allocator() { RegisterDeviceType(TfmD64Allocator::kWireType, "new ASI distributor", CreateD64AllocatorFrame, true); }
void RegisterD68() { RegisterDeviceType(TfmD68::kWireType, "DTMB_T", CreateD68Frame, false); }
void RegisterD51() { RegisterDeviceType(TfmD51::kWireType, "COFDM Modulator", CreateD51Frame, true); }
void RegisterD75() { RegisterDeviceType(TfmD75::kWireType, "Communications Machine", CreateD75Frame, false); }
void RegisterD76()
{
    // Code, text and flag come from kD76Member, so a change to that record reaches the
    // registration by itself. The text must stay within Latin-1.
    RegisterDeviceType(kD76Member.typeCode, QString::fromLatin1(kD76Member.registrationText), CreateD76Frame, kD76Member.deferred);
}
void RegisterD83() { RegisterDeviceType(TfmD83::kWireType, "ISDB", CreateD83Frame, false); }
void RegisterD88() { RegisterDeviceType(TfmD88::kWireType, "4IN1 QAM Modulator", CreateD88Frame, false); }
void RegisterD4B()
{
    // As with D76, the record supplies everything but the factory; its deferred stands where the
    // neighbours pass true or false.
    RegisterDeviceType(kD4BMember.typeCode, QString::fromLatin1(kD4BMember.registrationText), CreateD4BFrame, kD4BMember.deferred);
}
void RegisterD94() { RegisterDeviceType(TfmD94::kWireType, "QM-611 ATSC-T Modulator", CreateD94Frame, true); }

TfmDev* CreateAnalogModulatorFrame(QWidget* owner)
{
    // No pointer is kept here, so the frame's life rests with owner and the caller.
    return new TfmAnalogModulator(owner);
}

}  // namespace vek
