/*
 * Plays the modulator from the master side of a pseudo-terminal while the application holds the
 * other side. A thread of its own cuts the incoming bytes into frames, records each one, and
 * either stores a write and acknowledges it or answers a read from the current state. The tests
 * steer it from their own thread, so the state, the fault switches and the request list are all
 * used under one mutex.
 */
#include "support/emulator/AnalogModulatorUnit.h"

#include "core/AnalogModFrames.h"
#include "support/StalledSerialLine.h"

#include <chrono>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace vek::test {

namespace {

// Data bytes a request carries after its command. Run() needs this to find the end of a frame, and
// Handle() takes any length above 0 as a write. An unlisted command counts as a read without data.
int AnalogRequestDataLength(std::uint8_t command)
{
    switch (command) {
    case 0x48: return 2;
    case 0x91: return 4;
    case 0x92:
    case 0x94:
    case 0x95: return 1;
    case 0x19: return 16;
    case 0x1B: return 10;
    default: return 0;
    }
}

// High byte first: 4112 in four bytes gives 00 00 10 10, and 875 in two gives 03 6B.
void AnalogPutBig(AnalogModulatorUnit::Bytes& out, std::uint32_t v, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Fills exactly width bytes, cutting longer text and padding shorter text with spaces, so the
// fields behind it keep their places.
void AnalogPutText(AnalogModulatorUnit::Bytes& out, const std::string& text, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ');
}

}  // namespace

AnalogModulatorUnit::AnalogModulatorUnit()
{
    path_ = OpenRawPseudoTerminal(master_, slave_);
    // Started last, because Run() uses master_ at once.
    thread_ = std::thread([this] { Run(); });
}

AnalogModulatorUnit::~AnalogModulatorUnit()
{
    // The thread must have ended before the descriptors it polls are closed; it sees the flag
    // after at most one 20 ms poll.
    stop_ = true;
    thread_.join();
    ::close(slave_);
    ::close(master_);
}

AnalogModulatorUnit::State AnalogModulatorUnit::state()
{
    std::lock_guard lock(mutex_);
    return state_;
}

// Replaces every field, the bus address included. To change one field, start from state().
void AnalogModulatorUnit::SetState(const State& state)
{
    std::lock_guard lock(mutex_);
    state_ = state;
}

// Replaces the earlier set rather than adding to it; an empty set lets all commands be answered
// again.
void AnalogModulatorUnit::Silence(std::set<std::uint8_t> commands)
{
    std::lock_guard lock(mutex_);
    silenced_ = std::move(commands);
}

void AnalogModulatorUnit::SetSilent(bool silent)
{
    std::lock_guard lock(mutex_);
    silent_ = silent;
}

void AnalogModulatorUnit::SetBadCrc(bool bad)
{
    std::lock_guard lock(mutex_);
    badCrc_ = bad;
}

void AnalogModulatorUnit::SetPlainStart(bool plain)
{
    std::lock_guard lock(mutex_);
    plainStart_ = plain;
}

// Written at the master, the bytes come out at the application's side. Call it while nobody reads
// there: bytes taken early lower the queue count, and the wait then ends in an exception after
// 2000 rounds.
void AnalogModulatorUnit::InjectStale(int n)
{
    const Bytes stale(static_cast<std::size_t>(n), 0x55);
    if (::write(master_, stale.data(), stale.size()) != static_cast<ssize_t>(stale.size()))
        throw std::runtime_error("stale bytes not written");
    // The line hands them over asynchronously: wait until they are queued.
    for (int i = 0; i < 2000; ++i) {
        int queued = 0;
        ::ioctl(slave_, FIONREAD, &queued);
        // Bytes queued earlier count too.
        if (queued >= n)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    throw std::runtime_error("stale bytes not queued");
}

std::vector<AnalogModulatorUnit::Bytes> AnalogModulatorUnit::Requests()
{
    std::lock_guard lock(mutex_);
    return requests_;
}

// The lock is taken only inside Requests(), so the thread can record between the rounds. A frame
// is recorded before it is carried out, so a write seen here may not be in state() yet.
bool AnalogModulatorUnit::WaitForRequests(std::size_t n)
{
    for (int i = 0; i < 5000; ++i) {
        if (Requests().size() >= n)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void AnalogModulatorUnit::ClearRequests()
{
    std::lock_guard lock(mutex_);
    requests_.clear();
}

void AnalogModulatorUnit::Run()
{
    // Outlives the single read, since a frame may arrive in pieces or several at once.
    Bytes pending;
    while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
            continue;
        std::uint8_t buf[256];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0)
            continue;
        pending.insert(pending.end(), buf, buf + n);
        // Frames by position: a request starts 10 01 and its length follows
        // from its command.
        while (pending.size() >= 5) {
            // Drops one byte at a time until a start mark leads, so stray bytes cannot hide a
            // frame behind them.
            if (pending[0] != 0x10 || pending[1] != 0x01) {
                pending.erase(pending.begin());
                continue;
            }
            // Nine bytes surround the data: two start, two address, one command, two end marks and
            // two CRC. Command 0x91 with its four data bytes makes 13.
            const std::size_t length = 9 + static_cast<std::size_t>(AnalogRequestDataLength(pending[4]));
            if (pending.size() < length)
                break;
            const Bytes frame(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(length));
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(length));
            Handle(frame);
        }
    }
}

void AnalogModulatorUnit::Handle(const Bytes& frame)
{
    const std::size_t n = frame.size() - 9;
    // The CRC covers address, command and data, but neither the start nor the end marks.
    const std::uint16_t crc = AnalogModCrc16(std::span(frame).subspan(2, 3 + n));
    const std::uint8_t command = frame[4];
    const Bytes data(frame.begin() + 5, frame.begin() + 5 + static_cast<std::ptrdiff_t>(n));
    {
        std::lock_guard lock(mutex_);
        // Recorded before the checks, so silenced, damaged and wrongly addressed requests show up
        // in Requests() too.
        requests_.push_back(frame);
        // CRC and address both come low byte first.
        if (silent_ || silenced_.count(command) || frame[5 + n] != 0x10 || frame[6 + n] != 0x03 ||
            frame[7 + n] != (crc & 0xFF) || frame[8 + n] != (crc >> 8) || (frame[2] | frame[3] << 8) != state_.address)
            return;
    }
    if (AnalogRequestDataLength(command) > 0) {
        std::lock_guard lock(mutex_);
        switch (command) {
        case 0x48: state_.address = data[0] | data[1] << 8; break;
        case 0x91: state_.frequency = std::uint32_t(data[0]) << 24 | data[1] << 16 | data[2] << 8 | data[3]; break;
        case 0x92: state_.attenuation = data[0]; break;
        case 0x94: state_.audio = data[0]; break;
        case 0x95: state_.avCode = data[0]; break;
        case 0x19: state_.serial.assign(data.begin(), data.end()); break;
        case 0x1B: state_.date.assign(data.begin(), data.end()); break;
        default: break;
        }
        // Acknowledged under the address the request came to.
        const int address = frame[2] | frame[3] << 8;
        // The acknowledgement has no data and skips Reply(), so the bad CRC and plain start
        // switches do not touch it.
        Bytes reply = BuildAnalogModFrame(address, command, {});
        reply[1] = 0x06;
        ::write(master_, reply.data(), reply.size());
        return;
    }
    Reply(command, Answer(command, data));
}

// Takes the mutex itself, so the caller must not hold it. An unknown command gives no data and is
// still answered with an empty frame.
AnalogModulatorUnit::Bytes AnalogModulatorUnit::Answer(std::uint8_t command, const Bytes&)
{
    std::lock_guard lock(mutex_);
    const State& s = state_;
    Bytes out;
    switch (command) {
    case 0x04:
        // Ten bytes: frequency in four, four single bytes, depth in two.
        AnalogPutBig(out, s.frequency, 4);
        out.insert(out.end(), {static_cast<std::uint8_t>(s.attenuation), static_cast<std::uint8_t>(s.outputFlag),
                               static_cast<std::uint8_t>(s.avCode), static_cast<std::uint8_t>(s.audio)});
        AnalogPutBig(out, static_cast<std::uint32_t>(s.depth), 2);
        break;
    case 0x9F:
        // Nineteen bytes: six zeros, five of text and two carriers of four bytes each.
        out.assign(6, 0);
        AnalogPutText(out, s.ifText, 5);
        AnalogPutBig(out, s.videoCarrier, 4);
        AnalogPutBig(out, s.audioCarrier, 4);
        break;
    case 0x17:
        out.push_back(0);
        AnalogPutText(out, s.version, 8);
        out.push_back(0);
        break;
    case 0x9E:
        out.push_back(0);
        AnalogPutText(out, s.equipment, 15);
        out.push_back(0);
        break;
    case 0x1E: out = {0, 0, static_cast<std::uint8_t>(s.smcType)}; break;
    case 0x18:
        out.push_back(0);
        AnalogPutText(out, s.serial, 16);
        break;
    case 0x1A:
        out.push_back(0);
        AnalogPutText(out, s.date, 10);
        break;
    default: break;
    }
    return out;
}

// Copies the switches under the lock and writes to the line after releasing it.
void AnalogModulatorUnit::Reply(std::uint8_t command, const Bytes& data)
{
    int address = 0;
    bool bad = false, plain = false;
    {
        std::lock_guard lock(mutex_);
        address = state_.address;
        bad = badCrc_;
        plain = plainStart_;
    }
    Bytes reply = BuildAnalogModFrame(address, command, data);
    reply[1] = 0x06;
    // The start bytes lie outside the CRC, so it stays valid.
    if (plain)
        reply[0] = reply[1] = 0;
    // Flips one bit in the first of the two CRC bytes.
    if (bad)
        reply[reply.size() - 2] ^= 0x01;
    ::write(master_, reply.data(), reply.size());
}

}  // namespace vek::test
