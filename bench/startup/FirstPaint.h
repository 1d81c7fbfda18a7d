#pragma once
// What both start-up programs report to vek_startup_bench: the monotonic time
// at the end of their window's first paint and their peak resident memory,
// written as "<ns> <KiB>" to the file descriptor the bench passes.
// For profiling one start by hand: VEK_BENCH_MARKS=1 prints "mark <ns> <step>"
// on standard error as each start-up step ends, VEK_BENCH_SMAPS=FILE copies
// the process's memory map to FILE at the report.
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace vek::bench {

inline long long MonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

inline void Mark(const char* step)
{
    if (std::getenv("VEK_BENCH_MARKS"))
        std::fprintf(stderr, "mark %lld %s\n", MonotonicNs(), step);
}

inline long PeakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

// Reports once the window has painted for the first time, then ends the
// process: tearing down is not start-up.
class FirstPaintProbe : public QObject {
public:
    FirstPaintProbe(QWidget& window, int fd) : fd_(fd) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            // The children paint in the same pass; report once it is over.
            QTimer::singleShot(0, this, [this] { Report(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Report()
    {
        const std::string line = std::to_string(MonotonicNs()) + " " + std::to_string(PeakResidentKiB()) + "\n";
        (void)!write(fd_, line.data(), line.size());
        if (const char* copy = std::getenv("VEK_BENCH_SMAPS")) {
            std::ifstream in("/proc/self/smaps");
            std::ofstream out(copy);
            out << in.rdbuf();
        }
        std::_Exit(0);
    }

    int fd_;
    bool painted_ = false;
};

}  // namespace vek::bench
