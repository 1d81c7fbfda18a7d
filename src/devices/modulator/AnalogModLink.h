#pragma once
// The analog modulator's serial line, shared by the UI thread (sets, the
// status poll) and the monitor thread (the probe). The port is opened for one
// exchange and closed again; the lock is held from OpenPort to ClosePort and
// is re-entrant for its owner. On the UI thread, waiting for the lock keeps
// the window alive.
//
//   if (!link.OpenPort(true)) return;                 // tells the operator
//   const auto x = link.Exchange(address, 0x92, data, 12, 12);
//   if (!x.overflow && IsAnalogAck(x.reply)) ...
//   link.ClosePort();
//
// COM1 and COM2 are device paths kept in the settings group "AnalogModulator".
// Only the UI thread reads them, as it may write the settings meanwhile; the
// probe opens the path the UI thread read last.
#include "platform/SerialPort.h"

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace vek {

inline constexpr const char* kAnalogModulatorGroup = "AnalogModulator";

class AnalogModLink {
public:
    struct Exchanged {
        bool overflow = false;    // more bytes waited than the limit: nothing read
        bool notWritten = false;  // the port did not take the request: nothing read
        std::vector<std::uint8_t> reply;
    };
    enum class Sent { Written, Overflow, NotWritten };

    // "COM1" or "COM2"; the next exchange opens it. UI thread.
    void ChoosePort(const std::string& name);
    std::string PortName();
    // Reads the chosen port's device path from the settings again. UI thread.
    void ReadPathSetting();

    // Takes the lock, opens the chosen port at 9600 8N1 with 30 ms read
    // time-outs. On failure the lock is free again; report tells the operator.
    // On the UI thread the path is read from the settings first.
    bool OpenPort(bool report);
    void ClosePort();
    // On the open port: write, guard the queue (more than q waiting: emptied,
    // nothing read), read up to r bytes into a fresh reply.
    Exchanged Exchange(int address, std::uint8_t command, std::span<const std::uint8_t> data, int q, int r);
    // The two halves of an exchange, for reads that change the time-outs
    // between them: Overflow (queue emptied) when more than q bytes wait,
    // NotWritten when the port did not take the request.
    Sent Send(int address, std::uint8_t command, std::span<const std::uint8_t> data, int q);
    // Up to r bytes, always a fresh reply: nothing of an earlier one.
    std::vector<std::uint8_t> ReadReply(int r);
    // The status reads' 20 ms time-outs.
    void UseStatusTimeouts();
    // How long a write waits for a stalled port; for every later opening.
    void SetWriteTimeout(int ms);

    // The monitor's probe: an intact 10-byte status reply from the address
    // in the text's leading digits.
    bool Probe(const std::string& addressText);

    // The device path of a port name, from the settings (defaults when missing).
    static std::string DevicePath(const std::string& portName);
    // Writes the default paths where the settings have none.
    static void CreateDefaultPaths();

private:
    void Lock();

    std::recursive_mutex lock_;
    SerialPort port_;
    std::string portName_ = "COM1";
    std::string devicePath_;  // empty: not read yet, the port's default
    int writeTimeoutMs_ = kSerialWriteTimeoutMs;
};

}  // namespace vek
