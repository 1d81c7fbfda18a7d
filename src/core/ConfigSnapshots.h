#pragma once
// Names of configuration snapshot files for the undo history (UndoRedo.h).
// The files live in a folder of this process under the temporary folder,
// created once with owner-only rights, so no other user can read a unit's
// configuration or plant a file that an undo would upload. Names cycle
// through "<fixed>_0" .. "<fixed>_9", but a name held by an entry that the
// history keeps after the next push is skipped: every kept entry names a
// file of its own.
//
//   const std::string path = MakeSnapshotPath(ProcessUndoRedo());
//   if (!path.empty() && <download ok> && WriteFileReplacing(path, ...))
//       ProcessUndoRedo().Push(path);
#include "core/UndoRedo.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vek {

// The folder with its trailing separator; empty when it cannot be created.
const std::string& SnapshotFolder();

// The path the next snapshot goes to, for a push onto history; empty when
// the folder cannot be created. Advances the process-wide name counter.
std::string MakeSnapshotPath(const TUndoRedo& history);

// What a snapshot wrote, kept beside its path: a restore uploads a file only
// when it still holds exactly those bytes.
struct SnapshotSeal {
    std::size_t size = 0;
    std::uint32_t crc = 0;

    static SnapshotSeal Of(std::span<const std::uint8_t> bytes);
    bool operator==(const SnapshotSeal&) const = default;
};

}  // namespace vek
