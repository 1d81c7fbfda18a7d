// Two copies of the program that reach one operator file (or one registry
// block) under two different names: each copy's save still looks at what the
// other wrote, however their saves fall together.
#include "ShellFiles.h"

#include "core/AtomicFile.h"
#include "core/FileLock.h"
#include "platform/SettingsStore.h"
#include "shell/app/OperatorFiles.h"
#include "shell/settings/MainSettings.h"
#include "shell/settings/SettingsBlock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <latch>
#include <thread>
#include <optional>
#include <string>

using namespace vek;
using namespace vek::test;

namespace operator_files_lock_scope {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The other copy tries its save at a given moment of this copy's save: when
// the lock this copy holds keeps it out it saves once this one is done, as a
// copy waiting on the lock would.
struct OtherCopy {
    std::string lockedName;  // the name the other copy takes its lock for
    std::function<SaveOutcome()> save;
    std::optional<SaveOutcome> outcome;

    void tryNow()
    {
        if (outcome)
            return;
        if (std::optional<FileLock> probe = FileLock::Take(lockedName, std::chrono::milliseconds(0))) {
            probe.reset();
            outcome = save();
        }
    }
    void afterwards()
    {
        if (!outcome)
            outcome = save();
    }
};

// A registry store that lets the other copy in just before this copy writes
// its block.
class StoreWithAMoment : public RegistryStore {
public:
    explicit StoreWithAMoment(const QString& ini) : inner_(ini) {}
    std::function<void()> beforeBlockWrite;

    std::optional<int> readInt(const std::string& g, const std::string& n) override { return inner_.readInt(g, n); }
    void writeInt(const std::string& g, const std::string& n, int v) override { inner_.writeInt(g, n, v); }
    std::optional<Bytes> readBinary(const std::string& g, const std::string& n) override
    {
        return inner_.readBinary(g, n);
    }
    void writeBinary(const std::string& g, const std::string& n, const Bytes& v) override
    {
        if (n == kSettingsBlockValue && beforeBlockWrite)
            std::exchange(beforeBlockWrite, nullptr)();
        inner_.writeBinary(g, n, v);
    }
    bool sync() override { return inner_.sync(); }
    std::string fileName() const override { return inner_.fileName(); }

private:
    QtSettingsStore inner_;
};

Bytes Block(const std::string& title)
{
    SettingsBlock b;
    b.setTitle(title);
    const auto image = b.encode();
    return Bytes(image.begin(), image.end());
}

}  // namespace

// One copy reaches the file through a link in its own folder, the other under
// the file's own name in the folder the link points into (or both under one
// name). Both save at the same moment, many times: whichever copy is told
// its save landed has its bytes in the file.
TEST(OperatorFiles, ALinkAndTheFileItNamesAreLockedAsOneFile)
{
    constexpr int kRounds = 20;
    const char* const names[] = {"InfoTree.bin", "Info1.bin", "Info.bin"};
    for (const char* name : names) {
        for (const bool throughALink : {false, true}) {
            SCOPED_TRACE(std::string(name) + (throughALink ? ", one copy through a link" : ", one name"));
            int lost = 0;
            for (int round = 0; round < kRounds; ++round) {
                QTemporaryDir mine;
                QTemporaryDir shared;
                const QString real = shared.filePath(name);
                WriteAll(real, Text("as both copies read it"));
                QString myName = real;
                if (throughALink) {
                    myName = mine.filePath(name);
                    ASSERT_TRUE(QFile::link(real, myName));
                }
                FileSinceRead copies[] = {FileSinceRead(myName, 1024), FileSinceRead(real, 1024)};
                copies[0].noteRead(ReadFileHead(myName, 1024));
                copies[1].noteRead(ReadFileHead(real, 1024));
                const Bytes edits[] = {Text("the first copy's edit"), Text("the second copy's edit, longer")};
                SaveOutcome saved[2] = {SaveOutcome::NotWritten, SaveOutcome::NotWritten};
                std::latch go(2);
                std::thread other([&] {
                    go.arrive_and_wait();
                    saved[1] = copies[1].save(edits[1]);
                });
                go.arrive_and_wait();
                saved[0] = copies[0].save(edits[0]);
                other.join();
                const Bytes kept = ReadAll(real);
                for (int i = 0; i < 2; ++i)
                    if (saved[i] == SaveOutcome::Saved && kept != edits[i])
                        ++lost;
            }
            EXPECT_EQ(lost, 0) << "saves told as saved and missing from the file, in " << kRounds << " rounds";
        }
    }
}

// The settings block kept in the registry, which is the user's and not the
// folder's: two copies started in two folders (or one) close at the same
// moment. Only one is told its title was saved, and that title is the one kept.
TEST(OperatorFiles, TwoCopiesInTwoFoldersClosingAtOnceKeepTheRegistryBlockTheyWereToldOf)
{
    for (const bool twoFolders : {false, true}) {
        SCOPED_TRACE(twoFolders ? "two folders" : "one folder");
        QTemporaryDir registry;
        QTemporaryDir folderA;
        QTemporaryDir folderB;
        const QString ini = registry.filePath("registry.ini");
        {
            QtSettingsStore store(ini);
            store.writeInt("", kIsRegistrySaveValue, 1);
            store.writeBinary("", kSettingsBlockValue, Block("Head End"));
            ASSERT_TRUE(store.sync());
        }
        const QString otherFolder = twoFolders ? folderB.path() : folderA.path();
        StoreWithAMoment storeA(ini);
        QtSettingsStore storeB(ini);
        MainSettings a(folderA.path(), &storeA);
        MainSettings b(otherFolder, &storeB);
        a.load();
        b.load();
        a.applyOptions("First", "/logo/first", true);
        b.applyOptions("Second", "/logo/second", true);

        // The registry's block is locked beside the file the registry is kept in.
        OtherCopy other{RegistryBlockLockedName(storeB.fileName()), [&] { return b.saveAtClose(); }, {}};
        storeA.beforeBlockWrite = [&] { other.tryNow(); };
        const SaveOutcome firstSaved = a.saveAtClose();
        other.afterwards();

        QtSettingsStore look(ini);
        const SettingsBlock kept = SettingsBlock::decode(look.readBinary("", kSettingsBlockValue).value_or(Bytes{}));
        const int toldSaved = (firstSaved == SaveOutcome::Saved) + (*other.outcome == SaveOutcome::Saved);
        EXPECT_EQ(toldSaved, 1) << "first " << int(firstSaved) << ", second " << int(*other.outcome);
        if (firstSaved == SaveOutcome::Saved) {
            EXPECT_EQ(kept.title, "First");
        }
        if (*other.outcome == SaveOutcome::Saved) {
            EXPECT_EQ(kept.title, "Second") << "the second copy was told Saved and its title is gone";
        }
    }
}

}  // namespace operator_files_lock_scope
