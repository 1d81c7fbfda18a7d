#pragma once
// Fixture of the device tests: one scripted unit on loopback.
#include "support/FakeDevice.h"

#include <gtest/gtest.h>

namespace vek::test {

class DeviceTest : public ::testing::Test {
protected:
    FakeDevice dev;
    const std::string& ip() const { return dev.ip(); }
    int port() const { return dev.port(); }
};

}  // namespace vek::test
