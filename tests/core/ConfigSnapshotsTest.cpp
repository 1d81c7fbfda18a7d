/*
 * Checks where configuration snapshots are kept and how the next file name is picked.
 * SnapshotFolder gives the directory, and MakeSnapshotPath takes a TUndoRedo history and returns a
 * path under it. The tests push each returned path back into the history, so the choice of later
 * names depends on what is still held there.
 */
#include "core/ConfigSnapshots.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <string>

using namespace vek;

namespace {

const std::string kSnapshotStem = "C7EDFF84_8AFA_42FC_8F8C_01D5C5E96002_";

}  // namespace

TEST(ConfigSnapshots, TheFolderIsThisProcesssOwnAndOwnerOnly)
{
    const std::string& folder = SnapshotFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, getuid());
}

TEST(ConfigSnapshots, NamesCycleThroughTenWhileNothingIsKept)
{
    TUndoRedo empty;
    std::set<std::string> names;
    for (int k = 0; k < 10; ++k) {
        const std::string path = MakeSnapshotPath(empty);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // check.
        ASSERT_EQ(path.rfind(SnapshotFolder() + kSnapshotStem, 0), 0u) << path;
        names.insert(path);
    }
    EXPECT_EQ(names.size(), 10u);
    // With nothing kept, an eleventh call must come back to one of the ten names.
    EXPECT_EQ(names.count(MakeSnapshotPath(empty)), 1u);
}

TEST(ConfigSnapshots, ANameAKeptEntryHoldsIsSkipped)
{
    struct Case {
        int pushes;
        int undos;
    };
    // Kept after the next push: the entries below the cursor, the oldest
    // left out when ten are held.
    for (const Case& c : {Case{3, 0}, Case{9, 0}, Case{10, 0}, Case{10, 4}, Case{6, 5}}) {
        SCOPED_TRACE(std::to_string(c.pushes) + " pushes, " + std::to_string(c.undos) + " undos");
        TUndoRedo history;
        for (int k = 0; k < c.pushes; ++k)
            history.Push(MakeSnapshotPath(history));
        for (int k = 0; k < c.undos; ++k)
            history.Undo();
        // Twelve rounds on an unchanged history run past the ten names, so the wrap-around is
        // covered too.
        for (int round = 0; round < 12; ++round) {
            const std::string next = MakeSnapshotPath(history);
            ASSERT_FALSE(next.empty());
            // At a full cursor the next push drops the oldest entry, so the name at index 0 may be
            // reused.
            std::size_t first = history.Cursor() >= TUndoRedo::kMaxEntries ? 1 : 0;
            for (std::size_t i = first; i < history.Cursor(); ++i)
                EXPECT_NE(history.Paths()[i], next) << "round " << round;
        }
    }
}
