/*
 * Checks that a UI query shuts the worker out while it lasts and makes any turn taken before it
 * stale for good.
 */
#include "core/QueryTurns.h"

#include <gtest/gtest.h>

using namespace vek;

TEST(QueryTurns, TheWorkerNeitherAsksDuringNorShowsAcrossAUiQuery)
{
    QueryTurns turns;
    const auto before = turns.WorkerTurn();
    ASSERT_TRUE(before);
    EXPECT_TRUE(turns.StillCurrent(*before));
    {
        // The query lasts as long as this object, so the closing brace lets the worker in again.
        QueryTurns::UiQuery ui(turns);
        EXPECT_FALSE(turns.WorkerTurn()) << "no query of the worker's while the UI thread asks";
        EXPECT_FALSE(turns.StillCurrent(*before)) << "an answer asked before is older than the UI's";
    }
    EXPECT_FALSE(turns.StillCurrent(*before)) << "nor after it";
    const auto after = turns.WorkerTurn();
    ASSERT_TRUE(after);
    EXPECT_TRUE(turns.StillCurrent(*after));
}
