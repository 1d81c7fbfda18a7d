// Sound operator files and what may lie under their names, put and
// checked byte for byte.
#pragma once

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

namespace vek::test::operator_files {

using namespace vek;
using namespace vek::test;

using Bytes = std::vector<std::uint8_t>;

inline const char* const kUsersFile = "Info1.bin";
inline const char* const kSettingsFile = "Info.bin";
inline const char* const kTreeFile = "InfoTree.bin";

// Passwords by user name, for filling in the sign-in form. "admin" is not in SoundUsers: it is the
// user offered when the table cannot be read.
inline const std::map<QString, QString> kPasswords = {
    {"chief", "pw-chief"}, {"op1", "pw-op1"}, {"op2", "pw-op2"}, {"admin", "qbold"}};

// Three users with user 1, "op1", as the current one. The current index must stay below the count,
// so 2 is the highest sound value here and 3 counts as damage.
inline Bytes SoundUsers()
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

// Three list entries in parallel arrays, in the same order as the units of SoundTree. Tests damage
// this image at fixed offsets, so a change to the texts or their lengths moves what they hit.
inline Bytes SoundSettings()
{
    SettingsBlock b;
    b.count = 3;
    b.kinds[0] = 100;
    b.kinds[1] = 1;
    b.kinds[2] = 5;
    // Each text ends in a 0x01 byte: two of 8 characters make 18 bytes. "Site" has no address, so
    // the first address belongs to the second name. The literals are split because a hex escape
    // would swallow the digits after it.
    std::memcpy(b.ipArea.data(), "10.0.0.1\x01" "10.0.0.2\x01", 18);
    std::memcpy(b.nameArea.data(), "Site\x01" "Enc\x01" "Mux\x01", 13);
    b.setTitle("Head End");
    b.setLogoPath("/no/such/logo.png");
    b.ports.fill(2007);
    b.ports[1] = 1000;
    const auto image = b.encode();
    return Bytes(image.begin(), image.end());
}

// One point with two units and one with none, so the file has both a filled and an empty child
// list.
inline Bytes SoundTree()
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

inline Thing FileOf(Bytes b) { return {Thing::File, std::move(b)}; }

// Gives a folder something to lose, so Holds can tell the same folder from an empty one made anew.
inline const char* const kFolderContent = "kept.txt";

// Puts the thing at path; a pipe gets a second name in side, which names it
// wherever the program moves it.
inline void Put(const Thing& thing, const QString& path, const QString& side)
{
    switch (thing.kind) {
    case Thing::File:
        WriteAll(path, thing.bytes);
        break;
    case Thing::Pipe:
        // Made under side first, then hard-linked to path. Both names stand for one pipe, so a
        // rename of path leaves side valid. Both must lie on one file system, and side must not
        // exist yet.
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
        // Growing an empty file this way writes no data, so even a huge size takes no blocks,
        // which Holds relies on.
        ASSERT_EQ(::ftruncate(fd, thing.size), 0);
        ::close(fd);
        break;
    }
    }
}

// Uses lstat, so a link put at path does not pass for the thing. The type is tested before any
// read: opening a pipe that has no writer could wait for ever.
inline bool Holds(const QString& path, const Thing& thing)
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
        // No blocks in use means nothing was written into the file, which spares reading a huge
        // run of zeros.
        return S_ISREG(st.st_mode) && st.st_size == thing.size && st.st_blocks == 0;
    }
    return false;
}

// Takes the bytes by value, so the caller's sample stays sound for the next case. An offset past
// the end throws instead of writing outside; Changed(users, 2151, 51) gives a table whose count is
// 51.
inline Bytes Changed(Bytes b, std::size_t at, std::uint8_t value)
{
    b.at(at) = value;
    return b;
}

}  // namespace vek::test::operator_files
