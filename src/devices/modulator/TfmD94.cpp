/*
 * Reads and writes a 24-byte parameter block through controls bound to its offsets, and shows
 * polled input locks and the input rate beside them. BuildControls makes the bindings; after that
 * the base class's Get and Set carry the block. Status takes a separate path: RefreshStatus asks
 * the unit, ShowPolledStatus paints the lamps and hands the rate to PlotRate, which scrolls a
 * window of 25 points that RestartChart must have filled first. Parse starts a job on the unit and
 * follows it by the number in the reply.
 */
#include "devices/modulator/TfmD94.h"

#include "core/AtscInputStatus.h"
#include "frames/BuiltLooks.h"
#include "frames/PollExchange.h"
#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/Colors.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/ToolLibraries.h"
#include "widgets/LineChart.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TYesNoShape.h"
#include "widgets/dialogs/DialogParts.h"
#include "widgets/progress/TfrmProgress_.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <tuple>

namespace vek {

namespace {

constexpr std::uint32_t kD94Locked = 0x008000;  // green, as BGR
constexpr std::uint32_t kD94Unlocked = 0x0000FF;  // red, as BGR
constexpr int kD94StatusTimeoutMs = 100;
constexpr int kD94ParseTimeoutMs = 1000;

// The third request byte tells reading (3) from writing (4). Get uses the frame's own port and Set
// the selected unit's, so the two port settings are not interchangeable.
BlockExchange D94Exchange()
{
    return {.getRequest = {0x47, 0x94, 0x03},
            .setHeader = {0x47, 0x94, 0x04},
            .blockSize = TfmD94::kBlockSize,
            .getPort = BlockExchange::Port::Frame,
            .setPort = BlockExchange::Port::SelectedUnit};
}

const std::initializer_list<ValueText> kD94Inputs = {{0, "ASI1"}, {1, "AS2"}, {2, "SMPTE1"}, {3, "SMPTE2"}};

}  // namespace

// The control pointers stay null until BuildContent runs the lambda, so code placed here must not
// touch a control.
TfmD94::TfmD94(QWidget* owner)
    : TfmBlockFrame(owner, kTreeKind, kWireType, D94Exchange())
{
    setObjectName(QStringLiteral("fmD94"));
    BuildContent([this] { BuildControls(); });
}

// Order matters: the controls exist before SetFields binds them, and the lamps and chart before
// their looks for another unit are registered at the end. The field widths add up to kBlockSize
// (4+1+1+1+1+4+4+4+1+1+1+1 = 24), with Keep holding the places of bytes that have no control. A
// frequency of 474.5 MHz is stored as 47450, a level of -12.5 as -125.
void TfmD94::BuildControls()
{
    edtfrequency = Named(new QLineEdit, "edtfrequency");
    chkSpecInvert = Named(new QCheckBox, "chkSpecInvert");
    chkOutputEnable = Named(new QCheckBox, "chkOutputEnable");
    chkDPD_Enable = Named(new QCheckBox, "chkDPD_Enable");
    cbInputSelect = Named(new QComboBox, "cbInputSelect");
    edtRfLevel = Named(new QLineEdit, "edtRfLevel");
    edtRfLevelOffset = Named(new QLineEdit, "edtRfLevelOffset");
    cbSystemUsedInterface = Named(new QComboBox, "cbSystemUsedInterface");
    chkInsertTVCTEnable = Named(new QCheckBox, "chkInsertTVCTEnable");
    chkInsertRRTEnable = Named(new QCheckBox, "chkInsertRRTEnable");
    lblfrequency = Named(new QLabel, "lblfrequency");
    lblInputSelect = Named(new QLabel, "lblInputSelect");
    lblRfLevel = Named(new QLabel, "lblRfLevel");
    lblRfLevelOffset = Named(new QLabel, "lblRfLevelOffset");
    lblSystemUsedInterface = Named(new QLabel, "lblSystemUsedInterface");
    lblBitrate = Named(new QLabel, "lblBitrate");
    edtBitrate = Named(new QLineEdit, "edtBitrate");
    // Not part of the block: the status poll writes this text, so the operator must not.
    edtBitrate->setReadOnly(true);
    gbLock = Named(new QGroupBox, "gbLock");
    static constexpr const char* kLampNames[] = {"shaASI1", "shaASI2", "shaSMPTE1", "shaSMPTE2"};
    static constexpr const char* kLampTexts[] = {"ASI1", "ASI2", "SMPTE1", "SMPTE2"};
    auto* lockRow = new QHBoxLayout(gbLock);
    for (std::size_t i = 0; i < lamps.size(); ++i) {
        // Lamp i later shows locked[i] of the decoded status, so names, texts and array order must
        // stay in step with the reply's input order.
        lamps[i] = Named(new TYesNoShape, kLampNames[i]);
        lampLabels[i] = new QLabel(QString::fromLatin1(kLampTexts[i]));
        lockRow->addWidget(lamps[i]);
        lockRow->addWidget(lampLabels[i]);
    }
    Chart1 = Named(new TChartView, "Chart1");
    Series1 = new ChartSeries;
    Chart1->addSeries(Series1);
    Chart1->leftAxis()->setRange(0, 20);  // Mbps
    Chart1->setLegendVisible(false);
    btnParse = Named(new QPushButton, "btnParse");
    btnNonLinear = Named(new QPushButton, "btnNonLinear");
    btnPsiEditor = Named(new QPushButton, "btnPsiEditor");

    // The 24-byte block; multi-byte fields little-endian.
    Block().SetFields({
        Scaled(0, 4, edtfrequency, 2),  // MHz, in 10 kHz
        NonZeroFlag(4, chkSpecInvert),
        NonZeroFlag(5, chkOutputEnable),
        NonZeroFlag(6, chkDPD_Enable),
        ListValue(7, cbInputSelect).NoneWrites(255),
        Scaled(8, 4, edtRfLevel, 1).Signed(),
        Scaled(12, 4, edtRfLevelOffset, 1).Signed(),
        Keep(16, 4),  // the unit's own
        ListValue(20, cbSystemUsedInterface).NoneWrites(255),
        NonZeroFlag(21, chkInsertTVCTEnable),
        NonZeroFlag(22, chkInsertRRTEnable),
        Keep(23, 1),
    });

    // The unit's own choice of interface: carried, not offered.
    lblSystemUsedInterface->hide();
    // Still bound to byte 20 although hidden, so the control must exist and be filled like the
    // visible ones. An explicitly hidden widget stays hidden when the page is shown, and its grid
    // row takes no room.
    cbSystemUsedInterface->hide();

    auto* grid = new QGridLayout;
    const std::tuple<QLabel*, QWidget*, const char*> rows[] = {
        {lblfrequency, edtfrequency, "Mhz"},       {lblInputSelect, cbInputSelect, nullptr},
        {lblRfLevel, edtRfLevel, "db"},            {lblRfLevelOffset, edtRfLevelOffset, "dbm"},
        {lblSystemUsedInterface, cbSystemUsedInterface, nullptr}, {lblBitrate, edtBitrate, nullptr},
    };
    int row = 0;
    for (const auto& [label, control, unit] : rows) {
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        if (unit)
            grid->addWidget(new QLabel(QString::fromLatin1(unit)), row, 2);
        ++row;
    }
    auto* checks = new QHBoxLayout;
    for (QCheckBox* box : {chkSpecInvert, chkOutputEnable, chkDPD_Enable, chkInsertTVCTEnable, chkInsertRRTEnable})
        checks->addWidget(box);
    checks->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(checks);
    layout->addWidget(gbLock);
    layout->addWidget(Chart1, 1);
    layout->addLayout(ButtonRow({btnGet, btnSet, btnParse, btnNonLinear, btnPsiEditor}));

    ConnectGuarded(btnParse, &QPushButton::clicked, this, &TfmD94::btnParseClick);
    ConnectGuarded(btnNonLinear, &QPushButton::clicked, this, &TfmD94::btnNonLinearClick);
    ConnectGuarded(btnPsiEditor, &QPushButton::clicked, this, &TfmD94::btnPsiEditorClick);
    // Needs Chart1 and Series1, and fills the series before a first poll can reach PlotRate.
    RestartChart();
    // The last unit's locks and rate are none of the next one's: until its
    // poll answers, the page shows them as a page that opened it first.
    statusLooks_ = ShowAsBuiltForAnotherUnit(Views(), {.lamps = {lamps.begin(), lamps.end()}, .edits = {edtBitrate}});
    chartView_ = Views().Add([this] { RestartChart(); });
}

void TfmD94::LoadCaptions()
{
    // Before the controls exist the call is put off and comes back through the lambda; going on
    // would write through null pointers.
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    lblfrequency->setText(QStringLiteral("Frequency"));
    chkSpecInvert->setText(QStringLiteral("Spectrum Invert"));
    chkDPD_Enable->setText(QStringLiteral("Linear DPD Enable"));
    chkOutputEnable->setText(QStringLiteral("Output Enable"));
    lblRfLevel->setText(QStringLiteral("Output Level"));
    lblRfLevelOffset->setText(QStringLiteral("Output Level Offset"));
    lblInputSelect->setText(QStringLiteral("Input Select"));
    lblBitrate->setText(QStringLiteral("Bit Rate "));
    chkInsertTVCTEnable->setText(QStringLiteral("TVCT"));
    chkInsertRRTEnable->setText(QStringLiteral("RRT"));
    gbLock->setTitle(QStringLiteral("Lock"));
    btnParse->setText(QStringLiteral("Parse"));
    btnNonLinear->setText(QStringLiteral("Linear DPD"));
    btnPsiEditor->setText(QStringLiteral("PSI/SI Editor"));
    // Both lists carry the same input numbers 0 to 3, which are the values stored in bytes 7 and
    // 20.
    FillCombo(cbInputSelect, kD94Inputs);
    FillCombo(cbSystemUsedInterface, kD94Inputs);
    LoadButtonCaptions();
}

void TfmD94::SetActive(bool active)
{
    // The base class goes first, because IsActive and IsReactivation below describe the state it
    // has just set.
    TfmDev::SetActive(active);
    // The monitor re-activates the shown frame whenever a unit comes online:
    // one not read yet is read then.
    if (IsActive() && IsDeviceOnline() && (!IsReactivation() || !Blocks().HasLastRead()))
        ReadUnit();
    // A frame may be activated or deactivated before its controls are built; then there is no
    // chart to restart.
    if (Chart1)
        RestartChart();
}

// Lays down 25 points at x = 0 to 24, each at -100, far under the 0 to 20 axis, so the chart looks
// empty. The full series is what lets PlotRate drop one point for each it adds.
void TfmD94::RestartChart()
{
    QList<QPointF> points;
    for (int x = 0; x < kChartPoints; ++x)
        points.append(QPointF(x, kNoRate));
    Series1->replace(points);
    Chart1->setTitle(CatalogText(MsgId::RealtimeMonitor));
}

// Scrolls by one step: the oldest point goes, the new one lands one x further right, and the count
// stays at 25. After a restart the first rate is drawn at x = 25 and the series spans 1 to 25.
void TfmD94::PlotRate(double mbps)
{
    // Taken before the removal, so the next x follows the last point drawn; -1 makes an empty
    // series start at 0.
    const double lastX = Series1->count() > 0 ? Series1->at(Series1->count() - 1).x() : -1;
    Series1->remove(0);
    Series1->append(std::trunc(lastX + 1), mbps);
}

void TfmD94::RefreshStatus()
{
    if (!Chart1)
        return;
    // The unit is asked off the UI thread: a silent one keeps no input.
    PollAsk<std::vector<std::uint8_t>>(
        [](const PollUnit& unit) {
            // This part works from the unit's address alone and touches no widget, since it runs
            // off the UI thread; the second lambda does the drawing.
            return PollExchange(unit.ip, unit.port, kAtscStatusRequest, int(kAtscStatusReplySize), kD94StatusTimeoutMs);
        },
        [this](std::vector<std::uint8_t> reply) { ShowPolledStatus(reply); });
}

// A reply that does not decode, an empty one included, resets the page instead of leaving the
// previous reading in place. It still plots a point, so a gap in the curve marks each missed poll
// and the time axis keeps moving.
void TfmD94::ShowPolledStatus(const std::vector<std::uint8_t>& reply)
{
    const std::optional<AtscInputStatus> status = DecodeAtscInputStatus(reply);
    if (!status) {
        // No reading is no rate: nothing drawn, nothing locked.
        for (TYesNoShape* lamp : lamps)
            SetLampColor(lamp, 0, kD94Locked, kD94Unlocked);
        edtBitrate->clear();
        PlotRate(kNoRate);
        return;
    }
    for (std::size_t i = 0; i < lamps.size(); ++i)
        SetLampColor(lamps[i], status->locked[i], kD94Locked, kD94Unlocked);
    // Dividing by 1000.0 keeps the fraction: 19392 kbps becomes 19.392, shown as "19.392Mbps".
    // Integer division would give 19.
    const double mbps = status->kbps / 1000.0;
    edtBitrate->setText(QString::number(mbps, 'g', 10) + QStringLiteral("Mbps"));
    PlotRate(mbps);
}

// Asks the unit to start parsing, takes the job number from its answer and lets the progress
// dialog follow that job. The request is made in the click handler itself, so the page waits for
// the answer, up to the one-second limit.
void TfmD94::btnParseClick()
{
    static constexpr std::uint8_t kParse[] = {0x47, 0x94, 0x01, 0x00};
    std::array<std::uint8_t, 64> reply{};
    const int n = UdpRequestBuf(GetIp(), GetPort(), kParse, 4, reply.data(), static_cast<int>(reply.size()),
                                kD94ParseTimeoutMs);
    // Without the job number there is nothing to follow.
    if (n < 8) {
        ShowMessage(QString::fromStdString(Msg(MsgId::GettingFailure)), this);
        return;
    }
    // The job number is little-endian in bytes 4 to 7, hence the minimum of 8 above: 2A 01 00 00
    // gives 298. Each byte is widened to unsigned first, because shifting a promoted int by 24
    // could reach the sign bit.
    const std::uint32_t job = static_cast<std::uint32_t>(reply[4]) | static_cast<std::uint32_t>(reply[5]) << 8 |
                              static_cast<std::uint32_t>(reply[6]) << 16 | static_cast<std::uint32_t>(reply[7]) << 24;
    // Lives on the stack, so it is gone when Run returns; nothing may keep a pointer to it.
    TfrmProgress_ progress(this);
    progress.setWindowTitle(QStringLiteral("Progress"));
    progress.setPollIntervalMs(progressPollMs);
    const QPoint at = btnParse->mapToGlobal(QPoint(0, 0));
    // Global coordinates, since the dialog is a window of its own. Its middle lies over the
    // button's left edge: a button at x = 600 and a dialog 400 wide give x = 400.
    progress.move(at.x() - progress.width() / 2, at.y());
    progress.Run(job, GetIp(), GetPort());
}

void TfmD94::btnNonLinearClick()
{
    // Goes through the Get button so that the page and the kept block are refreshed before the
    // flag is taken from the block.
    btnGet->click();
    const std::span<std::uint8_t> block = Block().LastRead();
    // The inversion flag goes with the dialog; without a read it is unknown.
    if (block.size() < kBlockSize)
        return;
    // Byte 4 is the one bound to chkSpecInvert in BuildControls; if that field moves, this index
    // must move with it.
    ShowLinearDpdDlg(QString::fromStdString(GetIp()), GetPort(), kWireType, block[4], 1);
}

void TfmD94::btnPsiEditorClick() { ShowPsiEditor(QString::fromStdString(GetIp()), 0); }

TfmDev* CreateD94Frame(QWidget* owner) { return new TfmD94(owner); }

}  // namespace vek
