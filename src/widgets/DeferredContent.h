#pragma once
// Controls that a form or frame made at start-up builds at its first use.
// The main window makes every page and dialog when the program starts; while
// a DeferContent scope is alive, those with many controls keep the build of
// their controls for the moment the operator first opens them, so starting
// costs little. Outside a scope (a form made later, every test that makes a
// form itself) the controls are built at once.
//
//   DeferredContent content_;
//   Form::Form() { content_.Build([this] { BuildControls(); }); }
//   void Form::SetCaption(...) { if (content_.After([=] { SetCaption(...); })) return; ... }
//   void Form::Open() { content_.Ensure(); ... }
#include <functional>
#include <vector>

namespace vek {

class DeferredContent {
public:
    // Runs build now, or keeps it for Ensure while a DeferContent scope is
    // alive. Called once, where the owner's constructor would build.
    void Build(std::function<void()> build);
    bool Built() const { return !pending_; }
    // While the build waits, keeps call for right after it and is true;
    // false when the controls are there and the caller goes on.
    bool After(std::function<void()> call);
    // Builds what waits, then runs the calls kept meanwhile, in their order.
    void Ensure();

private:
    std::function<void()> pending_;
    std::vector<std::function<void()>> after_;
};

// Alive while the program makes its start-up forms. UI thread only; scopes nest.
class DeferContent {
public:
    DeferContent();
    ~DeferContent();
    DeferContent(const DeferContent&) = delete;
    DeferContent& operator=(const DeferContent&) = delete;

    static bool Active();
};

}  // namespace vek
