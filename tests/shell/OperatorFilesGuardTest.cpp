// The operator's three files (user table, settings, device tree) damaged or
// taken by something that is no file: the program starts, nothing a file held
// is lost (the file, or the one copy set aside, holds it as it was) and the
// operator hears of a damaged file once.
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

namespace {

using Bytes = std::vector<std::uint8_t>;

const char* const kUsersFile = "Info1.bin";
const char* const kSettingsFile = "Info.bin";
const char* const kTreeFile = "InfoTree.bin";

const std::map<QString, QString> kPasswords = {
    {"chief", "pw-chief"}, {"op1", "pw-op1"}, {"op2", "pw-op2"}, {"admin", "qbold"}};

Bytes SoundUsers()
{
    UserTable t;
    const char* names[] = {"chief", "op1", "op2"};
    for (std::size_t i = 0; i < 3; ++i) {
        t.names[i].assign(names[i]);
        t.passwords[i].assign(kPasswords.at(names[i]).toStdString());
    }
    t.levels[0] = 1;
    t.count = 3;
    t.currentIndex = 1;
    return UserTableToFile(t);
}

Bytes SoundSettings()
{
    SettingsBlock b;
    b.count = 3;
    b.kinds[0] = 100;
    b.kinds[1] = 1;
    b.kinds[2] = 5;
    std::memcpy(b.ipArea.data(), "10.0.0.1\x01" "10.0.0.2\x01", 18);
    std::memcpy(b.nameArea.data(), "Site\x01" "Enc\x01" "Mux\x01", 13);
    b.setTitle("Head End");
    b.setLogoPath("/no/such/logo.png");
    b.ports.fill(2007);
    b.ports[1] = 1000;
    const auto image = b.encode();
    return Bytes(image.begin(), image.end());
}

Bytes SoundTree()
{
    DeviceTreeModel tree;
    const DevNodeId site = tree.addFreqPoint("Site");
    tree.addUnit(site, 1, "Enc", "10.0.0.1", 1000);
    tree.addUnit(site, 5, "Mux", "10.0.0.2", 2007);
    tree.addFreqPoint("Spare");
    return EncodeDevTree(tree);
}

// What lies under an operator file's name.
struct Thing {
    enum Kind { File, Pipe, Folder, Large } kind = File;
    Bytes bytes;  // a file's bytes; a folder's one file's bytes
    off_t size = 0;  // a large file's size: it takes no room, its bytes are zeros
};

Thing FileOf(Bytes b) { return {Thing::File, std::move(b)}; }

const char* const kFolderContent = "kept.txt";

// Puts the thing at path; a pipe gets a second name in side, which names it
// wherever the program moves it.
void Put(const Thing& thing, const QString& path, const QString& side)
{
    switch (thing.kind) {
    case Thing::File:
        WriteAll(path, thing.bytes);
        break;
    case Thing::Pipe:
        ASSERT_EQ(::mkfifo(QFile::encodeName(side).constData(), 0600), 0);
        ASSERT_EQ(::link(QFile::encodeName(side).constData(), QFile::encodeName(path).constData()), 0);
        break;
    case Thing::Folder:
        ASSERT_TRUE(QDir().mkdir(path));
        WriteAll(path + "/" + kFolderContent, thing.bytes);
        break;
    case Thing::Large: {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, thing.size), 0);
        ::close(fd);
        break;
    }
    }
}

bool Holds(const QString& path, const Thing& thing)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    switch (thing.kind) {
    case Thing::File:
        return S_ISREG(st.st_mode) && ReadAll(path) == thing.bytes;
    case Thing::Pipe:
        return S_ISFIFO(st.st_mode);
    case Thing::Folder:
        return S_ISDIR(st.st_mode) && ReadAll(path + "/" + kFolderContent) == thing.bytes;
    case Thing::Large:
        return S_ISREG(st.st_mode) && st.st_size == thing.size && st.st_blocks == 0;
    }
    return false;
}

// Every name in the folder that a file set aside under name has.
QStringList SetAside(const QString& folder, const QString& name)
{
    return QDir(folder).entryList({name + ".unreadable-*"},
                                  QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The file as kept: still under its name, or set aside once.
::testing::AssertionResult KeptAsItWas(const QString& folder, const QString& name, const Thing& thing, bool aside)
{
    const QStringList copies = SetAside(folder, name);
    if (!aside) {
        if (!copies.isEmpty())
            return ::testing::AssertionFailure() << "set aside: " << copies.join(' ').toStdString();
        if (!Holds(folder + "/" + name, thing))
            return ::testing::AssertionFailure() << name.toStdString() << " changed";
        return ::testing::AssertionSuccess();
    }
    if (copies.size() != 1)
        return ::testing::AssertionFailure() << copies.size() << " copies set aside";
    if (!Holds(folder + "/" + copies[0], thing))
        return ::testing::AssertionFailure() << copies[0].toStdString() << " does not hold what " << name.toStdString()
                                             << " held";
    return ::testing::AssertionSuccess();
}

struct Case {
    std::string what;
    const char* file;  // the one operator file changed
    Thing thing;       // what lies under its name at start
    bool told;         // a damaged file: set aside and told
};

Bytes Changed(Bytes b, std::size_t at, std::uint8_t value)
{
    b.at(at) = value;
    return b;
}

Bytes Filled(Bytes b, std::size_t at, std::size_t n, std::uint8_t value)
{
    std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(at), n, value);
    return b;
}

Bytes Cut(const Bytes& b, std::size_t size) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(size)); }

Bytes Longer(Bytes b)
{
    b.push_back(0);
    return b;
}

// Every operator file: each field damaged in turn (a field without a wrong
// value takes an odd one and is read as it stands), cut, lengthened, and its
// name taken by a pipe or a folder.
std::vector<Case> Cases()
{
    std::vector<Case> cases;
    const auto add = [&](const char* file, std::string what, Thing thing, bool told) {
        cases.push_back({std::string(file) + ": " + what, file, std::move(thing), told});
    };

    const Bytes users = SoundUsers();
    constexpr std::size_t kPasswordsAt = 1050, kLevelsAt = 2100, kAutoAt = 2150, kCountAt = 2151, kCurrentAt = 2152;
    add(kUsersFile, "sound", FileOf(users), false);
    add(kUsersFile, "a name length of 21", FileOf(Changed(users, 20, 21)), true);
    add(kUsersFile, "a password length of 21", FileOf(Changed(users, kPasswordsAt + 2 * 21 + 20, 21)), true);
    add(kUsersFile, "a count of 51", FileOf(Changed(users, kCountAt, 51)), true);
    add(kUsersFile, "a current index at the count", FileOf(Changed(users, kCurrentAt, 3)), true);
    add(kUsersFile, "a name's characters", FileOf(Changed(users, 2 * 21, 0xE9)), false);
    add(kUsersFile, "a level of 7", FileOf(Changed(users, kLevelsAt + 2, 7)), false);
    add(kUsersFile, "an auto sign-in flag of 2", FileOf(Changed(users, kAutoAt, 2)), false);
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, kCountAt, kCurrentAt})
        add(kUsersFile, "cut at " + std::to_string(size), FileOf(Cut(users, size)), true);
    add(kUsersFile, "a byte after the table", FileOf(Longer(users)), true);

    const Bytes settings = SoundSettings();
    constexpr std::size_t kIpAt = 404, kNamesAt = 2452, kTitleAt = 4500, kLogoAt = 5012, kPortsAt = 5272;
    add(kSettingsFile, "sound", FileOf(settings), false);
    add(kSettingsFile, "a count of 101", FileOf(Changed(settings, 0, 101)), true);
    add(kSettingsFile, "a count of -1", FileOf(Filled(settings, 0, 4, 0xFF)), true);
    add(kSettingsFile, "an address without its separator", FileOf(Changed(settings, kIpAt + 17, '9')), true);
    add(kSettingsFile, "a name without its separator", FileOf(Changed(settings, kNamesAt + 12, 'x')), true);
    add(kSettingsFile, "a title without its end", FileOf(Filled(settings, kTitleAt, 512, 'T')), true);
    add(kSettingsFile, "a logo path without its end", FileOf(Filled(settings, kLogoAt, 260, 'L')), true);
    add(kSettingsFile, "an unknown kind", FileOf(Changed(settings, 4 + 2 * 4, 0x7F)), false);
    add(kSettingsFile, "a port of -1", FileOf(Filled(settings, kPortsAt + 4, 4, 0xFF)), false);
    // A shorter block is the older form of the file, read as far as it goes,
    // unless it ends among the list's texts or inside the port field.
    for (std::size_t size : {std::size_t{0}, std::size_t{404}, kTitleAt + 3})
        add(kSettingsFile, "cut at " + std::to_string(size), FileOf(Cut(settings, size)), false);
    for (std::size_t size : {kIpAt + 6, kNamesAt + 8, settings.size() - 1})
        add(kSettingsFile, "cut at " + std::to_string(size), FileOf(Cut(settings, size)), true);
    add(kSettingsFile, "a byte after the block", FileOf(Longer(settings)), true);

    const Bytes tree = SoundTree();
    constexpr std::size_t kRecordsAt = 41, kRecord = 284, kChildCountAt = 280;
    add(kTreeFile, "sound", FileOf(tree), false);
    add(kTreeFile, "a damaged magic", FileOf(Changed(tree, 3, 'x')), true);
    add(kTreeFile, "a child count beyond the file", FileOf(Changed(tree, kRecordsAt + kChildCountAt, 9)), true);
    add(kTreeFile, "a kind of 0 in the first record", FileOf(Changed(tree, kRecordsAt, 0)), true);
    for (std::size_t size : {std::size_t{0}, std::size_t{20}, kRecordsAt + kRecord + 100, tree.size() - 1})
        add(kTreeFile, "cut at " + std::to_string(size), FileOf(Cut(tree, size)), true);
    add(kTreeFile, "a byte after the end record", FileOf(Longer(tree)), true);

    for (const char* file : {kUsersFile, kSettingsFile, kTreeFile}) {
        add(file, "a pipe", {Thing::Pipe, {}}, true);
        add(file, "a folder", {Thing::Folder, {'k', 'e', 'e', 'p'}}, true);
    }
    return cases;
}

// One program run in a folder of its own: the forms, a memory registry and
// the dialog gate answered.
struct ProgramRun {
    QTemporaryDir dir;
    QTemporaryDir side;
    ProgramGlobals globals;
    MemoryRegistryStore store;
    TAppForms forms;
    DialogScript dialogs;
};

// The sign-in form signs in whoever it offers, with that user's password.
int SignInTheOfferedUser(QDialog& d)
{
    auto& form = static_cast<TForm7&>(d);
    const auto password = kPasswords.find(form.ComboBox1->currentText());
    form.Edit2->setText(password == kPasswords.end() ? QString() : password->second);
    form.BitBtn1->click();
    return d.result();
}

}  // namespace

TEST(OperatorFilesGuard, TheProgramStartsKeepsEveryFileAndTellsOfADamagedOneOnce)
{
    const std::map<QString, Thing> sound = {
        {kUsersFile, FileOf(SoundUsers())}, {kSettingsFile, FileOf(SoundSettings())}, {kTreeFile, FileOf(SoundTree())}};
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        ProgramRun run;
        const QString folder = run.dir.path();
        for (const auto& [name, thing] : sound)
            Put(name == c.file ? c.thing : thing, folder + "/" + name, run.side.filePath("pipe"));
        std::optional<PipeWatch> watch;
        if (c.thing.kind == Thing::Pipe)
            watch.emplace(run.side.filePath("pipe").toStdString());

        run.dialogs.answerModal(SignInTheOfferedUser);
        StartUpSteps steps = ProgramStartUpSteps(run.forms, {folder, &run.store});
        steps.InitApplication = [] {};
        bool started = false;
        steps.RunMessageLoop = [&] {
            run.forms.Form1->show();
            started = run.forms.Form1->isVisible();
            // What every file held, before the close writes the tree and the settings.
            for (const auto& [name, thing] : sound) {
                const bool changed = name == c.file;
                EXPECT_TRUE(KeptAsItWas(folder, name, changed ? c.thing : thing, changed && c.told)) << name.toStdString();
            }
            run.forms.Form1->close();
            return 0;
        };
        RunStartUp(steps);
        EXPECT_TRUE(started);
        EXPECT_EQ(run.dialogs.modalTitles(), QStringList{"User Sign In"});
        if (watch) {
            EXPECT_FALSE(watch->ReaderSeen()) << "the start-up opened the pipe";
        }

        const QStringList told = run.dialogs.messageTexts();
        if (c.told) {
            EXPECT_EQ(told.size(), 1) << told.join('\n').toStdString();
            EXPECT_TRUE(told.size() == 1 && told[0].contains(QDir::toNativeSeparators(folder + "/" + c.file)))
                << told.join('\n').toStdString();
        } else {
            EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
        }
    }
}

// The user table cut at every length: set aside before the sign-in form
// offers the default user, whose sign-in writes the table, and told once.
TEST(OperatorFilesGuard, AUserTableCutAtAnyLengthIsSetAsideAndTold)
{
    const Bytes users = SoundUsers();
    const DeferContent deferred;  // the form is never shown
    for (std::size_t size = 0; size < users.size(); ++size) {
        SCOPED_TRACE(size);
        QTemporaryDir dir;
        DialogScript dialogs;
        const Thing cut = FileOf(Cut(users, size));
        Put(cut, dir.filePath(kUsersFile), QString());
        TForm7 form(dir.path());
        ASSERT_EQ(form.Session().userNames(), std::vector<std::string>{"admin"});
        ASSERT_TRUE(KeptAsItWas(dir.path(), kUsersFile, cut, true));
        ASSERT_EQ(dialogs.messageTexts().size(), 1);
    }
}

// The tree file cut at every length: set aside before a save of the tree
// read from it could replace it.
TEST(OperatorFilesGuard, ATreeFileCutAtAnyLengthIsSetAside)
{
    const Bytes tree = SoundTree();
    for (std::size_t size = 0; size < tree.size(); ++size) {
        SCOPED_TRACE(size);
        QTemporaryDir dir;
        const Thing cut = FileOf(Cut(tree, size));
        Put(cut, DevTreeFilePath(dir.path()), QString());
        DeviceTreeModel loaded;
        LoadOrBuildDevTree(loaded, dir.path(), SettingsBlock{});
        ASSERT_TRUE(KeptAsItWas(dir.path(), kTreeFile, cut, true));
    }
}

// Only a regular file is opened: a pipe or a device is looked at, never read.
TEST(OperatorFilesGuard, OnlyARegularFileIsRead)
{
    QTemporaryDir dir;
    WriteAll(dir.filePath("file"), {1, 2, 3});
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(dir.filePath("file"), dir.filePath("link to file")));
    const PipeWatch watch(dir.filePath("pipe").toStdString());
    struct Case {
        QString path;
        FileHeadState state;
        Bytes bytes;
    };
    const Case cases[] = {
        {dir.filePath("file"), FileHeadState::Read, {1, 2}},
        {dir.filePath("link to file"), FileHeadState::Read, {1, 2}},
        {dir.filePath("missing"), FileHeadState::Missing, {}},
        {dir.filePath("folder"), FileHeadState::NotAFile, {}},
        {dir.filePath("pipe"), FileHeadState::NotAFile, {}},
        {"/dev/zero", FileHeadState::NotAFile, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const FileHead head = ReadFileHead(c.path, 2);
        EXPECT_EQ(head.state, c.state);
        EXPECT_EQ(head.bytes, c.bytes);
    }
    EXPECT_FALSE(watch.ReaderSeen());
}

// A settings file cut short, with no tree file beside it: the program builds
// the tree from the file's old device list and, at close, writes the tree and
// a settings block without that list. Every address, name and port the file
// held reaches the tree written, read as the file gives it, or the file is
// kept aside as it was. A file that holds none of the list's texts is the
// short form that older installations wrote and is read without a word.
TEST(OperatorFilesGuard, ACutSettingsFileLosesNoUnitOfItsListWhenTheTreeIsBuiltFromIt)
{
    constexpr std::size_t kPortsAt = 5272;
    constexpr std::int32_t kEncPort = 1234;
    Bytes settings = SoundSettings();
    std::memcpy(settings.data() + kPortsAt + 4, "\xD2\x04\x00\x00", 4);  // Enc's port: 1234

    // The fixture's list: where each entry's texts and port lie in the file.
    struct Entry {
        std::string name;
        std::string ip;
        std::size_t ipAt, nameAt;  // 0: no address
        std::int32_t port;
        std::size_t portAt;
    };
    const Entry entries[] = {
        {"Site", "", 0, 2452, 0, kPortsAt},
        {"Enc", "10.0.0.1", 404, 2457, kEncPort, kPortsAt + 4},
        {"Mux", "10.0.0.2", 413, 2461, 2007, kPortsAt + 8},
    };

    for (std::size_t size : {std::size_t{404}, std::size_t{410}, std::size_t{2452}, std::size_t{2460},
                             std::size_t{4503}, kPortsAt, settings.size() - 1, settings.size()}) {
        SCOPED_TRACE(size);
        ProgramRun run;
        const QString folder = run.dir.path();
        const Bytes cut = Cut(settings, size);
        WriteAll(folder + "/" + kUsersFile, SoundUsers());
        WriteAll(folder + "/" + kSettingsFile, cut);

        run.dialogs.answerModal(SignInTheOfferedUser);
        StartUpSteps steps = ProgramStartUpSteps(run.forms, {folder, &run.store});
        steps.InitApplication = [] {};
        steps.RunMessageLoop = [&] {
            run.forms.Form1->show();
            run.forms.Form1->close();
            return 0;
        };
        RunStartUp(steps);

        DeviceTreeModel written;
        ASSERT_EQ(LoadDevTree(written, DevTreeFilePath(folder)), DevTreeLoad::Loaded);
        const std::vector<DevNodeRecord> records = written.preorderRecords();
        const QStringList copies = SetAside(folder, kSettingsFile);
        const bool kept = copies.size() == 1 && ReadAll(folder + "/" + copies[0]) == cut;

        const auto holdsAny = [&](std::size_t at, std::size_t n) { return n > 0 && at < size; };
        for (const Entry& e : entries) {
            SCOPED_TRACE(e.name);
            if (!holdsAny(e.nameAt, e.name.size()) && !holdsAny(e.ipAt, e.ip.size()))
                continue;  // nothing of the entry is in the file
            const auto found = std::find_if(records.begin(), records.end(), [&](const DevNodeRecord& r) {
                return r.name == e.name && r.ip == e.ip;
            });
            const bool portHeld = e.portAt + 4 <= size;
            const bool read = found != records.end() && (!portHeld || e.ip.empty() || found->port == e.port);
            EXPECT_TRUE(read || kept) << "neither in the tree written nor kept aside";
        }
        if (size <= 404 || size == settings.size()) {
            EXPECT_TRUE(copies.isEmpty()) << copies.join(' ').toStdString();
            EXPECT_TRUE(run.dialogs.messageTexts().isEmpty());
        }
    }
}

// ---------------------------------------------------------------------------
// Every file the program reads or writes for the operator, each with
// something else in its stead: a folder, a pipe, a file too large for it, a
// file with a damaged field, or no room left to write. Every write lands or
// is told once, nothing the operator had is replaced without a word, a read
// that cannot take the file takes nothing and says so, and nothing waits on
// a pipe. The files are found by what the program opens during the walk: a
// file opened that no row of the table names fails the guard.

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
