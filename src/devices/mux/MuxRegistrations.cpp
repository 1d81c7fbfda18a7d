/*
 * Ties device type codes to a display name and a frame factory through RegisterDeviceType, one
 * function per type, so a caller picks the types by the functions it calls. Types whose frame has
 * a ready Create function pass it directly, the others wrap the constructor in a lambda. The last
 * three functions are factories that are not registered here.
 */
#include "devices/mux/MuxRegistrations.h"

#include "devices/mux/TfmD67.h"
#include "devices/mux/TfmD69.h"
#include "devices/mux/TfmD79.h"
#include "devices/mux/TfmD85.h"
#include "devices/mux/TfmD4E.h"
#include "devices/mux/TfmQpskToTransMux.h"
#include "devices/mux/TfmIpDecoder.h"
#include "devices/mux/TfmD89.h"
#include "devices/mux/TfmD93.h"
#include "devices/mux/TfmDA2.h"
#include "devices/mux/TfmMul12In2Out.h"
#include "devices/mux/TfmD72.h"
#include "devices/mux/TfmTsOverIp.h"
#include "frames/TDevInfos.h"

namespace vek {

void RegisterD67()
{
    // The written return type turns the new frame into a TfmDev pointer, the base type the
    // factories hand out; the frame is built when the lambda is called, with the owner given then.
    RegisterDeviceType(TfmD67::kTypeCode, "IP GateWay Rx", [](QWidget* owner) -> TfmDev* { return new TfmD67(owner); },
                       false);
}
void RegisterD69() { RegisterDeviceType(TfmD69::kTypeCode, "IP GateWay Mux", CreateD69Frame, false); }
void RegisterD72()
{
    RegisterDeviceType(TfmD72::kTypeCode, "IP GateWay Tx", [](QWidget* owner) -> TfmDev* { return new TfmD72(owner); },
                       false);
}
void RegisterD79()
{
    RegisterDeviceType(TfmD79::kD79TypeCode, "QM-121N IP Multiplexer",
                       [](QWidget* owner) -> TfmDev* { return new TfmD79(owner); }, false);
}
void RegisterD85() { RegisterDeviceType(TfmD85::kTypeCode, "Dev English Name", CreateD85Frame, false); }
void RegisterD89() { RegisterDeviceType(TfmD89::kWireType, "ISDB_Mux", CreateD89Frame, true); }
void RegisterD93() { RegisterDeviceType(TfmD93::kTypeCode, "Tuner Mux", CreateD93Frame, true); }
void RegisterD4E() { RegisterDeviceType(TfmD4E::kD4ETypeCode, "QM-195K", CreateD4EFrame, true); }
void RegisterDA2() { RegisterDeviceType(TfmDA2::kTypeCode, "QM-196K", CreateDA2Frame, true); }

TfmDev* CreateTsOverIpFrame(QWidget* owner) { return new TfmTsOverIp(owner); }
TfmDev* CreateIpDecoderFrame(QWidget* owner) { return new TfmIpDecoder(owner); }
TfmDev* CreateMul12In2OutFrame(QWidget* owner) { return new TfmMul12In2Out(owner); }

}  // namespace vek
