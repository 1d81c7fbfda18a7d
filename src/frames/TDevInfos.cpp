/*
 * Keeps the table of device types that maps a type code to its page text and frame factory, filled
 * by RegisterDeviceType and searched by FindDevInfo.
 */
#include "frames/TDevInfos.h"

namespace vek {

void TDevInfos::Add(int devType, const QString& text, DevFrameFactory factory, bool deferred)
{
    auto info = std::make_unique<TDevInfo>();
    info->DevType = devType;
    info->DisplayText = text;
    info->Factory = std::move(factory);
    info->Deferred = deferred;
    // Each entry has its own allocation, so pointers from Find stay valid while the vector grows,
    // until Clear.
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

TDevInfo* FindDevInfo(int devType) { return DevInfos().Find(devType); }

}  // namespace vek
