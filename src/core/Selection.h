#pragma once
// The unit selected in the main window's device tree, as every subsystem (and
// the monitor thread) reaches it. The main window provides the selection; a
// reader gets one consistent copy of the selected node.
#include <cstdint>
#include <string>

namespace vek {

struct SelectedNode {
    bool present = false;      // a node is selected
    std::uint8_t kind = 0;     // 100 for a frequency point, else the device type code
    std::string ip;            // IP text of a unit; empty for a frequency point
    int port = -1;             // UDP port of a unit; -1 for a frequency point
};

constexpr std::uint8_t kFreqPointKind = 100;

class DeviceSelection {
public:
    virtual ~DeviceSelection() = default;
    // Must be safe to call from any thread: returns a copy taken under the
    // provider's own lock (or on the UI thread).
    virtual SelectedNode Selected() const = 0;
};

// The one main window of the process; nullptr while there is none.
void SetMainSelection(const DeviceSelection* selection);
const DeviceSelection* MainSelection();

// The unit whose page is on screen: the address and port the selection handed
// to that page. The keyboard moves the tree's current node before the page
// follows, so pages, editors and the link's helpers never ask the tree: they
// send to this unit (GetCurDevIp, GetCurDevPort). The main window sets it;
// without one (a page on its own) they read the main selection.
void SetShownUnit(const DeviceSelection* shown);
// The shown unit when one is set, else the main selection.
const DeviceSelection* ShownUnitSource();

// No text when nothing (or a frequency point) is selected.
std::string GetDevIp(const DeviceSelection* mainWindow);
// 0 when nothing is selected, else the node's kind (100 for a frequency point).
unsigned GetDevKind(const DeviceSelection* mainWindow);
// The shown unit's port: -1 when none (or a frequency point) is shown.
int GetCurDevPort();
// The shown unit's IP text; none when no unit is shown.
std::string GetCurDevIp();
// -1 when nothing is selected, else GetDevKind.
int GetSelectedKind(const DeviceSelection* mainWindow);

}  // namespace vek
