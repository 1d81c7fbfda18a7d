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
#include <stdexcept>
#include <vector>

namespace vek {

class DeferredContent {
public:
    // Runs build now, or keeps it for Ensure while a DeferContent scope is
    // alive. Called once, where the owner's constructor would build.
    void Build(std::function<void()> build);
    bool Built() const { return state_ == State::Built; }
    // The build threw: the controls are half made and stay unused.
    bool Failed() const { return state_ == State::Failed; }
    // While the build waits, keeps call for right after it and is true;
    // false when the controls are there and the caller goes on. After a
    // failed build the call is dropped (true): there is nothing to run it on.
    bool After(std::function<void()> call);
    // Builds what waits, then runs the calls kept meanwhile, in their order.
    // A build that throws is not built: the kept calls are dropped, the
    // exception propagates, and every later Ensure throws
    // ContentBuildFailed without building again over the half-made controls.
    void Ensure();

private:
    enum class State : unsigned char { Built, Waiting, Failed };
    void RunBuild(std::function<void()> build);
    State state_ = State::Built;
    std::function<void()> pending_;
    std::vector<std::function<void()>> after_;
};

class ContentBuildFailed : public std::runtime_error {
public:
    ContentBuildFailed() : std::runtime_error("the controls of this page could not be built") {}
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
