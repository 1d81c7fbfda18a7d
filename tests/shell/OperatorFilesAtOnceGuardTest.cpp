// The operator's files (device tree, user table, settings block in its file
// or in the registry) saved by two copies of the program at the same moment,
// and reached through a symbolic link at their name: a save lands whole in
// the file the name stands for, or is refused and its copy hears why; no
// save a copy was told of is lost.
#include "ShellForms.h"

#include "platform/CatalogText.h"
#include "shell/app/AppForms.h"
#include "shell/app/DeviceTypeRegistrations.h"
#include "shell/mainwindow/TForm1.h"
#include "support/qt/DialogScript.h"

#include "platform/SettingsStore.h"
#include "shell/app/OperatorFiles.h"
#include "shell/settings/MainSettings.h"
#include "shell/settings/SettingsBlock.h"
#include "shell/tree/DevTreeFile.h"
#include "shell/tree/DeviceTreeModel.h"
#include "shell/users/SignInSession.h"
#include "shell/users/UserTable.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <thread>

using namespace vek;
using namespace vek::test;

namespace at_once {
namespace {

using Bytes = std::vector<std::uint8_t>;

const char* const kRegistryFile = "registry.ini";

// One copy of the program with one operator file read at its start.
class FileCopy {
public:
    virtual ~FileCopy() = default;
    // The copy's operator makes a change that marks the file.
    virtual void change(const std::string& mark) = 0;
    virtual SaveOutcome save() = 0;
};

class TreeCopy : public FileCopy {
public:
    explicit TreeCopy(const QString& folder) : file_(DevTreeFileSinceRead(folder))
    {
        LoadOrBuildDevTree(tree_, folder, SettingsBlock{}, nullptr, &file_);
    }
    void change(const std::string& mark) override { tree_.addFreqPoint(mark); }
    SaveOutcome save() override { return file_.save(EncodeDevTree(tree_)); }

private:
    DeviceTreeModel tree_;
    FileSinceRead file_;
};

class UsersCopy : public FileCopy {
public:
    explicit UsersCopy(const QString& folder) : session_(folder) { session_.load(); }
    void change(const std::string& mark) override
    {
        UserTable& t = session_.mutableTable();
        t.names.at(t.count).assign(mark);
        t.passwords.at(t.count).assign("pw");
        ++t.count;
    }
    SaveOutcome save() override { return session_.save(); }

private:
    SignInSession session_;
};

// The settings block: in "Info.bin", or in the registry (an INI file in the
// folder that both copies keep their registry in).
class SettingsCopy : public FileCopy {
public:
    SettingsCopy(const QString& folder, bool inRegistry)
        : store_(QDir(folder).filePath(kRegistryFile)), settings_(folder, &store_), inRegistry_(inRegistry)
    {
        settings_.load();
    }
    void change(const std::string& mark) override { settings_.applyOptions(mark, "/logo/" + mark, inRegistry_); }
    SaveOutcome save() override { return settings_.saveAtClose(); }

private:
    QtSettingsStore store_;
    MainSettings settings_;
    bool inRegistry_;
};

struct FileKind {
    std::string what;
    const char* name;  // the file under the program's folder
    Bytes sound;       // what it holds at start
    std::function<std::unique_ptr<FileCopy>(const QString& folder)> start;
    // Whether the file's bytes hold the change that mark made.
    std::function<bool(const Bytes& file, const std::string& mark)> holds;
    bool inRegistry = false;
};

Bytes SoundTree()
{
    DeviceTreeModel tree;
    const DevNodeId site = tree.addFreqPoint("Site");
    tree.addUnit(site, 1, "Enc", "10.0.0.1", 1000);
    return EncodeDevTree(tree);
}

Bytes SoundUsers()
{
    UserTable t;
    t.setDefaultUser();
    return UserTableToFile(t);
}

Bytes SoundSettings()
{
    SettingsBlock b;
    b.setTitle("Head End");
    const auto image = b.encode();
    return Bytes(image.begin(), image.end());
}

bool TreeHolds(const Bytes& file, const std::string& mark)
{
    DeviceTreeModel tree;
    DecodeDevTree(file, tree);
    for (const DevNodeRecord& r : tree.preorderRecords())
        if (r.name == mark)
            return true;
    return false;
}

bool UsersHold(const Bytes& file, const std::string& mark)
{
    const UserTable t = UserTableFromFile(file);
    for (std::size_t i = 0; i < t.count && i < UserTable::kMaxUsers; ++i)
        if (t.names[i].text() == mark)
            return true;
    return false;
}

bool BlockHolds(const Bytes& block, const std::string& mark)
{
    const SettingsBlock b = SettingsBlock::decode(block);
    return b.title == mark && b.logoPath == "/logo/" + mark;
}

std::vector<FileKind> Kinds()
{
    return {
        {"the device tree", "InfoTree.bin", SoundTree(),
         [](const QString& f) { return std::make_unique<TreeCopy>(f); }, TreeHolds},
        {"the user table", UserTable::kFileName, SoundUsers(),
         [](const QString& f) { return std::make_unique<UsersCopy>(f); }, UsersHold},
        {"the settings file", kSettingsBlockFile, SoundSettings(),
         [](const QString& f) { return std::make_unique<SettingsCopy>(f, false); }, BlockHolds},
        {"the settings in the registry", kSettingsBlockFile, SoundSettings(),
         [](const QString& f) { return std::make_unique<SettingsCopy>(f, true); }, BlockHolds, true},
    };
}

// The folder of one installation with the kind's sound file (and, for the
// registry, the block kept there).
void PutSound(const FileKind& kind, const QString& folder)
{
    if (!kind.inRegistry) {
        WriteAll(QDir(folder).filePath(kind.name), kind.sound);
        return;
    }
    QtSettingsStore store(QDir(folder).filePath(kRegistryFile));
    store.writeInt("", kIsRegistrySaveValue, 1);
    store.writeBinary("", kSettingsBlockValue, kind.sound);
    ASSERT_TRUE(store.sync());
}

// What the file (or the registry) holds now.
Bytes Kept(const FileKind& kind, const QString& folder)
{
    if (!kind.inRegistry)
        return ReadAll(QDir(folder).filePath(kind.name));
    QtSettingsStore store(QDir(folder).filePath(kRegistryFile));
    return store.readBinary("", kSettingsBlockValue).value_or(Bytes{});
}

bool IsLink(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

// Two copies, each having read the file at its start, save a change of their
// own: one after the other, and at the same moment, many times. The file holds
// every change a copy was told is saved; the other copy is told it was not.
TEST(OperatorFilesGuard, TwoCopiesSavingAtTheSameMomentLoseNoSaveEitherWasToldOf)
{
    constexpr int kRounds = 10;
    for (const FileKind& kind : Kinds()) {
        for (const bool atOnce : {false, true}) {
            SCOPED_TRACE(kind.what + (atOnce ? ", at the same moment" : ", one after the other"));
            int lost = 0;
            int refusedUntold = 0;
            for (int round = 0; round < kRounds; ++round) {
                QTemporaryDir dir;
                PutSound(kind, dir.path());
                const std::unique_ptr<FileCopy> copies[] = {kind.start(dir.path()), kind.start(dir.path())};
                const std::string marks[] = {"first" + std::to_string(round), "second" + std::to_string(round)};
                copies[0]->change(marks[0]);
                copies[1]->change(marks[1]);
                SaveOutcome saved[2] = {SaveOutcome::NotWritten, SaveOutcome::NotWritten};
                if (atOnce) {
                    std::latch go(2);
                    std::thread other([&] {
                        go.arrive_and_wait();
                        saved[1] = copies[1]->save();
                    });
                    go.arrive_and_wait();
                    saved[0] = copies[0]->save();
                    other.join();
                } else {
                    saved[0] = copies[0]->save();
                    saved[1] = copies[1]->save();
                }
                const Bytes kept = Kept(kind, dir.path());
                for (int i = 0; i < 2; ++i) {
                    if (saved[i] == SaveOutcome::Saved && !kind.holds(kept, marks[i]))
                        ++lost;
                    if (saved[i] != SaveOutcome::Saved && saved[i] != SaveOutcome::ChangedSinceRead)
                        ++refusedUntold;
                }
            }
            EXPECT_EQ(lost, 0) << "saves told as saved and missing from the file, in " << kRounds << " rounds";
            EXPECT_EQ(refusedUntold, 0) << "saves refused for no other copy's change";
        }
    }
}

// A symbolic link at the file's name: the save lands in the file the link
// names and the link stays; a link to nothing is refused and left as it was.
TEST(OperatorFilesGuard, ALinkAtAFilesNameHasTheFileItNamesSaved)
{
    enum class Name { File, Link, LinkToALink, LinkToNothing };
    struct Case {
        const char* what;
        Name name;
        SaveOutcome saved;
    };
    const Case cases[] = {
        {"a file", Name::File, SaveOutcome::Saved},
        {"a link to a file in another folder", Name::Link, SaveOutcome::Saved},
        {"a link to a link to that file", Name::LinkToALink, SaveOutcome::Saved},
        {"a link to nothing", Name::LinkToNothing, SaveOutcome::NotWritten},
    };
    for (const FileKind& kind : Kinds()) {
        if (kind.inRegistry)
            continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(kind.what + " under " + c.what);
            QTemporaryDir dir;
            QTemporaryDir elsewhere;
            const QString name = dir.filePath(kind.name);
            const QString real = elsewhere.filePath(kind.name);
            switch (c.name) {
            case Name::File:
                WriteAll(name, kind.sound);
                break;
            case Name::Link:
                WriteAll(real, kind.sound);
                ASSERT_TRUE(QFile::link(real, name));
                break;
            case Name::LinkToALink:
                WriteAll(real, kind.sound);
                ASSERT_TRUE(QFile::link(real, elsewhere.filePath("between")));
                ASSERT_TRUE(QFile::link(elsewhere.filePath("between"), name));
                break;
            case Name::LinkToNothing:
                ASSERT_TRUE(QFile::link(real, name));
                break;
            }
            const std::unique_ptr<FileCopy> copy = kind.start(dir.path());
            copy->change("linked");
            EXPECT_EQ(copy->save(), c.saved);
            if (c.name == Name::File) {
                EXPECT_TRUE(kind.holds(ReadAll(name), "linked"));
                continue;
            }
            EXPECT_TRUE(IsLink(name)) << "the link was replaced";
            if (c.saved == SaveOutcome::Saved)
                EXPECT_TRUE(kind.holds(ReadAll(real), "linked")) << "the file the link names lacks the save";
            else
                EXPECT_FALSE(QFile::exists(real));
        }
    }
}

// The main window's close with the settings block kept in the registry, after
// another copy's close put its own title there: that title stays, and the
// operator is told why the settings were not saved.
TEST(OperatorFilesGuard, AWindowsCloseKeepsTheRegistryBlockAnotherCopyWrote)
{
    for (const bool otherCloses : {false, true}) {
        SCOPED_TRACE(otherCloses ? "after another copy's close" : "alone");
        ProgramGlobals globals;
        RegisterDeviceTypes();
        LoadDevTypeList();
        QTemporaryDir dir;
        MemoryRegistryStore store;
        store.writeInt("", kIsRegistrySaveValue, 1);
        store.writeBinary("", kSettingsBlockValue, SoundSettings());
        SignInSession session(dir.path());
        TAppForms forms;
        TMainWindowEnv env;
        env.Folder = dir.path();
        env.Forms = &forms;
        env.Store = &store;
        env.Session = &session;
        DialogScript dialogs;
        MainSettings other(dir.path(), &store);
        other.load();
        TForm1 window(env);
        window.FormCreate();
        if (otherCloses) {
            other.applyOptions("Other", "/other.png", true);
            ASSERT_EQ(other.saveAtClose(), SaveOutcome::Saved);
        }
        window.FormClose();
        const SettingsBlock kept = SettingsBlock::decode(store.readBinary("", kSettingsBlockValue).value_or(Bytes{}));
        EXPECT_EQ(kept.title, otherCloses ? "Other" : "Head End");
        EXPECT_EQ(dialogs.messageTexts(),
                  otherCloses ? QStringList{CatalogText(MsgId::SettingsInRegistryChangedSinceRead)} : QStringList{});
    }
}

}  // namespace at_once
