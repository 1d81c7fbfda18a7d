/*
 * Checks a bounded undo history of paths. The cursor counts the entries up to and including the
 * current state, so that state is Paths()[Cursor() - 1]. Undo and Redo move the cursor by one and
 * return the state they reach, or return an empty string at either end without moving. Push drops
 * what lies after the cursor, appends the new state, and lets the oldest go when the list would
 * exceed ten entries.
 */
#include "core/UndoRedo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vek;

namespace {

using Paths = std::vector<std::string>;

// Pushed(3) holds p1, p2, p3 with the cursor on p3; p1 is the base state, so two undo steps are
// possible.
TUndoRedo Pushed(int count, int first = 1)
{
    TUndoRedo history;
    for (int i = first; i < first + count; ++i)
        history.Push("p" + std::to_string(i));
    return history;
}

}  // namespace

TEST(UndoRedo, EmptyHistoryOffersNothing)
{
    TUndoRedo history;
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.Undo(), "");
    EXPECT_EQ(history.Redo(), "");
    history.Push("base");
    EXPECT_FALSE(history.CanUndo());  // the base state has nothing before it
    EXPECT_EQ(history.Undo(), "");
    EXPECT_EQ(history.Cursor(), 1u);
}

TEST(UndoRedo, UndoWalksBackAndRedoForward)
{
    TUndoRedo history = Pushed(3);
    EXPECT_TRUE(history.CanUndo());
    EXPECT_EQ(history.Undo(), "p2");
    EXPECT_EQ(history.Undo(), "p1");
    EXPECT_EQ(history.Undo(), "");
    EXPECT_EQ(history.Cursor(), 1u);
    EXPECT_TRUE(history.CanRedo());
    EXPECT_EQ(history.Redo(), "p2");
    EXPECT_EQ(history.Redo(), "p3");
    EXPECT_EQ(history.Redo(), "");
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.Cursor(), 3u);
}

TEST(UndoRedo, PushAfterUndoForgetsTheUndoneStates)
{
    TUndoRedo history = Pushed(3);
    history.Undo();
    history.Push("p4");
    EXPECT_EQ(history.Paths(), (Paths{"p1", "p2", "p4"}));
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.Redo(), "");
    EXPECT_EQ(history.Undo(), "p2");
}

TEST(UndoRedo, FullHistoryDropsTheOldestAndKeepsNineUndoSteps)
{
    // The eleventh push drops p1, leaving p2 to p11. Nine undos then return p10 down to p2.
    TUndoRedo history = Pushed(11);
    EXPECT_EQ(history.Paths().size(), 10u);
    EXPECT_EQ(history.Paths().front(), "p2");
    EXPECT_EQ(history.Cursor(), 10u);
    for (int i = 10; i >= 2; --i)
        EXPECT_EQ(history.Undo(), "p" + std::to_string(i));
    EXPECT_EQ(history.Undo(), "");
    EXPECT_EQ(history.Cursor(), 1u);
}

// Push, undo and redo mixed at the ten-entry bound: the cursor stays inside
// the list and names the state the last step returned.
TEST(UndoRedo, CursorStaysInsideTheListAtTheBound)
{
    TUndoRedo history = Pushed(10);
    for (int i = 0; i < 3; ++i)
        history.Undo();
    history.Push("n1");  // the three undone states go, nothing drops
    EXPECT_EQ(history.Paths().size(), 8u);
    EXPECT_EQ(history.Paths().back(), "n1");
    // The list grows from 8 to 10 with n2 and n3; n4 and n5 then push out p1 and p2.
    for (int i = 2; i <= 5; ++i)
        history.Push("n" + std::to_string(i));
    EXPECT_EQ(history.Paths(), (Paths{"p3", "p4", "p5", "p6", "p7", "n1", "n2", "n3", "n4", "n5"}));
    EXPECT_EQ(history.Cursor(), 10u);

    std::string last = "n5";
    for (int step = 0; step < 40; ++step) {
        // A round of seven makes 3 undos, 2 redos and 2 pushes. From a full list the cursor goes
        // 10, 7, 9; the first push replaces the one undone entry and the second drops the oldest,
        // so the next round starts at the bound again.
        const int kind = step % 7;
        if (kind < 3) {
            const std::string got = history.Undo();
            if (!got.empty())
                last = got;
        } else if (kind < 5) {
            const std::string got = history.Redo();
            if (!got.empty())
                last = got;
        } else {
            last = "s" + std::to_string(step);
            history.Push(last);
        }
        ASSERT_GE(history.Cursor(), 1u);
        ASSERT_LE(history.Cursor(), history.Paths().size());
        ASSERT_LE(history.Paths().size(), TUndoRedo::kMaxEntries);
        ASSERT_EQ(history.Paths()[history.Cursor() - 1], last) << "step " << step;
    }
}

TEST(UndoRedo, PeekShowsWhatUndoAndRedoWouldReturnWithoutMoving)
{
    TUndoRedo history = Pushed(3);
    EXPECT_EQ(history.PeekUndo(), "p2");
    EXPECT_EQ(history.PeekRedo(), "");
    EXPECT_EQ(history.Cursor(), 3u);
    history.Undo();
    EXPECT_EQ(history.PeekUndo(), "p1");
    EXPECT_EQ(history.PeekRedo(), "p3");
    EXPECT_EQ(history.Cursor(), 2u);
}

TEST(UndoRedo, ClearForgetsEveryEntry)
{
    TUndoRedo history = Pushed(4);
    // Leaves an entry to redo, so that Clear has one to forget on that side too.
    history.Undo();
    history.Clear();
    EXPECT_TRUE(history.Paths().empty());
    EXPECT_EQ(history.Cursor(), 0u);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
}
