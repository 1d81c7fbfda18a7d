/*
 * Connects the main window's hooks, notices and timer ticks to one TfmEn_Mul frame, which fills
 * the page and talks to the unit. Hooks enter through RunHook, whose guard turns a conversion
 * error into a message, and RunOwnHook picks the matching frame call. The two file hooks finish by
 * showing a message if the result has one. Timer1 refreshes the monitor, and the frame's multiplex
 * part reports when that timer has to run.
 */
#include "devices/mux/TfmEnMulPage.h"

#include "core/MessageCatalog.h"
#include "devices/mux/EnMulMultiplexPart.h"
#include "devices/mux/TfmEn_Mul.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"

#include <QVBoxLayout>

namespace vek {

TfmEnMulPage::TfmEnMulPage(QWidget* owner) : TMainPage(owner), frame_(new TfmEn_Mul(this))
{
    setObjectName(QStringLiteral("EnMulPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
    // The host starts Timer1 when the monitor tab appears and stops it when the tab goes, so
    // TimerTick follows what is on screen.
    frame_->multiplex->monitorShownChanged = [this](bool shown) { Host().RunTimer(MainTimer::Timer1, *this, shown); };
}

void TfmEnMulPage::RunHook(PageHook hook, const QString& path)
{
    // A value that does not convert stops the hook with its message.
    RunGuarded([&] { RunOwnHook(hook, path); });
}

void TfmEnMulPage::RunOwnHook(PageHook hook, const QString& path)
{
    switch (hook) {
    case PageHook::SetSuperEncoderAddress: {
        // The address is set before the timer starts, so the first tick already finds the newly
        // selected unit in the frame.
        const SelectedNode unit = Host().SelectedUnit();
        frame_->SetAddress(unit.ip, unit.port);
        // Back on a page left on its monitor tab.
        if (frame_->multiplex->MonitorShown())
            Host().RunTimer(MainTimer::Timer1, *this, true);
        break;
    }
    case PageHook::SuperEncoderReadAll: frame_->ReadAll(); break;
    case PageHook::SuperEncoderOffline: frame_->OnOffline(); break;
    case PageHook::SaveSuperEncoderFile: SaveFile(path); break;
    case PageHook::LoadSuperEncoderFile: LoadFile(path); break;
    case PageHook::UnitReplaced: frame_->UnitReplaced(); break;
    case PageHook::UnitRestarted: frame_->UnitRestarted(); break;
    default: break;  // not this page's
    }
}

void TfmEnMulPage::LoadCaptions() { frame_->LoadCaptions(); }

void TfmEnMulPage::UnitChosen() { frame_->ForgetUnitReads(); }

void TfmEnMulPage::FrameNotice(bool online)
{
    if (online)
        frame_->OnOnline();
    else
        frame_->OnOffline();
}

void TfmEnMulPage::ShowAlarmLamps(const AlarmLamps& lamps)
{
    // IP and port must both match: a reply from the same IP on another port is dropped, as is a
    // notice that carries no reply.
    if (lamps.reply && lamps.ip == frame_->GetIp() && lamps.port == frame_->GetPort())
        frame_->ShowVideoAlarms(*lamps.reply);
}

void TfmEnMulPage::TimerTick(MainTimer timer)
{
    if (timer == MainTimer::Timer1)
        frame_->RefreshMonitor();
}

void TfmEnMulPage::SaveFile(const QString& path)
{
    if (const std::optional<MsgId> text = ConfigFileMessage(frame_->SaveConfigFile(path), true))
        ShowMessage(CatalogText(*text), this);
}

void TfmEnMulPage::LoadFile(const QString& path)
{
    const EnMulReplay replay = frame_->ReplayConfigFile(path);
    const QString unanswered = replay.unanswered.join(QStringLiteral(", "));
    // A failed replay lists the items that got no answer. With an empty list it falls through to
    // the general message for the result.
    if (replay.result == ConfigFileResult::DeviceFailed && !unanswered.isEmpty())
        ShowMessage(CatalogFormat(MsgId::FmtUnitDidNotAnswer, unanswered), this);
    else if (const std::optional<MsgId> text = ConfigFileMessage(replay.result, false))
        ShowMessage(CatalogText(*text), this);
}

}  // namespace vek
