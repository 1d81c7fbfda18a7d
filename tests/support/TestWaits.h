#pragma once
// Waits for units in tests. A unit on loopback answers at once, so a wait for
// an answer gets a wide margin for a loaded machine; a test that sits through
// a silent unit's wait keeps that one short.
#include "core/DeviceIdentity.h"

namespace vek::test {

constexpr int kAnsweredWaitMs = 2000;

// Sets the identity wait (a fixed one in the program) for one scope; the Qt
// test programs run with kAnsweredWaitMs.
class IdentityWaitScope {
public:
    explicit IdentityWaitScope(int ms) : saved_(IdentityTimeoutMs()) { SetIdentityTimeoutMs(ms); }
    ~IdentityWaitScope() { SetIdentityTimeoutMs(saved_); }
    IdentityWaitScope(const IdentityWaitScope&) = delete;
    IdentityWaitScope& operator=(const IdentityWaitScope&) = delete;

private:
    int saved_;
};

}  // namespace vek::test
