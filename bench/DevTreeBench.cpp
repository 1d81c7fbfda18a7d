// The device tree file over 10,000 nodes (100 frequency points of 99 units):
// reading it, writing it, and both, as after every edit of the tree.
#include "shell/tree/DevTreeFile.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

constexpr int kFreqPoints = 100;
constexpr int kUnitsPerPoint = 99;

void FillTree(vek::DeviceTreeModel& tree)
{
    for (int f = 0; f < kFreqPoints; ++f) {
        const vek::DevNodeId point = tree.addFreqPoint("Freq point " + std::to_string(f + 1));
        for (int u = 0; u < kUnitsPerPoint; ++u) {
            const std::string ip = "10.1." + std::to_string(f) + "." + std::to_string(u + 1);
            tree.addUnit(point, 0x75, "Unit " + std::to_string(u + 1), ip, 9000 + u);
        }
    }
}

// A temporary folder holding the tree file of the 10,000-node tree.
struct TreeFile {
    TreeFile()
    {
        vek::DeviceTreeModel tree;
        FillTree(tree);
        path = vek::DevTreeFilePath(dir.path());
        if (!dir.isValid() || !vek::SaveDevTree(tree, path))
            throw std::runtime_error("cannot write the tree file");
    }
    QTemporaryDir dir;
    QString path;
};

void SetNodes(benchmark::State& state, const vek::DeviceTreeModel& tree)
{
    state.counters["nodes"] = static_cast<double>(tree.size());
}

void BM_LoadDevTree(benchmark::State& state)
{
    TreeFile file;
    vek::DeviceTreeModel tree;
    for (auto _ : state) {
        if (vek::LoadDevTree(tree, file.path) != vek::DevTreeLoad::Loaded)
            state.SkipWithError("tree file not loaded");
    }
    SetNodes(state, tree);
}
BENCHMARK(BM_LoadDevTree)->Unit(benchmark::kMillisecond);

void BM_SaveDevTree(benchmark::State& state)
{
    TreeFile file;
    vek::DeviceTreeModel tree;
    FillTree(tree);
    for (auto _ : state) {
        if (!vek::SaveDevTree(tree, file.path))
            state.SkipWithError("tree file not written");
    }
    SetNodes(state, tree);
}
BENCHMARK(BM_SaveDevTree)->Unit(benchmark::kMillisecond);

// What the program does at start and after an edit; the goal is 20 ms.
void BM_LoadAndSaveDevTree(benchmark::State& state)
{
    TreeFile file;
    vek::DeviceTreeModel tree;
    for (auto _ : state) {
        if (vek::LoadDevTree(tree, file.path) != vek::DevTreeLoad::Loaded ||
            !vek::SaveDevTree(tree, file.path))
            state.SkipWithError("tree file not loaded or written");
    }
    SetNodes(state, tree);
}
BENCHMARK(BM_LoadAndSaveDevTree)->Unit(benchmark::kMillisecond);

}  // namespace
