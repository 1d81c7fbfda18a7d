#pragma once
// Which of a page's program lists (numbered 1..count) failed their last read.
// Such a list keeps what its channel shows, but a program's place in it may
// no longer be the unit's: none of its programs is routed, unrouted or
// edited until the list is read whole again.
//
//   UnreadLists unread(8);
//   unread.Mark(n, read);                   // after every read of list n
//   unread.MarkRestUnread(n);               // when a refresh stops at list n
//   if (unread.Refuse(n, parent)) return;   // before a press on its program
#include <vector>

class QWidget;

namespace vek {

class UnreadLists {
public:
    explicit UnreadLists(int count) : unread_(std::size_t(count), false) {}

    // n outside 1..count is never unread.
    void Mark(int n, bool read);
    // A refresh that stopped at list n did not read n+1..count either: they
    // keep what they show but count as unread.
    void MarkRestUnread(int n);
    bool Unread(int n) const;
    // A new unit's lists: none read, none failed.
    void Clear();
    // True, with "getting failure" told, when list n's last read failed.
    bool Refuse(int n, QWidget* parent) const;

private:
    bool Holds(int n) const { return n >= 1 && n <= int(unread_.size()); }

    std::vector<bool> unread_;
};

// Tells "getting failure" when a button's reads did not all come.
void TellUnread(bool read, QWidget* parent);

}  // namespace vek
