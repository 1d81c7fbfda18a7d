#pragma once
// A pseudo-terminal whose far end nobody reads: like a serial line whose unit
// is gone, it takes bytes until its buffer is full (some 20 KB) and then none.
//
//   StalledSerialLine line;
//   line.Fill();                     // full from the start
//   port.Open(line.Path());
#include <pty.h>
#include <termios.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vek::test {

// Opens a pseudo-terminal in raw mode, as a serial line at 8N1 carries
// bytes; gives the path of the end a serial port opens.
inline std::string OpenRawPseudoTerminal(int& master, int& slave)
{
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    return name;
}

class StalledSerialLine {
public:
    StalledSerialLine() : path_(OpenRawPseudoTerminal(master_, slave_)) {}
    ~StalledSerialLine()
    {
        ::close(slave_);
        ::close(master_);
    }
    StalledSerialLine(const StalledSerialLine&) = delete;
    StalledSerialLine& operator=(const StalledSerialLine&) = delete;

    const std::string& Path() const { return path_; }

    // Writes until the line takes no more, not even after a pause: the
    // terminal moves bytes on between its buffers for a while. Returns how
    // many bytes the line took.
    std::size_t Fill()
    {
        ::fcntl(slave_, F_SETFL, ::fcntl(slave_, F_GETFL) | O_NONBLOCK);
        const std::vector<char> block(4096, 'x');
        std::size_t taken = 0;
        for (int idle = 0; idle < 5;) {
            const ssize_t n = ::write(slave_, block.data(), block.size());
            if (n > 0 || errno == EINTR) {
                taken += n > 0 ? static_cast<std::size_t>(n) : 0;
                idle = 0;
                continue;
            }
            ::usleep(10000);
            ++idle;
        }
        return taken;
    }

    // The unit comes back: reads what the line carries until it stays
    // empty for a while.
    std::vector<std::uint8_t> Drain()
    {
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        std::vector<std::uint8_t> got;
        std::uint8_t buf[4096];
        for (int idle = 0; idle < 5;) {
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) {
                got.insert(got.end(), buf, buf + n);
                idle = 0;
                continue;
            }
            ::usleep(10000);
            ++idle;
        }
        return got;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

}  // namespace vek::test
