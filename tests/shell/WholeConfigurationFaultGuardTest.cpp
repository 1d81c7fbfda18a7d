// The whole-configuration commands of the toolbar (Local Save, Local Load,
// Remote Save, Remote Load, each taken from the window's own entries that act
// on the unit shown) over a wire that loses, repeats and holds back whole
// answers. Each command runs in a fresh window on a fresh unit, once over a
// clean wire, the known good, then over the faulty wire (AnswerFaults.h)
// until each kind of request it asks has met its answer lost, delivered
// twice and held back past its wait, six runs at most; only the command's
// own requests (and the reads it makes the page do) meet the faults.
// Judged by the unit's own state and what the operator is told:
//   - a Save writes exactly the file the clean Save writes, or tells the
//     failure and leaves no file at the name (a file it could not complete
//     is never left there);
//   - a Load leaves the unit holding what the clean Load leaves it, or
//     tells what failed.
// The unit's state is what a clean Local Save then gives, with the blocks
// and lists it keeps (HeadEndUnit::StateBytes).
#include "FaultWalk.h"

#include "support/emulator/AnswerFaults.h"
#include "support/emulator/RequestKinds.h"

#include <QFile>
#include <QTemporaryDir>
#include <QToolBar>

#include <iostream>

using namespace vek;
using namespace vek::test;
using namespace fault_walk;

// Named, so the unity build keeps these apart from the other guards' helpers.
namespace whole_configuration_guard {

// The toolbar's whole-configuration entries.
constexpr const char* kLocalSave = "btnSaveDevCfg";
constexpr const char* kLocalLoad = "btnLoadDevCfg";
constexpr const char* kRemoteSave = "SpeedButton4";
constexpr const char* kRemoteLoad = "SpeedButton3";

// Kinds whose emulated unit gives and takes its whole configuration over the
// wire (47 B0 / 47 B1), and saves and loads it on 47 09 / 47 0A.
std::vector<int> WholeConfigurationKinds() { return {0x79}; }

// Another configuration than the one saved, which the unit takes whole: the
// IP multiplexer's items (id, length, value; little-endian) with the first
// byte of item 19's value (an original network ID) changed. Empty when the
// saved bytes are not such items.
Bytes AnotherConfiguration(const Bytes& saved)
{
    Bytes other = saved;
    std::size_t at = 0;
    while (at + 4 <= other.size()) {
        const int id = other[at] | other[at + 1] << 8;
        const std::size_t length = std::size_t(other[at + 2] | other[at + 3] << 8);
        if (at + 4 + length > other.size())
            return {};
        if (id == 19 && length > 0) {
            other[at + 4] ^= 0x01;
            return other;
        }
        at += 4 + length;
    }
    return {};
}

// Agrees to every box, offers file to every file dialog, keeps what was told.
class CommandAnswerer : public WalkAnswerer {
public:
    CommandAnswerer(QString file, std::vector<QString>& told)
        : WalkAnswerer(WalkAnswerer::Agree, &told), file_(std::move(file))
    {
    }
    QString answerFile(const FileDialogRequest&) override { return file_; }

private:
    QString file_;
};

// What a command left: what it told, the file at the name it was given (a
// save's), and the unit's state after it.
struct Ran {
    std::vector<QString> told;
    std::optional<Bytes> file;
    std::vector<HeadEndUnit::HeldPart> state;
};

std::optional<Bytes> FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return Bytes(bytes.begin(), bytes.end());
}

// The parts of the unit's state that a and b hold unlike, by name.
std::string Unlike(const std::vector<HeadEndUnit::HeldPart>& a, const std::vector<HeadEndUnit::HeldPart>& b)
{
    std::string unlike;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        if (i >= a.size() || i >= b.size() || a[i].bytes != b[i].bytes)
            unlike += " " + (i < a.size() ? a[i].name : b[i].name);
    return unlike;
}

std::string Told(const std::vector<QString>& told)
{
    std::string text;
    for (const QString& line : told)
        text += (text.empty() ? "\"" : ", \"") + line.toStdString() + "\"";
    return text.empty() ? "nothing" : text;
}

class WholeConfigurationFaultGuard : public MainWindowFixture, public ::testing::WithParamInterface<int> {
protected:
    WholeConfigurationFaultGuard()
    {
        // The monitor walks the tree once, when the window shows, then rests.
        constexpr int kHourMs = 60 * 60 * 1000;
        env.MonitorPauses = {.unitPauseMs = 1, .passPauseMs = kHourMs, .retryWaitMs = kHourMs, .encoderPort = 1000};
    }

    int kind() const { return GetParam(); }

    // The window's entry of that name that acts on the unit shown.
    QAction* entry(const char* name) const
    {
        for (QAction* action : w->ToolBar1->actions())
            if (action->objectName() == QLatin1String(name) && w->ActsOnShownUnit(*action) && action->isVisible() &&
                action->isEnabled())
                return action;
        return nullptr;
    }

    // Runs the entry with every file dialog answered by path; false when the
    // window offers no such entry.
    bool trigger(const char* name, const QString& path, std::vector<QString>& told)
    {
        QAction* action = entry(name);
        if (!action)
            return false;
        const CommandAnswerer answers(path, told);
        action->trigger();
        SettleUnitWaits();
        return true;
    }

    // A fresh window showing a fresh unit; the entry run over wire. Given
    // another configuration, Local Load is given its file; any other entry
    // runs once the clean wire loaded it.
    Ran run(const char* command, RequestJudge& wire, const std::optional<Bytes>& another = std::nullopt)
    {
        Ran ran;
        create();
        w->show();
        SettleUnitWaits();
        HeadEndUnit unit(EmulatedProfilesByKind().at(kind()));
        GetDevMange().Add(unit.ip(), kind());
        const DevNodeId node = unitOn(unit.device(), kind(), w->Tree().addFreqPoint("whole"), true);
        click(node);
        SettleUnitWaits();
        if (TfmDev* frame = GetCurDevFrame(); frame && frame->Timer1)
            frame->Timer1->stop();  // the status poll is not what is judged
        const bool localLoad = std::string(command) == kLocalLoad;
        const QString anotherFile = dir_.filePath("another.cfg");
        if (another) {
            QFile file(anotherFile);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(reinterpret_cast<const char*>(another->data()), qint64(another->size()));
            file.close();
            std::vector<QString> setUp;
            if (!localLoad)
                trigger(kLocalLoad, anotherFile, setUp);
        }
        const QString path = localLoad ? anotherFile : dir_.filePath(QString::fromLatin1(command) + ".cfg");
        if (!localLoad)
            QFile::remove(path);
        unit.device().waitUntilTaken(kTakenCap);
        {
            const PagePollsHeld held(*w->PageControl1);
            unit.SetJudge(&wire);
            trigger(command, path, ran.told);
            unit.device().waitUntilTaken(kTakenCap);
            // A held-back answer comes after its wait: it has come before the judge goes.
            QTest::qWait(int(kLate.count()) + 50);
            unit.SetJudge(nullptr);
        }
        if (std::string(command) == kLocalSave)
            ran.file = FileBytes(path);
        // The unit's state: what a clean Local Save gives, then what it keeps.
        const QString state = dir_.filePath("state.cfg");
        QFile::remove(state);
        std::vector<QString> ignored;
        trigger(kLocalSave, state, ignored);
        ran.state = unit.StateBytes();
        ran.state.push_back({"whole configuration", FileBytes(state).value_or(Bytes{})});
        GetDevMange().Remove(unit.ip(), kind());
        w.reset();  // no page asks the unit once it is gone
        return ran;
    }

    // The entry over the faulty wire until each kind of request it asked met
    // every fault or a run met none; each run judged against clean.
    void judge(const char* command, const Ran& clean, const std::optional<Bytes>& another = std::nullopt)
    {
        constexpr int kMostRuns = 6;
        AnswerFaults wire(kLate);
        for (int runs = 0; runs < kMostRuns; ++runs) {
            const std::size_t from = wire.Done().size();
            wire.NewWalk();
            const Ran faulty = run(command, wire, another);
            std::vector<AnswerFaults::Met> met = wire.Done();
            met.erase(met.begin(), met.begin() + static_cast<std::ptrdiff_t>(from));
            if (met.empty())
                break;
            std::string faults;
            for (const AnswerFaults::Met& one : met)
                faults += " [" + HexBytes(one.request, 0, 8) + "] " + NameOf(one.fault) + ";";
            // Told what the clean run did not tell: a failure.
            const bool toldFailure = faulty.told != clean.told && !faulty.told.empty();
            const bool save = std::string(command) == kLocalSave;
            if (save) {
                EXPECT_TRUE(faulty.file == clean.file || (toldFailure && !faulty.file))
                    << command << " of " << KindName(kind()) << " left "
                    << (faulty.file ? std::to_string(faulty.file->size()) + " bytes" : std::string("no file"))
                    << " where the clean wire writes "
                    << (clean.file ? std::to_string(clean.file->size()) + " bytes" : std::string("no file"))
                    << ", and told " << Told(faulty.told) << "; faults met:" << faults;
            }
            const std::string unlike = Unlike(faulty.state, clean.state);
            EXPECT_TRUE(unlike.empty() || toldFailure)
                << command << " of " << KindName(kind()) << " left the unit holding what the clean wire does not ("
                << unlike << ") and told " << Told(faulty.told) << " where the clean wire told "
                << Told(clean.told) << "; faults met:" << faults;
            if (wire.Unmet().empty())
                break;
        }
        for (const Bytes& asked : wire.Unmet())
            std::cout << "[ NOTE     ] [" << HexBytes(asked) << "] of " << command << " on " << KindName(kind())
                      << " did not meet every fault of the wire\n";
        EXPECT_FALSE(wire.Done().empty()) << command << " of " << KindName(kind()) << " met no fault of the wire";
    }

    const QTemporaryDir dir_;
    const ShortWaitScope shortWaits_{kGuardWaitMs};
};

TEST_P(WholeConfigurationFaultGuard, ASaveOrLoadOverAFaultyWireDoesWhatTheCleanOneDoesOrTellsItFailed)
{
    RequestKinds cleanWire;
    const Ran saved = run(kLocalSave, cleanWire);
    ASSERT_TRUE(saved.file) << "the clean wire's Local Save of " << KindName(kind()) << " wrote no file, told "
                            << Told(saved.told);
    const Bytes another = AnotherConfiguration(*saved.file);
    ASSERT_FALSE(another.empty()) << "no other configuration for " << KindName(kind());
    judge(kLocalSave, saved);

    // The unit's own configuration saved by the unit: what it holds stays.
    judge(kRemoteSave, run(kRemoteSave, cleanWire));

    // Another configuration loaded; Remote Load then brings back the one the unit saved.
    RequestKinds cleanLoad;
    const Ran loaded = run(kLocalLoad, cleanLoad, another);
    ASSERT_FALSE(Unlike(loaded.state, saved.state).empty()) << "the clean Local Load of " << KindName(kind()) << " changed nothing";
    judge(kLocalLoad, loaded, another);
    RequestKinds cleanRemote;
    const Ran reloaded = run(kRemoteLoad, cleanRemote, another);
    ASSERT_FALSE(Unlike(reloaded.state, loaded.state).empty()) << "the clean Remote Load of " << KindName(kind()) << " changed nothing";
    judge(kRemoteLoad, reloaded, another);
}

INSTANTIATE_TEST_SUITE_P(EveryEmulatedWholeConfigurationKind, WholeConfigurationFaultGuard,
                         ::testing::ValuesIn(WholeConfigurationKinds()),
                         [](const ::testing::TestParamInfo<int>& info) { return KindName(info.param); });

}  // namespace whole_configuration_guard
