/*
 * Runs one request and reply at a time over a serial port that two threads share. OpenPort takes
 * the lock and, on success, returns with it still held; Send, ReadReply and Exchange then work on
 * the open port without locking, so they belong between OpenPort and ClosePort. Probe strings
 * these steps together for the status check. The chosen name and its device path are changed
 * together under the same lock, so an opening sees a matching pair.
 */
#include "devices/modulator/AnalogModLink.h"

#include "core/AnalogModFrames.h"
#include "core/Registry.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/ReplyWait.h"
#include "platform/UiThread.h"

#include <QCoreApplication>

namespace vek {

namespace {

constexpr int kAnalogLockPollMs = 10;

std::string AnalogDefaultPath(const std::string& portName)
{
    // Any name other than COM2, an empty one too, gets the first port.
    return portName == "COM2" ? "/dev/ttyS1" : "/dev/ttyS0";
}

void AnalogPortError(const char* caption)
{
    ShowMessageBox({.title = caption, .text = CatalogText(MsgId::CommunicationPortError), .icon = QMessageBox::Warning});
}

}  // namespace

void AnalogModLink::Lock()
{
    // The probe may hold the port for up to a status read: the window paints meanwhile.
    if (QCoreApplication::instance() && OnUiThread()) {
        // For a thread that already owns the lock try_lock succeeds, so a nested call does not
        // pause here.
        while (!lock_.try_lock())
            PauseOnUiThread(kAnalogLockPollMs);
        return;
    }
    lock_.lock();
}

void AnalogModLink::ChoosePort(const std::string& name)
{
    // The settings are read before the lock is taken, which keeps the locked part down to two
    // assignments.
    const std::string path = DevicePath(name);
    Lock();
    portName_ = name;
    devicePath_ = path;
    lock_.unlock();
}

void AnalogModLink::ReadPathSetting()
{
    const std::string path = DevicePath(PortName());
    Lock();
    devicePath_ = path;
    lock_.unlock();
}

std::string AnalogModLink::PortName()
{
    Lock();
    std::string name = portName_;
    lock_.unlock();
    return name;
}

std::string AnalogModLink::DevicePath(const std::string& portName)
{
    if (auto stored = Registry().readBinary(kAnalogModulatorGroup, portName); stored && !stored->empty())
        return std::string(stored->begin(), stored->end());
    return AnalogDefaultPath(portName);
}

void AnalogModLink::CreateDefaultPaths()
{
    for (const std::string name : {"COM1", "COM2"}) {
        if (!Registry().readBinary(kAnalogModulatorGroup, name)) {
            const std::string path = AnalogDefaultPath(name);
            Registry().writeBinary(kAnalogModulatorGroup, name, {path.begin(), path.end()});
        }
    }
}

bool AnalogModLink::OpenPort(bool report)
{
    // The monitor thread never reads the settings the UI thread may be writing.
    if (OnUiThread())
        ReadPathSetting();
    Lock();
    if (!port_.Open(devicePath_.empty() ? AnalogDefaultPath(portName_) : devicePath_)) {
        // The lock goes before the message box comes up, or the other thread would wait until the
        // operator closes it.
        lock_.unlock();
        if (report)
            AnalogPortError("Comm Error");
        return false;
    }
    port_.SetReadTimeouts(30, 30, 30);
    port_.SetWriteTimeout(writeTimeoutMs_);
    if (!port_.SetLine9600_8N1()) {
        // The port did open here, so this way out has to close it as well as free the lock.
        port_.Close();
        lock_.unlock();
        if (report)
            AnalogPortError("Set Error");
        return false;
    }
    return true;
}

void AnalogModLink::ClosePort()
{
    port_.Close();
    lock_.unlock();
}

AnalogModLink::Sent AnalogModLink::Send(int address, std::uint8_t command, std::span<const std::uint8_t> data, int q)
{
    if (!port_.Write(BuildAnalogModFrame(address, command, data)))
        return Sent::NotWritten;
    // Counts what has arrived by the end of the write. Exactly q bytes still pass: with the
    // probe's 35, 35 waiting bytes are read and 36 are thrown away.
    if (port_.BytesWaiting() > q) {
        port_.PurgeInput();
        return Sent::Overflow;
    }
    return Sent::Written;
}

std::vector<std::uint8_t> AnalogModLink::ReadReply(int r) { return port_.Read(r); }

AnalogModLink::Exchanged AnalogModLink::Exchange(int address, std::uint8_t command,
                                                 std::span<const std::uint8_t> data, int q, int r)
{
    switch (Send(address, command, data, q)) {
    case Sent::Overflow: return {.overflow = true, .notWritten = false, .reply = {}};
    case Sent::NotWritten: return {.overflow = false, .notWritten = true, .reply = {}};
    case Sent::Written: break;
    }
    return {.overflow = false, .notWritten = false, .reply = ReadReply(r)};
}

void AnalogModLink::UseStatusTimeouts() { port_.SetReadTimeouts(20, 20, 20); }

void AnalogModLink::SetWriteTimeout(int ms)
{
    Lock();
    writeTimeoutMs_ = ms;
    lock_.unlock();
}

bool AnalogModLink::Probe(const std::string& addressText)
{
    if (!OpenPort(false))
        return false;
    bool online = false;
    // Any result but Written leaves online false, and ClosePort still runs to free the lock.
    if (Send(LeadingDecimal(addressText), 0x04, {}, 35) == Sent::Written) {
        UseStatusTimeouts();
        online = AnalogReadReplyData(ReadReply(35), 10).has_value();
    }
    ClosePort();
    return online;
}

}  // namespace vek
