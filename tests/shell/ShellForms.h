#pragma once
// Helpers of the tests of the program's forms: user tables on disk and the
// process-wide lists that start-up and closing change.
#include "ShellFiles.h"

#include "core/DeviceTypeNames.h"
#include "core/MessageCatalog.h"
#include "core/Resources.h"
#include "core/Selection.h"
#include "frames/DevFrameTable.h"
#include "frames/TDevInfos.h"
#include "shell/monitor/TLogFile.h"
#include "shell/users/UserTable.h"

#include <QFileInfo>
#include <QString>

#include <string>
#include <vector>

namespace vek::test {

struct TestUser {
    std::string name;
    std::string password;
    UserLevel level;
};

// Writes "Info1.bin" into folder.
inline void WriteUsers(const QString& folder, const std::vector<TestUser>& users, int current,
                       bool autoSignIn = false)
{
    UserTable t;
    for (std::size_t i = 0; i < users.size(); ++i) {
        t.names[i].assign(users[i].name);
        t.passwords[i].assign(users[i].password);
        t.levels[i] = static_cast<std::uint8_t>(users[i].level);
    }
    t.count = static_cast<std::uint8_t>(users.size());
    t.currentIndex = static_cast<std::uint8_t>(current);
    t.autoSignIn = autoSignIn ? 1 : 0;
    WriteAll(folder + "/" + UserTable::kFileName, UserTableToFile(t));
}

// The file name of the operation log, which a main window opens in its folder.
inline QString OperationLogName()
{
    return QFileInfo(QString::fromStdString(LogFilePathFor(ProgramFilePath()))).fileName();
}

inline UserTable ReadUsers(const QString& folder)
{
    return UserTableFromFile(ReadAll(folder + "/" + UserTable::kFileName));
}

// Starts each test with no registered device type and no frame, and gives
// the next test the catalog and the lists that closing released.
class ProgramGlobals {
public:
    ProgramGlobals() { Reset(); }
    ~ProgramGlobals()
    {
        Reset();
        SetResourceOverrides(nullptr);
        SetLanguage(kLanguageEnglish);
        LoadDeviceTypeNames();
        LoadDevTypeList();
        SetMainSelection(nullptr);
    }
    ProgramGlobals(const ProgramGlobals&) = delete;
    ProgramGlobals& operator=(const ProgramGlobals&) = delete;

private:
    static void Reset()
    {
        DevInfos().Clear();
        DevFrameTable().Clear();
    }
};

}  // namespace vek::test
