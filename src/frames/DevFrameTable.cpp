#include "frames/DevFrameTable.h"

#include "core/DebugLog.h"
#include "core/Selection.h"

#include <string>

namespace vek {

bool TDevFrameTable::Add(TfmDev* frame, int devType)
{
    // Only the UI thread appends, so the count cannot move under us.
    const int n = count_.load(std::memory_order_relaxed);
    if (n >= kCapacity) {
        DebugLog("device frame table full; frame of type " + std::to_string(devType) + " refused");
        return false;
    }
    pairs_[static_cast<std::size_t>(n)] = {frame, devType};
    count_.store(n + 1, std::memory_order_release);
    return true;
}

TfmDev* TDevFrameTable::Find(int devType) const
{
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const Pair& pair = pairs_[static_cast<std::size_t>(i)];
        if (pair.devType == devType)
            return pair.frame;
    }
    return nullptr;
}

TDevFrameTable& DevFrameTable()
{
    static TDevFrameTable table;
    return table;
}

bool AddDevFrame(TfmDev* frame, int devType) { return DevFrameTable().Add(frame, devType); }

TfmDev* FindDevFrame(int devType) { return DevFrameTable().Find(devType); }

TfmDev* GetCurDevFrame()
{
    const unsigned kind = GetDevKind(MainSelection());
    return kind == 0 ? nullptr : FindDevFrame(static_cast<int>(kind));
}

}  // namespace vek
