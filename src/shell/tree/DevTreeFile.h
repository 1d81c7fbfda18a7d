#pragma once
// The device tree's file "InfoTree.bin" and the tree built from the settings
// block's old device list.
//
//   offset  size       content
//   0       37         "BBAF5C7F_F958_4B02_94A9_EE20D568F505" and a NUL
//   37      4          u32 version, 1 (any value is accepted on reading)
//   41      284 x n    the records of all nodes in pre-order, each node's
//                      record followed by its children's subtrees
//   ...     284        an end record of zeros
//
// The file is read from and written to the same folder, the current folder by
// default, so that what the operator edits is what the next start reads.
#include "core/ByteCursor.h"
#include "shell/app/OperatorFiles.h"
#include "shell/tree/DeviceTreeModel.h"
#include "shell/settings/SettingsBlock.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace vek {

inline constexpr const char* kDevTreeMagic = "BBAF5C7F_F958_4B02_94A9_EE20D568F505";
inline constexpr std::size_t kDevTreeMagicField = 37;
inline constexpr std::uint32_t kDevTreeVersion = 1;
inline constexpr const char* kDevTreeFileName = "InfoTree.bin";

enum class DevTreeLoad {
    Loaded,             // the tree holds the file's nodes (those read completely)
    NotOpened,          // no file: the tree is unchanged
    WrongMagic,         // not a tree file: the tree is unchanged
    BuiltFromSettings,  // no tree file at start-up: built from the old device list
};

// The file's bytes for the whole tree; every child count is taken from the tree.
std::vector<std::uint8_t> EncodeDevTree(const DeviceTreeModel& tree);

// Replaces the tree with the file image's nodes. A file that ends early keeps
// the nodes read completely. Every node keeps its place in the file's nesting,
// down to the model's deepest level; deeper records join the deepest level.
// Child counts are bounded by the records the image still holds.
// whole (when given) tells whether the tree now holds the file as it was: it
// is false when the file ended early, a child count did not fit it, a record
// was dropped or moved to another level, or bytes follow the end record. A
// save would then lose what the tree does not hold.
DevTreeLoad DecodeDevTree(std::span<const std::uint8_t> file, DeviceTreeModel& tree,
                          bool* whole = nullptr);

// Reads count subtrees below parent (a node of tree). False when the input
// ended before all of them were read; the nodes read completely stay.
// whole (when given) is cleared when a record was dropped or moved, or a
// child count did not fit the input.
bool LoadDevTreeChildren(DeviceTreeModel& tree, DevNodeId parent, ByteReader& in,
                         std::int64_t count, bool* whole = nullptr);

QString DevTreeFilePath(const QString& folder = QString());
// The tree file of folder, for saves that keep what another writer put there.
FileSinceRead DevTreeFileSinceRead(const QString& folder);
// Writes the tree to the file through a temporary file; false when it could not.
bool SaveDevTree(const DeviceTreeModel& tree, const QString& path);
// seen (when given) notes what was read.
DevTreeLoad LoadDevTree(DeviceTreeModel& tree, const QString& path, bool* whole = nullptr,
                        FileSinceRead* seen = nullptr);

// Replaces the tree with the old device list of the settings block:
// frequency points at the top level, each unit under the last frequency point
// before it (the top level when there is none yet). Entries of kind 0 are
// skipped: such a unit could never be probed and would end the tree file.
void BuildDevTreeFromSettings(const SettingsBlock& block, DeviceTreeModel& tree);

// Start-up: the tree file of folder when it exists, else the settings block's
// list. A tree file of another kind leaves the tree empty; one that ends early
// keeps the nodes read completely. A file that could not be read whole, and
// anything under the name that is no file, is moved aside untouched, so that
// no save of the tree replaces it; unread (when given) tells where it went.
// seen (when given) notes what lies under the file's name after the load.
DevTreeLoad LoadOrBuildDevTree(DeviceTreeModel& tree, const QString& folder,
                               const SettingsBlock& block, UnreadFile* unread = nullptr,
                               FileSinceRead* seen = nullptr);

}  // namespace vek
