#pragma once
// One tick of a page's poll, run until what it asked off the UI thread is
// shown: the test waits for the answer's queued call, never for a timer, and
// no longer than the unit's own wait (a silent unit's, shortened by the test).
#include "platform/PollWorker.h"
#include "support/TestWaits.h"
#include "support/qt/EventWait.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace vek::test {

// Runs what the asks under way hand to the UI thread, until none is out.
inline bool SettlePollAsks()
{
    const bool settled = ProcessEventsUntil([] { return !AnyPollAskOut(); }, kAnsweredWaitMs);
    QApplication::processEvents();
    return settled;
}

// page: a frame or a card page with RefreshStatus.
template <class Page>
void PollOnce(Page& page)
{
    page.RefreshStatus();
    EXPECT_TRUE(SettlePollAsks()) << "the poll's answer never reached the page";
}

}  // namespace vek::test
