// The whole-configuration paths of the toolbar (Local Save and Local Load,
// through a frame and through the kinds whose file the commands keep) against
// a unit that drops, duplicates, slows, delays past the wait and asks again.
// Whatever the unit does: a saved file holds exactly the unit's bytes, or the
// old file stays and the operator is told; a load told as done leaves the
// unit holding the whole file, and one that is not leaves it as it was.
#include "shell/mainwindow/DeviceCommands.h"

#include "ProbeFrame.h"
#include "ShellFiles.h"
#include "support/FakeDevice.h"
#include "support/qt/DialogScript.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <mutex>

using namespace vek;
using namespace vek::test;
using namespace std::chrono_literals;

namespace {

// Each reply is awaited this long; a late reply comes well after it.
constexpr int kWaitMs = 1000;
constexpr std::chrono::milliseconds kSlow{150};
constexpr std::chrono::milliseconds kLate{kWaitMs + 500};
const Bytes kTransfer = B({0x5E, 0x11, 0x0C, 0x07});

// Slip: the reply comes twice and the one after it is lost.
enum class Fault { None, Drop, Twice, Slow, Late, AskAgain, Slip };

const char* FaultName(Fault f)
{
    switch (f) {
    case Fault::None: return "none";
    case Fault::Drop: return "drops";
    case Fault::Twice: return "duplicates";
    case Fault::Slow: return "slows";
    case Fault::Late: return "answers late";
    case Fault::AskAgain: return "asks again";
    case Fault::Slip: return "duplicates, then drops the next,";
    }
    return "?";
}

Bytes Join(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A unit holding a configuration of its own. It gives it in blocks of
// `piece` bytes and takes a new one in the 600-byte blocks it asks for,
// storing each data datagram as the block it named (one it asks for again
// was lost on the way and is not stored); the new configuration
// holds only when every block came before the end datagram. One fault hits
// the unit's reply number `at` of the first transfer after Script (0: the
// start reply); the transfers after it go well.
class BlobUnit {
public:
    BlobUnit(FakeDevice& dev, Bytes held, std::size_t piece) : held_(std::move(held)), piece_(piece)
    {
        dev.onAny([this](const Bytes& r) { return Answer(r); });
    }
    void Script(Fault fault, int at)
    {
        std::lock_guard lock(mutex_);
        fault_ = fault;
        at_ = at;
        transfers_ = 0;
    }
    Bytes Held() const
    {
        std::lock_guard lock(mutex_);
        return held_;
    }

private:
    std::vector<FakeDevice::Reply> Answer(const Bytes& r)
    {
        std::lock_guard lock(mutex_);
        if (r.size() == 4 && r[0] == 0x47 && r[1] == 0xB0) {
            replies_ = 0;
            ++transfers_;
            const auto n = std::uint32_t(held_.size());
            return Reply(Join(Join(B({0}), kTransfer), B({int(n >> 24), int(n >> 16 & 0xFF), int(n >> 8 & 0xFF), int(n & 0xFF)})));
        }
        if (r.size() == 6 && Bytes(r.begin() + 2, r.end()) == kTransfer) {
            const std::size_t from = std::size_t(r[0] << 8 | r[1]) * piece_;
            if (from >= held_.size())
                return Reply(B({0x02}));
            const auto to = std::min(held_.size(), from + piece_);
            return Reply(Join(Join(B({0}), kTransfer), Bytes(held_.begin() + long(from), held_.begin() + long(to))));
        }
        if (r.size() == 8 && r[0] == 0x47 && r[1] == 0xB1) {
            replies_ = 0;
            ++transfers_;
            incoming_.assign(std::size_t(r[4] << 24 | r[5] << 16 | r[6] << 8 | r[7]), 0);
            stored_.assign((incoming_.size() + 599) / 600, false);
            asked_ = 0;
            return Want();
        }
        if (r.size() >= 5 && Bytes(r.begin() + 1, r.begin() + 5) == kTransfer && r[0] == 0x01) {
            // Asked again: the datagram was lost on its way, the unit holds nothing of it.
            const bool again = fault_ == Fault::AskAgain && replies_ == at_ && transfers_ == 1;
            const std::size_t from = asked_ * 600;
            if (!again && asked_ < stored_.size()) {
                std::copy_n(r.begin() + 5, std::min(r.size() - 5, incoming_.size() - from), incoming_.begin() + long(from));
                stored_[asked_] = true;
            }
            if (!again)
                ++asked_;
            return Want();
        }
        if (r.size() == 5 && r[0] == 0x02 && Bytes(r.begin() + 1, r.end()) == kTransfer) {
            if (!stored_.empty() && std::all_of(stored_.begin(), stored_.end(), [](bool b) { return b; }))
                held_ = incoming_;
            stored_.clear();
        }
        return {};
    }
    std::vector<FakeDevice::Reply> Want()
    {
        return Reply(Join(B({int(asked_ >> 8), int(asked_ & 0xFF)}), kTransfer));
    }
    std::vector<FakeDevice::Reply> Reply(Bytes bytes)
    {
        const int number = replies_++;
        FakeDevice::Reply reply{std::move(bytes), {}, {}};
        if (transfers_ != 1)
            return {reply};
        if (fault_ == Fault::Slip && number == at_ + 1)
            return {};
        if (number != at_)
            return {reply};
        switch (fault_) {
        case Fault::Drop: return {};
        case Fault::Twice:
        case Fault::Slip: return {reply, reply};
        case Fault::Slow: reply.delay = kSlow; return {reply};
        case Fault::Late: reply.delay = kLate; return {reply};
        case Fault::None:
        case Fault::AskAgain: break;
        }
        return {reply};
    }

    mutable std::mutex mutex_;
    Bytes held_;
    std::size_t piece_;
    Fault fault_ = Fault::None;
    int at_ = -1;
    int replies_ = 0;
    int transfers_ = 0;
    Bytes incoming_;
    std::vector<bool> stored_;
    std::size_t asked_ = 0;
};

class NoPages : public DeviceCommandHost {
public:
    void RunPageHook(PageHook, const QString&) override {}
    TfmDev* FrameOf(int kind) override { return kind == kFrameKind ? frame : nullptr; }
    TfmDev* BuiltinFrame(int) override { return nullptr; }
    static constexpr int kFrameKind = 0x86;
    TfmDev* frame = nullptr;
};

Bytes Pattern(std::size_t n, int seed)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = std::uint8_t((i * 13 + std::size_t(seed)) % 251);
    return b;
}

}  // namespace

TEST(ConfigTransferGuard, EveryFileSavedOrLoadedIsTheUnitsWholeConfigurationOrTheOperatorIsTold)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("unit.cfg");
    const Bytes unitBytes = Pattern(1700, 1);  // three 600-byte blocks going up, four of 500 coming down
    const Bytes fileBytes = Pattern(1300, 2);
    const Bytes oldFile = B({7, 7, 7});

    struct Path {
        const char* name;
        bool save;
        int kind;
    };
    const Path paths[] = {
        {"Local Save through the frame", true, NoPages::kFrameKind},
        {"Local Save of kind 11", true, 11},
        {"Local Save of kind 12", true, 12},
        {"Local Load through the frame", false, NoPages::kFrameKind},
        {"Local Load of kind 11", false, 11},
    };
    struct Hit {
        Fault fault;
        int at;
    };
    // Replies of a download: start, blocks 0-3, end marker (5). Of an upload:
    // start, then the answers to blocks 0-2 (3: after the last block).
    const Hit hits[] = {
        {Fault::None, -1},     {Fault::Drop, 0},     {Fault::Drop, 2},     {Fault::Drop, 3},
        {Fault::Twice, 0},     {Fault::Twice, 1},    {Fault::Twice, 4},    {Fault::Slow, 2},
        {Fault::Late, 1},      {Fault::Late, 3},     {Fault::AskAgain, 1}, {Fault::AskAgain, 3},
        {Fault::Drop, 5},      {Fault::Slip, 2},
    };

    for (const Path& p : paths) {
        for (const Hit& h : hits) {
            // An upload's answers name the block the unit wants: a slip is a download's fault.
            if (h.fault == Fault::Slip && !p.save)
                continue;
            SCOPED_TRACE(std::string(p.name) + ", the unit " + FaultName(h.fault) + " at reply " + std::to_string(h.at));
            FakeDevice dev;
            BlobUnit unit(dev, unitBytes, 500);
            unit.Script(h.fault, h.at);
            ProbeFrame frame(nullptr, NoPages::kFrameKind);
            frame.SetAddress(dev.ip(), dev.port());
            frame.SetConfigFileTimeout(kWaitMs);
            NoPages host;
            host.frame = &frame;
            DeviceCommands commands(host, {.configFileTimeoutMs = kWaitMs}, [](int) {});
            WriteAll(path, p.save ? oldFile : fileBytes);

            DialogScript dialogs;
            dialogs.answerFile(path);
            const SelectedNode selected{true, std::uint8_t(p.kind), dev.ip(), dev.port()};
            const CommandOutcome outcome = p.save ? commands.LocalSave(selected) : commands.LocalLoad(selected);
            // The unit has taken every datagram sent before it is judged.
            dev.waitUntilTaken(2s);

            if (outcome == CommandOutcome::Done) {
                EXPECT_TRUE(dialogs.messageTexts().isEmpty());
                if (p.save) {
                    EXPECT_EQ(ReadAll(path), unitBytes);
                } else {
                    EXPECT_EQ(unit.Held(), fileBytes) << "told as done, the unit must hold the whole file";
                }
            } else {
                EXPECT_EQ(outcome, CommandOutcome::Failed);
                EXPECT_EQ(dialogs.messageTexts().size(), 1) << "the operator is told";
                if (p.save) {
                    EXPECT_EQ(ReadAll(path), oldFile);
                } else {
                    EXPECT_EQ(unit.Held(), unitBytes) << "a failed load leaves the unit as it was";
                }
            }
            EXPECT_EQ(FilesIn(dir.path()), QStringList{"unit.cfg"});
            // A unit that answers slowly or asks again gets its configuration
            // moved. A load also takes a reply twice, and needs no answer after
            // the last block; a save's data replies carry no block number, so
            // one that comes twice can only be refused, and a lost one after it
            // shows only as a second download that differs.
            const bool harmless = h.fault == Fault::None || h.fault == Fault::Slow || h.fault == Fault::AskAgain ||
                                  (!p.save && (h.fault == Fault::Twice || h.at >= 3));
            EXPECT_EQ(outcome, harmless ? CommandOutcome::Done : CommandOutcome::Failed);
            if (h.fault == Fault::Slip) {
                EXPECT_EQ(dialogs.messageTexts(), QStringList{"The unit's configuration came differently in two reads; "
                                                              "nothing was saved and the old file stays."});
            }
        }
    }
}

TEST(ConfigTransferGuard, EmptyConfigurationsAreToldAndMoveNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("unit.cfg");
    for (int kind : {NoPages::kFrameKind, 11}) {
        SCOPED_TRACE(kind);
        FakeDevice dev;
        BlobUnit unit(dev, {}, 500);
        ProbeFrame frame(nullptr, NoPages::kFrameKind);
        frame.SetAddress(dev.ip(), dev.port());
        frame.SetConfigFileTimeout(kWaitMs);
        NoPages host;
        host.frame = &frame;
        DeviceCommands commands(host, {.configFileTimeoutMs = kWaitMs}, [](int) {});
        const SelectedNode selected{true, std::uint8_t(kind), dev.ip(), dev.port()};

        // The unit gives an empty configuration: another unit's file stays as it was.
        WriteAll(path, B({1, 2, 3}));
        DialogScript dialogs;
        dialogs.answerFile(path);
        EXPECT_EQ(commands.LocalSave(selected), CommandOutcome::Failed);
        EXPECT_EQ(ReadAll(path), B({1, 2, 3}));
        EXPECT_EQ(dialogs.messageTexts(), QStringList{"The unit gave an empty configuration; nothing was saved."});

        // An empty file goes to no unit.
        WriteAll(path, {});
        dev.clearReceived();
        dialogs.answerFile(path);
        EXPECT_EQ(commands.LocalLoad(selected), CommandOutcome::Failed);
        EXPECT_EQ(dialogs.messageTexts().back(), "The file is empty; nothing was sent to the unit.");
        EXPECT_FALSE(dev.waitForRequests(1, 50ms));
    }
}
