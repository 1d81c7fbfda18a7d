#pragma once
// The device tree without its widget: frequency points at the top, the units
// of equipment under them, one DevNodeRecord per node. The main window's tree
// widget mirrors this model; the monitor thread reads it through snapshot()
// and writes back through applyIfStandsAs(), which does nothing for a node
// edited or deleted meanwhile. One mutex guards everything, so every call is safe from
// any thread and each call sees one consistent tree.
//
// Shape: frequency points at the top holding units, as a rule; but any node
// may hold nodes (a unit may hold units, a file may nest frequency points), and
// the model keeps whatever shape it is given, down to kMaxDepth levels.
#include "shell/tree/DevNodeRecord.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace vek {

// A node's identity; stays the same while the node exists and is never used
// again in the process, not even by another model.
using DevNodeId = std::uint64_t;
inline constexpr DevNodeId kNoDevNode = 0;

// Indices in the tree's image list.
enum DevNodeImage : int {
    kImageFreqPoint = 0,
    kImageOnline = 47,
    kImageOffline = 48,  // also every unit's image when it is added or loaded
    kImageStatus49 = 49,
    kImageStatus50 = 50,
    kImageStatus51 = 51,
};

// A copy of one node.
struct DevNodeView {
    DevNodeId id = kNoDevNode;
    DevNodeId parent = kNoDevNode;  // kNoDevNode at the top level
    DevNodeRecord record;
    int image = kImageFreqPoint;
    std::vector<DevNodeId> children;
};

// What the monitor needs of a node.
struct DevNodeSnapshot {
    DevNodeId id = kNoDevNode;
    std::uint8_t kind = 0;
    std::string ip;
    std::int32_t port = 0;
    int image = kImageFreqPoint;
};

// The monitor's findings for a node: a refined kind and/or a new image.
struct DevNodeUpdate {
    std::optional<std::uint8_t> kind;
    std::optional<int> image;
};

enum class TreeEditResult {
    Done,
    NoSuchNode,
    TooDeep,       // the parent already stands at the deepest level
    RefusedType,   // type 6 is never added
    InvalidKind,   // kind 0 ends the tree file; 100 is not a unit's kind
};

// Told to the listener after each change, outside the model's lock, on the
// thread that made the change.
struct TreeChange {
    enum class Type { Reset, Added, Removed, Changed };
    Type type = Type::Reset;
    DevNodeId id = kNoDevNode;  // the node; for Removed the subtree's root
};

class DeviceTreeModel {
public:
    static constexpr std::uint8_t kRefusedUnitType = 6;
    // Levels below the top a tree may have; bounds what a damaged file can build.
    static constexpr std::size_t kMaxDepth = 64;

    using Listener = std::function<void(const TreeChange&)>;

    DeviceTreeModel() = default;
    DeviceTreeModel(const DeviceTreeModel&) = delete;
    DeviceTreeModel& operator=(const DeviceTreeModel&) = delete;

    // One listener; set it before other threads use the model.
    void setListener(Listener listener);

    // --- Structure -------------------------------------------------------
    // Appends a node with its record and image as the last child of parent
    // (kNoDevNode: the last top-level node). Returns kNoDevNode for kind 0,
    // an unknown parent, or a parent at the deepest level.
    DevNodeId append(DevNodeId parent, const DevNodeRecord& record, int image);

    // "AddFreqPoint": a new last top-level frequency point.
    DevNodeId addFreqPoint(const std::string& name);

    struct AddResult {
        TreeEditResult result = TreeEditResult::Done;
        DevNodeId id = kNoDevNode;
    };
    // "Add Equipment": a new unit as the last child of parent, offline image.
    AddResult addUnit(DevNodeId parent, std::uint8_t kind, const std::string& name,
                      const std::string& ip, std::int32_t port);
    // Levels above the node: 0 at the top level.
    std::size_t depth(DevNodeId id) const;

    TreeEditResult renameFreqPoint(DevNodeId id, const std::string& name);
    TreeEditResult editUnit(DevNodeId id, std::uint8_t kind, const std::string& name,
                            const std::string& ip, std::int32_t port);

    // Deletes the node with its subtree. Returns the node to select next: its
    // next sibling, else its previous sibling, else none. When the selection
    // was inside the deleted subtree it moves to that node.
    DevNodeId remove(DevNodeId id);

    void clear();
    // Takes over other's nodes (loaded or built elsewhere); the selection is
    // cleared and the listener is told Reset. other is left empty.
    void replaceWith(DeviceTreeModel& other);

    // --- Reading ---------------------------------------------------------
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    bool contains(DevNodeId id) const;
    std::optional<DevNodeView> node(DevNodeId id) const;
    std::vector<DevNodeId> topLevel() const;
    std::vector<DevNodeId> children(DevNodeId id) const;
    // Every node in pre-order: a node, then its children.
    std::vector<DevNodeId> preorder() const;
    // The records in pre-order with their child counts set from the tree.
    std::vector<DevNodeRecord> preorderRecords() const;

    // --- Selection -------------------------------------------------------
    // Selects an existing node (false and no change otherwise).
    bool select(DevNodeId id);
    void clearSelection();
    DevNodeId selected() const;
    // The selected node, read in one piece.
    std::optional<DevNodeView> selectedNode() const;

    // --- Monitor -------------------------------------------------------
    std::vector<DevNodeSnapshot> snapshot() const;
    // The node at a pre-order index, as the monitor walks the tree.
    std::optional<DevNodeSnapshot> snapshotAt(std::size_t index) const;
    // Applies the update when the node still exists; returns whether it did.
    // A kind is taken only for a unit and only when it is a unit's kind.
    bool applyIfPresent(DevNodeId id, const DevNodeUpdate& update);
    // Whether the node still stands as the monitor asked it: there, at the
    // same address and port, of the same kind. A finding about the unit as it
    // was asked belongs to no other.
    bool standsAs(const DevNodeSnapshot& asked) const;
    // applyIfPresent, only while the node stands as asked; the node as it
    // stands after the update, or nullopt when it was edited or deleted.
    std::optional<DevNodeSnapshot> applyIfStandsAs(const DevNodeSnapshot& asked, const DevNodeUpdate& update);

private:
    struct Node {
        DevNodeId parent = kNoDevNode;
        DevNodeRecord record;
        int image = kImageFreqPoint;
        std::vector<DevNodeId> children;
    };

    DevNodeId appendLocked(DevNodeId parent, const DevNodeRecord& record, int image);
    std::size_t depthLocked(DevNodeId id) const;
    std::vector<DevNodeId>& siblingsLocked(DevNodeId parent);
    std::vector<DevNodeId> preorderLocked() const;
    static DevNodeView viewOf(DevNodeId id, const Node& node);
    static DevNodeSnapshot snapshotOf(DevNodeId id, const Node& node);
    static bool standsAsLocked(const Node& node, const DevNodeSnapshot& asked);
    bool applyLocked(Node& node, const DevNodeUpdate& update);
    void notify(const TreeChange& change) const;

    mutable std::mutex mutex_;
    std::unordered_map<DevNodeId, Node> nodes_;
    std::vector<DevNodeId> topLevel_;
    DevNodeId selected_ = kNoDevNode;
    Listener listener_;
};

}  // namespace vek
