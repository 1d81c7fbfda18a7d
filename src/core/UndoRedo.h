#pragma once
// The bounded undo/redo history of configuration snapshots: the paths of up
// to ten snapshot files, oldest first, and a cursor. Entry cursor-1 is the
// state the device is in; entries from the cursor on can be redone. A push
// after an undo forgets the undone states (a line, not a tree); when full,
// the oldest snapshot drops out, so at most nine undo steps remain.
// The history never deletes the files it names.
#include <cstddef>
#include <string>
#include <vector>

namespace vek {

class TUndoRedo {
public:
    static constexpr std::size_t kMaxEntries = 10;

    void Push(const std::string& path);
    // The snapshot before the current one, or "" (nothing changes) when there is none.
    std::string Undo();
    // The next undone snapshot, or "" (nothing changes) when there is none.
    std::string Redo();
    // What Undo / Redo would return, without moving the cursor: a caller
    // that must first read the snapshot moves only once it could.
    std::string PeekUndo() const { return CanUndo() ? paths_[cursor_ - 2] : std::string(); }
    std::string PeekRedo() const { return CanRedo() ? paths_[cursor_] : std::string(); }
    // Forgets every entry: the history belongs to one unit.
    void Clear();
    bool CanUndo() const { return cursor_ > 1; }
    bool CanRedo() const { return cursor_ < paths_.size(); }

    const std::vector<std::string>& Paths() const { return paths_; }
    std::size_t Cursor() const { return cursor_; }

private:
    std::vector<std::string> paths_;
    std::size_t cursor_ = 0;  // 0 <= cursor_ <= paths_.size() <= kMaxEntries
};

// The process-wide history the undo-capable frame and the main window share.
TUndoRedo& ProcessUndoRedo();

}  // namespace vek
