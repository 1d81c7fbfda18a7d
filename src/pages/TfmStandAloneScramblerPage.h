#pragma once
// The main window's page of the stand-alone scrambler (kind 8): the device
// address, its configuration (pages/StandAloneScramblerConfig.h) and the
// "Confirm" and "Refresh" buttons. Selecting the unit resets the page and,
// while the unit is online, reads it; the protocol versions are read either way.
#include "frames/TMainPage.h"
#include "frames/UnitAddress.h"

class QLineEdit;
class QPushButton;

namespace vek {

class StandAloneScramblerConfig;

class TfmStandAloneScramblerPage : public TMainPage {
public:
    explicit TfmStandAloneScramblerPage(QWidget* owner = nullptr);

    QString SheetName() const override { return QStringLiteral("tabStandAloneScramble"); }
    void RunHook(PageHook hook, const QString& path) override;

    StandAloneScramblerConfig* Config() { return config_; }

    QLineEdit* Edit38;
    QPushButton* BitBtn21;  // "Confirm"
    QPushButton* BitBtn24;  // "Refresh"

private:
    void ClearScramblerPage();

    FixedUnitAddress unit_;
    StandAloneScramblerConfig* config_;
};

}  // namespace vek
