/*
 * Reads, writes and monitors a gateway between IP and ASI streams. A read fetches the main block,
 * then the encrypt flag and the password by separate requests; a write goes in the same order, and
 * the password goes out only if it is known. Polling runs beside this: RefreshStatus asks for the
 * two rates off the UI thread, and ShowPolledRates moves them into the texts and the chart. The
 * content may be built after the constructor, so methods that can be called early check for it.
 * When another unit is chosen, the password becomes unknown and the rates are blanked.
 */
#include "devices/mux/TfmTsOverIp.h"

#include "core/DeviceLink.h"
#include "core/IpGatewayReplies.h"
#include "core/MessageCatalog.h"
#include "frames/PollExchange.h"
#include "frames/SideValues.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "widgets/LineChart.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/RadioGroup.h"
#include "widgets/TIPEdit.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>

namespace vek {

namespace {

constexpr std::uint8_t kTsClass = kTsOverIpClass;
// Size of the receive buffer for each request made here, well above the few bytes the checks look
// at.
constexpr int kTsReplyRoom = 1024;

// Address, port, direction and protocol behind 47 49 03 / 47 49 04; the
// unit never answers the Set.
BlockExchange TsOverIpExchange()
{
    return {.getRequest = {0x47, kTsClass, 0x03},
            .setHeader = {0x47, kTsClass, 0x04},
            .blockSize = TfmTsOverIp::kBlockSize,
            .order = ByteOrder::LittleEndian,
            .getPort = BlockExchange::Port::SelectedUnit,
            .setPort = BlockExchange::Port::SelectedUnit,
            .getTimeoutMs = 500,
            .setReply = BlockExchange::SetReply::None};
}

// The numbers are the values of block bytes 6 and 7; both lists start at 1, so a 0 from the unit
// matches no entry.
const std::initializer_list<ValueText> kTsDirections = {{1, "ASI2IP"}, {2, "IP2ASI"}, {3, "IP2ASI + ASI2IP"}};
const std::initializer_list<ValueText> kTsProtocols = {{1, "RTP"}, {2, "UDP"}};

}  // namespace

TfmTsOverIp::TfmTsOverIp(QWidget* owner) : TfmBlockFrame(owner, kTreeKind, kWireType, TsOverIpExchange())
{
    setObjectName(QStringLiteral("fmTsOverIp"));
    // The controls may come into being later than this constructor. LoadCaptions therefore
    // postpones itself through AfterContent, while SetActive and RefreshStatus test Chart1.
    BuildContent([this] { BuildControls(); });
}

void TfmTsOverIp::BuildControls()
{
    pgc = Named(new QTabWidget(this), "pgc");
    tabParams = Named(new QWidget, "tabParams");
    tabMonitor = Named(new QWidget, "tabMonitor");
    pgc->addTab(tabParams, QString());
    pgc->addTab(tabMonitor, QString());

    lblIp = NamedLabel(tabParams, "lblIp");
    pnlIp = NewNamed<QWidget>(tabParams, "pnlIp");
    ipStream = TIPEdit::CreateIn(pnlIp);
    lblPort = NamedLabel(tabParams, "lblPort");
    edtPort = NamedEdit(tabParams, "edtPort", 5);
    // Admits digits only; the star also lets the edit be empty while the operator retypes the
    // port.
    edtPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtPort));
    rgDirection = NewNamed<RadioGroup>(tabParams, "rgDirection");
    rgProtocol = NewNamed<RadioGroup>(tabParams, "rgProtocol");
    chkEncrypt = NewNamed<QCheckBox>(tabParams, "chkEncrypt");
    lblPassword = NamedLabel(tabParams, "lblPassword");
    edtPassword = NamedEdit(tabParams, "edtPassword", static_cast<int>(kTsOverIpPasswordMax));
    // The operator's text is known from the first keystroke on.
    connect(edtPassword, &QLineEdit::textEdited, this, [this] {
        // textEdited fires for the operator's typing but not for setText, so ShowPassword can fill
        // or blank the edit without marking the password as known.
        passwordKnown_ = true;
        edtPassword->setPlaceholderText(QString());
    });
    // Another unit's password is unknown until it answers, and so never sent.
    passwordView_ = Views().Add([this] { ShowPassword(std::nullopt); });

    auto* grid = new QGridLayout;
    grid->addWidget(lblIp, 0, 0);
    grid->addWidget(pnlIp, 0, 1);
    grid->addWidget(lblPort, 1, 0);
    grid->addWidget(edtPort, 1, 1);
    grid->addWidget(rgDirection, 2, 0, 1, 2);
    grid->addWidget(rgProtocol, 3, 0, 1, 2);
    grid->addWidget(chkEncrypt, 4, 0, 1, 2);
    grid->addWidget(lblPassword, 5, 0);
    grid->addWidget(edtPassword, 5, 1);
    auto* params = new QVBoxLayout(tabParams);
    params->addLayout(grid);
    params->addStretch(1);
    params->addLayout(ButtonRow({btnGet, btnSet}));

    lblIP2ASI = NamedLabel(tabMonitor, "lblIP2ASI", QStringLiteral("IP2ASI"));
    lblASI2IP = NamedLabel(tabMonitor, "lblASI2IP", QStringLiteral("ASI2IP"));
    edtIP2ASI = NamedEdit(tabMonitor, "edtIP2ASI");
    edtASI2IP = NamedEdit(tabMonitor, "edtASI2IP");
    edtIP2ASI->setReadOnly(true);
    edtASI2IP->setReadOnly(true);
    Chart1 = Named(new TChartView(tabMonitor), "Chart1");
    Series1 = Named(new ChartSeries, "Series1");
    Series2 = Named(new ChartSeries, "Series2");
    Chart1->addSeries(Series1);
    Chart1->addSeries(Series2);
    Chart1->leftAxis()->setRange(0, 100);  // Mbit/s
    auto* rates = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{lblIP2ASI, edtIP2ASI, lblASI2IP, edtASI2IP})
        rates->addWidget(w);
    auto* monitor = new QVBoxLayout(tabMonitor);
    monitor->addLayout(rates);
    monitor->addWidget(Chart1, 1);
    // The rates are the last unit's: none shown, the chart starts again.
    ratesView_ = Views().Add([this] {
        edtIP2ASI->clear();
        edtASI2IP->clear();
        RestartChart();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgc);

    // 8 bytes behind the 3-byte head: the address travels first dotted number first.
    Block().SetFields({
        Ipv4(0, ipStream).Big(),
        Integer(4, 2, edtPort),
        ListValue(6, rgDirection),
        ListValue(7, rgProtocol),
    });
    // The encrypt box is not part of the 8-byte block. It has its own pair of commands, 0x13 to
    // read and 0x14 to write, and takes its turn after the block.
    Side().SetRows({SideBytes({0x47, kTsClass, 0x13}, {0x47, kTsClass, 0x14}, {chkEncrypt})
                        .Through(BlockExchange::Port::SelectedUnit)
                        .Unsigned()
                        .AfterBlock()});
    // The series need their full set of points before the first poll, because ShowPolledRates
    // drops one point for each one it adds.
    RestartChart();
}

void TfmTsOverIp::LoadCaptions()
{
    // A true result means the call was put off until the controls exist; going on would use null
    // pointers.
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    FillRadioGroup(rgDirection, kTsDirections);
    FillRadioGroup(rgProtocol, kTsProtocols);
    pgc->setTabText(0, CatalogText(MsgId::Parameters));
    pgc->setTabText(1, CatalogText(MsgId::RealtimeMonitor));
    lblIp->setText(QStringLiteral("Ip"));
    lblPort->setText(CatalogText(MsgId::Port));
    lblPassword->setText(CatalogText(MsgId::Password));
    rgDirection->setTitle(QStringLiteral("Direction"));
    rgProtocol->setTitle(QStringLiteral("Protocol"));
    chkEncrypt->setText(CatalogText(MsgId::Encrypt));
    Chart1->setTitle(CatalogText(MsgId::RealtimeMonitor));
    LoadButtonCaptions();
    RestartChart();
}

// The chart restarts both when the page is shown and when it is left, so a curve does not join
// rates from before and after a pause.
void TfmTsOverIp::SetActive(bool active)
{
    if (Chart1)
        RestartChart();
    TfmBlockFrame::SetActive(active);
}

// Gives both series kChartPoints points at x = 0, 1, 2 and so on, all at kNoRate. The curve thus
// starts at full width and new rates enter from the right.
void TfmTsOverIp::RestartChart()
{
    QList<QPointF> points;
    for (int x = 0; x < kChartPoints; ++x)
        points.append(QPointF(x, kNoRate));
    Series1->replace(points);
    Series2->replace(points);
}

// The unit matches if it echoes the two request bytes and its third byte is this page's wire type.
// Requiring n > 2 also rejects a failed request and keeps the zeroed part of the buffer from being
// taken for an answer.
bool TfmTsOverIp::CheckDeviceType(const std::string& ip, int port)
{
    const std::array<u8, 2> request{0x47, 0x0F};
    std::array<u8, kTsReplyRoom> reply{};
    const int n = UdpRequestBuf(ip, port, request.data(), static_cast<int>(request.size()), reply.data(),
                                static_cast<int>(reply.size()), checkTimeoutMs);
    return n > 2 && reply[0] == request[0] && reply[1] == request[1] && reply[2] == kWireType;
}

bool TfmTsOverIp::ReadUnit()
{
    // Copied before each read, so a change to sideTimeoutMs takes effect at the next exchange.
    Side().timeoutMs = sideTimeoutMs;
    if (!TfmBlockFrame::ReadUnit())
        return false;
    // A missing password reply does not fail the read: the block stays shown and the password is
    // marked unknown.
    ReadPassword();
    return true;
}

void TfmTsOverIp::ReadPassword()
{
    const std::array<u8, 3> request{0x47, kTsClass, 0x15};
    std::array<u8, kTsReplyRoom> reply{};
    const int port = ExchangePort(*this, BlockExchange::Port::SelectedUnit);
    // With no usable port nothing is sent, and the length -1 takes the same path as a request
    // without a reply.
    const int n = port < 0 ? -1
                           : UdpRequestBuf(GetIp(), port, request.data(), static_cast<int>(request.size()),
                                           reply.data(), static_cast<int>(reply.size()), sideTimeoutMs);
    ShowPassword(DecodeTsOverIpPassword(Received(reply.data(), n)));
}

// An empty password and an unknown one both leave the edit blank. The placeholder tells the
// operator which it is, and passwordKnown_ tells WriteUnit: a known empty password is written, an
// unknown one is left alone.
void TfmTsOverIp::ShowPassword(const std::optional<std::string>& password)
{
    passwordKnown_ = password.has_value();
    edtPassword->setText(password ? QString::fromLatin1(password->data(), static_cast<int>(password->size()))
                                  : QString());
    edtPassword->setPlaceholderText(password ? QString() : UnknownText());
}

// Sends the block and its side values first and the password last. Everything about the password
// that can be refused is checked beforehand, so a bad one throws while the unit is still
// unchanged.
BlockBinding::SetResult TfmTsOverIp::WriteUnit()
{
    if (!Blocks().HasLastRead())
        return BlockBinding::SetResult::NotRead;
    // The password converts with every other control, before the first datagram.
    std::optional<std::vector<u8>> passwordWrite;
    if (passwordKnown_) {
        const QString text = edtPassword->text();
        const QByteArray bytes = text.toLatin1();
        // The conversion loses characters outside Latin-1. Turning the bytes back and comparing
        // catches this: a Cyrillic letter does not survive the round trip, and the operator gets
        // an error instead of a different password being set.
        if (QString::fromLatin1(bytes) != text)
            throw ConvertError(QStringLiteral("\"%1\" is not a valid password").arg(text));
        passwordWrite = TsOverIpPasswordWrite(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        if (!passwordWrite)
            throw ConvertError(QStringLiteral("a password has at most %1 characters").arg(kTsOverIpPasswordMax));
    }
    Side().timeoutMs = sideTimeoutMs;
    const BlockBinding::SetResult result = TfmBlockFrame::WriteUnit();
    // If the block did not go out, the password is not sent either. With an unknown password the
    // result of the block stands as it is.
    if (result != BlockBinding::SetResult::Sent || !passwordWrite)
        return result;
    const int port = ExchangePort(*this, BlockExchange::Port::SelectedUnit);
    std::array<u8, kTsReplyRoom> reply{};
    const int n = port < 0 ? -1
                           : UdpRequestBuf(GetIp(), port, passwordWrite->data(),
                                           static_cast<int>(passwordWrite->size()), reply.data(),
                                           static_cast<int>(reply.size()), sideTimeoutMs);
    // A password the unit did not confirm may not be set: the Set failed.
    return TsOverIpPasswordTaken(Received(reply.data(), n)) ? result : BlockBinding::SetResult::NoReply;
}

void TfmTsOverIp::RefreshStatus()
{
    if (!Chart1)
        return;
    if (PolledUnit().port < 0)
        return;
    // The unit is asked off the UI thread: a silent one keeps no input.
    PollAsk<std::vector<u8>>(
        [ms = statusTimeoutMs](const PollUnit& unit) {
            // This function works on the unit handed to it and a copied timeout and touches no
            // member of the page, because it does not run on the UI thread. The reply goes to the
            // second function, which updates the controls.
            const std::array<u8, 3> request{0x47, kTsClass, 0x05};
            return PollExchange(unit.ip, unit.port, request, int(kTsReplyRoom), ms);
        },
        [this](std::vector<u8> reply) { ShowPolledRates(reply); });
}

// A negative port means there is no unit to ask, and RefreshStatus then skips the poll.
PollUnit TfmTsOverIp::PolledUnit() const
{
    // The rates come from the selected unit's port, as its block is written.
    return {GetIp(), ExchangePort(*this, BlockExchange::Port::SelectedUnit)};
}

void TfmTsOverIp::ShowPolledRates(const std::vector<u8>& reply)
{
    const std::optional<TsOverIpRates> rates = DecodeTsOverIpRates(reply);
    // A failed request leaves the texts and the chart as they are.
    if (!rates)
        return;
    // Whole-number division drops the fraction: 12999 kbit/s is shown and plotted as 12, and
    // anything below 1000 as 0.
    const std::uint32_t ipToAsi = rates->ipToAsiKbps / 1000;
    const std::uint32_t asiToIp = rates->asiToIpKbps / 1000;
    edtIP2ASI->setText(QString::number(ipToAsi) + QStringLiteral(" mbps"));
    edtASI2IP->setText(QString::number(asiToIp) + QStringLiteral(" mbps"));
    for (const auto& [series, value] : {std::pair{Series1, ipToAsi}, std::pair{Series2, asiToIp}}) {
        // Each poll shifts the window by one point. After a restart with points 0 to kChartPoints
        // - 1, the first rate lands at x = kChartPoints and the point at 0 goes. The -1 makes an
        // empty series begin at 0.
        const double lastX = series->count() > 0 ? series->at(series->count() - 1).x() : -1;
        series->remove(0);
        series->append(lastX + 1, value);
    }
}

}  // namespace vek
