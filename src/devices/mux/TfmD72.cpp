/*
 * Builds the controls of a twelve-output transmitter page, ties them to the unit's small data
 * blocks and plots the output bitrates. D72Exchanges lists the blocks for TfmBlockFrame, and
 * BuildControls later binds fields to them by index, so both must keep the same order. Get and Set
 * then run through the base class, while ReadUnit and the check boxes lead to cbIpEnable9Click,
 * which opens or closes each output's row. RefreshStatus works apart from this: it sends its own
 * request and shifts the chart by one point per call. It relies on RestartChart having filled the
 * series and labels_ beforehand.
 */
#include "devices/mux/TfmD72.h"

#include "core/DeviceLink.h"
#include "core/IpGatewayReplies.h"
#include "core/MessageCatalog.h"
#include "frames/BuiltLooks.h"
#include "platform/CatalogText.h"
#include "platform/Colors.h"
#include "platform/Guard.h"
#include "widgets/EditHelpers.h"
#include "widgets/LineChart.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TIPEdit.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace vek {

namespace {

constexpr std::uint8_t kD72Type = kIpGatewayTxType;
constexpr std::size_t kD72OutputData = 6;  // address and port; two spare bytes follow on Set
constexpr int kD72ReplyRoom = 1024;

// Get and Set differ only in their header bytes; blockSize counts the data behind the header. Both
// directions use the frame's own port and wait up to a second.
BlockExchange D72Exchange(std::vector<std::uint8_t> get, std::vector<std::uint8_t> set, std::size_t size)
{
    return {.getRequest = std::move(get),
            .setHeader = std::move(set),
            .blockSize = size,
            .order = ByteOrder::LittleEndian,
            .getPort = BlockExchange::Port::Frame,
            .setPort = BlockExchange::Port::Frame,
            .getTimeoutMs = 1000,
            .setTimeoutMs = 1000};
}

// The service address, one block per output, then the twelve enables.
std::vector<BlockExchange> D72Exchanges()
{
    // The position in this list is the block's index: 0 is the service address, 1 to 12 are the
    // outputs and 13 the enables. The constants kServiceBlock, kFirstOutputBlock and kEnableBlock
    // depend on it, so a block inserted in the middle shifts every binding behind it.
    std::vector<BlockExchange> out;
    out.push_back(D72Exchange({0x47, kD72Type, 0x0A}, {0x47, kD72Type, 0x0B}, 8));
    for (std::uint8_t n = 1; n <= TfmD72::kOutputs; ++n) {
        BlockExchange output = D72Exchange({0x47, kD72Type, 0x01, n}, {0x47, kD72Type, 0x02, n}, kD72OutputData);
        // The two spare bytes exist only in the write. Output 3 is written as 47 72 02 03, six
        // data bytes and two zeros, twelve bytes in all, while the block itself stays at six.
        output.setZeroTail = 2;
        out.push_back(std::move(output));
    }
    // One byte per output, in output order, so the block is as long as kOutputs.
    out.push_back(D72Exchange({0x47, kD72Type, 0x0C}, {0x47, kD72Type, 0x0D}, TfmD72::kOutputs));
    return out;
}

// Series1 is the total in red; the outputs' colours as BGR words.
constexpr std::array<std::uint32_t, TfmD72::kOutputs> kD72OutputColours = {
    bgr::Green, bgr::Blue, 0xFFFF00 /* aqua */, 0xFF00FF /* fuchsia */, bgr::Yellow, bgr::Black,
    0x000080 /* maroon */, bgr::Green, 0x800000 /* navy */, 0x800080 /* purple */, 0x808000 /* teal */, bgr::Silver};

QString D72Name(const char* stem, int n) { return QString::fromLatin1(stem) + QString::number(n); }

}  // namespace

// The exchanges go to the base class at once, but the controls are built only when BuildContent
// runs its callback. Until then pgc and the other control pointers are null, which is why
// RefreshStatus tests pgc and LoadCaptions goes through AfterContent.
TfmD72::TfmD72(QWidget* owner) : TfmBlockFrame(owner, kTypeCode, kTypeCode, D72Exchanges())
{
    setObjectName(QStringLiteral("fmD72"));
    BuildContent([this] { BuildControls(); });
}

void TfmD72::BuildControls()
{
    pgc = Named(new QTabWidget(this), "pgc");
    tabIpSetting = Named(new QWidget, "tabIpSetting");
    tabMonitor = Named(new QWidget, "tabMonitor");
    pgc->addTab(tabIpSetting, QString());
    pgc->addTab(tabMonitor, QString());

    auto* outputs = new QGridLayout;
    for (int i = 0; i < kOutputs; ++i) {
        const int n = i + 1;
        cbIpEnable[i] = new QCheckBox(tabIpSetting);
        cbIpEnable[i]->setObjectName(D72Name("cbIpEnable", n));
        lblIp[i] = new QLabel(tabIpSetting);
        lblIp[i]->setObjectName(D72Name("lblIp", n));
        pnlIp[i] = new QWidget(tabIpSetting);
        pnlIp[i]->setObjectName(D72Name("pnlIp", n));
        ipOutput[i] = TIPEdit::CreateIn(pnlIp[i]);
        lblPort[i] = new QLabel(tabIpSetting);
        lblPort[i]->setObjectName(D72Name("lblPort", n));
        edtPort[i] = new QLineEdit(tabIpSetting);
        edtPort[i]->setObjectName(D72Name("edtPort", n));
        // The lambda below outlives this iteration, so it captures the edit's pointer by value and
        // not the loop index.
        QLineEdit* port = edtPort[i];
        // The limits are those of an unsigned 16-bit port, which is what the two-byte port field
        // of the output block can hold.
        ConnectExit(port, [port] { ClampEditFloat(port, 0, 65535, 1); });
        // All twelve boxes share one handler, which goes over every row and so need not know which
        // box was toggled.
        ConnectGuarded(cbIpEnable[i], &QCheckBox::toggled, this, &TfmD72::cbIpEnable9Click);
        int column = 0;
        for (QWidget* w : std::initializer_list<QWidget*>{cbIpEnable[i], lblIp[i], pnlIp[i], lblPort[i], edtPort[i]})
            outputs->addWidget(w, i, column++);
    }

    gbUnicastSetting = NewNamed<QGroupBox>(tabIpSetting, "gbUnicastSetting");
    lblUnicastIp = NamedLabel(gbUnicastSetting, "lblUnicastIp");
    lblUnicastMask = NamedLabel(gbUnicastSetting, "lblUnicastMask");
    pnlUnicastIp = NewNamed<QWidget>(gbUnicastSetting, "pnlUnicastIp");
    pnlUnicastMark = NewNamed<QWidget>(gbUnicastSetting, "pnlUnicastMark");
    ipUnicast = TIPEdit::CreateIn(pnlUnicastIp);
    ipUnicastMask = TIPEdit::CreateIn(pnlUnicastMark);
    auto* service = new QGridLayout(gbUnicastSetting);
    service->addWidget(lblUnicastIp, 0, 0);
    service->addWidget(pnlUnicastIp, 0, 1);
    service->addWidget(lblUnicastMask, 1, 0);
    service->addWidget(pnlUnicastMark, 1, 1);

    auto* setting = new QVBoxLayout(tabIpSetting);
    setting->addLayout(outputs);
    setting->addWidget(gbUnicastSetting);
    setting->addStretch(1);
    setting->addLayout(ButtonRow({btnGet, btnSet}));

    BuildChart();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgc);

    // Addresses travel least significant byte first (1.2.3.4 as 04 03 02 01).
    Block(kServiceBlock).SetFields({Ipv4(0, ipUnicast), Ipv4(4, ipUnicastMask)});
    // Block 1 + i belongs to row i: the address fills bytes 0 to 3 and the port bytes 4 and 5,
    // together the six bytes of kD72OutputData. The enables are gathered across the same loop
    // because they share a single block, with output i at byte i.
    std::vector<BoundField> enables;
    for (int i = 0; i < kOutputs; ++i) {
        Block(kFirstOutputBlock + static_cast<std::size_t>(i)).SetFields({Ipv4(0, ipOutput[i]), Integer(4, 2, edtPort[i])});
        enables.push_back(ExactFlag(static_cast<std::size_t>(i), cbIpEnable[i]));
    }
    Block(kEnableBlock).SetFields(std::move(enables));
}

void TfmD72::BuildChart()
{
    Chart1 = Named(new TChartView(tabMonitor), "Chart1");
    for (std::size_t s = 0; s < Series.size(); ++s) {
        Series[s] = new ChartSeries;
        Series[s]->setObjectName(D72Name("Series", static_cast<int>(s) + 1));
        // Series[0] is the total and has no entry in the colour table, so output colours are
        // looked up one place lower: Series[1], the first output, takes entry 0.
        Series[s]->setColor(BgrColor(s == 0 ? bgr::Red : kD72OutputColours[s - 1]));
        Chart1->addSeries(Series[s]);
    }
    // The fixed range is also what hides missing readings, since kNoRate is -100 and lies below
    // it. A range reaching down to that value would draw the gaps as points.
    Chart1->leftAxis()->setRange(0, 100);  // Mbit/s
    auto* monitor = new QVBoxLayout(tabMonitor);
    monitor->addWidget(Chart1, 1);
    // The series and labels_ must be full before the first RefreshStatus, which removes the oldest
    // point and label without checking that there is one.
    RestartChart();
}

void TfmD72::RestartChart()
{
    // Fills the whole window with points at x 1 to 25 that carry no rate, so the chart keeps a
    // constant width from the start. Labels and counter_ restart in step with x, and the first
    // real reading lands at 26.
    QList<QPointF> points;
    labels_.clear();
    for (int x = 1; x <= kChartPoints; ++x) {
        points.append(QPointF(x, kNoRate));
        labels_.push_back(x);
    }
    for (ChartSeries* s : Series)
        s->replace(points);
    counter_ = kChartPoints;
}

void TfmD72::LoadCaptions()
{
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    // Setting the boxes below fires their toggled signal. With loaded_ false the handler ignores
    // it, and the rows are adjusted once at the end instead of up to twelve times.
    loaded_ = false;
    pgc->setTabText(0, QStringLiteral("IP Setting"));
    pgc->setTabText(1, CatalogText(MsgId::RealtimeMonitor));
    Chart1->setTitle(CatalogText(MsgId::RealtimeMonitor));
    LoadButtonCaptions();
    for (int i = 0; i < kOutputs; ++i) {
        const QString n = QString::number(i + 1);
        lblPort[i]->setText(QStringLiteral("Port") + n + QStringLiteral(":  "));
        lblIp[i]->setText(QStringLiteral("IP") + n + QStringLiteral(":"));
        cbIpEnable[i]->setText(CatalogText(MsgId::Enable));
        cbIpEnable[i]->setChecked(true);
    }
    RestartChart();
    Series[0]->setName(QStringLiteral("TOTAL"));
    for (int i = 0; i < kOutputs; ++i)
        Series[static_cast<std::size_t>(i) + 1]->setName(CatalogText(MsgId::Ch) + QString::number(i + 1));
    gbUnicastSetting->setTitle(QStringLiteral("Service Address"));
    lblUnicastIp->setText(QStringLiteral("IP Address"));
    lblUnicastMask->setText(QStringLiteral("Subnet Mask"));
    pgc->setCurrentIndex(0);
    loaded_ = true;
    // Called directly because a box that was already checked emits no signal, and because the
    // handler was held back while the boxes were set.
    cbIpEnable9Click();
    // The boxes show unknown for another unit without their handler: the
    // rows go back to how a page that read nothing shows them.
    std::vector<QWidget*> rows;
    for (int i = 0; i < kOutputs; ++i)
        rows.insert(rows.end(), {lblIp[i], lblPort[i], edtPort[i], ipOutput[i]});
    builtRows_ = ShowAsBuiltForAnotherUnit(Views(), {.layout = rows});
}

void TfmD72::cbIpEnable9Click()
{
    if (!loaded_)
        return;
    for (int i = 0; i < kOutputs; ++i) {
        const bool on = cbIpEnable[i]->isChecked();
        for (QWidget* w : std::initializer_list<QWidget*>{lblPort[i], lblIp[i], edtPort[i], ipOutput[i]})
            w->setEnabled(on);
    }
}

bool TfmD72::ReadUnit()
{
    // The boxes are shown without their handler: the rule follows them here.
    const bool read = TfmBlockFrame::ReadUnit();
    if (read)
        cbIpEnable9Click();
    return read;
}

void TfmD72::RefreshStatus()
{
    // No request goes out while the chart is hidden, or before the pages exist.
    if (!pgc || pgc->currentWidget() != tabMonitor)
        return;
    const std::array<u8, 3> request{0x47, kD72Type, 0x10};
    std::array<u8, kD72ReplyRoom> reply{};
    const int n = UdpRequestBuf(GetIp(), GetPort(), request.data(), static_cast<int>(request.size()), reply.data(),
                                static_cast<int>(reply.size()), monitorTimeoutMs);
    const std::optional<IpGatewayTxRates> rates = DecodeIpGatewayTxRates(Received(reply.data(), n));
    ++counter_;
    // Without a reading every line gets a gap, so the time axis stays true.
    const auto mbps = [&rates](std::uint32_t kbps) { return rates ? kbps * 0.001 : kNoRate; };
    // x continues from the last point of the total and is used for every series, which keeps the
    // lines aligned. It grows without wrapping, unlike the label.
    const double x = std::trunc(Series[0]->count() > 0 ? Series[0]->at(Series[0]->count() - 1).x() + 1 : 1);
    for (std::size_t s = 0; s < Series.size(); ++s) {
        // Index 0 is the total and output n is at Series[n], so Series[3] takes outputKbps[2]. A
        // rate of 38500 is plotted as 38.5.
        const std::uint32_t kbps = !rates ? 0 : s == 0 ? rates->totalKbps : rates->outputKbps[s - 1];
        // One point leaves for each that enters, so a series stays at kChartPoints; labels_ is
        // shifted the same way below.
        Series[s]->remove(0);
        Series[s]->append(x, mbps(kbps));
    }
    labels_.pop_front();
    labels_.push_back(counter_);
    // The wrap comes after the label is stored, so labels run up to 1000 and then continue with 1.
    counter_ %= kCounterWrap;
}

}  // namespace vek
