#pragma once
// One tick of a frame's poll, until what it asked off the UI thread is shown.
#include "frames/TfmDev.h"
#include "support/qt/EventWait.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace vek::test {

inline void PollOnce(TfmDev& frame)
{
    frame.RefreshStatus();
    EXPECT_TRUE(ProcessEventsUntil([&] { return !frame.StatusPollRunning(); }));
    QApplication::processEvents();
}

}  // namespace vek::test
