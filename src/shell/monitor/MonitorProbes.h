#pragma once
// The requests the monitor thread sends to the units, behind an interface so
// the monitor's decisions can be driven by emulated units and short waits.
#include "core/CommonCommands.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vek {

// Receive timeouts of the monitor's requests.
struct MonitorTimeouts {
    int typeProbeMs = 200;        // the kind refinement 47 43 01 / 47 53 03
    int firstGenerationMs = 1000;  // the probes of the first-generation kinds
    int e1AdapterMs = 3000;       // the E1 adapter's probe 47 50 04
    int alarmMs = kAlarmQueryTimeoutMs;
};

// One first-generation probe on a socket of its own, open until the probe is
// destroyed: the second chance asks on the same socket, so an answer to the
// first ask that comes after its wait still counts.
class FirstGenerationProbe {
public:
    virtual ~FirstGenerationProbe() = default;
    // Sends the request and receives at most 512 bytes; empty for no reply.
    virtual std::vector<u8> Ask() = 0;
};

// The identity queries of the units that are not first-generation.
enum class IdentityQuery {
    TypeWord,    // 47 0F, its type word (300 ms); -1 without a valid reply
    DeviceInfo,  // 47 0F, the type code of the full identity block (200 ms); 0 without a reply
    E1Adapter,   // the E1 adapter's 47 50 04; 1 when it answered, else 0
};

// One identity query on a socket of its own, open until the probe is
// destroyed: asked again, an answer to the first ask that came after its
// wait still counts, as a first-generation unit's does.
class IdentityProbe {
public:
    virtual ~IdentityProbe() = default;
    // Sends the query and gives what its reply says (see IdentityQuery).
    virtual int Ask() = 0;
};

class MonitorProbes {
public:
    virtual ~MonitorProbes() = default;

    // ProbeDevType: the kind of a multiplexer (2 or 12) or of the 18/81/83
    // family, refined by a short probe; other kinds (and units that do not
    // answer) keep theirs.
    virtual int RefineKind(const std::string& ip, int port, int kind) = 0;
    // The probe of a first-generation unit, asked through Ask (never null).
    virtual std::unique_ptr<FirstGenerationProbe> OpenFirstGenerationProbe(const std::string& ip, int port,
                                                                           const std::vector<u8>& request) = 0;
    // An identity query of a unit, asked through Ask (never null).
    virtual std::unique_ptr<IdentityProbe> OpenIdentityProbe(const std::string& ip, int port,
                                                             IdentityQuery query) = 0;
    // The IPQAM modulator's status bits; nothing when no answer came.
    virtual std::optional<int> StatusBits(const std::string& ip, int port) = 0;
    virtual bool QueryAlarms(const std::string& ip, int port, AlarmReply& out) = 0;
    // The multiplexers' ping before their probe; its result is not used.
    virtual void StartPing(const std::string& ip) = 0;
};

// The monitor's requests on the network.
class NetworkMonitorProbes : public MonitorProbes {
public:
    explicit NetworkMonitorProbes(MonitorTimeouts timeouts = {}) : timeouts_(timeouts) {}

    int RefineKind(const std::string& ip, int port, int kind) override;
    std::unique_ptr<FirstGenerationProbe> OpenFirstGenerationProbe(const std::string& ip, int port,
                                                                   const std::vector<u8>& request) override;
    std::unique_ptr<IdentityProbe> OpenIdentityProbe(const std::string& ip, int port,
                                                     IdentityQuery query) override;
    std::optional<int> StatusBits(const std::string& ip, int port) override;
    bool QueryAlarms(const std::string& ip, int port, AlarmReply& out) override;
    void StartPing(const std::string& ip) override;

private:
    MonitorTimeouts timeouts_;
};

}  // namespace vek
