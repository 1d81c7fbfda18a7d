#include "core/Selection.h"

#include <atomic>

namespace vek {

namespace {

std::atomic<const DeviceSelection*> g_mainSelection{nullptr};

SelectedNode Read(const DeviceSelection* selection)
{
    return selection ? selection->Selected() : SelectedNode{};
}

bool IsUnit(const SelectedNode& node) { return node.present && node.kind != kFreqPointKind; }

}  // namespace

void SetMainSelection(const DeviceSelection* selection) { g_mainSelection = selection; }

const DeviceSelection* MainSelection() { return g_mainSelection; }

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
    const SelectedNode node = Read(MainSelection());
    return IsUnit(node) ? node.port : -1;
}

std::string GetCurDevIp() { return GetDevIp(MainSelection()); }

int GetSelectedKind(const DeviceSelection* mainWindow)
{
    const SelectedNode node = Read(mainWindow);
    return node.present ? static_cast<int>(node.kind) : -1;
}

}  // namespace vek
