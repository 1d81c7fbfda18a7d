#pragma once
// The main window's page of the encoder-multiplexer (kind 13): it holds the
// frame TfmEn_Mul and hands it the selection's hooks (address, read-all,
// offline, the configuration file), the monitor's online and offline
// notices and its alarm replies, and the timer ticks of the monitor tab.
#include "frames/TMainPage.h"

namespace vek {

class TfmEn_Mul;

class TfmEnMulPage : public TMainPage {
public:
    explicit TfmEnMulPage(QWidget* owner = nullptr);

    QString SheetName() const override { return QStringLiteral("tabEn_Mul"); }
    void RunHook(PageHook hook, const QString& path) override;
    void LoadCaptions() override;
    void FrameNotice(bool online) override;
    void UnitChosen() override;
    // Only the replies of the unit the frame shows paint its lamps.
    void ShowAlarmLamps(const AlarmLamps& lamps) override;
    void TimerTick(MainTimer timer) override;

    TfmEn_Mul* Frame() const { return frame_; }

private:
    void RunOwnHook(PageHook hook, const QString& path);
    void SaveFile(const QString& path);
    void LoadFile(const QString& path);

    TfmEn_Mul* frame_;
};

}  // namespace vek
