/*
 * Pauses the UI thread, or calls a replacement function when a scope has set one.
 */
#include "platform/WaitPainting.h"

#include "platform/ReplyWait.h"

#include <utility>

namespace vek {

namespace {

// UI thread only, like the pause itself.
std::function<void(int)>& PauseInstead()
{
    static std::function<void(int)> instead;
    return instead;
}

}  // namespace

void WaitPainting(int ms)
{
    if (const auto& instead = PauseInstead()) {
        instead(ms);
        return;
    }
    PauseOnUiThread(ms);
}

// Scopes must end in reverse order of creation, as each puts back the function it found.
WaitPaintingScope::WaitPaintingScope(std::function<void(int ms)> instead)
    : previous_(std::exchange(PauseInstead(), std::move(instead)))
{
}

WaitPaintingScope::~WaitPaintingScope() { PauseInstead() = std::move(previous_); }

}  // namespace vek
