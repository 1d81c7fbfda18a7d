#include "frames/TfmDev.h"

#include "core/CommonCommands.h"
#include "core/ConfigBlob.h"
#include "core/DeviceIdentity.h"
#include "frames/TDevMange.h"
#include "platform/Guard.h"
#include "platform/ReplyWait.h"

#include <QTimer>

#include <utility>

namespace vek {


TfmDev::TfmDev(QWidget* owner)
    : QWidget(owner), Timer1(new QTimer(this)), commonTimeoutMs_(kCommonCommandTimeoutMs)
{
    Timer1->setInterval(kPollIntervalMs);
    // RefreshStatus asks the unit: the poll skips a tick that falls into
    // another request's wait. It must not throw into the event loop either.
    ConnectPollTimer(Timer1, this, [this] { Timer1Timer(); });
}

TfmDev::~TfmDev() = default;

void TfmDev::SetTimerEnabled(bool enabled)
{
    if (enabled && !Timer1->isActive())
        Timer1->start();
    else if (!enabled) {
        Timer1->stop();
        // What the poll asked is not shown on a page that stopped polling.
        statusPoll_.Drop();
    }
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
    if (changed) {
        addressChangedSinceActivation_ = true;
        // Nothing the last unit gave stands as this one's, its online state
        // neither: this unit goes online at its first poll, as it would for
        // a frame that never showed another.
        online_ = false;
        statusPoll_.Drop();
        Views().Blank();
        OnAddressChanged(true);
    }
}

void TfmDev::SetOnline(bool online)
{
    if (online_ == online)
        return;
    online_ = online;
    SetTimerEnabled(active_);
}

void TfmDev::BuildContent(std::function<void()> build) { content_.Build(std::move(build)); }

bool TfmDev::AfterContent(std::function<void()> call) { return content_.After(std::move(call)); }

void TfmDev::EnsureContent() { content_.Ensure(); }

void TfmDev::showEvent(QShowEvent* event)
{
    // A build that fails here is reported, never thrown into the event loop;
    // the main window takes such a page away when it is next selected.
    RunGuarded([this] { EnsureContent(); });
    QWidget::showEvent(event);
}

void TfmDev::SetActive(bool active)
{
    if (active)
        EnsureContent();
    reactivation_ = active && active_ && !addressChangedSinceActivation_;
    if (active)
        addressChangedSinceActivation_ = false;
    if (active_ == active)
        return;
    active_ = active;
    SetTimerEnabled(active_);
}

void TfmDev::ForgetUnitReads()
{
    Views().Blank();
    OnAddressChanged(true);
}

void TfmDev::UnitReplaced()
{
    ForgetUnitReads();
    if (!active_)
        return;
    // A first activation, not the monitor's wake that keeps what it shows.
    addressChangedSinceActivation_ = true;
    SetActive(true);
}

void TfmDev::UnitRestarted()
{
    ForgetUnitReads();
    // The next activation reads the unit as a first showing does.
    addressChangedSinceActivation_ = true;
}

// The file operations report nothing: the toolbar command that called them
// decides what the operator sees.
ConfigFileResult TfmDev::LoadConfigFile(const QString& path)
{
    const ConfigFileResult result = LoadConfigFileToDevice(path.toStdString(), ip_, port_, configFileTimeoutMs_);
    // A failed upload may have changed the unit all the same; a file that was
    // not read or is empty sent nothing.
    if (result == ConfigFileResult::Done || result == ConfigFileResult::DeviceFailed)
        UnitReplaced();
    return result;
}

ConfigFileResult TfmDev::SaveConfigFile(const QString& path)
{
    return SaveDeviceConfigToFile2(path.toStdString(), ip_, port_, configFileTimeoutMs_);
}

void TfmDev::LoadCaptions() {}

// The main window sent 47 0B before it calls this: a frame that keeps it sends no second one.
int TfmDev::AfterFactorySetting() { return 0; }

int TfmDev::FactorySetting() { return RequestFactorySetting(ip_, port_, commonTimeoutMs_); }

int TfmDev::Restart() { return RequestRestart(ip_, port_, commonTimeoutMs_); }

int TfmDev::RemoteSave() { return RequestRemoteSave(ip_, port_, commonTimeoutMs_); }

int TfmDev::ReadVersion(int& hardwareVersion, int& softwareVersion)
{
    return ReadDeviceVersion(ip_, port_, hardwareVersion, softwareVersion, commonTimeoutMs_);
}

bool TfmDev::CheckDeviceType(const std::string& ip, int port)
{
    // No identity reads as type 0, which must not match a frame whose own
    // code is still 0.
    const int type = GetDeviceType(ip, port);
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

bool TfmDev::IsDeviceOnline() const { return GetDevMange().IsOnline(ip_, port_, DevType); }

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
