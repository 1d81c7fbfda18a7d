#include "platform/SerialPort.h"

#include "core/DeviceLink.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace vek {

namespace {

using SerialClock = std::chrono::steady_clock;

int SerialMsLeft(SerialClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SerialClock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

}  // namespace

SerialPort::~SerialPort() { Close(); }

bool SerialPort::Open(const std::string& path)
{
    Close();
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Not shared: a second opener (another program or thread) is refused.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    return true;
}

bool SerialPort::SetLine9600_8N1()
{
    termios tio{};
    if (fd_ < 0 || ::tcgetattr(fd_, &tio) != 0)
        return false;
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    return ::tcsetattr(fd_, TCSANOW, &tio) == 0;
}

void SerialPort::SetReadTimeouts(int intervalMs, int perByteMs, int constantMs)
{
    intervalMs_ = intervalMs;
    perByteMs_ = perByteMs;
    constantMs_ = constantMs;
}

bool SerialPort::Write(std::span<const std::uint8_t> bytes)
{
    if (fd_ < 0)
        return false;
    if (WriteAll(bytes))
        return true;
    // The bytes the port took wait in its output buffer: dropped, so that a
    // half frame never goes out ahead of the next command.
    ::tcflush(fd_, TCOFLUSH);
    return false;
}

bool SerialPort::WriteAll(std::span<const std::uint8_t> bytes)
{
    // The time-out runs from the last byte taken: a slow line is no stalled one.
    auto deadline = SerialClock::now() + std::chrono::milliseconds(writeTimeoutMs_);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            deadline = SerialClock::now() + std::chrono::milliseconds(writeTimeoutMs_);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (!(n < 0 && errno == EAGAIN))
            return false;
        // Full: wait until the line takes bytes again, but not for ever.
        const int leftMs = SerialMsLeft(deadline);
        if (leftMs <= 0)
            return false;
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, leftMs) < 0 && errno != EINTR)
            return false;
    }
    return true;
}

int SerialPort::BytesWaiting() const
{
    int n = 0;
    if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &n) != 0)
        return 0;
    return n;
}

void SerialPort::PurgeInput()
{
    if (fd_ >= 0)
        ::tcflush(fd_, TCIFLUSH);
}

std::vector<std::uint8_t> SerialPort::Read(int max)
{
    std::vector<std::uint8_t> got;
    if (fd_ < 0 || max <= 0)
        return got;
    const auto total = SerialClock::now() + std::chrono::milliseconds(constantMs_ + perByteMs_ * max);
    while (static_cast<int>(got.size()) < max) {
        // Before the first byte only the total counts; then also the gap.
        int waitMs = SerialMsLeft(total);
        if (!got.empty() && intervalMs_ > 0)
            waitMs = std::min(waitMs, intervalMs_);
        if (waitMs <= 0)
            break;
        ReplyWait wait;
        wait.handle = fd_;
        wait.timeoutMs = waitMs;
        wait.ip = path_;
        if (WaitReplyReadable(wait) <= 0)
            break;
        std::uint8_t buf[256];
        const int want = std::min<int>(max - static_cast<int>(got.size()), sizeof buf);
        const ssize_t n = ::read(fd_, buf, static_cast<std::size_t>(want));
        if (n > 0)
            got.insert(got.end(), buf, buf + n);
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            break;
    }
    return got;
}

void SerialPort::Close()
{
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
    fd_ = -1;
}

}  // namespace vek
