// The operator's three files (user table, settings, device tree) damaged or
// taken by something that is no file: the program starts, nothing a file held
// is lost (the file, or the one copy set aside, holds it as it was) and the
// operator hears of a damaged file once.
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
