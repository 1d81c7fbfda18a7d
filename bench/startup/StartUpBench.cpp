// Start-up to the first painted main window with a 1,000-unit tree (ten
// frequency points of 100 units), beside a bare QMainWindow started the same
// way in the same run, and beside that window holding the same tree as one
// QTreeWidget: the least any window showing the tree as text costs (its
// fonts, shaping and items), so what lies above it is vek's own. Each start
// is a child process: this program for vek's own start-up steps,
// vek_startup_bare (Qt Widgets alone) for the two reference windows.
// Each is timed from just before it is spawned to the end of its window's
// first paint, with its peak resident memory read at that moment.
//
//   vek_startup_bench [rounds]      offscreen, 9 rounds of each by default
//   vek_startup_bench --folder DIR  only writes the folder a start reads, for
//                                   profiling one start: --vek <fd> DIR
#include "FirstPaint.h"
#include "core/Registry.h"
#include "shell/app/AppForms.h"
#include "shell/tree/DevTreeFile.h"
#include "shell/app/OperatorFiles.h"
#include "shell/mainwindow/TForm1.h"
#include "shell/users/UserTable.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kFreqPoints = 10;
constexpr int kUnitsPerPoint = 100;
constexpr int kUnitKind = 0x75;  // a registered type whose page is built at start

// The program's own start-up steps over a folder holding an auto sign-in user
// table and the tree file; only the message loop is the benchmark's.
int RunVek(int argc, char** argv, int fd, const QString& folder)
{
    QApplication app(argc, argv);
    QDir::setCurrent(folder);
    vek::MemoryRegistryStore store;
    vek::TAppForms forms;
    std::unique_ptr<vek::bench::FirstPaintProbe> probe;
    vek::StartUpSteps steps = vek::ProgramStartUpSteps(forms, vek::TProgramEnv{folder, &store});
    vek::bench::Mark("application");
    const auto markAfter = [](std::function<void()>& step, const char* name) {
        step = [inner = step, name] {
            inner();
            vek::bench::Mark(name);
        };
    };
    markAfter(steps.RegisterDeviceTypes, "device types");
    markAfter(steps.InitApplication, "sign-in form and application");
    markAfter(steps.CreateForms, "forms");
    steps.RunMessageLoop = [&] {
        probe = std::make_unique<vek::bench::FirstPaintProbe>(*forms.Form1, fd);
        forms.Form1->show();
        return QApplication::exec();
    };
    return vek::RunStartUp(steps);
}

bool WriteFolder(const QString& folder)
{
    vek::UserTable users;
    users.setDefaultUser();
    users.autoSignIn = 1;
    vek::DeviceTreeModel tree;
    for (int f = 0; f < kFreqPoints; ++f) {
        const vek::DevNodeId point = tree.addFreqPoint("Freq point " + std::to_string(f + 1));
        for (int u = 0; u < kUnitsPerPoint; ++u) {
            // Loopback ports where nothing answers: the monitor's probes stay on this machine.
            tree.addUnit(point, kUnitKind, "Unit " + std::to_string(u + 1), "127.0.0.1",
                         20000 + f * kUnitsPerPoint + u);
        }
    }
    return vek::ReplaceFile(QDir(folder).filePath(vek::UserTable::kFileName), vek::UserTableToFile(users)) &&
           vek::SaveDevTree(tree, vek::DevTreeFilePath(folder));
}

struct Sample {
    double ms = 0;
    double peakMiB = 0;
};

// Spawns program with its mode; false when the child did not report.
bool RunChild(const std::string& program, const char* mode, const QString& folder, Sample& sample)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const std::string fdText = std::to_string(fds[1]);
    const std::string folderText = folder.toStdString();
    std::vector<char*> args{const_cast<char*>(program.c_str()), const_cast<char*>(mode), const_cast<char*>(fdText.c_str()),
                            const_cast<char*>(folderText.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // Qt's start-up notes on an offscreen display are not the bench's output.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const long long start = vek::bench::MonotonicNs();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return false;
    }
    std::string reply;
    char buffer[128];
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        reply.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long paintedNs = 0;
    long peakKiB = 0;
    if (std::sscanf(reply.c_str(), "%lld %ld", &paintedNs, &peakKiB) != 2)
        return false;
    sample.ms = static_cast<double>(paintedNs - start) / 1e6;
    sample.peakMiB = static_cast<double>(peakKiB) / 1024.0;
    return true;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    vek::bench::Mark("main");
    if (argc == 4 && std::strcmp(argv[1], "--vek") == 0) {
        int qtArgc = 1;
        return RunVek(qtArgc, argv, std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]));
    }

    if (argc == 3 && std::strcmp(argv[1], "--folder") == 0)
        return WriteFolder(QString::fromLocal8Bit(argv[2])) ? 0 : 1;

    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir dir;
    if (!dir.isValid() || !WriteFolder(dir.path())) {
        std::fprintf(stderr, "cannot write the user table and the tree file\n");
        return 1;
    }
    const QFileInfo self(QString::fromLocal8Bit("/proc/self/exe"));
    const std::string vekProgram = self.canonicalFilePath().toStdString();
    const std::string bareProgram = (self.canonicalPath() + "/vek_startup_bare").toStdString();

    struct Start {
        const char* label;
        const std::string* program;
        const char* mode;
        std::vector<double> ms, peakMiB;
    };
    Start starts[] = {
        {"bare QMainWindow", &bareProgram, "--bare", {}, {}},
        {"QMainWindow with the unit tree", &bareProgram, "--tree", {}, {}},
        {"vek main window, 1,000 units", &vekProgram, "--vek", {}, {}},
    };
    for (int round = 0; round < rounds; ++round) {
        for (Start& start : starts) {
            Sample sample;
            if (!RunChild(*start.program, start.mode, dir.path(), sample)) {
                std::fprintf(stderr, "a child start did not report its first paint\n");
                return 1;
            }
            start.ms.push_back(sample.ms);
            start.peakMiB.push_back(sample.peakMiB);
        }
    }

    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    const double bm = Median(starts[0].ms), bp = Median(starts[0].peakMiB);
    const double tm = Median(starts[1].ms), tp = Median(starts[1].peakMiB);
    const double vm = Median(starts[2].ms), vp = Median(starts[2].peakMiB);
    std::printf("Start-up to the first painted window, offscreen, median of %d rounds\n", rounds);
    std::printf("  %-34s %9s %14s\n", "", "time", "peak memory");
    for (const Start& start : starts)
        std::printf("  %-34s %6.1f ms %10.1f MiB\n", start.label, Median(start.ms), Median(start.peakMiB));
    std::printf("  %-34s %8.2fx %13.2fx\n", "ratio vek / bare", ratio(vm, bm), ratio(vp, bp));
    std::printf("  %-34s %8.2fx %13.2fx\n", "ratio tree window / bare", ratio(tm, bm), ratio(tp, bp));
    std::printf("  %-34s %8.2fx %13.2fx\n", "ratio vek / tree window", ratio(vm, tm), ratio(vp, tp));
    return 0;
}
