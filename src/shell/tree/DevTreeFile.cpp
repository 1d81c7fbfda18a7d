#include "shell/tree/DevTreeFile.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace vek {

namespace {

constexpr std::size_t kHeaderSize = kDevTreeMagicField + 4;
// No real installation comes near this; a larger file is read up to here.
constexpr std::size_t kMaxTreeFileBytes = 256u * 1024 * 1024;

void Clear(bool* flag)
{
    if (flag)
        *flag = false;
}

// A file's child count, bounded by the records the input can still hold.
std::int64_t BoundedChildCount(std::int32_t count, const ByteReader& in, bool* whole)
{
    const auto room = static_cast<std::int64_t>(in.remaining() / DevNodeRecord::kSize);
    const std::int64_t bounded = std::clamp<std::int64_t>(count, 0, room);
    if (bounded != count)
        Clear(whole);
    return bounded;
}

int LoadedImage(const DevNodeRecord& record)
{
    return record.isFreqPoint() ? kImageFreqPoint : kImageOffline;
}

// Where a record read below fileParent goes: there, unless fileParent already
// stands at the deepest level; then beside it, so a damaged file's nesting
// loses no record and builds no deeper tree.
DevNodeId HolderFor(const DeviceTreeModel& tree, DevNodeId fileParent)
{
    if (fileParent == kNoDevNode || tree.depth(fileParent) + 1 < DeviceTreeModel::kMaxDepth)
        return fileParent;
    const auto parent = tree.node(fileParent);
    return parent ? parent->parent : kNoDevNode;
}

}  // namespace

std::vector<std::uint8_t> EncodeDevTree(const DeviceTreeModel& tree)
{
    const std::vector<DevNodeRecord> records = tree.preorderRecords();
    std::vector<std::uint8_t> file(kHeaderSize + (records.size() + 1) * DevNodeRecord::kSize);
    ByteWriter out(file);
    out.fixedText(kDevTreeMagic, kDevTreeMagicField);
    out.u32le(kDevTreeVersion);
    for (const DevNodeRecord& r : records)
        r.encode(out);
    out.fill(0, DevNodeRecord::kSize);  // end record
    return file;
}

bool LoadDevTreeChildren(DeviceTreeModel& tree, DevNodeId parent, ByteReader& in,
                         std::int64_t count, bool* whole)
{
    // Walked with an explicit stack: the file's nesting may be as deep as the
    // file is long.
    struct Pending {
        DevNodeId fileParent;
        std::int64_t remaining;
    };
    std::vector<Pending> stack{{parent, count}};
    while (!stack.empty()) {
        if (stack.back().remaining <= 0) {
            stack.pop_back();
            continue;
        }
        if (!in.has(DevNodeRecord::kSize))
            return false;
        --stack.back().remaining;
        const DevNodeRecord record = DevNodeRecord::decode(in);
        const DevNodeId holder = HolderFor(tree, stack.back().fileParent);
        const DevNodeId id = tree.append(holder, record, LoadedImage(record));
        if (holder != stack.back().fileParent || id == kNoDevNode)
            Clear(whole);
        // A refused record (kind 0) still owns its subtree in the file; its
        // children go where its own parent's would.
        const DevNodeId fileParent = id != kNoDevNode ? id : stack.back().fileParent;
        const std::int64_t children = BoundedChildCount(record.childCount, in, whole);
        if (children > 0)
            stack.push_back({fileParent, children});
    }
    return true;
}

DevTreeLoad DecodeDevTree(std::span<const std::uint8_t> file, DeviceTreeModel& tree, bool* whole)
{
    ByteReader in(file);
    if (in.fixedText(kDevTreeMagicField) != kDevTreeMagic || !in.ok()) {
        Clear(whole);
        return DevTreeLoad::WrongMagic;
    }
    if (whole)
        *whole = true;
    in.u32le();  // version: any value is accepted
    DeviceTreeModel loaded;
    bool ended = false;  // by the end record, with nothing behind it
    while (in.has(DevNodeRecord::kSize)) {
        const DevNodeRecord record = DevNodeRecord::decode(in);
        if (record.kind == DevNodeRecord::kEndOfList) {
            ended = in.remaining() == 0;
            break;
        }
        // Top-level nodes show the frequency point's image until probed.
        const DevNodeId id = loaded.append(kNoDevNode, record, kImageFreqPoint);
        if (!LoadDevTreeChildren(loaded, id, in, BoundedChildCount(record.childCount, in, whole), whole))
            break;
    }
    if (!ended)
        Clear(whole);
    tree.replaceWith(loaded);
    return DevTreeLoad::Loaded;
}

QString DevTreeFilePath(const QString& folder) { return FileInFolder(folder, kDevTreeFileName); }

FileSinceRead DevTreeFileSinceRead(const QString& folder)
{
    return FileSinceRead(DevTreeFilePath(folder), kMaxTreeFileBytes);
}

bool SaveDevTree(const DeviceTreeModel& tree, const QString& path)
{
    return ReplaceFile(path, EncodeDevTree(tree));
}

DevTreeLoad LoadDevTree(DeviceTreeModel& tree, const QString& path, bool* whole, FileSinceRead* seen)
{
    // One byte beyond the limit shows a file too long to be read whole.
    const FileHead file = ReadFileHead(path, kMaxTreeFileBytes + 1);
    if (seen)
        seen->noteRead(file);
    if (file.state != FileHeadState::Read) {
        Clear(whole);
        return DevTreeLoad::NotOpened;
    }
    const std::span<const std::uint8_t> head(file.bytes.data(), std::min(file.bytes.size(), kMaxTreeFileBytes));
    const DevTreeLoad load = DecodeDevTree(head, tree, whole);
    if (file.bytes.size() > kMaxTreeFileBytes)
        Clear(whole);
    return load;
}

void BuildDevTreeFromSettings(const SettingsBlock& block, DeviceTreeModel& tree)
{
    DeviceTreeModel built;
    DevNodeId freqPoint = kNoDevNode;
    for (const LegacyDevice& d : LegacyDeviceList(block)) {
        if (d.kind == DevNodeRecord::kFreqPoint) {
            freqPoint = built.addFreqPoint(d.name);
        } else if (d.kind != DevNodeRecord::kEndOfList) {
            built.append(freqPoint, DevNodeRecord::Unit(d.kind, d.name, d.ip, d.port),
                         kImageOffline);
        }
    }
    tree.replaceWith(built);
}

DevTreeLoad LoadOrBuildDevTree(DeviceTreeModel& tree, const QString& folder,
                               const SettingsBlock& block, UnreadFile* unread, FileSinceRead* seen)
{
    const QString path = DevTreeFilePath(folder);
    if (!QFileInfo::exists(path)) {
        if (seen)
            seen->noteAbsent();
        BuildDevTreeFromSettings(block, tree);
        return DevTreeLoad::BuiltFromSettings;
    }
    bool whole = false;
    const DevTreeLoad load = LoadDevTree(tree, path, &whole, seen);
    if (whole)
        return load;
    if (seen)
        seen->noteAbsent();
    // The operator's installation list must outlive the empty or partial
    // tree that the next save writes; something that is no file would stop
    // that save.
    const UnreadFile aside = SetUnreadFileAside(path);
    if (unread)
        *unread = aside;
    return load;
}

}  // namespace vek
