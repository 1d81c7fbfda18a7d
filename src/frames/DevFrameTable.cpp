/*
 * Keeps device frames in a fixed array that one thread may search while another appends, without a
 * lock. Add fills a slot first and raises the count afterwards with release order; Find and
 * Withdraw load the count with acquire order, so the slots below it are complete. The free
 * functions at the end all work on the one shared table.
 */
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
    Pair& pair = pairs_[static_cast<std::size_t>(n)];
    pair.frame = frame;
    pair.devType.store(devType, std::memory_order_relaxed);
    // With three pairs stored, slot 3 is filled before the count becomes 4; a reader that still
    // sees 3 stops short of it.
    count_.store(n + 1, std::memory_order_release);
    return true;
}

TfmDev* TDevFrameTable::Find(int devType) const
{
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const Pair& pair = pairs_[static_cast<std::size_t>(i)];
        // The first test keeps a search for -1 from returning a withdrawn frame.
        if (devType != kWithdrawn && pair.devType.load(std::memory_order_acquire) == devType)
            return pair.frame;
    }
    return nullptr;
}

void TDevFrameTable::Withdraw(const TfmDev* frame)
{
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        Pair& pair = pairs_[static_cast<std::size_t>(i)];
        // The loop goes on after a match, so a frame added under several codes loses them all. The
        // slots still count towards the capacity.
        if (pair.frame == frame)
            pair.devType.store(kWithdrawn, std::memory_order_release);
    }
}

TDevFrameTable& DevFrameTable()
{
    static TDevFrameTable table;
    return table;
}

bool AddDevFrame(TfmDev* frame, int devType) { return DevFrameTable().Add(frame, devType); }

TfmDev* FindDevFrame(int devType) { return DevFrameTable().Find(devType); }

void WithdrawDevFrame(const TfmDev* frame) { DevFrameTable().Withdraw(frame); }

TfmDev* GetCurDevFrame()
{
    const unsigned kind = GetDevKind(ShownUnitSource());
    return kind == 0 ? nullptr : FindDevFrame(static_cast<int>(kind));
}

}  // namespace vek
