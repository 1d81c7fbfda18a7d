// A save over a file read at start: what another writer put there since is
// kept.
#include "ShellFiles.h"
#include "shell/app/OperatorFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace vek;
using namespace vek::test;

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(FileSinceRead, ASaveKeepsAnotherWritersFile)
{
    const Bytes read{1, 2, 3, 4};
    const Bytes ours{1, 2, 3, 9};
    struct Case {
        const char* what;
        std::optional<Bytes> since;  // what another writer left there after the read
        SaveOutcome first;
        Bytes after;
    };
    const Case cases[] = {
        {"untouched since the read", std::nullopt, SaveOutcome::Saved, ours},
        {"another's change of the same size", Bytes{7, 7, 7, 7}, SaveOutcome::ChangedSinceRead, {7, 7, 7, 7}},
        {"another's change of another size", Bytes{7}, SaveOutcome::ChangedSinceRead, {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("f.bin");
        WriteAll(path, read);
        FileSinceRead file(path, 64);
        file.noteRead(ReadFileHead(path, 65));
        if (c.since)
            WriteAll(path, *c.since);
        EXPECT_EQ(file.save(ours), c.first);
        EXPECT_EQ(ReadAll(path), c.after);
        EXPECT_EQ(FilesIn(dir.path()), QStringList{"f.bin"});
        // A save after one that landed, or after the file held its bytes, lands too.
        if (c.first == SaveOutcome::Saved) {
            const Bytes next{5, 5};
            EXPECT_EQ(file.save(next), SaveOutcome::Saved);
            EXPECT_EQ(ReadAll(path), next);
        }
    }
}

// Two copies on one folder that save the same bytes (both close with the same
// settings block) lose nothing of each other: the second is not refused and
// told "changed by another program", nor is every later save of it.
TEST(FileSinceRead, AFileAnotherCopyLeftHoldingTheSameBytesCountsAsSaved)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f.bin");
    WriteAll(path, {1, 2, 3, 4});
    FileSinceRead file(path, 64);
    file.noteRead(ReadFileHead(path, 65));
    WriteAll(path, {1, 2, 3, 9});
    EXPECT_EQ(file.save(Bytes{1, 2, 3, 9}), SaveOutcome::Saved);
    EXPECT_EQ(file.save(Bytes{5, 5}), SaveOutcome::Saved);
    EXPECT_EQ(ReadAll(path), (Bytes{5, 5}));
}

}  // namespace
