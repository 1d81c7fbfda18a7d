/*
 * Keeps one flag per list, list n at position n - 1, so that an operation on a list whose last
 * read failed can be refused with a message.
 */
#include "devices/mux/UnreadLists.h"

#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"

#include <algorithm>

namespace vek {

void UnreadLists::Mark(int n, bool read)
{
    if (Holds(n))
        unread_[std::size_t(n - 1)] = !read;
}

void UnreadLists::MarkRestUnread(int n)
{
    // For n = 3 of 8 this marks lists 4 to 8, for n = 8 none; max keeps a negative n from indexing
    // below 0.
    for (int later = std::max(n + 1, 1); later <= int(unread_.size()); ++later)
        unread_[std::size_t(later - 1)] = true;
}

bool UnreadLists::Unread(int n) const { return Holds(n) && unread_[std::size_t(n - 1)]; }

void UnreadLists::Clear() { std::fill(unread_.begin(), unread_.end(), false); }

bool UnreadLists::Refuse(int n, QWidget* parent) const
{
    if (!Unread(n))
        return false;
    TellUnread(false, parent);
    return true;
}

void TellUnread(bool read, QWidget* parent)
{
    if (!read)
        ShowMessage(CatalogText(MsgId::GettingFailure), parent);
}

}  // namespace vek
