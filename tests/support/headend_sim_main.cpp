// headend-sim: a few emulated units of a head-end on the loopback network,
// for trying the monitor and the device pages without equipment. Prints one
// line "type ip port name" per unit, then "10 serial PATH address N" for the
// analog modulator on a pseudo-terminal, and runs until interrupted.
//
//   headend-sim               every unit on 127.0.0.1, on the fixed ports 30101, 30102, ...
//   headend-sim --spread      each unit on an address of its own (127.0.0.11, .12, ...)
//   headend-sim --ports 0     ports chosen by the system (they change from run to run)
//   headend-sim --ports 40001 fixed ports from 40001 on
//   headend-sim --write-tree  also writes "InfoTree.bin" into the current folder: a
//                             frequency point holding every unit, for vek started there
//                             (an existing tree file is left alone)
//   headend-sim --edges       every unit at its edges: the widest values its fields hold,
//                             names in other DVB tables (support/emulator/EdgeValues.h)
// For a long run against a lossy network (see bench/soak):
//   --units N     N units cycling through the fifteen types, each on an address
//                 of its own (127.0.1.1, 127.0.1.2, ... 127.0.1.250, 127.0.2.1, ...)
//   --loss P      each request or its reply lost with probability P (0..1)
//   --seed S      the seed of the losses and of the flapping units (default 1)
//   --flap K      every K seconds one unit falls silent until the monitor has
//                 missed its probe and the repeat, then answers again
//   --record FILE at the end (SIGINT, SIGTERM) writes every probe and alarm
//                 query with what became of it, and the silent spans
//   --probe-times FILE  every second, the times of the first unit's probes (one
//                 a line, wall-clock ms): the monitor's passes as they come
#include "core/DeviceTypeNames.h"
#include "shell/tree/DevTreeFile.h"
#include "support/HeadEndEmulator.h"
#include "support/emulator/AnalogModulatorUnit.h"
#include "support/emulator/EmulatorTree.h"
#include "support/emulator/EveryUnit.h"
#include "support/soak/SoakRecord.h"
#include "support/soak/UnitFaults.h"

#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using vek::test::HeadEndUnit;
using vek::test::UnitFaults;
using vek::test::UnitFlapper;
using vek::test::UnitProfile;

namespace {

constexpr int kDefaultFirstPort = 30101;
constexpr const char* kFreqPointName = "headend-sim";

constexpr int kMaxUnits = 250 * 250;  // 127.0.1.1 to 127.0.250.250

struct Options {
    bool spread = false;
    bool writeTree = false;
    bool edges = false;
    int firstPort = kDefaultFirstPort;  // 0: any free port
    int units = 0;                      // 0: one unit of each type
    double loss = 0;
    unsigned long long seed = 1;
    int flapSeconds = 0;
    std::string recordPath;
    std::string probeTimesPath;
};

bool ParseWhole(const char* text, long min, long max, long& out)
{
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && out >= min && out <= max;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        long value = 0;
        if (std::strcmp(argv[i], "--spread") == 0) {
            options.spread = true;
        } else if (std::strcmp(argv[i], "--write-tree") == 0) {
            options.writeTree = true;
        } else if (std::strcmp(argv[i], "--edges") == 0) {
            options.edges = true;
        } else if (std::strcmp(argv[i], "--ports") == 0 && hasValue) {
            if (!ParseWhole(argv[++i], 0, 65000, value))
                return false;
            options.firstPort = static_cast<int>(value);
        } else if (std::strcmp(argv[i], "--units") == 0 && hasValue) {
            if (!ParseWhole(argv[++i], 1, kMaxUnits, value))
                return false;
            options.units = static_cast<int>(value);
        } else if (std::strcmp(argv[i], "--flap") == 0 && hasValue) {
            if (!ParseWhole(argv[++i], 1, 86400, value))
                return false;
            options.flapSeconds = static_cast<int>(value);
        } else if (std::strcmp(argv[i], "--seed") == 0 && hasValue) {
            char* end = nullptr;
            options.seed = std::strtoull(argv[++i], &end, 10);
            if (*end != '\0')
                return false;
        } else if (std::strcmp(argv[i], "--loss") == 0 && hasValue) {
            char* end = nullptr;
            options.loss = std::strtod(argv[++i], &end);
            if (*end != '\0' || !(options.loss >= 0 && options.loss <= 1))
                return false;
        } else if (std::strcmp(argv[i], "--record") == 0 && hasValue) {
            options.recordPath = argv[++i];
        } else if (std::strcmp(argv[i], "--probe-times") == 0 && hasValue) {
            options.probeTimesPath = argv[++i];
        } else {
            return false;
        }
    }
    // Ports past 65535 do not exist.
    return options.firstPort == 0 || options.units == 0 || options.firstPort + options.units <= 65536;
}

// Unit i of a counted population: an address of its own past 127.0.0.x,
// where the tests' own units live.
std::string PopulationAddress(int i)
{
    return "127.0." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250);
}

bool WriteRecord(const std::string& path, const std::vector<UnitProfile>& profiles,
                 const std::vector<std::unique_ptr<HeadEndUnit>>& units,
                 const std::vector<std::unique_ptr<UnitFaults>>& faults)
{
    vek::test::SoakRecord record;
    for (std::size_t i = 0; i < units.size() && i < faults.size(); ++i)
        record.units.push_back(faults[i]->Record(units[i]->ip(), profiles[i % profiles.size()].alarms));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << vek::test::SoakRecordText(record);
    return static_cast<bool>(out.flush());
}

// Replaced whole, so a reader never sees half a list.
void WriteProbeTimes(const std::string& path, const HeadEndUnit& unit, const UnitFaults& faults)
{
    std::string text;
    for (const vek::test::RequestEvent& probe : faults.Record(unit.ip(), {}).probes)
        text += std::to_string(probe.ms) + "\n";
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush())
            return;
    }
    std::rename(part.c_str(), path.c_str());
}

// A first-generation encoder answers vek's probe and alarm query on port 1000,
// whatever port its node names; binding it needs the right to a port below 1024,
// without which the emulated encoder stays grey in vek's tree.
constexpr std::uint16_t kEncoderProbePort = 1000;
constexpr int kEncoderKind = 1;

// The soak's population keeps its encoders at their own ports, as it always has.
std::vector<UnitProfile> Profiles(bool encoderProbePort, bool edges)
{
    std::vector<UnitProfile> profiles = edges ? vek::test::EveryEmulatedUnitAtEdges() : vek::test::EveryEmulatedUnit();
    for (UnitProfile& p : profiles)
        if (encoderProbePort && p.kind == kEncoderKind)
            p.sidePorts.push_back(kEncoderProbePort);
    return profiles;
}

// The tree vek reads at start (support/emulator/EmulatorTree.h).
bool WriteTree(const std::vector<std::unique_ptr<HeadEndUnit>>& units)
{
    const QString path = vek::DevTreeFilePath();
    if (QFileInfo::exists(path)) {
        std::fprintf(stderr, "headend-sim: %s exists; left as it is\n", vek::kDevTreeFileName);
        return false;
    }
    std::vector<vek::test::EmulatedNode> nodes;
    for (const auto& unit : units)
        nodes.push_back({unit->kind(), unit->ip(), unit->port()});
    vek::DeviceTreeModel tree;
    if (!vek::test::FillEmulatorTree(tree, kFreqPointName, nodes))
        std::fprintf(stderr, "headend-sim: not every unit fits the tree\n");
    if (!vek::SaveDevTree(tree, path)) {
        std::fprintf(stderr, "headend-sim: %s could not be written\n", vek::kDevTreeFileName);
        return false;
    }
    std::printf("wrote %s\n", vek::kDevTreeFileName);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--spread] [--ports FIRST|0] [--write-tree] [--edges] [--units N] [--loss P]"
                     " [--seed S] [--flap K] [--record FILE] [--probe-times FILE]\n",
                     argv[0]);
        return 2;
    }

    // Block the stop signals before any unit's thread exists; the main thread
    // waits for them below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    vek::LoadDeviceTypeNames();
    const std::vector<UnitProfile> profiles = Profiles(options.units == 0, options.edges);
    const int count = options.units > 0 ? options.units : static_cast<int>(profiles.size());
    // The judges outlive the units that call them.
    std::vector<std::unique_ptr<UnitFaults>> faults;
    std::vector<std::unique_ptr<HeadEndUnit>> units;
    int host = 11;
    int port = options.firstPort;
    try {
        for (int i = 0; i < count; ++i) {
            const UnitProfile& p = profiles[static_cast<std::size_t>(i) % profiles.size()];
            std::string ip = "127.0.0.1";
            if (options.units > 0)
                ip = PopulationAddress(i);
            else if (options.spread)
                ip = "127.0.0." + std::to_string(host++);
            faults.push_back(std::make_unique<UnitFaults>(p.kind, p.firstGeneration, options.loss, options.seed,
                                                          static_cast<std::size_t>(i)));
            units.push_back(std::make_unique<HeadEndUnit>(p, ip, static_cast<std::uint16_t>(port)));
            units.back()->SetJudge(faults.back().get());
            if (port != 0)
                ++port;
            std::printf("%d %s %u %s\n", p.kind, units.back()->ip().c_str(), units.back()->port(),
                        vek::DeviceTypeName(p.kind).c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "headend-sim: %s (another headend-sim running? try --ports)\n", e.what());
        return 1;
    }
    if (options.writeTree)
        WriteTree(units);
    // The analog modulator sits on a serial line: a pseudo-terminal whose
    // path goes into the settings as COM1 (group AnalogModulator).
    std::unique_ptr<vek::test::AnalogModulatorUnit> analog;
    try {
        analog = std::make_unique<vek::test::AnalogModulatorUnit>();
        std::printf("10 serial %s address %d (set it as COM1)\n", analog->Path().c_str(), analog->state().address);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "headend-sim: no analog modulator: %s\n", e.what());
    }
    std::fflush(stdout);

    std::vector<UnitFlapper::Target> targets;
    for (std::size_t i = 0; i < units.size(); ++i)
        targets.push_back({units[i].get(), faults[i].get()});
    UnitFlapper flapper(std::move(targets), options.flapSeconds, options.seed);
    const timespec tick{1, 0};
    while (sigtimedwait(&stopSignals, nullptr, &tick) < 0) {
        flapper.Tick(vek::test::WallClockMs());
        if (!options.probeTimesPath.empty() && !units.empty())
            WriteProbeTimes(options.probeTimesPath, *units.front(), *faults.front());
    }

    if (!options.recordPath.empty() && !WriteRecord(options.recordPath, profiles, units, faults)) {
        std::fprintf(stderr, "headend-sim: %s could not be written\n", options.recordPath.c_str());
        return 1;
    }
    return 0;
}
