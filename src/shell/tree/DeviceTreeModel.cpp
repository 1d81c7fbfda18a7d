/*
 * Keeps the device tree as a map from id to node, with the shape held twice: each node names its
 * parent, and the parent, or topLevel_ for a root, lists its children in order. An edit takes
 * mutex_, changes map and lists together, releases the lock and only then calls notify. Helpers
 * ending in Locked expect the caller to hold mutex_ already. The monitor's findings come back with
 * the snapshot they were made from and land only if address, port and kind still match it.
 */
#include "shell/tree/DeviceTreeModel.h"

#include <algorithm>
#include <atomic>

namespace vek {

namespace {

DevNodeId NewNodeId()
{
    // One counter serves every model in the process, so replaceWith can move nodes between models
    // without two ids meeting. It starts at 1 because 0 is kNoDevNode; relaxed order is enough,
    // since only the number's uniqueness matters.
    static std::atomic<DevNodeId> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

bool IsUnitKind(std::uint8_t kind)
{
    return kind != DevNodeRecord::kEndOfList && kind != DevNodeRecord::kFreqPoint;
}

}  // namespace

void DeviceTreeModel::setListener(Listener listener) { listener_ = std::move(listener); }

// Callers must have released mutex_ first: std::mutex is not recursive, so a listener that reads
// the model would otherwise block itself. Another thread may edit the tree before the listener
// runs, so a node reported as Added can already be gone.
void DeviceTreeModel::notify(const TreeChange& change) const
{
    if (listener_)
        listener_(change);
}

std::vector<DevNodeId>& DeviceTreeModel::siblingsLocked(DevNodeId parent)
{
    return parent == kNoDevNode ? topLevel_ : nodes_.at(parent).children;
}

DevNodeId DeviceTreeModel::appendLocked(DevNodeId parent, const DevNodeRecord& record, int image)
{
    if (record.kind == DevNodeRecord::kEndOfList)
        return kNoDevNode;
    // The new node stands one level below its parent and must stay under kMaxDepth: with 64, a
    // parent at depth 62 takes a child at 63, while a parent at 63 is refused.
    if (parent != kNoDevNode && (!nodes_.contains(parent) || depthLocked(parent) + 1 >= kMaxDepth))
        return kNoDevNode;
    const DevNodeId id = NewNodeId();
    Node node;
    node.parent = parent;
    node.record = record;
    // The record's texts are cut to the file's fields here, whatever the caller built.
    node.record.setName(record.name);
    node.record.setIp(record.ip);
    // The stored count stays 0; preorderRecords fills it from the children list, so it cannot go
    // stale as nodes come and go.
    node.record.childCount = 0;
    node.image = image;
    nodes_.emplace(id, std::move(node));
    siblingsLocked(parent).push_back(id);
    return id;
}

DevNodeId DeviceTreeModel::append(DevNodeId parent, const DevNodeRecord& record, int image)
{
    DevNodeId id;
    {
        std::lock_guard lock(mutex_);
        id = appendLocked(parent, record, image);
    }
    if (id != kNoDevNode)
        notify({TreeChange::Type::Added, id});
    return id;
}

DevNodeId DeviceTreeModel::addFreqPoint(const std::string& name)
{
    return append(kNoDevNode, DevNodeRecord::FreqPoint(name), kImageFreqPoint);
}

// Counts the steps up the parent links: a unit under a unit under a frequency point gives 2. An
// unknown id gives 0, just like a top-level node, so appendLocked checks that the parent exists
// before asking.
std::size_t DeviceTreeModel::depthLocked(DevNodeId id) const
{
    std::size_t depth = 0;
    for (auto it = nodes_.find(id); it != nodes_.end() && it->second.parent != kNoDevNode;
         it = nodes_.find(it->second.parent))
        ++depth;
    return depth;
}

std::size_t DeviceTreeModel::depth(DevNodeId id) const
{
    std::lock_guard lock(mutex_);
    return depthLocked(id);
}

DeviceTreeModel::AddResult DeviceTreeModel::addUnit(DevNodeId parent, std::uint8_t kind,
                                                    const std::string& name,
                                                    const std::string& ip, std::int32_t port)
{
    if (kind == kRefusedUnitType)
        return {TreeEditResult::RefusedType, kNoDevNode};
    if (!IsUnitKind(kind))
        return {TreeEditResult::InvalidKind, kNoDevNode};
    AddResult result;
    {
        std::lock_guard lock(mutex_);
        // kNoDevNode is not a key in the map, so a unit cannot be put at the top level here, as it
        // can through append.
        if (!nodes_.contains(parent))
            return {TreeEditResult::NoSuchNode, kNoDevNode};
        result.id = appendLocked(parent, DevNodeRecord::Unit(kind, name, ip, port), kImageOffline);
        // Kind and parent were checked above, so the depth limit is the reason left for a refusal.
        if (result.id == kNoDevNode)
            return {TreeEditResult::TooDeep, kNoDevNode};
    }
    notify({TreeChange::Type::Added, result.id});
    return result;
}

TreeEditResult DeviceTreeModel::renameFreqPoint(DevNodeId id, const std::string& name)
{
    {
        std::lock_guard lock(mutex_);
        const auto it = nodes_.find(id);
        if (it == nodes_.end())
            return TreeEditResult::NoSuchNode;
        if (!it->second.record.isFreqPoint())
            return TreeEditResult::InvalidKind;
        it->second.record.setName(name);
    }
    notify({TreeChange::Type::Changed, id});
    return TreeEditResult::Done;
}

TreeEditResult DeviceTreeModel::editUnit(DevNodeId id, std::uint8_t kind, const std::string& name,
                                         const std::string& ip, std::int32_t port)
{
    if (!IsUnitKind(kind))
        return TreeEditResult::InvalidKind;
    {
        std::lock_guard lock(mutex_);
        const auto it = nodes_.find(id);
        if (it == nodes_.end())
            return TreeEditResult::NoSuchNode;
        if (it->second.record.isFreqPoint())
            return TreeEditResult::InvalidKind;
        // Replaces the whole record but leaves image, parent and children alone. A new address,
        // port or kind makes earlier snapshots fail standsAsLocked, so a finding about the old
        // unit is dropped; a new name alone does not.
        it->second.record = DevNodeRecord::Unit(kind, name, ip, port);
    }
    notify({TreeChange::Type::Changed, id});
    return TreeEditResult::Done;
}

DevNodeId DeviceTreeModel::remove(DevNodeId id)
{
    DevNodeId next = kNoDevNode;
    {
        std::lock_guard lock(mutex_);
        const auto it = nodes_.find(id);
        if (it == nodes_.end())
            return kNoDevNode;
        std::vector<DevNodeId>& siblings = siblingsLocked(it->second.parent);
        const auto pos = std::find(siblings.begin(), siblings.end(), id);
        // The neighbour is chosen before the erase, while the position still means something: from
        // 4, 7, 9, removing 7 gives 9, removing 9 gives 7, and removing an only child gives
        // kNoDevNode, not the parent.
        if (pos + 1 != siblings.end())
            next = *(pos + 1);
        else if (pos != siblings.begin())
            next = *(pos - 1);
        bool selectionGoes = selected_ == id;
        // The whole subtree goes: a unit may hold units.
        std::vector<DevNodeId> doomed = it->second.children;
        siblings.erase(pos);
        // Erasing a node destroys its children list, which is why the list was copied to doomed
        // first; the loop below does the same for each descendant.
        nodes_.erase(it);
        while (!doomed.empty()) {
            const DevNodeId child = doomed.back();
            doomed.pop_back();
            const auto c = nodes_.find(child);
            if (c == nodes_.end())
                continue;
            selectionGoes = selectionGoes || selected_ == child;
            doomed.insert(doomed.end(), c->second.children.begin(), c->second.children.end());
            nodes_.erase(c);
        }
        if (selectionGoes)
            selected_ = next;
    }
    notify({TreeChange::Type::Removed, id});
    return next;
}

void DeviceTreeModel::clear()
{
    {
        std::lock_guard lock(mutex_);
        nodes_.clear();
        topLevel_.clear();
        selected_ = kNoDevNode;
    }
    notify({TreeChange::Type::Reset, kNoDevNode});
}

void DeviceTreeModel::replaceWith(DeviceTreeModel& other)
{
    if (&other == this)
        return;
    {
        // scoped_lock takes both mutexes without deadlock even if two threads replace in opposite
        // directions. The test above is needed because one mutex cannot be locked twice by the
        // same thread.
        std::scoped_lock lock(mutex_, other.mutex_);
        nodes_ = std::move(other.nodes_);
        topLevel_ = std::move(other.topLevel_);
        // A moved-from container has unspecified contents, so clear() is what makes other surely
        // empty. The listener of other is not told.
        other.nodes_.clear();
        other.topLevel_.clear();
        other.selected_ = kNoDevNode;
        selected_ = kNoDevNode;
    }
    notify({TreeChange::Type::Reset, kNoDevNode});
}

std::size_t DeviceTreeModel::size() const
{
    std::lock_guard lock(mutex_);
    return nodes_.size();
}

bool DeviceTreeModel::contains(DevNodeId id) const
{
    std::lock_guard lock(mutex_);
    return nodes_.contains(id);
}

DevNodeView DeviceTreeModel::viewOf(DevNodeId id, const Node& node)
{
    return {id, node.parent, node.record, node.image, node.children};
}

std::optional<DevNodeView> DeviceTreeModel::node(DevNodeId id) const
{
    std::lock_guard lock(mutex_);
    const auto it = nodes_.find(id);
    if (it == nodes_.end())
        return std::nullopt;
    return viewOf(id, it->second);
}

std::vector<DevNodeId> DeviceTreeModel::topLevel() const
{
    std::lock_guard lock(mutex_);
    return topLevel_;
}

std::vector<DevNodeId> DeviceTreeModel::children(DevNodeId id) const
{
    std::lock_guard lock(mutex_);
    const auto it = nodes_.find(id);
    return it == nodes_.end() ? std::vector<DevNodeId>{} : it->second.children;
}

std::vector<DevNodeId> DeviceTreeModel::preorderLocked() const
{
    // Any node may hold nodes: a parent, then each child's whole subtree in
    // order. An explicit stack, so a deep tree costs no call depth.
    std::vector<DevNodeId> order;
    order.reserve(nodes_.size());
    // Lists go on the stack reversed so that the first child is popped first. With 1 and 5 on top
    // and 2 and 3 under 1, the stack starts as 5, 1; popping 1 leaves 5, 3, 2, and the order comes
    // out as 1, 2, 3, 5.
    std::vector<DevNodeId> pending(topLevel_.rbegin(), topLevel_.rend());
    while (!pending.empty()) {
        const DevNodeId id = pending.back();
        pending.pop_back();
        order.push_back(id);
        const std::vector<DevNodeId>& kids = nodes_.at(id).children;
        pending.insert(pending.end(), kids.rbegin(), kids.rend());
    }
    return order;
}

std::vector<DevNodeId> DeviceTreeModel::preorder() const
{
    std::lock_guard lock(mutex_);
    return preorderLocked();
}

std::vector<DevNodeRecord> DeviceTreeModel::preorderRecords() const
{
    std::lock_guard lock(mutex_);
    std::vector<DevNodeRecord> records;
    records.reserve(nodes_.size());
    for (DevNodeId id : preorderLocked()) {
        const Node& node = nodes_.at(id);
        records.push_back(node.record);
        records.back().childCount = static_cast<std::int32_t>(node.children.size());
    }
    return records;
}

bool DeviceTreeModel::select(DevNodeId id)
{
    std::lock_guard lock(mutex_);
    if (!nodes_.contains(id))
        return false;
    selected_ = id;
    return true;
}

void DeviceTreeModel::clearSelection()
{
    std::lock_guard lock(mutex_);
    selected_ = kNoDevNode;
}

DevNodeId DeviceTreeModel::selected() const
{
    std::lock_guard lock(mutex_);
    return selected_;
}

std::optional<DevNodeView> DeviceTreeModel::selectedNode() const
{
    std::lock_guard lock(mutex_);
    // Id and node are read under one lock; selected() followed by node() could have an edit fall
    // between. With nothing selected the lookup simply fails and gives nullopt.
    const auto it = nodes_.find(selected_);
    if (it == nodes_.end())
        return std::nullopt;
    return viewOf(selected_, it->second);
}

DevNodeSnapshot DeviceTreeModel::snapshotOf(DevNodeId id, const Node& node)
{
    return {id, node.record.kind, node.record.ip, node.record.port, node.image};
}

std::vector<DevNodeSnapshot> DeviceTreeModel::snapshot() const
{
    std::lock_guard lock(mutex_);
    std::vector<DevNodeSnapshot> out;
    out.reserve(nodes_.size());
    for (DevNodeId id : preorderLocked())
        out.push_back(snapshotOf(id, nodes_.at(id)));
    return out;
}

// Builds the whole order for one index, and the index counts in the tree as it is at this call.
// Nodes added or removed between two calls shift the positions, so a walk by index can skip or
// repeat a node.
std::optional<DevNodeSnapshot> DeviceTreeModel::snapshotAt(std::size_t index) const
{
    std::lock_guard lock(mutex_);
    const std::vector<DevNodeId> order = preorderLocked();
    if (index >= order.size())
        return std::nullopt;
    return snapshotOf(order[index], nodes_.at(order[index]));
}

// Kind and image are judged separately: a frequency point ignores the kind but still takes the
// image. The result is true only when a value really differs, so a repeated finding does not wake
// the listener.
bool DeviceTreeModel::applyLocked(Node& node, const DevNodeUpdate& update)
{
    bool changed = false;
    if (update.kind && !node.record.isFreqPoint() && IsUnitKind(*update.kind) && node.record.kind != *update.kind) {
        node.record.kind = *update.kind;
        changed = true;
    }
    if (update.image && node.image != *update.image) {
        node.image = *update.image;
        changed = true;
    }
    return changed;
}

bool DeviceTreeModel::applyIfPresent(DevNodeId id, const DevNodeUpdate& update)
{
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        const auto it = nodes_.find(id);
        if (it == nodes_.end())
            return false;
        changed = applyLocked(it->second, update);
    }
    if (changed)
        notify({TreeChange::Type::Changed, id});
    return true;
}

bool DeviceTreeModel::standsAsLocked(const Node& node, const DevNodeSnapshot& asked)
{
    return node.record.ip == asked.ip && node.record.port == asked.port && node.record.kind == asked.kind;
}

bool DeviceTreeModel::standsAs(const DevNodeSnapshot& asked) const
{
    std::lock_guard lock(mutex_);
    const auto it = nodes_.find(asked.id);
    return it != nodes_.end() && standsAsLocked(it->second, asked);
}

std::optional<DevNodeSnapshot> DeviceTreeModel::applyIfStandsAs(const DevNodeSnapshot& asked,
                                                                const DevNodeUpdate& update)
{
    bool changed = false;
    DevNodeSnapshot now;
    {
        std::lock_guard lock(mutex_);
        const auto it = nodes_.find(asked.id);
        if (it == nodes_.end() || !standsAsLocked(it->second, asked))
            return std::nullopt;
        changed = applyLocked(it->second, update);
        // Read under the same lock as the update. A caller that goes on needs this copy: if asked
        // had kind 1 and the update sets 9, asked no longer matches the node, but the returned
        // snapshot does.
        now = snapshotOf(asked.id, it->second);
    }
    if (changed)
        notify({TreeChange::Type::Changed, asked.id});
    return now;
}

}  // namespace vek
