#include "shell/TfmDev.h"

#include "core/ByteCursor.h"
#include "core/DebugLog.h"
#include "core/DeviceLink.h"
#include "shell/TDevMange.h"

#include <QTimer>

namespace vek {

// --- the device commands of the frame base --------------------------------
// Kept together so that the core's identity and configuration-transfer
// routines can take their place with one edit each.
namespace {

constexpr u8 kCommonHeader = 0x47;
constexpr int kCommonBufferSize = 1024;
constexpr u8 kIdentityCommand = 0x0F;
constexpr int kIdentityTimeoutMs = 200;
constexpr int kIdentityBufferSize = 2048;

// The device type code the unit at ip:port reports in its identity block
// (16 bits, low byte first, at block offset 4 behind the echo 47 0F); 0 when
// no valid identity came.
int DeviceTypeOf(const std::string& ip, int port)
{
    u8 buf[kIdentityBufferSize] = {kCommonHeader, kIdentityCommand};
    const int len = UdpRequest(ip, port, buf, sizeof buf, 2, kIdentityTimeoutMs);
    if (len < 2)
        return 0;
    ByteReader reply(buf, static_cast<std::size_t>(len));
    if (reply.u8() != kCommonHeader || reply.u8() != kIdentityCommand)
        return 0;
    reply.skip(4);
    const int type = reply.u16le();
    return reply.ok() ? type : 0;
}

void UploadConfigFile(const QString& path, const std::string& ip, int port)
{
    DebugLog("configuration upload not available: " + path.toStdString() + " to " + ip + ":" +
             std::to_string(port));
}

void DownloadConfigFile(const QString& path, const std::string& ip, int port)
{
    DebugLog("configuration download not available: " + ip + ":" + std::to_string(port) +
             " to " + path.toStdString());
}

}  // namespace

TfmDev::TfmDev(QWidget* owner) : QWidget(owner), Timer1(new QTimer(this))
{
    Timer1->setInterval(kPollIntervalMs);
    connect(Timer1, &QTimer::timeout, this, &TfmDev::Timer1Timer);
}

TfmDev::~TfmDev() = default;

int TfmDev::SendCommonCommand(unsigned char code, unsigned char* reply, int size)
{
    reply[0] = kCommonHeader;
    reply[1] = code;
    return UdpRequest(ip_, port_, reply, size, 2, commonTimeoutMs_);
}

void TfmDev::SetTimerEnabled(bool enabled)
{
    if (enabled && !Timer1->isActive())
        Timer1->start();
    else if (!enabled)
        Timer1->stop();
}

void TfmDev::SetAddress(const std::string& ip, int port)
{
    // Compared as it would be stored, so an over-long text is not seen as a
    // new address on every call.
    const std::string text = ip.substr(0, kMaxIpLength);
    bool changed = false;
    if (ip_ != text) {
        ip_ = text;
        changed = true;
    }
    if (port_ != port) {
        port_ = port;
        changed = true;
    }
    if (changed)
        OnAddressChanged(true);
}

void TfmDev::SetOnline(bool online)
{
    if (online_ == online)
        return;
    online_ = online;
    SetTimerEnabled(active_);
}

void TfmDev::SetActive(bool active)
{
    if (active_ == active)
        return;
    active_ = active;
    SetTimerEnabled(active_);
}

void TfmDev::LoadConfigFile(const QString& path) { UploadConfigFile(path, ip_, port_); }

void TfmDev::SaveConfigFile(const QString& path) { DownloadConfigFile(path, ip_, port_); }

void TfmDev::LoadCaptions() {}

int TfmDev::AfterFactorySetting()
{
    u8 buf[kCommonBufferSize] = {};
    return SendCommonCommand(0x0B, buf, sizeof buf);
}

int TfmDev::Restart()
{
    u8 buf[kCommonBufferSize] = {};
    return SendCommonCommand(0x15, buf, sizeof buf);
}

int TfmDev::RemoteSave()
{
    u8 buf[kCommonBufferSize] = {};
    return SendCommonCommand(0x09, buf, sizeof buf);
}

int TfmDev::ReadVersion(int& hardwareVersion, int& softwareVersion)
{
    hardwareVersion = 0;
    softwareVersion = 0;
    u8 buf[kCommonBufferSize] = {};
    const int len = SendCommonCommand(0x97, buf, sizeof buf);
    if (len <= 0)
        return len;
    // A reply too short to hold both version bytes carries no version.
    ByteReader reply(buf, static_cast<std::size_t>(len));
    reply.skip(2);
    const int hardware = reply.u8();
    const int software = reply.u8();
    if (!reply.ok())
        return -1;
    hardwareVersion = hardware;
    softwareVersion = software;
    return hardware;
}

bool TfmDev::CheckDeviceType(const std::string& ip, int port)
{
    // No identity reads as type 0, which must not match a frame whose own
    // code is still 0.
    const int type = DeviceTypeOf(ip, port);
    return type != 0 && type == DevType;
}

void TfmDev::RefreshStatus() {}
void TfmDev::SetImageList(const TImageList*) {}
void TfmDev::OnMainClose() {}
bool TfmDev::CanUndo() { return false; }
bool TfmDev::CanRedo() { return false; }
void TfmDev::Undo() {}
void TfmDev::Redo() {}
void TfmDev::OnOnline() {}
void TfmDev::OnOffline() {}
void TfmDev::OnAddressChanged(bool) {}

bool TfmDev::IsDeviceOnline() const { return GetDevMange().IsOnline(ip_, DevType); }

void TfmDev::Timer1Timer()
{
    if (IsDeviceOnline()) {
        RefreshStatus();
        if (!online_) {
            online_ = true;
            OnOnline();
        }
    } else if (online_) {
        online_ = false;
        OnOffline();
    }
}

}  // namespace vek
