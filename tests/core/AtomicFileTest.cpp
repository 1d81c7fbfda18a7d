// Whole-file reads and replacing writes take regular files only: whatever
// else lies under the name (a folder, a pipe, a device) is never opened, never
// waited on and never replaced, and a file over the limit is not read.
#include "core/AtomicFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace vek;

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "vek-atomic-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path_); }
    std::string operator/(const char* name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(AtomicFile, ReadsOnlyAWholeRegularFileWithinItsLimit)
{
    TempFolder dir;
    Write(dir / "file", "abc");
    Write(dir / "empty", "");
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink(dir / "file", dir / "link");
    struct Case {
        std::string path;
        std::size_t limit;
        FileRead result;
        Bytes bytes;
    };
    const Case cases[] = {
        {dir / "file", 3, FileRead::Read, {'a', 'b', 'c'}},
        {dir / "link", 3, FileRead::Read, {'a', 'b', 'c'}},
        {dir / "empty", 0, FileRead::Read, {}},
        {dir / "file", 2, FileRead::TooLarge, {9}},
        {dir / "missing", 3, FileRead::Missing, {9}},
        {(dir / "file") + "/below", 3, FileRead::Missing, {9}},
        {dir / "folder", 3, FileRead::NotAFile, {9}},
        {dir / "pipe", 3, FileRead::NotAFile, {9}},  // never opened: an open would wait for a writer
        {"/dev/zero", 3, FileRead::NotAFile, {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Bytes out{9};
        EXPECT_EQ(ReadRegularFile(c.path, c.limit, out), c.result);
        EXPECT_EQ(out, c.bytes) << "left as it was unless read";
    }
}

TEST(AtomicFile, ReplacesOnlyARegularFileOrNothing)
{
    TempFolder dir;
    Write(dir / "file", "old");
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const Bytes bytes{'n', 'e', 'w'};
    struct Case {
        std::string path;
        bool written;
    };
    const Case cases[] = {
        {dir / "file", true},
        {dir / "fresh", true},
        {dir / "folder", false},
        {dir / "pipe", false},
        {(dir / "file") + "/below", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(WriteFileReplacing(c.path, bytes.data(), bytes.size()), c.written);
        if (c.written) {
            EXPECT_EQ(Read(c.path), "new");
        }
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
    EXPECT_EQ(fs::directory_iterator(dir / "folder"), fs::directory_iterator()) << "nothing was put into the folder";
}

// A symbolic link at the name: the file it names (through any chain of links)
// is replaced in its own folder and the link stays; a link to nothing, or a
// loop of links, is refused and left as it was.
TEST(AtomicFile, ReplacesTheFileALinkNames)
{
    TempFolder dir;
    fs::create_directory(dir / "real");
    Write(dir / "real/file", "old");
    fs::create_symlink(dir / "real/file", dir / "link");
    fs::create_symlink("real/file", dir / "relative");
    fs::create_symlink(dir / "link", dir / "chain");
    fs::create_symlink(dir / "real/gone", dir / "dangling");
    fs::create_symlink(dir / "loop", dir / "loop");
    const Bytes bytes{'n', 'e', 'w'};
    struct Case {
        const char* name;
        bool written;
    };
    const Case cases[] = {
        {"real/file", true}, {"link", true}, {"relative", true}, {"chain", true}, {"dangling", false}, {"loop", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(dir / "real/file", "old");
        EXPECT_EQ(WriteFileReplacing(dir / c.name, bytes.data(), bytes.size()), c.written);
        EXPECT_EQ(Read(dir / "real/file"), c.written ? "new" : "old");
    }
    for (const char* link : {"link", "relative", "chain", "dangling", "loop"})
        EXPECT_TRUE(fs::is_symlink(dir / link)) << link << " was replaced";
    EXPECT_FALSE(fs::exists(dir / "real/gone"));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "real"))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"file"}) << "a temporary file was left behind";
}
