#pragma once
// A page's pause while a unit restarts or settles (the QPSK page after its
// restart, the multiplexer between two sends): the windows paint, input is
// kept for later and the monitor's effects wait until it ends, as during a reply.
//
//   WaitPainting(5000);
//
// Tests replace the pause for a scope, so they never sit through it:
//
//   std::vector<int> pauses;
//   WaitPaintingScope noPause([&](int ms) { pauses.push_back(ms); });
#include <functional>

namespace vek {

void WaitPainting(int ms);

// While one lives, WaitPainting calls its function instead of pausing.
class WaitPaintingScope {
public:
    explicit WaitPaintingScope(std::function<void(int ms)> instead);
    ~WaitPaintingScope();
    WaitPaintingScope(const WaitPaintingScope&) = delete;
    WaitPaintingScope& operator=(const WaitPaintingScope&) = delete;

private:
    std::function<void(int)> previous_;
};

}  // namespace vek
