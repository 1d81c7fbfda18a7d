/*
 * Push alone adds paths; Undo and Redo only move the cursor over them and hand back the entry it
 * then makes current.
 */
#include "core/UndoRedo.h"

namespace vek {

void TUndoRedo::Push(const std::string& path)
{
    paths_.resize(cursor_);  // the redo side is forgotten
    if (paths_.size() >= kMaxEntries) {
        // With ten paths kept, 10 - 10 + 1 = 1 is dropped, leaving nine before the new one.
        paths_.erase(paths_.begin(), paths_.begin() + static_cast<std::ptrdiff_t>(paths_.size() - kMaxEntries + 1));
        cursor_ = paths_.size();
    }
    paths_.push_back(path);
    cursor_ = paths_.size();
}

std::string TUndoRedo::Undo()
{
    if (!CanUndo())
        return {};
    --cursor_;
    return paths_[cursor_ - 1];
}

std::string TUndoRedo::Redo()
{
    if (!CanRedo())
        return {};
    return paths_[cursor_++];
}

void TUndoRedo::Clear()
{
    paths_.clear();
    cursor_ = 0;
}

TUndoRedo& ProcessUndoRedo()
{
    static TUndoRedo history;
    return history;
}

}  // namespace vek
