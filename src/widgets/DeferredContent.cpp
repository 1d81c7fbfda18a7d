/*
 * Runs a build function at once or holds it until Ensure, depending on a global count of live
 * scopes. Calls that arrive while it is held queue up and run after it. The count lets scopes
 * nest: leaving an inner one still defers.
 */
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
    if (DeferContent::Active()) {
        pending_ = std::move(build);
        state_ = State::Waiting;
        return;
    }
    state_ = State::Waiting;
    RunBuild(std::move(build));
}

bool DeferredContent::After(std::function<void()> call)
{
    if (Built())
        return false;
    if (state_ == State::Waiting)
        after_.push_back(std::move(call));
    return true;
}

void DeferredContent::Ensure()
{
    if (Built())
        return;
    if (Failed())
        throw ContentBuildFailed();
    // Emptying pending_ releases what the build captured once it has run.
    RunBuild(std::exchange(pending_, nullptr));
}

void DeferredContent::RunBuild(std::function<void()> build)
{
    // Built first: what the build itself calls sees the controls as there.
    state_ = State::Built;
    try {
        build();
    } catch (...) {
        state_ = State::Failed;
        after_.clear();
        throw;
    }
    // The queue is emptied before the calls run; a call that goes through After again finds Built
    // and does its work directly.
    for (const std::function<void()>& call : std::exchange(after_, {}))
        call();
}

}  // namespace vek
