#pragma once
// Every device frame the main window created, keyed by the device-tree kind
// that selects it, in creation order. The UI thread appends; the monitor
// thread looks frames up at the same time: a pair is written before the count
// that covers it is published, and a published pair changes only by being
// withdrawn (its code no longer matches).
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
    // Withdraws the frame's pair (UI thread), so Find no longer gives it; the
    // caller deletes the frame afterwards. Not for a frame the monitor thread
    // may be asking at that moment (the analog modulator's).
    void Withdraw(const TfmDev* frame);
    int Count() const { return count_.load(std::memory_order_acquire); }
    // Forgets every pair; only while no other thread reads the table (the
    // frames are being destroyed).
    void Clear() { count_.store(0, std::memory_order_release); }

private:
    static constexpr int kWithdrawn = -1;
    struct Pair {
        TfmDev* frame = nullptr;
        std::atomic<int> devType{0};
    };
    std::array<Pair, kCapacity> pairs_{};
    std::atomic<int> count_{0};
};

// The process-wide table of the main window.
TDevFrameTable& DevFrameTable();

bool AddDevFrame(TfmDev* frame, int devType);
TfmDev* FindDevFrame(int devType);
void WithdrawDevFrame(const TfmDev* frame);
// The frame of the shown unit's kind (ShownUnitSource), or none.
TfmDev* GetCurDevFrame();

}  // namespace vek
