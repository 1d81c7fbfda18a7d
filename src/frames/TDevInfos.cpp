#include "frames/TDevInfos.h"

#include "core/DeviceTypeNames.h"
#include "devices/encoder/EncoderRegistrations.h"
#include "devices/ipqam/IpqamRegistrations.h"
#include "devices/modulator/ModulatorRegistrations.h"
#include "devices/mux/MuxRegistrations.h"
#include "devices/scrambler/ScramblerRegistrations.h"

namespace vek {

void TDevInfos::Add(int devType, const QString& text, DevFrameFactory factory, bool deferred)
{
    auto info = std::make_unique<TDevInfo>();
    info->DevType = devType;
    info->DisplayText = text;
    info->Factory = std::move(factory);
    info->Deferred = deferred;
    entries_.push_back(std::move(info));
}

TDevInfo* TDevInfos::Find(int devType) const
{
    for (const auto& info : entries_) {
        if (info->DevType == devType)
            return info.get();
    }
    return nullptr;
}

TDevInfos& DevInfos()
{
    static TDevInfos registry;
    return registry;
}

void RegisterDeviceType(int devType, const QString& text, DevFrameFactory factory, bool deferred)
{
    DevInfos().Add(devType, text, std::move(factory), deferred);
}

void RegisterDeviceTypes()
{
    LoadDeviceTypeNames();
    // The order is the order of the equipment dialogs' type list.
    RegisterAtscTModulator();
    RegisterSDIEncoder();
    RegisterD64Allocator();
    RegisterD66Encoder();
    RegisterD67();
    RegisterD68();
    RegisterD69();
    RegisterD70();
    RegisterD71();
    RegisterD72();
    RegisterD51();
    RegisterD73();
    RegisterD75();
    RegisterD76();
    RegisterD77();
    RegisterD79();
    RegisterD85();
    RegisterD86();
    RegisterD83();
    RegisterD78();
    RegisterD87();
    RegisterD88();
    RegisterD89();
    RegisterD90();
    RegisterD92();
    RegisterD91();
    RegisterD93();
    RegisterD94();
    RegisterDA0();
    RegisterD4A();
    RegisterD4B();
    RegisterD4C();
    RegisterD4E();
    RegisterD4D();
    RegisterDA2();
    RegisterD4F();
    RegisterD99();
}

void ReleaseDeviceTypes() { ReleaseDeviceTypeNames(); }

TDevInfo* FindDevInfo(int devType) { return DevInfos().Find(devType); }

}  // namespace vek
