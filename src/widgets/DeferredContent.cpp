#include "widgets/DeferredContent.h"

#include <utility>

namespace vek {

namespace {

int g_deferScopes = 0;  // UI thread only

}  // namespace

DeferContent::DeferContent() { ++g_deferScopes; }
DeferContent::~DeferContent() { --g_deferScopes; }
bool DeferContent::Active() { return g_deferScopes > 0; }

void DeferredContent::Build(std::function<void()> build)
{
    if (DeferContent::Active())
        pending_ = std::move(build);
    else
        build();
}

bool DeferredContent::After(std::function<void()> call)
{
    if (Built())
        return false;
    after_.push_back(std::move(call));
    return true;
}

void DeferredContent::Ensure()
{
    if (Built())
        return;
    // Cleared first: the kept calls see the controls as built.
    const std::function<void()> build = std::exchange(pending_, nullptr);
    build();
    for (const std::function<void()>& call : std::exchange(after_, {}))
        call();
}

}  // namespace vek
