// headend-sim: a few emulated units of a head-end on the loopback network,
// for trying the monitor and the device pages without equipment. Prints one
// line "type ip port name" per unit and runs until interrupted.
//
//   headend-sim               every unit on 127.0.0.1, on the fixed ports 30101, 30102, ...
//   headend-sim --spread      each unit on an address of its own (127.0.0.11, .12, ...)
//   headend-sim --ports 0     ports chosen by the system (they change from run to run)
//   headend-sim --ports 40001 fixed ports from 40001 on
//   headend-sim --write-tree  also writes "InfoTree.bin" into the current folder: a
//                             frequency point holding every unit, for vek started there
//                             (an existing tree file is left alone)
#include "core/DeviceTypeNames.h"
#include "shell/tree/DevTreeFile.h"
#include "support/HeadEndEmulator.h"
#include "support/emulator/EncoderUnits.h"
#include "support/emulator/IpqamUnits.h"
#include "support/emulator/ScramblerUnits.h"
#include "support/emulator/TransmuxUnits.h"

#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

using vek::test::HeadEndUnit;
using vek::test::UnitProfile;

namespace {

constexpr int kDefaultFirstPort = 30101;
constexpr const char* kFreqPointName = "headend-sim";

struct Options {
    bool spread = false;
    bool writeTree = false;
    int firstPort = kDefaultFirstPort;  // 0: any free port
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--spread") == 0) {
            options.spread = true;
        } else if (std::strcmp(argv[i], "--write-tree") == 0) {
            options.writeTree = true;
        } else if (std::strcmp(argv[i], "--ports") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long port = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || port < 0 || port > 65000)
                return false;
            options.firstPort = static_cast<int>(port);
        } else {
            return false;
        }
    }
    return true;
}

std::vector<UnitProfile> Profiles()
{
    std::vector<UnitProfile> profiles;
    profiles.push_back(vek::test::IpqamUnit(0x4A));
    UnitProfile ipQam = vek::test::IpqamUnit(0x90);
    ipQam.statusBits = 3;
    ipQam.alarms = {5, 7};
    profiles.push_back(ipQam);
    profiles.push_back(vek::test::IpqamUnit(0x86));
    UnitProfile qam = HeadEndUnit::FirstGeneration(3);
    qam.alarms = {14};
    profiles.push_back(qam);
    profiles.push_back(HeadEndUnit::FirstGeneration(12));
    profiles.push_back(HeadEndUnit::FirstGeneration(8));
    profiles.push_back(HeadEndUnit::DvbTModulator());
    profiles.push_back(HeadEndUnit::DtmbModulator());
    profiles.push_back(vek::test::EncoderUnits::D71());
    profiles.push_back(vek::test::EncoderUnits::D73());
    for (int ipqam : {0x91, 0x4C, 0x4D, 0x4F})
        profiles.push_back(vek::test::IpqamUnit(ipqam));
    profiles.push_back(vek::test::TransmuxUnit());
    profiles.push_back(vek::test::ScramblerUnit());
    return profiles;
}

// The tree vek reads at start: one frequency point holding every unit, each
// named by the type text the "Add Equipment" list shows for it.
bool WriteTree(const std::vector<std::unique_ptr<HeadEndUnit>>& units)
{
    const QString path = vek::DevTreeFilePath();
    if (QFileInfo::exists(path)) {
        std::fprintf(stderr, "headend-sim: %s exists; left as it is\n", vek::kDevTreeFileName);
        return false;
    }
    vek::DeviceTreeModel tree;
    const vek::DevNodeId point = tree.addFreqPoint(kFreqPointName);
    for (const auto& unit : units)
        tree.addUnit(point, static_cast<std::uint8_t>(unit->kind()), vek::DeviceTypeName(unit->kind()),
                     unit->ip(), unit->port());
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
        std::fprintf(stderr, "usage: %s [--spread] [--ports FIRST|0] [--write-tree]\n", argv[0]);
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
    std::vector<std::unique_ptr<HeadEndUnit>> units;
    int host = 11;
    int port = options.firstPort;
    try {
        for (const UnitProfile& p : Profiles()) {
            const std::string ip = options.spread ? "127.0.0." + std::to_string(host++) : "127.0.0.1";
            units.push_back(std::make_unique<HeadEndUnit>(p, ip, static_cast<std::uint16_t>(port)));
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
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    return 0;
}
