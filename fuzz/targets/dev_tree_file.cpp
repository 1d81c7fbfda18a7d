// The device tree file "InfoTree.bin". Rules: a file of another kind leaves
// the tree as it was; a file read gives at most one node per whole record
// it holds, every node reachable from the top in order, no end record kept
// as a node, and nesting (any node may hold nodes) no deeper than the model's
// bound; the tree written back reads as the same tree. A file called whole
// holds nothing the tree does not.
#include "FuzzSupport.h"
#include "shell/tree/DevTreeFile.h"

#include <cstring>

using namespace vek;

namespace {

constexpr std::size_t kHeadSize = kDevTreeMagicField + 4;
constexpr std::size_t kRecordSize = 284;

void CheckShape(const DeviceTreeModel& tree)
{
    const std::vector<DevNodeId> order = tree.preorder();
    FUZZ_CHECK(order.size() == tree.size());
    for (DevNodeId id : order) {
        const auto node = tree.node(id);
        FUZZ_CHECK(node.has_value());
        FUZZ_CHECK(node->record.kind != DevNodeRecord::kEndOfList);
        FUZZ_CHECK(tree.depth(id) < DeviceTreeModel::kMaxDepth);
        for (DevNodeId child : node->children) {
            const auto c = tree.node(child);
            FUZZ_CHECK(c && c->parent == id);
        }
    }
}

}  // namespace

VEK_FUZZ_TARGET(data, size)
{
    // Most inputs would stop at the magic; a selector byte lets the rest
    // stand behind a good one.
    fuzz::FuzzInput in(data, size);
    const bool withMagic = in.u8() & 1;
    const auto body = in.rest();
    std::vector<std::uint8_t> file;
    if (withMagic) {
        file.resize(kDevTreeMagicField);
        std::memcpy(file.data(), kDevTreeMagic, std::strlen(kDevTreeMagic));
    }
    file.insert(file.end(), body.begin(), body.end());

    DeviceTreeModel tree;
    tree.addFreqPoint("kept");
    const std::vector<std::uint8_t> before = EncodeDevTree(tree);
    bool whole = true;
    const DevTreeLoad load = DecodeDevTree(file, tree, &whole);
    if (load != DevTreeLoad::Loaded) {
        FUZZ_CHECK(!whole);
        FUZZ_CHECK(EncodeDevTree(tree) == before);
        return 0;
    }
    const std::size_t records = file.size() >= kHeadSize ? (file.size() - kHeadSize) / kRecordSize : 0;
    FUZZ_CHECK(tree.size() <= records);
    CheckShape(tree);
    // A file read whole is every node's record and the end record, nothing more.
    if (whole)
        FUZZ_CHECK(file.size() == kHeadSize + (tree.size() + 1) * kRecordSize);

    const std::vector<std::uint8_t> written = EncodeDevTree(tree);
    DeviceTreeModel back;
    FUZZ_CHECK(DecodeDevTree(written, back) == DevTreeLoad::Loaded);
    FUZZ_CHECK(back.size() == tree.size());
    FUZZ_CHECK(EncodeDevTree(back) == written);
    return 0;
}
