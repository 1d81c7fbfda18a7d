// Runs every file of the given corpus folders (or the given files) through
// one fuzz target's entry function once, so that a corpus is a regression
// test without libFuzzer: `fuzz_replay <target> <folder or file>...`. All
// targets share this one program, which is linked once. A broken rule aborts;
// an unknown target or an empty corpus is a failure too, since a missing
// folder would otherwise pass unnoticed.
#include "ReplayTargets.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

namespace {

std::vector<std::filesystem::path> ReplayInputsOf(const std::filesystem::path& path)
{
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(path)) {
        for (const auto& entry : std::filesystem::directory_iterator(path))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
    } else if (std::filesystem::is_regular_file(path)) {
        files.push_back(path);
    }
    return files;
}

vek::fuzz::FuzzEntry ReplayEntryNamed(std::string_view name)
{
    for (const vek::fuzz::ReplayTarget& target : vek::fuzz::ReplayTargets())
        if (target.name == name)
            return target.entry;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <target> <corpus folder or file>...\n", argv[0]);
        return 2;
    }
    const vek::fuzz::FuzzEntry entry = ReplayEntryNamed(argv[1]);
    if (!entry) {
        std::fprintf(stderr, "no fuzz target named \"%s\"\n", argv[1]);
        return 2;
    }
    std::size_t replayed = 0;
    for (int i = 2; i < argc; ++i) {
        for (const auto& file : ReplayInputsOf(argv[i])) {
            std::ifstream in(file, std::ios::binary);
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                                  std::istreambuf_iterator<char>()};
            std::fprintf(stderr, "replay %s (%zu bytes)\n", file.c_str(), bytes.size());
            // A copy of exactly the file's size, so a read past the end is
            // caught by the sanitizers when they are on.
            const std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[bytes.size()]);
            std::copy(bytes.begin(), bytes.end(), data.get());
            entry(data.get(), bytes.size());
            ++replayed;
        }
    }
    std::fprintf(stderr, "%zu inputs replayed\n", replayed);
    return replayed > 0 ? 0 : 1;
}
