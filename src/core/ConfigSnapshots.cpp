/*
 * Chooses file paths for configuration snapshots without writing any file. A folder is made on
 * first use and remembered, and a global counter proposes the next name in it. The undo history is
 * then consulted, so that a name still in use after the next push is passed over. The history
 * passed in must therefore be the one the path is pushed onto.
 */
#include "core/ConfigSnapshots.h"

#include "core/Crc32Mpeg2.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace vek {

namespace {

constexpr const char* kSnapshotBaseName = "C7EDFF84_8AFA_42FC_8F8C_01D5C5E96002";
constexpr int kSnapshotNames = static_cast<int>(TUndoRedo::kMaxEntries);

int g_snapshotCounter = 0;

std::string CreateSnapshotFolder()
{
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        return {};
    // mkdtemp: a fresh folder with mode 0700, never one that already exists.
    std::string pattern = (base / "vek-snapshots-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs a writable, zero-ended copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        return {};
    return std::string(buffer.data()) + "/";
}

// The entries the history keeps when one more path is pushed.
std::vector<std::string> KeptAfterPush(const TUndoRedo& history)
{
    // Entries from the cursor on do not survive a push, so their names may be taken again.
    std::vector<std::string> kept(history.Paths().begin(),
                                  history.Paths().begin() + static_cast<std::ptrdiff_t>(history.Cursor()));
    // Leaves room for the pushed entry: ten kept of ten drops 10 - 10 + 1 = 1, the oldest.
    if (kept.size() >= TUndoRedo::kMaxEntries)
        kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(kept.size() - TUndoRedo::kMaxEntries + 1));
    return kept;
}

}  // namespace

const std::string& SnapshotFolder()
{
    // A failed creation is remembered too: the folder then stays empty until the process ends.
    static const std::string folder = CreateSnapshotFolder();
    return folder;
}

std::string MakeSnapshotPath(const TUndoRedo& history)
{
    const std::string& folder = SnapshotFolder();
    if (folder.empty())
        return {};
    const std::vector<std::string> kept = KeptAfterPush(history);
    // At most nine entries are kept, so one of the ten names is free.
    for (int step = 0; step < kSnapshotNames; ++step) {
        const int n = (g_snapshotCounter + step) % kSnapshotNames;
        std::string path = folder + kSnapshotBaseName + "_" + std::to_string(n);
        if (std::find(kept.begin(), kept.end(), path) != kept.end())
            continue;
        // With the counter at 8 and names 8 and 9 kept, n becomes 0 and the counter 1.
        g_snapshotCounter = (n + 1) % kSnapshotNames;
        return path;
    }
    return {};
}

SnapshotSeal SnapshotSeal::Of(std::span<const std::uint8_t> bytes) { return {bytes.size(), Crc32Mpeg2(bytes)}; }

}  // namespace vek
