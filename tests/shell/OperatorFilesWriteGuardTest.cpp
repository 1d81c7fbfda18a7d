// Every write of the operator's three files, with a folder, a pipe, a file
// too large, a damaged field or a full disk under the name: the write lands
// or the operator is told and nothing the name held is replaced without a
// word; and two copies of the program on one folder lose nothing of each
// other.
#include "OperatorFileSamples.h"
#include "ShellForms.h"

#include "core/AtomicFile.h"
#include "core/NitSection.h"
#include "editors/TfmNIT.h"
#include "shell/app/AppForms.h"
#include "shell/app/DeviceTypeRegistrations.h"
#include "shell/dialogs/TfrmDevNameManage.h"
#include "shell/tree/EquipmentDialogs.h"
#include "shell/users/TAboutBox12.h"
#include "shell/app/OperatorFiles.h"
#include "shell/mainwindow/TForm1.h"
#include "shell/settings/SettingsBlock.h"
#include "shell/tree/DevTreeFile.h"
#include "shell/tree/DeviceTreeModel.h"
#include "shell/users/TForm7.h"
#include "support/PipeWatch.h"
#include "support/qt/DialogScript.h"
#include "widgets/DeferredContent.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <csignal>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using namespace vek;
using namespace vek::test;
using namespace vek::test::operator_files;

namespace {

enum class StandIn { Folder, Pipe, TooLarge, Damaged, NoRoom };

const char* NameOf(StandIn s)
{
    switch (s) {
    case StandIn::Folder: return "a folder";
    case StandIn::Pipe: return "a pipe";
    case StandIn::TooLarge: return "a file too large";
    case StandIn::Damaged: return "a damaged field";
    case StandIn::NoRoom: return "no room to write";
    }
    return "";
}

// No room to write while it lives: every write to a regular file fails as
// on a full disk (also for root, who passes every permission).
class NoRoomToWrite {
public:
    NoRoomToWrite()
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit none{0, old_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoRoomToWrite()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    NoRoomToWrite(const NoRoomToWrite&) = delete;
    NoRoomToWrite& operator=(const NoRoomToWrite&) = delete;

private:
    rlimit old_{};
    void (*oldSignal_)(int) = nullptr;
};

// The paths every opener of an operator file reported while it lives.
class OpenedFiles {
public:
    OpenedFiles()
    {
        previous_ = SetFileOpenListener([this](const std::string& path) {
            const std::lock_guard lock(mutex_);
            paths_.insert(path);
        });
    }
    ~OpenedFiles() { SetFileOpenListener(previous_); }
    std::set<std::string> paths() const
    {
        const std::lock_guard lock(mutex_);
        return paths_;
    }

private:
    FileOpenListener previous_;
    mutable std::mutex mutex_;
    std::set<std::string> paths_;
};

// One walk over one file: the program's folder with sound files, the
// windows and dialogs that read and write them, the gate answered.
struct FileWalk {
    FileWalk()
    {
        RegisterDeviceTypes();
        LoadDevTypeList();
        WriteAll(dir.filePath(kUsersFile), SoundUsers());
        WriteAll(dir.filePath(kSettingsFile), SoundSettings());
        WriteAll(dir.filePath(kTreeFile), SoundTree());
        env.Folder = dir.path();
        env.Forms = &forms;
        env.Store = &store;
        env.Session = &session;
    }
    ~FileWalk()
    {
        window.reset();
        users.reset();
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    void openWindow()
    {
        window = std::make_unique<TForm1>(env);
        window->FormCreate();
        forms.AboutBox = std::make_unique<TAboutBox>();
    }
    void openUserDialog()
    {
        session.load();
        users = std::make_unique<TAboutBox12>(session);
        users->ClearInputs();
        users->FillFromTable();
        users->show();
    }

    ProgramGlobals globals;
    QTemporaryDir dir;
    QTemporaryDir side;
    MemoryRegistryStore store;
    SignInSession session{dir.path()};
    TAppForms forms;
    TMainWindowEnv env;
    DialogScript dialogs;
    std::unique_ptr<TForm1> window;
    std::unique_ptr<TAboutBox12> users;
    TfrmDevNameManage names;
    TfmNIT nit;
};

// What a write did when the stand-in was a file it does not own outright.
enum class Write {
    ToldKept,  // told once, the stand-in as it was
    Lands,     // done without a word; what the file held that the write does not set stays
};

struct OperatorFile {
    std::string what;
    QString name;                       // in the walk's folder
    Bytes sound;                        // what the operator had
    Bytes damaged;                      // a field that cannot be taken as it is
    off_t tooLarge;                     // a size beyond what is read
    bool putBeforeStart;                // opened at the window's start, so the stand-in comes first
    std::function<void(FileWalk&)> start;  // the program reads what it reads
    std::function<void(FileWalk&)> write;
    Write onTooLarge;  // a file too large under the name at the write
    Write onDamaged;   // a file with a damaged field there
    // A write that landed: what the file had that the write does not set stays.
    std::function<bool(const Bytes& before, const Bytes& after)> keeps;
    // A read of the file, and what it shows; empty when the program reads
    // the file only at start (the start-up guard above tries those).
    std::function<void(FileWalk&)> read;
    std::function<QString(FileWalk&)> shown;
};

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

bool EndsLonger(const Bytes& before, const Bytes& after)
{
    return after.size() > before.size() && std::equal(before.begin(), before.end(), after.begin());
}

bool HoldsBytes(const Bytes& after, const Bytes& part)
{
    return std::search(after.begin(), after.end(), part.begin(), part.end()) != after.end();
}

Bytes SoundNit()
{
    NitFileData data;
    data.networkId = 7;
    data.name = "Sud";
    data.cable.push_back({1, 2, 474, 3, 6.875});
    return WriteNitFile(data, true);
}

const char* const kNamesFile = "names.ini";
const char* const kNitFile = "nit.bin";
const std::string kDamagedNameLine = "NAME=T\xE9l\xE9 Sud";

std::vector<OperatorFile> OperatorFiles()
{
    const auto confirmUsers = [](FileWalk& w) {
        w.users->BitBtn1->click();
        // A table not written keeps the dialog and the operator's edits.
        EXPECT_EQ(w.users->isVisible(), !w.dialogs.messageTexts().isEmpty());
    };
    const auto addFreqPoint = [](FileWalk& w) {
        w.dialogs.answerModal([](QDialog& d) {
            auto& box = static_cast<TAboutBox&>(d);
            box.edtFreqPoint->setText("Added");
            box.BitBtn1->click();
            return d.result();
        });
        w.window->Tree1->trigger();
    };
    const auto report = [](FileWalk& w) {
        for (int i = 0; i < 2; ++i)
            w.window->AddReport(0, "10.0.0.1", 1, "Online");
    };
    const auto keepsAll = [](const Bytes&, const Bytes&) { return true; };

    Bytes nitDamaged = SoundNit();
    nitDamaged[1 + 2 + 1 + 1] = 0xE9;  // the name's second letter from an 8-bit code page
    const std::string names = "[SYSTEM]\nSOFTWARENAME=Site\n[FE]\nDISPLAY=1\nNAME=Own\n";
    const std::string namesDamaged = "[SYSTEM]\nSOFTWARENAME=Site\n[FE]\nDISPLAY=1\n" + kDamagedNameLine + "\n";

    return {
        {"user table", kUsersFile, SoundUsers(), Changed(SoundUsers(), 2151, 51), 1 << 20, false,
         [](FileWalk& w) { w.openUserDialog(); }, confirmUsers, Write::ToldKept, Write::ToldKept, keepsAll, {}, {}},
        {"device tree", kTreeFile, SoundTree(), Changed(SoundTree(), 3, 'x'), (off_t{1} << 28) + 1, false,
         [](FileWalk& w) { w.openWindow(); }, addFreqPoint, Write::ToldKept, Write::ToldKept, keepsAll, {}, {}},
        {"settings", kSettingsFile, SoundSettings(), Changed(SoundSettings(), 0, 101), 1 << 20, false,
         [](FileWalk& w) { w.openWindow(); }, [](FileWalk& w) { w.window->FormClose(); }, Write::ToldKept, Write::ToldKept,
         keepsAll, {}, {}},
        {"operation log", OperationLogName(), Text("10.0.0.9\tEnc\tOffline\tT\r\n"), Text("\xFF\xFE\t\r"),
         1 << 20, true, [](FileWalk& w) { w.openWindow(); }, report, Write::Lands, Write::Lands, EndsLonger, {}, {}},
        {"device names", kNamesFile, Text(names), Text(namesDamaged), 16 * 1024 * 1024 + 1, false, [](FileWalk&) {},
         [](FileWalk& w) {
             w.dialogs.answerFile(w.path(kNamesFile));
             w.names.Button1Click();
         },
         Write::ToldKept, Write::Lands,
         [](const Bytes&, const Bytes& after) { return HoldsBytes(after, Text(kDamagedNameLine)); },
         [](FileWalk& w) {
             w.dialogs.answerFile(w.path(kNamesFile));
             w.names.LoadDevNameFileClick();
         },
         [](FileWalk& w) { return w.names.edtSoftwareName->text() + "/" + QString::number(w.names.sgDevNameManage->rowCount()); }},
        {"NIT settings", kNitFile, SoundNit(), nitDamaged, 1 << 21, false, [](FileWalk&) {},
         [](FileWalk& w) {
             w.dialogs.answerFile(w.path(kNitFile));
             w.nit.btnNitSaveClick();
         },
         Write::Lands, Write::Lands,
         [](const Bytes&, const Bytes& after) { return ReadNitFile(after, true).has_value(); },
         [](FileWalk& w) {
             w.dialogs.answerFile(w.path(kNitFile));
             w.nit.btnReadClick();
         },
         [](FileWalk& w) { return w.nit.edtNetworkName->text() + "/" + QString::number(w.nit.lvCable->topLevelItemCount()); }},
    };
}

// Puts the stand-in under path; the thing that now lies there.
Thing PutStandIn(StandIn s, const OperatorFile& f, const QString& path, const QString& side)
{
    Thing thing;
    switch (s) {
    case StandIn::Folder: thing = {Thing::Folder, {'k', 'e', 'e', 'p'}}; break;
    case StandIn::Pipe: thing = {Thing::Pipe, {}}; break;
    case StandIn::Damaged: thing = FileOf(f.damaged); break;
    case StandIn::NoRoom: thing = FileOf(f.sound); break;
    case StandIn::TooLarge: thing = {Thing::Large, {}, f.tooLarge}; break;
    }
    if (QFileInfo::exists(path))
        QFile::remove(path);
    Put(thing, path, side);
    return thing;
}

}  // namespace

TEST(OperatorFilesGuard, EveryWriteLandsOrIsToldAndNothingHadIsReplacedWithoutAWord)
{
    const std::vector<OperatorFile> files = OperatorFiles();
    std::set<QString> names;
    for (const OperatorFile& f : files)
        names.insert(f.name);
    const OpenedFiles opened;

    for (const OperatorFile& f : files) {
        for (StandIn s : {StandIn::Folder, StandIn::Pipe, StandIn::TooLarge, StandIn::Damaged, StandIn::NoRoom}) {
            SCOPED_TRACE(f.what + " written with " + NameOf(s));
            FileWalk w;
            const QString path = w.path(f.name);
            WriteAll(path, f.sound);
            const auto standIn = [&] { return PutStandIn(s, f, path, w.side.filePath("pipe")); };
            Thing thing = FileOf(f.sound);
            if (f.putBeforeStart)
                thing = standIn();
            f.start(w);
            if (!f.putBeforeStart)
                thing = standIn();
            std::optional<PipeWatch> watch;
            if (s == StandIn::Pipe)
                watch.emplace(w.side.filePath("pipe").toStdString());
            {
                std::optional<NoRoomToWrite> full;
                if (s == StandIn::NoRoom)
                    full.emplace();
                f.write(w);
            }
            const QStringList told = w.dialogs.messageTexts();
            const bool lands = (s == StandIn::TooLarge && f.onTooLarge == Write::Lands) ||
                               (s == StandIn::Damaged && f.onDamaged == Write::Lands);
            if (lands) {
                EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
                EXPECT_TRUE(f.keeps(thing.bytes, ReadAll(path)));
            } else {
                EXPECT_EQ(told.size(), 1) << told.join('\n').toStdString();
                EXPECT_TRUE(Holds(path, thing)) << "replaced without a word";
            }
            if (watch) {
                EXPECT_FALSE(watch->ReaderSeen()) << "the pipe was opened";
            }
        }
        if (!f.read)
            continue;
        for (StandIn s : {StandIn::Folder, StandIn::Pipe, StandIn::TooLarge, StandIn::Damaged}) {
            SCOPED_TRACE(f.what + " read with " + NameOf(s));
            FileWalk w;
            const QString path = w.path(f.name);
            const QString before = f.shown(w);
            PutStandIn(s, f, path, w.side.filePath("pipe"));
            std::optional<PipeWatch> watch;
            if (s == StandIn::Pipe)
                watch.emplace(w.side.filePath("pipe").toStdString());
            f.read(w);
            const QStringList told = w.dialogs.messageTexts();
            EXPECT_EQ(told.size(), 1) << told.join('\n').toStdString();
            EXPECT_EQ(f.shown(w), before) << "something of the file was taken";
            if (watch) {
                EXPECT_FALSE(watch->ReaderSeen()) << "the pipe was opened";
            }
        }
    }

    // Every file the walks opened is a row of the table.
    for (const std::string& path : opened.paths())
        EXPECT_TRUE(names.contains(QFileInfo(QString::fromStdString(path)).fileName()))
            << path << " is opened, and no row of the table tries it";
}

namespace {

QStringList TreeNames(const QString& folder)
{
    DeviceTreeModel tree;
    DecodeDevTree(ReadAll(DevTreeFilePath(folder)), tree);
    QStringList names;
    for (const DevNodeRecord& r : tree.preorderRecords())
        names << QString::fromStdString(r.name);
    return names;
}

QStringList UserNames(const QString& folder)
{
    const UserTable t = UserTableFromFile(ReadAll(folder + "/" + kUsersFile));
    QStringList names;
    for (std::size_t i = 0; i < t.count; ++i)
        names << QString::fromStdString(t.names[i].text());
    return names;
}

// A copy of the program's user-setting dialog, signed in as the chief.
struct UserDialogCopy {
    explicit UserDialogCopy(const QString& folder) : session(folder)
    {
        session.load();
        session.chooseUser(0);
        dialog.ClearInputs();
        dialog.FillFromTable();
        dialog.show();
    }
    // Adds a user and confirms.
    void add(const QString& name)
    {
        dialog.Edit2->setText(kPasswords.at("chief"));
        dialog.CheckBox1->click();
        dialog.Edit1->setText(name);
        dialog.Edit3->setText("pw");
        dialog.Edit4->setText("pw");
        dialog.BitBtn3->click();
        dialog.BitBtn1->click();
    }
    SignInSession session;
    TAboutBox12 dialog{session};
};

}  // namespace

// Two copies of the program on one folder, each having read the files at
// its start: the second's save finds what the first wrote and keeps it,
// telling its operator; the first goes on saving its own.
TEST(OperatorFilesGuard, TwoCopiesOnOneFolderLoseNothingOfEachOther)
{
    {
        SCOPED_TRACE("the device tree, from two main windows");
        FileWalk w;
        w.openWindow();
        TForm1 second(w.env);
        second.FormCreate();
        const auto add = [&](TForm1& window, const QString& name) {
            w.dialogs.answerModal([name](QDialog& d) {
                auto& box = static_cast<TAboutBox&>(d);
                box.edtFreqPoint->setText(name);
                box.BitBtn1->click();
                return d.result();
            });
            window.Tree1->trigger();
        };
        add(*w.window, "Alpha");
        EXPECT_TRUE(w.dialogs.messageTexts().isEmpty());
        add(second, "Beta");
        EXPECT_TRUE(TreeNames(w.dir.path()).contains("Alpha"));
        EXPECT_FALSE(TreeNames(w.dir.path()).contains("Beta"));
        const QStringList told = w.dialogs.messageTexts();
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(DevTreeFilePath(w.dir.path()))) << told[0].toStdString();
        add(*w.window, "Gamma");
        EXPECT_EQ(w.dialogs.messageTexts().size(), 1);
        EXPECT_TRUE(TreeNames(w.dir.path()).contains("Alpha") && TreeNames(w.dir.path()).contains("Gamma"));
    }
    {
        SCOPED_TRACE("the user table, from two user-setting dialogs");
        QTemporaryDir dir;
        WriteAll(dir.filePath(kUsersFile), SoundUsers());
        DialogScript dialogs;
        UserDialogCopy first(dir.path());
        UserDialogCopy second(dir.path());
        first.add("ann");
        EXPECT_TRUE(dialogs.messageTexts().isEmpty());
        second.add("bob");
        EXPECT_EQ(UserNames(dir.path()), (QStringList{"chief", "op1", "op2", "ann"}));
        ASSERT_EQ(dialogs.messageTexts().size(), 1);
        EXPECT_TRUE(second.dialog.isVisible()) << "the edits are gone with the dialog";
    }
}
