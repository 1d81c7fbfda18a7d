#pragma once
// While one lives (UI thread), a wait for a fake unit's answer takes no real
// time when the answer is lost: each wait lasts until the units named have
// taken what they were sent and sent what they answer at once, then ends as
// when its time is up. An answer that came is taken as usual; a request to
// an address nobody listens on is lost at once.
//
//   LostAnswersTakeNoTime waits({&dev});
//   dialog.btnGet->click();        // dev silent: told at once, not after 1 s
#include "platform/ReplyWait.h"
#include "support/FakeDevice.h"
#include "support/TestWaits.h"

#include <chrono>
#include <vector>

namespace vek::test {

class LostAnswersTakeNoTime {
public:
    explicit LostAnswersTakeNoTime(std::vector<const FakeDevice*> units)
        : scope_([units = std::move(units)](int) {
              for (const FakeDevice* unit : units)
                  unit->waitUntilTaken(std::chrono::milliseconds(kAnsweredWaitMs));
          })
    {
    }

private:
    WaitTimeScope scope_;
};

}  // namespace vek::test
