#pragma once
// A serial port opened for one exchange: raw 9600 8N1, read time-outs as
// interval / per byte / constant milliseconds. A read waits in the device
// link's one wait, so the UI thread keeps painting while the unit answers.
//
//   SerialPort port;
//   if (!port.Open("/dev/ttyS0") || !port.SetLine9600_8N1()) ...
//   port.SetReadTimeouts(30, 30, 30);
//   if (!port.Write(request)) ...   // the port took nothing within its time
//   if (port.BytesWaiting() > limit) port.PurgeInput();
//   const auto reply = port.Read(35);
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vek {

// A command frame takes about 1 ms a byte at 9600 baud; a port that takes
// nothing for this long is stalled.
inline constexpr int kSerialWriteTimeoutMs = 1000;

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Read and write, not shared: false when the device is missing or in use.
    bool Open(const std::string& path);
    bool SetLine9600_8N1();
    void SetReadTimeouts(int intervalMs, int perByteMs, int constantMs);
    // How long a write may wait for a port that takes no bytes (a stalled
    // line stops taking them once its buffer is full).
    void SetWriteTimeout(int ms) { writeTimeoutMs_ = ms; }
    // True when every byte was taken; false on an error or when the port took
    // no more within the write time-out; the bytes then still waiting in the
    // port's output buffer are dropped, a half frame with them.
    bool Write(std::span<const std::uint8_t> bytes);
    int BytesWaiting() const;
    void PurgeInput();
    // Up to max bytes; ends early when the time-outs expire.
    std::vector<std::uint8_t> Read(int max);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

private:
    bool WriteAll(std::span<const std::uint8_t> bytes);

    int fd_ = -1;
    std::string path_;
    int intervalMs_ = 0;
    int perByteMs_ = 0;
    int constantMs_ = 0;
    int writeTimeoutMs_ = kSerialWriteTimeoutMs;
};

}  // namespace vek
