#pragma once
// The single-output multiplexer's page (kind 2, sheet "tabMux"): eight input
// channels, one output. "CH Parameters" shows the input and output program
// trees, routes input programs into the output (Select / cancel), edits an
// output program and shows the CA systems of channel 1; "Remote Setting",
// "Realtime Monitor", "NITParameters" and "PID" are sheets of their own classes.
//
// Requests carry no family byte (47, command, arguments) and go to the
// selected node. The eight channel tables, the CA lists and the route table
// serve every kind-2 unit but hold one unit's data at a time: selecting
// another unit starts them (and the input tree) afresh, and a route change
// goes out only once every channel's list was read from the unit.
#include "core/MuxConfigFile.h"
#include "core/ProgramListCodecs.h"
#include "core/ProgramRecords.h"
#include "frames/TMainPage.h"
#include "frames/UnitViews.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace vek {

class ChartSeries;
class MuxRateMonitor;
class MuxRemoteSettings;
class MuxPidPassSheet;
class MuxNitSheet;
class TChartView;
class TfrPidFilter;

struct MuxPageTimings {
    int outputMs = 30000;      // each 47 08 ch 00 of the Output read
    int routeMs = 9000;        // 47 06 and 47 08 ch 01
    int remoteLoadMs = 2000;   // each list read after a remote load
    int programWriteMs = 500;  // 47 07
    int settleMs = 100;        // pause between a route change and the Output read
    int fileReadMs = 500;      // the PID pass and auxiliary reads of a configuration save
};

constexpr int kMuxChannels = 8;
constexpr int kMuxRouteSlots = 32;  // route slots per channel
using MuxRouteTable = std::array<std::uint8_t, kMuxChannels * kMuxRouteSlots>;

// The route table as the channel tables give it: slot j of channel c is the
// routed flag of record j; a slot past the table's count is 0 (a record there
// is what an earlier, longer list or an older file left, not the unit's).
MuxRouteTable BuildMuxRouteTable(const std::array<ProgramTable, kMuxChannels>& tables);

using ScrambledBySystem = CompactScrambledBytes::value_type;

// The fields of a program write (47 07).
struct MuxProgramFields {
    std::uint16_t pmtPid = 0;
    std::uint16_t pcrPid = 0;
    std::array<std::uint16_t, 8> streamWords{};  // type code in bits 13-15, PID below
    std::string name;                             // its listed bytes; a write takes 15
    std::uint8_t routed = 0;
    std::uint16_t number = 0;
    ScrambledBySystem scrambled{};                // per CA system
    std::array<std::uint16_t, kMaxEcmPids> caPids{};  // per CA system
};
// 47 07 ch record+1, the 36-byte entry, AB 02 and the program number; with a
// CA list (channel 1) CA, 7 x k and per system its id, EMM PID, the
// scrambled flag and the program's CA PID. At most 12 systems fit.
std::vector<std::uint8_t> MuxProgramWrite(int channel, int record, const MuxProgramFields& fields,
                                          const CaSystemList* ca);
// The fields of a stored record, as a configuration file replays it.
MuxProgramFields MuxProgramFieldsOf(const ProgramRecord& record);

// Program nodes of one channel with the multiplexer's detail lines, the
// channel text made anew ("CH3 Program Count5").
int FillMuxChProgramNodes(const ProgramTable& table, QTreeWidgetItem* channelNode, int channel, int filter);
QTreeWidgetItem* AddMuxProgramSubtree(QTreeWidgetItem* parent, int image, const ProgramRecord& record,
                                      const QString& name, int position);

class TfmMuxPage : public TMainPage {
public:
    explicit TfmMuxPage(QWidget* owner = nullptr);
    ~TfmMuxPage() override;

    QString SheetName() const override { return QStringLiteral("tabMux"); }
    void RunHook(PageHook hook, const QString& path) override;
    void LoadCaptions() override;
    void TimerTick(MainTimer timer) override;
    // The next request starts the tables and sheets afresh.
    void UnitChosen() override { unitKey_.clear(); }

    void SetTimings(const MuxPageTimings& timings) { timings_ = timings; }

    void BitBtn3Click();   // Input
    void BitBtn45Click();  // Output
    void BitBtn4Click();   // Select
    void BitBtn5Click();   // cancel a routed program
    void BitBtn11Click();  // Edit
    void ResetMuxOutputs();
    void ReadMuxPrograms();
    // The configuration file: Save reads the unit's state into it, Load
    // replays it to the unit command by command and reads the page again;
    // a load is told as failed unless the unit, read again, gives the file.
    void SaveMuxFile(const QString& path);
    void LoadMuxFile(const QString& path);

    const ProgramTable& ChannelTable(int channel) const { return (*tables_)[std::size_t(channel - 1)]; }
    const MuxRouteTable& RouteTable() const { return route_; }

    QTabWidget* PageControl8;
    QWidget* TabSheet31;
    QTreeWidget* TreeView2;  // input programs
    QTreeWidget* TreeView3;  // output programs
    QPushButton* BitBtn3;
    QPushButton* BitBtn45;
    QPushButton* BitBtn4;
    QPushButton* BitBtn5;
    QPushButton* BitBtn11;
    QRadioButton* RadioButton23;  // input tree: Layer1, Layer2, Layer3
    QRadioButton* RadioButton24;
    QRadioButton* RadioButton26;
    QRadioButton* RadioButton25;  // output tree: Layer1, Layer2, Layer3
    QRadioButton* RadioButton27;
    QRadioButton* RadioButton28;
    QLineEdit* Edit90;  // input CA list: EMM PID 1, CA system id 1, EMM PID 2, CA system id 2
    QLineEdit* Edit91;
    QLineEdit* Edit98;
    QLineEdit* Edit99;
    QLineEdit* Edit88;  // output CA list, the same
    QLineEdit* Edit89;
    QLineEdit* Edit100;
    QLineEdit* Edit101;
    QLineEdit* edtOut2MuxTimeout;  // the main window keeps what is typed (a setting of its own)
    MuxRemoteSettings* TabSheet32;  // "Remote Setting"
    QWidget* TabSheet33;  // "Realtime Monitor"
    TChartView* Chart1;
    ChartSeries* Series1;
    QLineEdit* edtMulCurPrgNum;
    QLineEdit* edtMulCurBitRate;
    QLineEdit* edtMulCurMaxBitRate;
    MuxNitSheet* TabSheet34;      // "NITParameters"
    MuxPidPassSheet* TabSheet35;  // "PID"
    QWidget* TabSheet42;          // "PID Filter"
    // The unit has no PID filter command of its own: the frame's Refresh and
    // Setting are left unhandled and send nothing.
    TfrPidFilter* frPidFilter1;

private:
    ProgramTable& Table(int channel) { return (*tables_)[std::size_t(channel - 1)]; }
    // Where a read of the channel keeps its scrambled bytes per CA system (channel 1 only).
    CompactScrambledBytes* ScrambledOf(int channel) { return channel == 1 ? ch1Scrambled_.get() : nullptr; }
    // Starts the tables, CA lists, routes and input tree afresh for another unit.
    void FollowSelectedUnit();
    int Request(std::uint8_t* buffer, int size, int length, int timeoutMs);
    // 47 command channel argument into buffer, answered there.
    int RequestChannel(std::uint8_t command, int channel, std::uint8_t argument, std::vector<std::uint8_t>& buffer,
                       int timeoutMs);
    // The selected program node of the tree; warns and gives nullptr without one.
    QTreeWidgetItem* SelectedProgram(QTreeWidget* tree);
    void ShowCaEdits(const CaSystemList& list, QLineEdit* emm1, QLineEdit* id1, QLineEdit* emm2, QLineEdit* id2);
    void ClearCaEdits();
    // Sends the table with one slot changed; false when refused or unanswered.
    bool SendRouteChange(int channel, int record, std::uint8_t routed);
    void AfterRouteChange(int channel);
    bool EditProgram(int channel, int record);
    void ShowLayer(QTreeWidget* tree, int layer);
    void ResetChannelNodes(QTreeWidget* tree);
    void BuildMonitorSheet();
    // The unit's reply from byte `from` on, at most `limit` bytes; nullopt without one.
    std::optional<std::vector<std::uint8_t>> ReadTail(const std::vector<std::uint8_t>& request, std::size_t from,
                                                      std::size_t limit);
    void SendOnly(const std::vector<std::uint8_t>& datagram);
    // The unit's state as the configuration file holds it, read now; nullopt
    // with the refusal to tell when a part of it did not come.
    std::optional<MuxConfigImage> ReadMuxImage(QString& refusal);
    // The inner page shown before, for its hide handler.
    void InnerPageChanged();

    MuxPageTimings timings_;
    std::unique_ptr<std::array<ProgramTable, kMuxChannels>> tables_;
    // Channel 1's scrambled bytes per CA system, from the read its table holds.
    std::unique_ptr<CompactScrambledBytes> ch1Scrambled_;
    std::array<bool, kMuxChannels> tableRead_{};  // read from the shown unit since it was chosen
    CaSystemList inCa_{};
    CaSystemList outCa_{};
    MuxRouteTable route_{};
    std::string unitKey_;
    // What the sheets showed of the last unit, back as built for another.
    UnitViews views_;
    UnitView remoteLooks_;
    UnitView pidPassRows_;
    std::unique_ptr<MuxRateMonitor> rate_;
    QWidget* shownSheet_ = nullptr;
};

}  // namespace vek
