#pragma once
// Every device frame the main window created, keyed by the device-tree kind
// that selects it, in creation order. The UI thread appends; the monitor
// thread looks frames up at the same time: a pair is written before the count
// that covers it is published, and a published pair never changes.
#include <array>
#include <atomic>

namespace vek {

class TfmDev;

class TDevFrameTable {
public:
    static constexpr int kCapacity = 128;

    // False (and nothing stored) when the table is full.
    bool Add(TfmDev* frame, int devType);
    // The frame of the first pair with that code, or none.
    TfmDev* Find(int devType) const;
    int Count() const { return count_.load(std::memory_order_acquire); }
    // Forgets every pair; only while no other thread reads the table (the
    // frames are being destroyed).
    void Clear() { count_.store(0, std::memory_order_release); }

private:
    struct Pair {
        TfmDev* frame = nullptr;
        int devType = 0;
    };
    std::array<Pair, kCapacity> pairs_{};
    std::atomic<int> count_{0};
};

// The process-wide table of the main window.
TDevFrameTable& DevFrameTable();

bool AddDevFrame(TfmDev* frame, int devType);
TfmDev* FindDevFrame(int devType);
// The frame of the kind of the node selected in the device tree, or none.
TfmDev* GetCurDevFrame();

}  // namespace vek
