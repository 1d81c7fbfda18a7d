// headend-sim: a few emulated units of a head-end on the loopback network,
// for trying the monitor and the device pages without equipment. Prints one
// line "type ip port" per unit and runs until interrupted.
//
//   headend-sim            every unit on 127.0.0.1
//   headend-sim --spread   each unit on an address of its own (127.0.0.11, .12, ...)
#include "support/HeadEndEmulator.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using vek::test::HeadEndUnit;
using vek::test::UnitProfile;

int main(int argc, char** argv)
{
    const bool spread = argc > 1 && std::strcmp(argv[1], "--spread") == 0;
    if (argc > 1 && !spread) {
        std::fprintf(stderr, "usage: %s [--spread]\n", argv[0]);
        return 2;
    }

    // Block the stop signals before any unit's thread exists; the main thread
    // waits for them below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::vector<UnitProfile> profiles;
    profiles.push_back(HeadEndUnit::Newer(0x4A));
    UnitProfile ipQam = HeadEndUnit::Newer(0x90);
    ipQam.statusBits = 3;
    ipQam.alarms = {5, 7};
    profiles.push_back(ipQam);
    profiles.push_back(HeadEndUnit::Newer(0x86));
    UnitProfile qam = HeadEndUnit::FirstGeneration(3);
    qam.alarms = {14};
    profiles.push_back(qam);
    profiles.push_back(HeadEndUnit::FirstGeneration(12));
    profiles.push_back(HeadEndUnit::FirstGeneration(8));
    profiles.push_back(HeadEndUnit::DvbTModulator());
    profiles.push_back(HeadEndUnit::DtmbModulator());

    std::vector<std::unique_ptr<HeadEndUnit>> units;
    int host = 11;
    for (const UnitProfile& p : profiles) {
        const std::string ip = spread ? "127.0.0." + std::to_string(host++) : "127.0.0.1";
        units.push_back(std::make_unique<HeadEndUnit>(p, ip));
        std::printf("%d %s %u\n", p.kind, units.back()->ip().c_str(), units.back()->port());
    }
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    return 0;
}
