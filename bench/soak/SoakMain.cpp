// The soak run: vek against 500 emulated units on a lossy loopback network
// for ten minutes (or as many as asked, half a minute at least) once every
// kind's page has been opened, and on until the monitor has made two whole
// passes since then, watching what a long run does to
// memory, threads, file descriptors, the user interface's answers, the alarm
// list and the operation log, and checking every log line against what the
// emulator saw.
//
//   vek_soak [minutes]            10 by default; 1 for a quick look
//   VEK_SOAK_UNITS, VEK_SOAK_LOSS, VEK_SOAK_FLAP, VEK_SOAK_SEED change the population
//
// It starts headend-sim (beside it in the build) in a scratch folder that it
// keeps and names, then itself as vek's own start-up in that folder, and
// prints one table and one verdict line; the exit status is 0 when every
// check holds.
#include "SoakChecks.h"
#include "SoakProtocol.h"

#include <QFileInfo>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using vek::soak::Sample;

std::string EnvOr(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Runs program with args in folder, its output into outPath; 0 on failure.
pid_t SpawnIn(const std::string& folder, const std::vector<std::string>& args, const std::string& outPath,
              int keepFd = -1)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid < 0 ? 0 : pid;
    if (chdir(folder.c_str()) != 0)
        _exit(127);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        close(out);
    }
    (void)keepFd;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

bool WaitForFile(const std::string& path, pid_t owner, int seconds)
{
    for (int i = 0; i < seconds * 10; ++i) {
        if (QFileInfo::exists(QString::fromStdString(path)))
            return true;
        if (waitpid(owner, nullptr, WNOHANG) == owner)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

struct ChildReport {
    std::vector<Sample> samples;
    unsigned long long rowBytes = 0;
    double pagesBuiltSeconds = 1e9;  // not told: the pages were still being built at the end
    long long pagesBuiltWallMs = std::numeric_limits<long long>::max();
    long long endWallMs = 0;
    int dialogs = 0;
    int selections = 0;
};

// Reads the child's lines until it closes the pipe; prints each sample as it comes.
ChildReport ReadChild(int fd)
{
    ChildReport report;
    std::string pending;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t eol = 0;
        while ((eol = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            Sample s;
            if (std::sscanf(line.c_str(), "S %lf %ld %llu %d %d %d %lf %lf %d %ld %ld", &s.seconds, &s.residentKiB,
                            &s.heapBytes, &s.threads, &s.fds, &s.sockets, &s.uiWaitMs, &s.uiWaitLessCpuQueueMs,
                            &s.selections, &s.rows, &s.logLines) == 11) {
                report.samples.push_back(s);
                std::printf("  %6.0f s  %7.1f MiB resident  %7.1f MiB heap  %3d threads  %3d fds %d sockets  "
                            "UI %6.1f ms (%6.1f ms less CPU queue)  %5ld rows  %5ld lines\n",
                            s.seconds, s.residentKiB / 1024.0, s.heapBytes / 1048576.0, s.threads, s.fds, s.sockets,
                            s.uiWaitMs, s.uiWaitLessCpuQueueMs, s.rows, s.logLines);
                std::fflush(stdout);
            } else {
                std::sscanf(line.c_str(), "C %llu", &report.rowBytes);
                std::sscanf(line.c_str(), "V %lf %lld", &report.pagesBuiltSeconds, &report.pagesBuiltWallMs);
                std::sscanf(line.c_str(), "E %lld %d %d", &report.endWallMs, &report.dialogs, &report.selections);
            }
        }
    }
    return report;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--vek") == 0) {
        int qtArgc = 1;
        return vek::soak::RunVekSoak(qtArgc, argv, QString::fromLocal8Bit(argv[2]), std::atof(argv[3]),
                                     std::atoi(argv[4]));
    }
    const double minutes = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (argc > 2 || minutes <= 0) {
        std::fprintf(stderr, "usage: %s [minutes]\n", argv[0]);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const QFileInfo self(QString::fromLocal8Bit("/proc/self/exe"));
    const std::string program = self.canonicalFilePath().toStdString();
    const std::string sim =
        EnvOr("VEK_HEADEND_SIM", (self.canonicalPath() + "/../tests/headend-sim").toStdString().c_str());
    char folderTemplate[] = "/tmp/vek-soak.XXXXXX";
    if (!mkdtemp(folderTemplate)) {
        std::fprintf(stderr, "vek_soak: no scratch folder\n");
        return 1;
    }
    const std::string folder = folderTemplate;
    const std::string units = EnvOr("VEK_SOAK_UNITS", "500");
    const std::string loss = EnvOr("VEK_SOAK_LOSS", "0.3");
    const std::string flap = EnvOr("VEK_SOAK_FLAP", "20");
    const std::string seed = EnvOr("VEK_SOAK_SEED", "1");
    std::printf("soak: %s units, %s loss, a unit silenced every %s s, seed %s, %.1f min, in %s\n", units.c_str(),
                loss.c_str(), flap.c_str(), seed.c_str(), minutes, folder.c_str());

    const pid_t simPid = SpawnIn(folder,
                                 {sim, "--units", units, "--loss", loss, "--flap", flap, "--seed", seed, "--write-tree",
                                  "--record", folder + "/record.txt", "--probe-times",
                                  folder + "/" + vek::soak::kProbeTimesFileName},
                                 folder + "/headend-sim.txt");
    const std::string treePath = folder + "/InfoTree.bin";
    if (!simPid || !WaitForFile(treePath, simPid, 120)) {
        std::fprintf(stderr, "vek_soak: headend-sim did not write its tree (see %s/headend-sim.txt)\n", folder.c_str());
        if (simPid)
            kill(simPid, SIGTERM);
        return 1;
    }
    const std::string treeBefore = ReadWholeFile(treePath);
    if (!vek::soak::WriteAutoSignIn(folder)) {
        kill(simPid, SIGTERM);
        return 1;
    }

    int fds[2];
    if (pipe(fds) != 0)
        return 1;
    const pid_t vekPid = SpawnIn(folder,
                                 {program, "--vek", folder, std::to_string(minutes * 60.0), std::to_string(fds[1])},
                                 folder + "/vek-output.txt");
    close(fds[1]);
    const ChildReport report = ReadChild(fds[0]);
    close(fds[0]);
    int status = 0;
    if (vekPid)
        waitpid(vekPid, &status, 0);
    kill(simPid, SIGTERM);
    waitpid(simPid, nullptr, 0);

    vek::soak::SoakOutcome outcome;
    outcome.samples = report.samples;
    outcome.rowBytes = report.rowBytes;
    outcome.pagesBuiltSeconds = report.pagesBuiltSeconds;
    outcome.pagesBuiltWallMs = report.pagesBuiltWallMs;
    outcome.endWallMs = report.endWallMs;
    outcome.vekExitedCleanly = vekPid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && report.endWallMs != 0;
    outcome.treeUnchanged = ReadWholeFile(treePath) == treeBefore;
    outcome.recordText = ReadWholeFile(folder + "/record.txt");
    outcome.logText = ReadWholeFile(folder + "/vek_soak.log");
    outcome.rowsText = ReadWholeFile(folder + "/" + vek::soak::kRowsFileName);
    std::printf("  %d pages selected, %d message boxes answered\n", report.selections, report.dialogs);
    return vek::soak::PrintVerdict(outcome) ? 0 : 1;
}
