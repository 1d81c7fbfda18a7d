#pragma once
// An emulated analog modulator on a pseudo-terminal: the application opens
// Path() as its COM port. The unit answers requests at its bus address and
// records every request frame it parsed.
//
//   AnalogModulatorUnit unit;                 // address 5, 41.12 MHz, ...
//   Registry().writeBinary("AnalogModulator", "COM1", bytes of unit.Path());
//   unit.Silence({0x17});                     // no version reply
//   unit.InjectStale(36);                     // bytes waiting before a read
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vek::test {

class AnalogModulatorUnit {
public:
    using Bytes = std::vector<std::uint8_t>;
    struct State {
        int address = 5;
        std::uint32_t frequency = 4112;  // 0.01 MHz
        int attenuation = 14;            // 0.5 dB
        int outputFlag = 0;
        int avCode = 9;
        int audio = 12;
        int depth = 875;  // 0.1 %
        std::string ifText = "38.90";
        std::uint32_t videoCarrier = 4125;
        std::uint32_t audioCarrier = 4775;
        std::string version = "V1.02.03";
        std::string equipment = "ANALOG-MOD-0001";
        int smcType = 7;
        std::string serial = "1230000000000000";
        std::string date = "2004-11-14";
    };

    AnalogModulatorUnit();
    ~AnalogModulatorUnit();
    AnalogModulatorUnit(const AnalogModulatorUnit&) = delete;
    AnalogModulatorUnit& operator=(const AnalogModulatorUnit&) = delete;

    const std::string& Path() const { return path_; }
    State state();
    void SetState(const State& state);
    // Commands the unit does not answer; all when silent.
    void Silence(std::set<std::uint8_t> commands);
    void SetSilent(bool silent);
    // Read replies with a CRC one off.
    void SetBadCrc(bool bad);
    // Read replies that start 00 00 instead of 10 06 (the CRC still holds).
    void SetPlainStart(bool plain);
    // n bytes that wait at the application's side before its next read.
    void InjectStale(int n);
    std::vector<Bytes> Requests();
    // Waits (bounded) until n requests arrived; for requests left unanswered.
    bool WaitForRequests(std::size_t n);
    void ClearRequests();

private:
    void Run();
    void Handle(const Bytes& frame);
    Bytes Answer(std::uint8_t command, const Bytes& data);
    void Reply(std::uint8_t command, const Bytes& data);

    int master_ = -1;
    int slave_ = -1;  // kept open so queued bytes and the line stay alive
    std::string path_;
    std::mutex mutex_;
    State state_;
    std::set<std::uint8_t> silenced_;
    bool silent_ = false;
    bool badCrc_ = false;
    bool plainStart_ = false;
    std::vector<Bytes> requests_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace vek::test
