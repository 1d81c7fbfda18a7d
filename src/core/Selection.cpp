/*
 * Answers which device the program is working with, through two process-wide pointers to selection
 * providers. The GetCur functions go through ShownUnitSource, while the other getters read the
 * provider they are given. Each getter takes a fresh copy of the node and picks its answer from
 * that copy.
 */
#include "core/Selection.h"

#include <atomic>

namespace vek {

namespace {

// Neither pointer owns its provider, which has to stay alive while it is set here or a reader
// still uses it.
std::atomic<const DeviceSelection*> g_mainSelection{nullptr};
std::atomic<const DeviceSelection*> g_shownUnit{nullptr};

SelectedNode Read(const DeviceSelection* selection)
{
    // A missing provider reads like an empty selection, so the getters need no null test of their
    // own.
    return selection ? selection->Selected() : SelectedNode{};
}

bool IsUnit(const SelectedNode& node) { return node.present && node.kind != kFreqPointKind; }

}  // namespace

void SetMainSelection(const DeviceSelection* selection) { g_mainSelection = selection; }

const DeviceSelection* MainSelection() { return g_mainSelection; }

void SetShownUnit(const DeviceSelection* shown) { g_shownUnit = shown; }

const DeviceSelection* ShownUnitSource()
{
    // Loaded once into a local, so the test and the returned pointer agree even if another thread
    // sets a new one in between.
    const DeviceSelection* shown = g_shownUnit;
    return shown ? shown : MainSelection();
}

std::string GetDevIp(const DeviceSelection* mainWindow)
{
    const SelectedNode node = Read(mainWindow);
    return IsUnit(node) ? node.ip : std::string();
}

unsigned GetDevKind(const DeviceSelection* mainWindow)
{
    const SelectedNode node = Read(mainWindow);
    return node.present ? node.kind : 0u;
}

int GetCurDevPort()
{
    const SelectedNode node = Read(ShownUnitSource());
    return IsUnit(node) ? node.port : -1;
}

std::string GetCurDevIp() { return GetDevIp(ShownUnitSource()); }

int GetSelectedKind(const DeviceSelection* mainWindow)
{
    const SelectedNode node = Read(mainWindow);
    return node.present ? static_cast<int>(node.kind) : -1;
}

}  // namespace vek
