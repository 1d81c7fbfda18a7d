#include "ProcessFigures.h"
#include "SoakProtocol.h"

#include "core/Registry.h"
#include "platform/DialogGate.h"
#include "platform/ReplyWait.h"
#include "shell/app/AppForms.h"
#include "shell/mainwindow/TForm1.h"
#include "shell/monitor/TLogFile.h"
#include "support/soak/SoakPasses.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QTreeWidget>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

namespace vek::soak {

namespace {

using SoakClock = std::chrono::steady_clock;

constexpr int kSampleMs = 10'000;
constexpr int kSelectMs = 30'000;
constexpr int kFirstVisitsMs = 3'000;  // one unit of each kind, one after the other
// A shown page on a lossy network waits for its unit most of the time: a
// warm-up visit that found a wait tries again this soon, not a tick later.
constexpr int kWarmUpRetryMs = 50;
// Growth is measured over three samples at least, however short the run asked.
constexpr int kShortestWindowMs = 3 * kSampleMs;
constexpr int kProbeEveryMs = 50;
constexpr int kCalibrationRows = 2000;
// Past the asked time the run waits this long at most for the monitor's
// passes, even when the emulator tells none.
constexpr auto kLongestWaitForPasses = std::chrono::seconds(static_cast<int>(2 * test::kLongestPassSeconds));

void SendLine(int fd, const std::string& line)
{
    const std::string out = line + "\n";
    (void)!write(fd, out.data(), out.size());
}

// Nanoseconds the thread has waited for a CPU while runnable (schedstat).
long long RunQueueWaitNs(pid_t tid)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    long long running = 0, waiting = 0;
    in >> running >> waiting;
    return waiting;
}

// Posts an event to the UI thread every 50 ms from a thread of its own and
// keeps the longest time one took to run, also less the time the UI thread
// only waited for a CPU (a machine busy with other work).
class UiResponseProbe {
public:
    struct Longest {
        double ms = 0;
        double lessCpuQueueMs = 0;
    };

    // Made on the UI thread: its events go to an object of that thread.
    UiResponseProbe() : uiThread_(gettid()), thread_([this] { Run(); }) {}
    ~UiResponseProbe()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

    Longest TakeLongest()
    {
        std::lock_guard lock(mutex_);
        const Longest longest = longest_;
        longest_ = {};
        return longest;
    }

private:
    void Run()
    {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            const long long queuedBefore = RunQueueWaitNs(uiThread_);
            const SoakClock::time_point posted = SoakClock::now();
            answered_ = false;
            QMetaObject::invokeMethod(
                &ui_,
                [this, posted, queuedBefore] {
                    const double ms = std::chrono::duration<double, std::milli>(SoakClock::now() - posted).count();
                    const double queuedMs = (RunQueueWaitNs(uiThread_) - queuedBefore) / 1e6;
                    std::lock_guard inner(mutex_);
                    longest_.ms = std::max(longest_.ms, ms);
                    longest_.lessCpuQueueMs = std::max(longest_.lessCpuQueueMs, std::max(0.0, ms - queuedMs));
                    answered_ = true;
                    cv_.notify_all();
                },
                Qt::QueuedConnection);
            cv_.wait(lock, [this] { return answered_ || stop_; });
            cv_.wait_for(lock, std::chrono::milliseconds(kProbeEveryMs), [this] { return stop_; });
        }
    }

    QObject ui_;  // gone with the probe, and its pending events with it
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stop_ = false;
    bool answered_ = false;
    Longest longest_;
    const pid_t uiThread_;
    std::thread thread_;
};

// No operator: every box is answered at once and counted.
class SoakDialogAnswerer : public DialogAnswerer {
public:
    QMessageBox::StandardButton answerMessage(const MessageRequest& request) override
    {
        ++answered;
        if (request.buttons & QMessageBox::Cancel)
            return QMessageBox::Cancel;
        if (request.buttons & QMessageBox::No)
            return QMessageBox::No;
        return QMessageBox::Ok;
    }
    int answerModal(QDialog&) override
    {
        ++answered;
        return QDialog::Rejected;
    }
    QString answerFile(const FileDialogRequest&) override
    {
        ++answered;
        return {};
    }
    int answered = 0;
};

// Heap one alarm row takes: the same five texts and tooltips on a list of
// its own.
std::uint64_t MeasureRowBytes()
{
    QTreeWidget list;
    list.setColumnCount(5);
    const std::uint64_t before = HeapInUse();
    for (int i = 0; i < kCalibrationRows; ++i) {
        auto* item = new QTreeWidgetItem(&list);
        const QString texts[] = {"IPQAM", "127.0.1." + QString::number(i % 250), "IPQAM", "Offline",
                                 "2026-12-13 01:02:03"};
        for (int column = 0; column < 5; ++column) {
            item->setText(column, texts[column]);
            item->setToolTip(column, texts[column]);
        }
    }
    const std::uint64_t after = HeapInUse();
    return after > before ? (after - before) / kCalibrationRows : 0;
}

long long WallClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::vector<std::int64_t> ReadProbeTimes(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::int64_t> times;
    std::int64_t ms = 0;
    while (in >> ms)
        times.push_back(ms);
    return times;
}

long CountLogLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    long lines = 0;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        lines += std::count(buffer, buffer + in.gcount(), '\n');
        if (!in)
            break;
    }
    return lines;
}

class SoakDriver : public QObject {
public:
    // The run's seconds are measured once every kind's page has been built.
    SoakDriver(TForm1& window, double seconds, int fd)
        : window_(window), fd_(fd),
          windowMs_(std::max<long long>(kShortestWindowMs, static_cast<long long>(seconds * 1000)))
    {
        SetDialogAnswerer(&dialogs_);
        start_ = SoakClock::now();
        std::vector<int> kinds;
        for (std::size_t i = 0;; ++i) {
            const auto node = window_.Tree().snapshotAt(i);
            if (!node)
                break;
            // The first unit marks the monitor's passes in the record; the
            // selections leave it alone.
            if (node->kind == DevNodeRecord::kFreqPoint || i == 1)
                continue;
            units_.push_back(node->id);
            if (std::find(kinds.begin(), kinds.end(), node->kind) == kinds.end()) {
                kinds.push_back(node->kind);
                firstVisits_.push_back(node->id);
            }
        }
        sampleTimer_.callOnTimeout(this, [this] { TakeSample(); });
        sampleTimer_.start(kSampleMs);
        selectTimer_.callOnTimeout(this, [this] { SelectNextUnit(); });
        selectTimer_.start(kFirstVisitsMs);
        QTimer::singleShot(1000, this, [this] { probe_ = std::make_unique<UiResponseProbe>(); });
    }
    ~SoakDriver() override { SetDialogAnswerer(nullptr); }

private:
    void TakeSample()
    {
        const ProcessFigures f = ReadProcessFigures();
        const double seconds = std::chrono::duration<double>(SoakClock::now() - start_).count();
        const UiResponseProbe::Longest ui = probe_ ? probe_->TakeLongest() : UiResponseProbe::Longest{};
        char line[256];
        std::snprintf(line, sizeof line, "S %.1f %ld %llu %d %d %d %.1f %.1f %d %d %ld", seconds, f.residentKiB,
                      static_cast<unsigned long long>(f.heapBytes), f.threads, f.fileDescriptors, f.sockets, ui.ms,
                      ui.lessCpuQueueMs, selected_ - selectedBefore_,
                      window_.ListView2->topLevelItemCount(), CountLogLines(OperationLog().Path()));
        SendLine(fd_, line);
        selectedBefore_ = selected_;
        const SoakClock::time_point now = SoakClock::now() + std::chrono::milliseconds(kSampleMs / 2);
        if (now >= end_ && (PassesSettled() || now >= end_ + kLongestWaitForPasses))
            FinishOutsideAWait();
    }

    // Two whole monitor passes after the warm-up to compare, or one past its limit.
    bool PassesSettled() const
    {
        const std::string path = QDir(window_.Folder()).filePath(kProbeTimesFileName).toStdString();
        return test::SoakPassesSettled(test::MeasureSoakPasses(test::MonitorPassStarts(ReadProbeTimes(path)),
                                                               warmUpEndWallMs_, WallClockMs()));
    }

    void SelectNextUnit()
    {
        // The operator's clicks are dropped while the window waits for a unit.
        if (units_.empty())
            return;
        if (ReplyWaitActive()) {
            if (!firstVisits_.empty() && !retryPending_) {
                retryPending_ = true;
                QTimer::singleShot(kWarmUpRetryMs, this, [this] {
                    retryPending_ = false;
                    SelectNextUnit();
                });
            }
            return;
        }
        DevNodeId id = kNoDevNode;
        bool lastFirstVisit = false;
        if (!firstVisits_.empty()) {
            id = firstVisits_.front();
            firstVisits_.erase(firstVisits_.begin());
            lastFirstVisit = firstVisits_.empty();
            if (lastFirstVisit)
                selectTimer_.start(kSelectMs);
        } else {
            id = units_[random_() % units_.size()];
        }
        window_.SelectNode(id);
        window_.TreeView1Click();
        ++selected_;
        // Once the last page has been built and read, not while it waits.
        if (lastFirstVisit)
            QTimer::singleShot(0, this, [this] { BeginMeasuredWindow(); });
    }

    // Every kind's page is built: the measured window starts here, with a
    // sample of its own.
    void BeginMeasuredWindow()
    {
        warmUpEndWallMs_ = WallClockMs();
        SendLine(fd_, "V " + std::to_string(std::chrono::duration<double>(SoakClock::now() - start_).count()) + " " +
                          std::to_string(warmUpEndWallMs_));
        end_ = SoakClock::now() + std::chrono::milliseconds(windowMs_);
        TakeSample();
        sampleTimer_.start(kSampleMs);
    }

    void FinishOutsideAWait()
    {
        if (!ReplyWaitActive()) {
            Finish();
            return;
        }
        sampleTimer_.stop();
        QTimer::singleShot(100, this, [this] { FinishOutsideAWait(); });
    }

    void Finish()
    {
        sampleTimer_.stop();
        selectTimer_.stop();
        probe_.reset();
        {
            std::ofstream rows(QDir(window_.Folder()).filePath(kRowsFileName).toStdString(),
                               std::ios::binary | std::ios::trunc);
            for (int i = 0; i < window_.ListView2->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* item = window_.ListView2->topLevelItem(i);
                rows << item->text(1).toStdString() << '\t' << item->text(2).toStdString() << '\t'
                     << item->text(3).toStdString() << '\t' << item->text(4).toStdString() << "\r\n";
            }
        }
        SendLine(fd_, "E " + std::to_string(WallClockMs()) + " " + std::to_string(dialogs_.answered) + " " +
                          std::to_string(selected_));
        window_.close();
        QCoreApplication::quit();
    }

    TForm1& window_;
    int fd_;
    SoakClock::time_point start_;
    const long long windowMs_;
    // Not before the warm-up has ended.
    SoakClock::time_point end_ = SoakClock::time_point::max();
    long long warmUpEndWallMs_ = 0;
    QTimer sampleTimer_;
    QTimer selectTimer_;
    std::unique_ptr<UiResponseProbe> probe_;
    SoakDialogAnswerer dialogs_;
    std::vector<DevNodeId> units_;
    std::vector<DevNodeId> firstVisits_;
    std::mt19937 random_{20261213};
    int selected_ = 0;
    int selectedBefore_ = 0;  // at the last sample
    bool retryPending_ = false;
};

}  // namespace

int RunVekSoak(int argc, char** argv, const QString& folder, double seconds, int fd)
{
    QApplication app(argc, argv);
    // As the program's entry does: the UI thread waits for units in its event loop.
    InstallReplyWait();
    QDir::setCurrent(folder);
    SendLine(fd, "C " + std::to_string(MeasureRowBytes()));
    MemoryRegistryStore store;
    TAppForms forms;
    StartUpSteps steps = ProgramStartUpSteps(forms, TProgramEnv{folder, &store});
    std::unique_ptr<SoakDriver> driver;
    steps.RunMessageLoop = [&] {
        forms.Form1->show();
        driver = std::make_unique<SoakDriver>(*forms.Form1, seconds, fd);
        const int code = QApplication::exec();
        driver.reset();
        return code;
    };
    return RunStartUp(steps);
}

}  // namespace vek::soak
