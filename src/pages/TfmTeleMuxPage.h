#pragma once
// The teletext multiplexer's page (kind 12, sheet "tabMulTelet"): eight input
// channels, one output. "CH Parameters " reads the input and output program
// lists into two trees, routes input programs into the output, edits an
// output program and the CA list of an output channel; "Remote Setting" is
// TeleMuxSettingsSheet; "Realtime Monitor" holds the chart the main window's
// monitor draws into.
//
// Requests carry the family byte 0x43 and go to the selected node. The unit's
// identity word says how its lists travel (TeleTableFormat 0, 1 or 2); a
// failed identity read keeps the format last read from the same unit, and a
// unit whose format was never read is not routed. The tables hold one unit's
// data at a time: selecting another unit starts them afresh, and the route
// table goes out only once every output channel was read from the unit.
#include "core/ProgramRecords.h"
#include "frames/TMainPage.h"
#include "frames/UnitViews.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace vek {

class ChartSeries;
class MuxRateMonitor;
class TChartView;
class TeleMuxNitSheet;
class TeleMuxPidPassSheet;
class TeleMuxSettingsSheet;
class TfmSparePrg;

struct TeleMuxPageTimings {
    int outputMs = 10000;      // each 47 43 08 ch 00 of " Output"
    int pageOpenMs = 1000;     // each 47 43 23 ch 00 of the page-open read
    int routeMs = 9000;        // 47 43 06 and 47 43 08 ch 01
    int settleMs = 100;        // pause between a route change and the output read
    int programWriteMs = 1;    // 47 43 07: its answer is not awaited
    int progressTickMs = 1000; // the progress bar of "Input Ch"
};

constexpr int kTeleChannels = 8;

// Route slots per channel of a list format; 0 for a format the unit does not have.
int TeleRouteSlots(std::uint32_t format);
// The route table of a format from the output tables' routed flags; empty
// for a format the unit does not have.
std::vector<std::uint8_t> BuildTeleRouteTable(std::uint32_t format,
                                              const std::array<ProgramTable, kTeleChannels>& outputs);

class TfmTeleMuxPage : public TMainPage {
public:
    explicit TfmTeleMuxPage(QWidget* owner = nullptr);
    ~TfmTeleMuxPage() override;

    QString SheetName() const override { return QStringLiteral("tabMulTelet"); }
    void RunHook(PageHook hook, const QString& path) override;
    void LoadCaptions() override;
    void TimerTick(MainTimer timer) override;
    // The next request starts the tables and sheets afresh.
    void UnitChosen() override { unitKey_.clear(); }

    void SetTimings(const TeleMuxPageTimings& timings) { timings_ = timings; }

    void ResetTeleMuxPage();
    void ReadTeleMuxInputs();
    void BitBtn58Click();             // Input Ch
    void btnD47WholeRefreshClick();   // Input
    void BitBtn61Click();             // Output
    void btnD47ChRefreshClick();      // Refreash Ch
    void BitBtn57Click();             // Select
    void BitBtn60Click();             // Delete
    void BitBtn59Click();             // Edit
    void btnModifCAClick();

    // The list format last read from the shown unit.
    std::optional<std::uint32_t> TeleTableFormat() const { return format_; }
    const ProgramTable& InputTable(int channel) const { return (*inTables_)[std::size_t(channel - 1)]; }
    const ProgramTable& OutputTable(int channel) const { return (*outTables_)[std::size_t(channel - 1)]; }

    QTabWidget* PageControl13;
    QWidget* TabSheet47;  // "CH Parameters "
    QWidget* TabSheet48;  // "Remote Setting"
    QWidget* TabSheet49;  // "Realtime Monitor"
    QWidget* TabSheet50;  // "NITParameters "
    QWidget* TabSheet51;  // "PID Pass"
    QWidget* TabSheet1;   // "Prg Backup", hidden
    QTreeWidget* TreeView8;  // input programs
    QTreeWidget* TreeView9;  // output programs
    QPushButton* BitBtn58;
    QPushButton* btnD47WholeRefresh;
    QPushButton* BitBtn61;
    QPushButton* btnD47ChRefresh;
    QPushButton* BitBtn57;
    QPushButton* BitBtn60;
    QPushButton* BitBtn59;
    QPushButton* btnModifCA;
    QTreeWidget* lvInCa;
    QTreeWidget* lvOutCa;
    QRadioButton* RadioButton85;  // input tree: Layer1, Layer2, Layer3
    QRadioButton* RadioButton86;
    QRadioButton* RadioButton87;
    QRadioButton* RadioButton88;  // output tree: Layer1, Layer2, Layer3
    QRadioButton* RadioButton89;
    QRadioButton* RadioButton90;
    QLineEdit* edtText2OutMuxTimeout;
    QLabel* Label48;  // where the progress bar of "Input Ch" goes
    std::array<QLineEdit*, 8> caEdits;  // edtTeleMulInputEmmPid1 .. edtTeleMulOutputCaSystemId2
    TeleMuxSettingsSheet* Settings;
    TeleMuxNitSheet* Nit;
    TeleMuxPidPassSheet* PidPass;
    TfmSparePrg* fmSparePrg1;  // behind the hidden "Prg Backup" tab
    TChartView* Chart2;
    ChartSeries* FastLineSeries1;
    QLineEdit* Edit116;  // bitrate
    QLineEdit* Edit117;  // program count
    QLineEdit* Edit118;  // highest bitrate

private:
    using Tables = std::array<ProgramTable, kTeleChannels>;

    void BuildChannelSheet();
    void BuildMonitorSheet();
    void InnerPageChanged();
    // Starts the tables, CA lists and format afresh for another unit.
    void FollowSelectedUnit();
    void KeepFormat(std::optional<std::uint32_t> word);
    void RefreshFormat();
    SelectedNode Unit();
    // The input read of one channel, inside the progress dialog.
    void ReadTeleInputChannel(int channel);
    // Reads one output channel into its table and nodes; false when nothing came.
    bool ReadOutputChannel(int channel, bool byFormat);
    void ShowChannelList(QTreeWidgetItem* channelNode, const ProgramTable& table, int filter);
    void TreeView8Click();
    void TreeView9Click();
    // Routes (flag 1) or removes (0) the program of the node; false when
    // refused or unanswered.
    bool SelectTeleProgram(std::uint8_t flag, QTreeWidgetItem* node);
    // Why the route table cannot go out now, or empty.
    QString RouteRefusal(int channel, int program) const;
    void SendRouteNotice(std::uint8_t flag, int channel, int program);
    QTreeWidgetItem* SelectedProgram(QTreeWidget* tree);
    void ResetChannelNodes(QTreeWidget* tree);

    TeleMuxPageTimings timings_;
    std::unique_ptr<Tables> inTables_;
    std::unique_ptr<Tables> outTables_;
    std::array<CaSystemList, kTeleChannels> inCa_{};
    std::array<CaSystemList, kTeleChannels> outCa_{};
    std::array<bool, kTeleChannels> outRead_{};  // read from the shown unit since it was chosen
    // Input lists whose last read came (false after one that did not): a
    // program's place in another may no longer be the unit's.
    std::array<bool, kTeleChannels> inRead_{};
    std::optional<std::uint32_t> format_;
    std::string unitKey_;
    // What the sheets showed of the last unit, back as built for another.
    UnitViews views_;
    UnitView builtLooks_;
    UnitView settingsLooks_;
    UnitView backupList_;
    std::unique_ptr<MuxRateMonitor> rate_;
    QWidget* shownSheet_ = nullptr;  // to know which sheet is left
};

}  // namespace vek
