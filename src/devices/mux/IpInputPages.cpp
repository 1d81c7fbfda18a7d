/*
 * Builds the widgets for a unit's input addresses, service address, list timeout and bit rates,
 * and runs the exchanges behind them. The address pages map edits onto byte offsets of a block: a
 * read fills the edits, and a write lays them over the bytes last read, so a read has to come
 * first. The input table is read in one request but written row by row, and the stored copy
 * follows only the rows the unit acknowledged. The monitor is driven by repeated ticks, each
 * sliding one sample into all its lines, and needs its placeholder points set up before the first
 * tick.
 */
#include "devices/mux/IpInputPages.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "devices/mux/IpDecoderMul.h"
#include "devices/mux/IpDecoderReplies.h"
#include "frames/RadioPairValue.h"
#include "frames/SetPressCheck.h"
#include "frames/TfmDev.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/EditHelpers.h"
#include "widgets/LineChart.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TIPEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace vek {
namespace {

// Row n starts at byte 8 * (n - 1), so row 12 covers bytes 88 to 95. Both the field offsets and
// the slices sent by SetIpTable rely on this stride.
constexpr std::size_t kIpRecordSize = 8;
// The numbers are the byte values, not list positions: "Ver2" is the second entry but stands for
// 2, and 1 has no entry.
constexpr TextValue kIgmpVersions[] = {{"No", 0}, {"Ver2", 2}, {"Ver3", 3}};

QByteArray RowName(const char* stem, int row) { return QByteArray(stem) + QByteArray::number(row); }

// Hands back the pointer it was given, so a widget can be created, named and stored in one
// expression. The stem "edtPort" with row 3 gives the object name "edtPort3".
template <class W>
W* NamedRowWidget(W* widget, const char* stem, int row)
{
    widget->setObjectName(QString::fromLatin1(RowName(stem, row)));
    return widget;
}

// Reception: only 1 is multicast. Unknown, neither is chosen and the
// address edit is open, as on a page no unit filled.
BoundField ReceptionRadios(QRadioButton* unicast, QRadioButton* multicast, QWidget* address)
{
    // Any other value shows Unicast and goes back as read until a click.
    RadioPairValue pair(multicast, 1, unicast, 0);
    // Reception is the single byte at offset 6 of a record. The callback outlives this call, so it
    // captures copies of the pair and the pointer, not references to locals.
    return RadioPairRow(6, 1, pair).Unknown([pair, address]() mutable {
        pair.ShowUnknown();
        address->setEnabled(true);
    });
}

}  // namespace

// --- service address ------------------------------------------------------------

ServiceAddressGroup::ServiceAddressGroup(TfmDev& frame, std::uint8_t typeCode, const Names& names, int timeoutMs,
                                         QWidget* parent)
    : QGroupBox(parent)
{
    setObjectName(QString::fromLatin1(names.group));
    lblIp = new QLabel(this);
    lblMask = new QLabel(this);
    pnlIp = NewNamed<QWidget>(this, names.ipPanel);
    pnlMask = NewNamed<QWidget>(this, names.maskPanel);
    ipEdit = TIPEdit::CreateIn(pnlIp);
    maskEdit = TIPEdit::CreateIn(pnlMask);
    btnGet = NamedButton(this, names.get, "Get");
    btnSet = NamedButton(this, names.set, "Set");
    auto* grid = new QGridLayout(this);
    grid->addWidget(lblIp, 0, 0);
    grid->addWidget(pnlIp, 0, 1);
    grid->addWidget(lblMask, 1, 0);
    grid->addWidget(pnlMask, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 0, 1, 2);
    for (QWidget* panel : {pnlIp, pnlMask})
        panel->setMinimumSize(152, 25);

    // Made after the edits because its fields bind to them. One timeout serves both directions
    // here; IpSettingPage::SetTimeoutCap later changes the two through Binding().
    block_ = std::make_unique<BlockBinding>(
        frame, BlockExchange{.getRequest = {0x47, typeCode, 0x0A},
                             .setHeader = {0x47, typeCode, 0x0B},
                             .blockSize = 8,
                             .order = ByteOrder::LittleEndian,
                             .getPort = BlockExchange::Port::Frame,
                             .setPort = BlockExchange::Port::Frame,
                             .getTimeoutMs = timeoutMs,
                             .setTimeoutMs = timeoutMs});
    // Two four-byte addresses fill the 8-byte block: the IP in bytes 0 to 3, the mask in bytes 4
    // to 7.
    block_->SetFields({Ipv4(0, ipEdit), Ipv4(4, maskEdit)});
    ConnectGuarded(btnGet, &QPushButton::clicked, this, &ServiceAddressGroup::GetServiceAddress);
    ConnectGuarded(btnSet, &QPushButton::clicked, this, &ServiceAddressGroup::SetServiceAddress);
}

ServiceAddressGroup::~ServiceAddressGroup() = default;

void ServiceAddressGroup::SetCaptions(const QString& title, const QString& ipLabel, const QString& maskLabel)
{
    setTitle(title);
    lblIp->setText(ipLabel);
    lblMask->setText(maskLabel);
}

bool ServiceAddressGroup::GetServiceAddress() { return block_->Get(); }

void ServiceAddressGroup::SetServiceAddress() { TellSetResult(block_->Set(), this); }

// --- IP input table ----------------------------------------------------------------

IpSettingPage::IpSettingPage(TfmDev& frame, const IpInputPageSpec& spec, QWidget* parent)
    : QWidget(parent), spec_(spec), frame_(frame)
{
    setObjectName(QStringLiteral("IpSettingPage"));
    Panel2 = NewNamed<QWidget>(this, "Panel2");
    auto* grid = new QGridLayout(Panel2);
    grid->setContentsMargins(2, 2, 2, 2);
    // Panel2 must already have its grid, since BuildRow fetches the layout from the parent, and
    // the rows must exist before the field list below takes their widget pointers.
    for (int n = 1; n <= kIpInputRows; ++n)
        BuildRow(n, Panel2);
    btnGetIps = NamedButton(this, "btnGetIps", "Get");
    btnSetIps = NamedButton(this, "btnSetIps", "Set");
    gbUnicastSetting = new ServiceAddressGroup(
        frame, spec.typeCode, {"gbUnicastSetting", "pnlUnicastIp", "pnlUnicastMark", "btnUnicastSettingGet", "btnUnicastSettingSet"},
        200, this);
    if (spec.unicastCaptions)
        gbUnicastSetting->SetCaptions(QStringLiteral("Unicast Setting"), QStringLiteral("Unicast Ip"),
                                      QStringLiteral("Unicast Mask"));
    else
        gbUnicastSetting->SetCaptions(QStringLiteral("Service Address"), QStringLiteral("IP Address"),
                                      QStringLiteral("Subnet Mask"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnGetIps);
    buttons->addWidget(btnSetIps);
    buttons->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(Panel2);
    left->addLayout(buttons);
    left->addStretch(1);
    auto* page = new QHBoxLayout(this);
    page->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(gbUnicastSetting);
    right->addStretch(1);
    page->addLayout(right);

    // This binding reads the whole table in one exchange. With a tableSize of 104, the bytes from
    // 96 on are read and stored too, but no field is bound to them.
    table_ = std::make_unique<BlockBinding>(
        frame, BlockExchange{.getRequest = {0x47, spec.typeCode, 0x01},
                             .setHeader = {0x47, spec.typeCode, 0x02},
                             .blockSize = spec.tableSize,
                             .order = ByteOrder::LittleEndian,
                             .getPort = BlockExchange::Port::Frame,
                             .setPort = BlockExchange::Port::Frame,
                             .getTimeoutMs = kIpTableTimeoutMs,
                             .setTimeoutMs = kIpRowSetTimeoutMs});
    // Each record is described once with offsets relative to its own start and then shifted into
    // place. Row 3 shifts by 16, which puts its address at 16, port at 20, reception at 22 and
    // IGMP version at 23.
    std::vector<BoundField> fields;
    for (int n = 1; n <= kIpInputRows; ++n) {
        const Row& r = rows[std::size_t(n - 1)];
        std::vector<BoundField> record = {Ipv4(0, r.ipEdit).Little(), Integer(4, 2, r.edtPort),
                                          ReceptionRadios(r.rbUnicast, r.rbMulticast, r.ipEdit)};
        // The list is null when the spec has no IGMP column. Byte 7 then has no field, so building
        // the table leaves it as it was read.
        if (r.cbIgmp)
            record.push_back(ListValue(7, r.cbIgmp).NoneWrites(0xFF));
        for (BoundField& f : Shifted(std::move(record), kIpRecordSize * std::size_t(n - 1)))
            fields.push_back(std::move(f));
    }
    table_->SetFields(std::move(fields));
    table_->SetSetButton(btnSetIps);
    ConnectGuarded(btnGetIps, &QPushButton::clicked, this, &IpSettingPage::GetIpTable);
    ConnectGuarded(btnSetIps, &QPushButton::clicked, this, &IpSettingPage::SetIpTable);
}

IpSettingPage::~IpSettingPage() = default;

// Creates the widgets of row n (1-based) and stores them in rows[n - 1]. The parent must carry a
// QGridLayout, because the cast below does not check it. The parent also owns the widgets, so Row
// holds plain pointers.
void IpSettingPage::BuildRow(int n, QWidget* parent)
{
    Row& r = rows[std::size_t(n - 1)];
    auto* grid = static_cast<QGridLayout*>(parent->layout());
    const int line = n - 1;
    // Only type 0x69 numbers its captions, "IP1" to "IP12"; the others show "IP" on every row.
    r.lblIp = NamedRowWidget(new QLabel(spec_.typeCode == 0x69 ? QStringLiteral("IP%1").arg(n) : QStringLiteral("IP"), parent),
                             "lblIp", n);
    r.pnlIp = NamedRowWidget(new QWidget(parent), "pnlIp", n);
    r.pnlIp->setMinimumSize(152, 25);
    r.ipEdit = TIPEdit::CreateIn(r.pnlIp);
    r.lblPort = NamedRowWidget(new QLabel(QStringLiteral("Port"), parent), "lblPort", n);
    r.edtPort = NamedRowWidget(new QLineEdit(parent), "edtPort", n);
    r.edtPort->setMaximumWidth(80);
    // The exit handler runs long after the local reference r is gone, so it captures the widget
    // pointer by value. The clamp keeps the port within the two bytes it has in the record.
    QLineEdit* port = r.edtPort;
    ConnectExit(port, [port] { ClampEditFloat(port, 0, 65535, 1); });
    // Qt makes radio buttons with the same parent exclusive. Without a panel of its own for each
    // row, choosing a button in one row would clear the choice in another.
    r.pnlCast = NamedRowWidget(new QWidget(parent), "pnlCast", n);
    auto* cast = new QHBoxLayout(r.pnlCast);
    cast->setContentsMargins(0, 0, 0, 0);
    r.rbUnicast = NamedRowWidget(new QRadioButton(QStringLiteral("Unicast"), r.pnlCast), "rbUnicast", n);
    r.rbMulticast = NamedRowWidget(new QRadioButton(QStringLiteral("Multicast"), r.pnlCast), "rbMulticast", n);
    cast->addWidget(r.rbUnicast);
    cast->addWidget(r.rbMulticast);
    // clicked() comes from a user's click and not from setChecked(), so filling the buttons from a
    // read does not run these handlers. GetIpTable therefore sets the address edits' state itself.
    connect(r.rbUnicast, &QRadioButton::clicked, this, Guarded([this, n] { rbUnicastClick(n); }));
    connect(r.rbMulticast, &QRadioButton::clicked, this, Guarded([this, n] { rbMulticastClick(n); }));
    grid->addWidget(r.lblIp, line, 0);
    grid->addWidget(r.pnlIp, line, 1);
    grid->addWidget(r.lblPort, line, 2);
    grid->addWidget(r.edtPort, line, 3);
    grid->addWidget(r.pnlCast, line, 4);
    if (spec_.igmpColumn) {
        // One caption serves the whole column, so only the first row places it.
        if (n == 1)
            grid->addWidget(NamedLabel(parent, "lblIgmp", QStringLiteral("IGMP")), line, 5);
        r.cbIgmp = NamedRowWidget(new QComboBox(parent), "cbIgmp", n);
        FillStrings(r.cbIgmp, kIgmpVersions, FillSelection::First);
        grid->addWidget(r.cbIgmp, line, 6);
    }
}

// A failed read returns before the address edits are touched, so their enabled state still fits
// the rows shown.
bool IpSettingPage::GetIpTable()
{
    if (!table_->Get())
        return false;
    for (int n = 1; n <= kIpInputRows; ++n)
        ShowReception(n);
    return true;
}

// Brings the address edit in line with the buttons after a read: reception 1 checks Multicast and
// opens the edit, 0 checks Unicast and locks it.
void IpSettingPage::ShowReception(int row)
{
    const Row& r = rows[std::size_t(row - 1)];
    r.ipEdit->setEnabled(r.rbMulticast->isChecked());
}

// Sends the table one record at a time under its own header and setTimeoutMs_, not through the
// binding's Set. A row that fails does not stop the rows after it.
void IpSettingPage::SetIpTable()
{
    // Built on the table as read: bytes no row shows go back unchanged, and
    // nothing goes out before a read of this unit.
    if (!table_->HasLastRead()) {
        TellNotRead(this);
        return;
    }
    // All rows are built before the first is sent, into a separate buffer, so the stored table
    // still holds the unit's values while the sends run.
    std::vector<std::uint8_t> built = table_->Build(table_->LastRead());
    // A view of the binding's stored bytes: copying a row into it changes what the next Set builds
    // on.
    std::span<std::uint8_t> kept = table_->LastRead();
    bool answered = true;
    for (int n = 1; n <= kIpInputRows; ++n) {
        // The header carries the 1-based row while the data offset is 0-based: row 12 sends 0C and
        // the bytes from 88. A 13th record is never sent, because the loop ends at kIpInputRows.
        const u8 header[4] = {0x47, spec_.typeCode, 0x02, static_cast<u8>(n)};
        const std::size_t at = kIpRecordSize * std::size_t(n - 1);
        std::array<u8, 64> reply{};
        // Only a row the unit took is kept as its own; the others stay as read.
        if (SendWithEchoReply(frame_.GetIp(), frame_.GetPort(), header, 4, built.data() + at, int(kIpRecordSize),
                              reply.data(), int(reply.size()), setTimeoutMs_))
            std::copy_n(built.begin() + std::ptrdiff_t(at), kIpRecordSize, kept.begin() + std::ptrdiff_t(at));
        else
            answered = false;
    }
    // One message covers the whole run, whether one row failed or several.
    if (!answered)
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
}

void IpSettingPage::rbUnicastClick(int row) { rows[std::size_t(row - 1)].ipEdit->setEnabled(false); }

void IpSettingPage::rbMulticastClick(int row) { rows[std::size_t(row - 1)].ipEdit->setEnabled(true); }

// Caps are taken from the designed values, not the current ones, so a later call can lengthen the
// waits again. With ms = 300 the table read drops from 1000 to 300 and the row set from 3000 to
// 300, while the service address keeps its 200. That 200 must match the timeout the constructor
// passes to gbUnicastSetting.
void IpSettingPage::SetTimeoutCap(int ms)
{
    const auto capped = [ms](int designed) { return ms > 0 && ms < designed ? ms : designed; };
    table_->Exchange().getTimeoutMs = capped(kIpTableTimeoutMs);
    setTimeoutMs_ = capped(kIpRowSetTimeoutMs);
    gbUnicastSetting->Binding().Exchange().getTimeoutMs = capped(200);
    gbUnicastSetting->Binding().Exchange().setTimeoutMs = capped(200);
}

// --- the frames' common parts -----------------------------------------------------------

IpInputFrameParts BuildIpInputFrame(QWidget* frame)
{
    IpInputFrameParts parts{};
    parts.pgcIpDecoder = NewNamed<QTabWidget>(frame, "pgcIpDecoder");
    parts.Panel1 = NewNamed<QWidget>(frame, "Panel1");
    parts.btnGet = NamedButton(parts.Panel1, "btnGet", "Get");
    parts.btnSet = NamedButton(parts.Panel1, "btnSet", "Set");
    auto* buttons = new QHBoxLayout(parts.Panel1);
    buttons->addStretch(1);
    buttons->addWidget(parts.btnGet);
    buttons->addWidget(parts.btnSet);
    auto* column = new QVBoxLayout(frame);
    // The stretch of 1 gives spare height to the tabs; the button panel keeps its own height.
    column->addWidget(parts.pgcIpDecoder, 1);
    column->addWidget(parts.Panel1);
    return parts;
}

QWidget* AddTabHolding(QTabWidget* pages, const char* name, const QString& caption, QWidget* content)
{
    // Created without a parent because addTab takes the page over. Adding content to the tab's
    // layout likewise makes the tab its parent.
    auto* tab = new QWidget;
    tab->setObjectName(QString::fromLatin1(name));
    (new QVBoxLayout(tab))->addWidget(content);
    pages->addTab(tab, caption);
    return tab;
}

DecoderTimeoutControls NewDecoderTimeoutControls(QWidget* parent)
{
    DecoderTimeoutControls c{NamedLabel(parent, "lblInputRefreshTimeOut", QStringLiteral("Input Refresh Timeout(sec) ")),
                             NamedEdit(parent, "edtTransMux_Timeout")};
    QLineEdit* edit = c.edtTransMux_Timeout;
    ConnectExit(edit, [edit] { StoreDecoderTimeout(edit); });
    // Starts the edit on the current shared value, so leaving it unchanged does not store an empty
    // text.
    ShowDecoderTimeout(edit);
    return c;
}

// --- timeout edit ----------------------------------------------------------------------

void LayOutDecoderMuxPage(QWidget* page, QWidget* box, QWidget* inputTree, QWidget* outputTree,
                          std::initializer_list<QWidget*> buttons, const DecoderTimeoutControls& timeout)
{
    // The stretches above and below keep the buttons vertically centred between the two trees.
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    for (QWidget* b : buttons)
        middle->addWidget(b);
    middle->addStretch(1);
    auto* trees = new QHBoxLayout;
    trees->addWidget(inputTree, 1);
    trees->addLayout(middle);
    trees->addWidget(outputTree, 1);
    auto* timeoutRow = new QHBoxLayout;
    timeoutRow->addWidget(timeout.lblInputRefreshTimeOut);
    timeoutRow->addWidget(timeout.edtTransMux_Timeout);
    timeoutRow->addStretch(1);
    auto* group = new QVBoxLayout(box);
    group->addLayout(trees, 1);
    group->addLayout(timeoutRow);
    (new QVBoxLayout(page))->addWidget(box);
}

// Integer division drops the part below a second: 2500 ms shows as 2.
void ShowDecoderTimeout(QLineEdit* edit) { edit->setText(QString::number(DecoderFrameTimeoutMs() / 1000)); }

// The text is converted before the setter is called, so a conversion that throws leaves the shared
// timeout alone. "5" stores 5000 ms.
void StoreDecoderTimeout(const QLineEdit* edit) { SetDecoderFrameTimeoutMs(TextToInt(edit->text()) * 1000); }

// --- monitor ---------------------------------------------------------------------------

int SampleLabelCounter::Next()
{
    // The label is copied before the reduction. Returning value_ afterwards would label the sample
    // after 999 as 0 instead of 1000.
    const int label = ++value_;
    value_ %= 1000;
    return label;
}

IpInputMonitor::IpInputMonitor(TfmDev& frame, const IpInputPageSpec& spec, QWidget* parent)
    : QWidget(parent), frame_(frame), spec_(spec)
{
    Chart1 = NewNamed<TChartView>(this, "Chart1");
    Chart1->setTitle(QStringLiteral("Realtime Monitor"));
    Chart1->setLegendVisible(true);
    // The axis stops at -5, so placeholder points at kNoReading (-100) stay out of sight below it.
    Chart1->leftAxis()->setRange(-5, 160);
    (new QVBoxLayout(this))->addWidget(Chart1);
    // Indexed by series number without a check, so it needs at least as many colours as series has
    // entries.
    static const Qt::GlobalColor kColors[13] = {Qt::red,    Qt::darkGreen, Qt::blue,     Qt::cyan,    Qt::magenta,
                                                Qt::yellow, Qt::black,     Qt::darkRed,  Qt::darkGreen, Qt::darkBlue,
                                                Qt::darkMagenta, Qt::darkCyan, Qt::lightGray};
    for (std::size_t i = 0; i < series.size(); ++i) {
        auto* line = new ChartSeries;
        line->setObjectName(QStringLiteral("Series%1").arg(i + 1));
        // Object names run one ahead of the channels: Series1 is TOTAL, Series2 is CH1 and
        // Series13 is CH12.
        line->setName(i == 0 ? QStringLiteral("TOTAL") : QStringLiteral("CH%1").arg(i));
        line->setColor(kColors[i]);
        Chart1->addSeries(line);
        series[i] = line;
    }
}

// Fills every line with kPoints placeholders so that ticks can slide a full window. Call it before
// the first MonitorTick: a tick drops one point and adds one, so a line that starts empty would
// never hold more than a single point.
void IpInputMonitor::InitMonitor()
{
    labels_.clear();
    for (ChartSeries* line : series) {
        counter_ = SampleLabelCounter();
        QList<QPointF> points;
        for (int i = 0; i < kPoints; ++i)
            points.append(QPointF(i, kNoReading));
        line->replace(points);
    }
    for (int i = 1; i <= kPoints; ++i)
        labels_.append(QString::number(i));
    // The placeholders use labels 1 to 25, so the first real reading is labelled 26.
    counter_ = SampleLabelCounter(kPoints);
}

// Checks and decodes the reply before touching the chart. A failed tick therefore leaves the
// lines, the labels and the counter in step with each other.
bool IpInputMonitor::MonitorTick()
{
    const u8 request[3] = {0x47, spec_.typeCode, spec_.monitorCommand};
    // Room for the 3 echoed bytes, the rate block and 1000 bytes more: 1055 in all for a block of
    // 52.
    std::vector<u8> reply(3 + spec_.monitorBlock + 1000);
    const int timeout = capMs_ > 0 && capMs_ < kMonitorTimeoutMs ? capMs_ : kMonitorTimeoutMs;
    const int n = UdpRequestBuf(frame_.GetIp(), frame_.GetPort(), request, 3, reply.data(), int(reply.size()), timeout);
    // The length test also guards the subspan(3) below, which is undefined on a shorter span.
    if (n < 3 || !EchoMatches(reply.data(), n, request, 3))
        return false;
    const std::optional<ChannelRates> rates = DecodeChannelRates(Received(reply.data(), n).subspan(3), spec_.monitorBlock);
    if (!rates)
        return false;
    // Taken once, outside the loop, because all thirteen lines share the label.
    const int label = counter_.Next();
    for (std::size_t i = 0; i < series.size(); ++i) {
        ChartSeries* line = series[i];
        // Series 0 is the total, so channel indexes lag by one: series 12 shows channel[11]. The
        // factor 0.001 below turns 38500 into 38.5 Mbit/s.
        const std::uint32_t kbps = i == 0 ? rates->total : rates->channel[i - 1];
        QList<QPointF> points = line->points();
        if (!points.isEmpty())
            points.removeFirst();
        // X keeps counting up and does not wrap with the labels. After InitMonitor the last point
        // is at 24, so the first reading lands at 25.
        const double x = points.isEmpty() ? 0 : std::trunc(points.last().x() + 1);
        points.append(QPointF(x, kbps * 0.001));
        line->replace(points);
    }
    // The labels slide together with the points, so label i still belongs to point i.
    if (!labels_.isEmpty())
        labels_.removeFirst();
    labels_.append(QString::number(label));
    return true;
}

}  // namespace vek
