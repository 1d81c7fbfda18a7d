#include "shell/mainwindow/TForm1.h"

#include "frames/DevFrameTable.h"
#include "shell/monitor/QueuedMonitorSink.h"
#include "shell/monitor/TSeverThread.h"

#include <QAction>
#include <QApplication>
#include <QTreeWidget>

namespace vek {

namespace {

constexpr int kAnalogModulatorType = 10;
constexpr int kQpskKind = 4;
constexpr int kEncoderMuxKind = 13;

}  // namespace

void TForm1::StartMonitor()
{
    if (monitor_)
        return;
    // The monitor talks to the window only through events of the UI thread.
    toUi_ = std::make_unique<QueuedMonitorSink>(this, *this);
    monitor_ = std::make_unique<TSeverThread>(tree_, *toUi_, env_.ProbeTimeouts, env_.MonitorPauses);
    monitor_->SetDeletionGate(&deleteGate_);
    monitor_->SetTeletextProbeAllowed(teleTextProbeAllowed_);
    monitor_->Start();
}

void TForm1::StopThreads()
{
    // A stop flag and a join: the monitor ends within the request under way.
    if (monitor_)
        monitor_->Stop();
}

bool TForm1::MonitorBusy() const { return monitor_ && monitor_->IsBusy(); }

void TForm1::SetTeleTextProbeAllowed(bool allowed)
{
    teleTextProbeAllowed_ = allowed;
    if (monitor_)
        monitor_->SetTeletextProbeAllowed(allowed);
}

void TForm1::ReportAlarm(const MonitorReport& report) { ReportAlarmAt(report, std::nullopt); }

void TForm1::ReportAlarmMadeAt(const MonitorReport& report, ReportClock::time_point madeAt)
{
    ReportAlarmAt(report, madeAt);
}

void TForm1::ReportAlarmAt(const MonitorReport& report, std::optional<ReportClock::time_point> madeAt)
{
    if (AlarmSoundOn()) {
        if (env_.Beep)
            env_.Beep();
        else
            QApplication::beep();
    }
    AddReportMadeAt(report.imageIndex, QString::fromStdString(report.ip), report.devType,
                    QString::fromStdString(report.text), madeAt);
}

void TForm1::FollowSelectedAddress()
{
    // Only the frame on screen, with the unit it was handed: a hidden frame
    // of the tree's current kind must not take a unit it does not show.
    if (TfmDev* frame = tracker_.CurrentFrame()) {
        const SelectedNode shown = tracker_.Shown().Selected();
        frame->SetAddress(shown.ip, shown.port);
    }
}

void TForm1::ActivateCurrentFrame(const std::string& ip, int port)
{
    // The monitor hands this over when the unit at ip and port has come
    // online, and goes on: by the time it runs, the monitor may have painted
    // that unit's node online and the page's poll may have seen it too. The
    // edge of the unit on screen wakes its page all the same.
    const SelectedNode shown = tracker_.Shown().Selected();
    ActivateShownFrame(shown.present && shown.ip == ip && shown.port == port);
}

void TForm1::ActivateCurrentFrame() { ActivateShownFrame(false); }

void TForm1::ActivateShownFrame(bool ownUnitCameOnline)
{
    // Only the frame on screen wakes, and only when its own unit is online
    // while the frame has not seen it so yet: its poll has not noticed, or its
    // node still shows the last pass's offline image.
    TfmDev* frame = tracker_.CurrentFrame();
    if (!frame || !frame->IsDeviceOnline())
        return;
    const auto node = tree_.node(shownNode_);
    const bool nodeOffline = node && node->image == kImageOffline;
    if (!frame->IsOnline() || nodeOffline || ownUnitCameOnline)
        frame->SetActive(true);
}

void TForm1::SetFrameOnline(int frameKind, bool online)
{
    TfmDev* frame =
        frameKind == kAnalogModulatorType ? FindDevFrame(kAnalogModulatorType) : BuiltinFrame(frameKind);
    if (frame)
        frame->SetOnline(online);
}

void TForm1::FrameNotice(int kind, const std::string& ip, int port, bool online)
{
    // The page serves the unit on screen: another unit of its kind going
    // online or offline says nothing of this one.
    if (ip != GetCurDevIp() || port != GetCurDevPort())
        return;
    TMainPage* page = kind == kQpskKind         ? BuiltPage(FirstGenPage::Qpsk)
                      : kind == kEncoderMuxKind ? BuiltPage(FirstGenPage::SuperEncoder)
                                                : nullptr;
    if (page)
        page->FrameNotice(online);
}

bool TForm1::CheckAnalogModulator(const std::string& ip, int port)
{
    // Runs on the monitor thread; the probe touches only the frame's serial
    // link. Without the analog modulator's frame its unit counts as offline.
    TfmDev* frame = analogModulatorFrame_.load();
    return frame && frame->CheckDeviceType(ip, port);
}

void TForm1::ApplyAlarmEffects(const AlarmPageEffects& effects)
{
    // The unit on screen by address and port: another unit behind the same
    // address never paints its lamps or sets its toolbar.
    const bool selected = effects.ip == GetCurDevIp() && effects.port == GetCurDevPort();
    if (effects.encoderMuxReply) {
        if (TMainPage* page = BuiltPage(FirstGenPage::SuperEncoder))
            page->ShowAlarmLamps(
                {.ip = effects.ip, .port = effects.port, .reply = effects.encoderMuxReply, .channelsRed = {}});
    }
    // The 4-in-1 encoder's channel lamps: green, then red for each channel alarm.
    std::optional<std::array<bool, 4>> channelsRed;
    if (effects.fourInOneGreenIfSelected && selected)
        channelsRed = effects.fourInOneRedIfSelected;
    if (effects.fourInOneGreenIfAddressShown && selected)
        channelsRed = std::array<bool, 4>{};
    if (channelsRed) {
        if (TMainPage* page = BuiltPage(FirstGenPage::Enc4in1))
            page->ShowAlarmLamps({.ip = effects.ip, .port = effects.port, .reply = {}, .channelsRed = channelsRed});
    }
    // The toolbar is the window's own.
    if (effects.scramblerCommandsIfSelected && selected) {
        SpeedButton4->setEnabled(*effects.scramblerCommandsIfSelected);
        SpeedButton7->setEnabled(*effects.scramblerCommandsIfSelected);
    }
}

}  // namespace vek
