#pragma once
// The main window's page of the stand-alone scrambler (kind 8): the device
// address, its configuration (pages/StandAloneScramblerConfig.h), its
// programs (pages/StandAloneScramblerPrograms.h), its AC table
// (pages/StandAloneScramblerAc.h), the "Confirm", "Refresh", "Parse Prg" and
// "AC Table" buttons ("Refresh" and "Parse Prg" read inside the progress
// dialog) and the configuration file of "Local Save" and "Local Load"
// (pages/StandAloneScramblerFile.h). Selecting the unit resets the page and,
// while the unit is online, reads it and starts the status worker; the
// protocol versions are read either way.
#include "frames/TMainPage.h"
#include "core/QueryTurns.h"
#include "frames/UnitAddress.h"

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace vek {

class StandAloneScramblerAc;
class StandAloneScramblerConfig;
class StandAloneScramblerPrograms;
class StandAloneScramblerFile;
class TYesNoShape;
struct ScramblerStatus;

class TfmStandAloneScramblerPage : public TMainPage {
public:
    explicit TfmStandAloneScramblerPage(QWidget* owner = nullptr);
    // Stops the worker before the members it reads go.
    ~TfmStandAloneScramblerPage() override;

    QString SheetName() const override { return QStringLiteral("tabStandAloneScramble"); }
    void RunHook(PageHook hook, const QString& path) override;

    StandAloneScramblerConfig* Config() { return config_; }
    StandAloneScramblerPrograms* Programs() { return programs_; }
    StandAloneScramblerAc& Ac() { return *ac_; }
    StandAloneScramblerFile& File() { return *file_; }

    // One status query (47 40 07); the worker runs it every second while the
    // unit is online. Safe off the UI thread.
    std::optional<ScramblerStatus> QueryStatus() const;
    // The ASI input bitrate on the tree's root and the lamps of the channel
    // whose tab is shown; no reply turns both lamps red.
    void ShowStatus(const std::optional<ScramblerStatus>& status);
    // One query and its display on the UI thread (the long reads' own); the
    // worker neither asks meanwhile nor paints an older answer over it.
    void PollScramblerStatus();
    // Waits tests shorten.
    int statusTimeoutMs = 500;

    QLineEdit* Edit38;
    QPushButton* BitBtn21;  // "Confirm"
    QPushButton* BitBtn24;  // "Refresh"
    QPushButton* BitBtn22;  // "Parse Prg"
    QLineEdit* edtScramblerParseTimeout;  // shows the parse timeout, never read back
    QLabel* Label49;                      // where the progress dialog of the long reads stands
    QPushButton* BitBtn23;  // "AC Table"
    QTreeWidget* TreeView4;
    TYesNoShape* shpEcmg1;
    TYesNoShape* shpEmmg1;
    QLabel* Label258;  // the EMMG lamp's channel
    QLabel* Label155;  // the ECMG lamp's channel

private:
    void ClearScramblerPage();
    // "Refresh" and "Parse Prg": their job runs inside the progress dialog,
    // and a program list that did not come whole is told once it closes.
    void BitBtn24Click();
    void BitBtn22Click();
    // True when the program list came whole.
    bool RefreshScramblerJob();
    bool ParseScramblerJob();
    void RunUnderProgress(std::function<void()> job);
    // The worker's turn: asks unless the UI thread does, hands the answer over.
    void PollFromWorker();

    StandAloneScramblerConfig* config_;
    StandAloneScramblerPrograms* programs_;
    std::unique_ptr<StandAloneScramblerAc> ac_;
    std::unique_ptr<StandAloneScramblerFile> file_;
    QueryTurns statusTurns_;
};

}  // namespace vek
