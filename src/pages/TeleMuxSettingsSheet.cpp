/*
 * Builds the remote settings sheet of a multiplexer unit and exchanges its values over UDP, group
 * by group. A Read sends a short request, shows the decoded reply and notes in that group's
 * ReadMark which unit it came from. A Setting first compares that mark with the unit now selected
 * and asks for a read when they differ; only the network id may also go out unread, when the
 * operator typed it. Showing the sheet for an online unit reads the bitrate, TS ID and SDT by
 * itself. ForgetUnit clears values and marks together, so nothing from one unit can be written to
 * the next.
 */
#include "pages/TeleMuxSettingsSheet.h"

#include "core/DecimalText.h"
#include "core/DeviceLink.h"
#include "core/TeleMuxSettings.h"
#include "frames/BlockBinding.h"
#include "frames/RadioPairValue.h"
#include "frames/SideValues.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/ToolLibraries.h"
#include "widgets/EditHelpers.h"
#include "widgets/EditKeys.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <array>

namespace vek {

namespace {

// Second byte of the requests built here, after 0x47; the third byte picks the command. In the
// commands that both read and write, the fourth byte is 0x00 to read and 0x01 to write.
constexpr std::uint8_t kTeleSettingsFamily = 0x43;
// Reply bytes accepted by the bitrate read and by the read on showing the sheet; the TS ID button
// takes a shorter reply of the same command.
constexpr int kTeleStreamReadSize = 10;
constexpr int kTeleTsIdReadSize = 8;
constexpr int kTeleReplyBuffer = 1024;
// The interval lists run from 1 to 255, so that each entry fits the single byte it is sent in.
constexpr int kTeleListCount = 255;
// Sent in place of an interval whose list holds no known value.
constexpr int kTeleNothingSelected = 0xFF;
const QString kTeleBitrateRange = QStringLiteral("Input Value Max=120Mbps,Min=0Mbps");
const QString kTeleWordRange = QStringLiteral("Input Value Max=65535,Min=0");

// Three decimals keep the whole kbps figure visible: 54000 gives "54.000" and 38015 gives
// "38.015".
QString TeleKbpsText(int kbps) { return QString::asprintf("%.3f", kbps * 0.001); }

// A group box holding the given widgets in one row, the last ones its buttons.
QGroupBox* TeleGroup(const char* name, const QString& title, std::initializer_list<QWidget*> widgets)
{
    // The box has no parent yet. Its layout makes the box the parent of the widgets added, and the
    // sheet's grid later takes the box, so ownership ends with the sheet.
    auto* box = Named(new QGroupBox(title), name);
    auto* row = new QHBoxLayout(box);
    for (QWidget* w : widgets)
        row->addWidget(w);
    return box;
}

QComboBox* TeleCombo(const char* name) { return Named(new QComboBox, name); }

// Wraps label and control in one holder, so that TeleGroup can treat the pair as a single widget.
// The zero margins keep it in line with the bare buttons beside it.
QWidget* TeleLabelled(const QString& label, QWidget* control)
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(label));
    row->addWidget(control);
    return holder;
}

}  // namespace

// Creates the controls without a parent, then places them in groups on the grid, which gives them
// their owners, and connects them last. The port and interval lists are still empty afterwards;
// InitTeleMuxPortCombos and FillIntervalLists fill them.
TeleMuxSettingsSheet::TeleMuxSettingsSheet(UnitSource unit, QWidget* parent) : QWidget(parent), unit_(std::move(unit))
{
    Edit115 = NamedEdit(nullptr, "Edit115", 0, QStringLiteral("54.000"));
    Edit114 = NamedEdit(nullptr, "Edit114", 5, QStringLiteral("0"));
    RadioButton91 = Named(new QRadioButton(QStringLiteral("Enable ")), "RadioButton91");
    RadioButton92 = Named(new QRadioButton(QStringLiteral("Disable")), "RadioButton92");
    // Built here and not with the other members because it needs both radio buttons to exist.
    // ReadSdt and ForgetUnit use it without a check, so it must stay in the constructor.
    sdt_.emplace(RadioButton91, 1, RadioButton92, 0);
    edtTeleOrgNetworkId = NamedEdit(nullptr, "edtTeleOrgNetworkId", 7);
    cbDataBroadcastPort = TeleCombo("cbDataBroadcastPort");
    cbEPGPorts = TeleCombo("cbEPGPorts");
    cbNitSrcPort = TeleCombo("cbNitSrcPort");
    cbBatPort = TeleCombo("cbBatPort");
    cbBasicTimeUnit = TeleCombo("cbBasicTimeUnit");
    cbPatInterval = TeleCombo("cbPatInterval");
    cbPmtInterval = TeleCombo("cbPmtInterval");
    cbSdtInterval = TeleCombo("cbSdtInterval");
    BitBtn64 = NamedButton(nullptr, "BitBtn64", "Read");
    BitBtn65 = NamedButton(nullptr, "BitBtn65", "Setting");
    BitBtn62 = NamedButton(nullptr, "BitBtn62", "Read");
    BitBtn63 = NamedButton(nullptr, "BitBtn63", "Setting");
    BitBtn66 = NamedButton(nullptr, "BitBtn66", "Read");
    BitBtn67 = NamedButton(nullptr, "BitBtn67", "Setting");
    btnTeleOrgNetworkIdGet = NamedButton(nullptr, "btnTeleOrgNetworkIdGet", "Read");
    btnTeleOrgNetworkIdSet = NamedButton(nullptr, "btnTeleOrgNetworkIdSet", "Setting");
    btnTeleTextDataServicePorts = NamedButton(nullptr, "btnTeleTextDataServicePorts", "Read");
    btnDataServicePorts = NamedButton(nullptr, "btnDataServicePorts", "Setting");
    btnTeleMuxIntervalGet = NamedButton(nullptr, "btnTeleMuxIntervalGet", "Read");
    btnTeleMuxIntervalSet = NamedButton(nullptr, "btnTeleMuxIntervalSet", "Setting");
    rbPidMap = Named(new QRadioButton(QStringLiteral("Yes")), "rbPidMap");
    rbPidNotMap = Named(new QRadioButton(QStringLiteral("No")), "rbPidNotMap");
    btnPidMappingGet = NamedButton(nullptr, "btnPidMappingGet", "Read");
    btnPidMappingSet = NamedButton(nullptr, "btnPidMappingSet", "Setting");
    // The unit's PID mapping is neither read nor written from here: the
    // buttons stay disabled rather than do nothing when pressed.
    btnPidMappingGet->setEnabled(false);
    btnPidMappingSet->setEnabled(false);
    rbForceVideoOptP1 = Named(new QRadioButton(QStringLiteral("Reserved 1  ")), "rbForceVideoOptP1");
    rbForceVideoOptP0 = Named(new QRadioButton(QStringLiteral("Reserved 0  ")), "rbForceVideoOptP0");
    btnForceVideoOptGet = NamedButton(nullptr, "btnForceVideoOptGet", "Read");
    btnForceVideoOptSet = NamedButton(nullptr, "btnForceVideoOptSet", "Setting");
    btnPsiEditor = NamedButton(nullptr, "btnPsiEditor", "PSI/SI Editor");

    auto* grid = new QGridLayout(this);
    grid->addWidget(TeleGroup("gbStream", QStringLiteral("Stream"),
                              {TeleLabelled(QStringLiteral("Output Bitrate "), Edit115), new QLabel(QStringLiteral("Mbps")),
                               BitBtn64, BitBtn65}),
                    0, 0);
    grid->addWidget(TeleGroup("gbTsId", QStringLiteral("TS_ID"),
                              {TeleLabelled(QStringLiteral("TS ID"), Edit114), BitBtn62, BitBtn63}),
                    0, 1);
    grid->addWidget(TeleGroup("gbSdt", QStringLiteral("SDT"), {RadioButton91, RadioButton92, BitBtn66, BitBtn67}), 1, 0);
    grid->addWidget(TeleGroup("Panel5", QString(),
                              {TeleLabelled(QStringLiteral("Org Network id"), edtTeleOrgNetworkId),
                               btnTeleOrgNetworkIdGet, btnTeleOrgNetworkIdSet}),
                    1, 1);
    grid->addWidget(TeleGroup("gbDataServer", QStringLiteral("Data  Server"),
                              {TeleLabelled(QStringLiteral("Broadcast Port"), cbDataBroadcastPort),
                               TeleLabelled(QStringLiteral("EPG Port"), cbEPGPorts),
                               TeleLabelled(QStringLiteral("Nit Source Port"), cbNitSrcPort),
                               TeleLabelled(QStringLiteral("Bat Port"), cbBatPort), btnTeleTextDataServicePorts,
                               btnDataServicePorts}),
                    2, 0, 1, 2);
    grid->addWidget(TeleGroup("gbInterval", QStringLiteral("Interval"),
                              {TeleLabelled(QStringLiteral("Unit"), cbBasicTimeUnit),
                               TeleLabelled(QStringLiteral("PAT Interval"), cbPatInterval),
                               TeleLabelled(QStringLiteral("PMT Interval"), cbPmtInterval),
                               TeleLabelled(QStringLiteral("SDT Interval"), cbSdtInterval), btnTeleMuxIntervalGet,
                               btnTeleMuxIntervalSet}),
                    3, 0, 1, 2);
    gbPidMapping = TeleGroup("gbPidMapping", QStringLiteral("PID Mapping"),
                             {rbPidMap, rbPidNotMap, btnPidMappingGet, btnPidMappingSet});
    gbForceVideoOpt = TeleGroup("gbForceVideoOpt", QStringLiteral("Force Video Optition"),
                                {rbForceVideoOptP1, rbForceVideoOptP0, btnForceVideoOptGet, btnForceVideoOptSet});
    // An explicit hide lasts when the sheet itself is shown, so the group stays out of sight
    // although it is placed in the grid below.
    gbForceVideoOpt->setVisible(false);
    grid->addWidget(gbPidMapping, 4, 0);
    grid->addWidget(gbForceVideoOpt, 4, 1);
    grid->addWidget(btnPsiEditor, 5, 0);
    grid->setRowStretch(6, 1);

    // The filters judge single characters only, so "1.2.3" or 99999 can still be typed. The range
    // is checked on leaving the edit and once more before sending.
    InstallKeyFilter(Edit115, [](QChar c) { return c.isDigit() || c == QLatin1Char('.') || IsEditKey(c); });
    InstallKeyFilter(Edit114, [](QChar c) { return c.isDigit() || IsEditKey(c); });
    ConnectExit(Edit115, [this] { Edit115Exit(); });
    ConnectExit(Edit114, [this] { Edit114Exit(); });
    // Pairs each button with its member function, so that all of them are connected through the
    // same guarded call below. A new Read or Setting button does nothing until it has an entry
    // here or a connection of its own.
    const std::pair<QPushButton*, void (TeleMuxSettingsSheet::*)()> handlers[] = {
        {BitBtn64, &TeleMuxSettingsSheet::BitBtn64Click},
        {BitBtn65, &TeleMuxSettingsSheet::BitBtn65Click},
        {BitBtn62, &TeleMuxSettingsSheet::BitBtn62Click},
        {BitBtn63, &TeleMuxSettingsSheet::BitBtn63Click},
        {BitBtn66, &TeleMuxSettingsSheet::BitBtn66Click},
        {BitBtn67, &TeleMuxSettingsSheet::BitBtn67Click},
        {btnTeleOrgNetworkIdGet, &TeleMuxSettingsSheet::btnTeleOrgNetworkIdGetClick},
        {btnTeleOrgNetworkIdSet, &TeleMuxSettingsSheet::btnTeleOrgNetworkIdSetClick},
        {btnTeleTextDataServicePorts, &TeleMuxSettingsSheet::btnTeleTextDataServicePortsClick},
        {btnDataServicePorts, &TeleMuxSettingsSheet::btnDataServicePortsClick},
        {btnTeleMuxIntervalGet, &TeleMuxSettingsSheet::btnTeleMuxIntervalGetClick},
        {btnTeleMuxIntervalSet, &TeleMuxSettingsSheet::btnTeleMuxIntervalSetClick},
    };
    // The handler is copied into the lambda because the table is a local array and is gone by the
    // time a button is clicked.
    for (const auto& [button, handler] : handlers)
        ConnectGuarded(button, &QPushButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    // The unit's PID mapping and force-video commands are not known to
    // answer: these buttons exchange nothing.
    ConnectGuarded(btnPsiEditor, &QPushButton::clicked, this,
                   [this] { ShowPsiEditor(QString::fromStdString(unit_().ip), 2); });
}

void TeleMuxSettingsSheet::InitTeleMuxPortCombos()
{
    // Value 0 carries the text that stands for no port, and 1 to 8 are shown as plain numbers. The
    // values are the bytes exchanged with the unit, so item position and port number agree.
    const auto ports = [](QComboBox* combo, const char* off) {
        std::vector<ValueText> items{{0, off}};
        for (int i = 1; i <= 8; ++i)
            items.emplace_back(i, QString::number(i));
        FillCombo(combo, items);
    };
    ports(cbDataBroadcastPort, "Disable");
    ports(cbEPGPorts, "Disable");
    ports(cbNitSrcPort, "Manual");
    ports(cbBatPort, "disable");
    // Nothing is the unit's until a read: the first item is no port it gave.
    for (QComboBox* combo : {cbDataBroadcastPort, cbEPGPorts, cbNitSrcPort, cbBatPort})
        ShowValue(combo, std::nullopt);
}

// Fills the unit list and the three count lists with the values 1 to 255, then leaves all four
// without a known value until a read supplies one.
void TeleMuxSettingsSheet::FillIntervalLists()
{
    std::vector<ValueText> units, counts;
    for (int i = 1; i <= kTeleListCount; ++i) {
        // The text is ten times the value: entry 5 reads "50ms" but is exchanged as the byte 5,
        // and the last entry reads "2550ms".
        units.emplace_back(i, QString::number(i * 10) + QStringLiteral("ms"));
        counts.emplace_back(i, QString::number(i));
    }
    AddStrings(cbBasicTimeUnit, units);
    // The three intervals share one list of plain counts.
    for (QComboBox* combo : {cbPatInterval, cbPmtInterval, cbSdtInterval})
        AddStrings(combo, counts);
    for (QComboBox* combo : {cbBasicTimeUnit, cbPatInterval, cbPmtInterval, cbSdtInterval})
        ShowValue(combo, std::nullopt);
}

void TeleMuxSettingsSheet::Reset()
{
    // The start texts are no reading: their Settings wait for a read again.
    Edit115->setText(QStringLiteral("54.000"));
    // Setting the text alone would leave the mark valid, and Setting would then send this start
    // value to the unit as if it had been read. Hence both marks are forgotten below.
    Edit114->setText(QStringLiteral("0"));
    rateFrom_.Forget();
    tsIdFrom_.Forget();
}

// Goes further than Reset, which covers only the bitrate and the TS ID. A new group with its own
// ReadMark has to be added here as well, or its last reading would survive the change of unit.
void TeleMuxSettingsSheet::ForgetUnit()
{
    Reset();
    sdt_->ShowUnknown();
    edtTeleOrgNetworkId->clear();
    // Must go together with the edit. If "300" stayed remembered here, typing 300 for the next
    // unit would look like the old unit's id and be refused.
    networkIdShown_.clear();
    for (QComboBox* combo : {cbDataBroadcastPort, cbEPGPorts, cbNitSrcPort, cbBatPort, cbBasicTimeUnit, cbPatInterval,
                             cbPmtInterval, cbSdtInterval})
        ShowValue(combo, std::nullopt);
    for (ReadMark* from : {&sdtFrom_, &portsFrom_, &intervalsFrom_, &networkIdFrom_})
        from->Forget();
}

void TeleMuxSettingsSheet::Warn(const QString& text)
{
    ShowMessageBox({.text = text, .icon = QMessageBox::Warning, .buttons = QMessageBox::Ok}, this);
}

// Request and reply share one buffer: three bytes go out and up to size bytes come back over them.
// Size must therefore be at least 3.
std::vector<std::uint8_t> TeleMuxSettingsSheet::ReadStream(int size, int timeoutMs)
{
    const SelectedNode unit = unit_();
    std::vector<std::uint8_t> buffer(std::size_t(size), 0);
    buffer[0] = 0x47;
    buffer[1] = kTeleSettingsFamily;
    buffer[2] = 0x01;
    const int n = UdpRequest(unit.ip, unit.port, buffer.data(), size, 3, timeoutMs);
    // A negative result counts as zero, so a failed exchange returns an empty vector and never the
    // request bytes still standing in the buffer.
    buffer.resize(std::size_t(std::max(n, 0)));
    return buffer;
}

// Used for the bitrate and the TS ID. The callers have already checked the mark and the range, so
// nothing is checked here.
void TeleMuxSettingsSheet::SendOnly(const std::vector<std::uint8_t>& datagram)
{
    const SelectedNode unit = unit_();
    CUdpSocket socket;
    if (socket.Open(unit.ip, unit.port))
        socket.Send(datagram.data(), int(datagram.size()));
    socket.Close();
}

// One stream reply supplies both the bitrate and the TS ID, each shown only if the reply carries
// it. A unit that gives no reply ends the method before the SDT request, so it costs one timeout
// and not two.
void TeleMuxSettingsSheet::TabSheet48Show(bool online)
{
    if (!online)
        return;
    const std::vector<std::uint8_t> reply = ReadStream(kTeleStreamReadSize, timings_.streamShowMs);
    if (reply.empty())
        return;
    const TeleStreamReply stream = DecodeTeleStreamReply(reply);
    ShowBitrate(stream);
    ShowTsId(stream);
    // Nothing the operator asked for: a read that fails here changes nothing, silently.
    ReadSdt();
}

// The text and the mark change together: the mark is what lets BitBtn65Click send, so it may only
// be set once a value from the unit is on view. A reply without a bitrate leaves both as they
// were.
bool TeleMuxSettingsSheet::ShowBitrate(const TeleStreamReply& stream)
{
    if (!stream.bitrateKbps)
        return false;
    Edit115->setText(TeleKbpsText(*stream.bitrateKbps));
    rateFrom_.Note(unit_());
    return true;
}

// Works as ShowBitrate does, with the TS ID's own mark, so that either value can be missing from a
// reply without blocking the other.
bool TeleMuxSettingsSheet::ShowTsId(const TeleStreamReply& stream)
{
    if (!stream.tsId)
        return false;
    Edit114->setText(QString::number(*stream.tsId));
    tsIdFrom_.Note(unit_());
    return true;
}

void TeleMuxSettingsSheet::TellReadFailed() { ShowMessage(CatalogText(MsgId::GettingFailure), this); }

// Shows only the bitrate, even if the reply also holds a TS ID; an edited TS ID is thus not
// overwritten by this button. The same holds the other way round for BitBtn62Click.
void TeleMuxSettingsSheet::BitBtn64Click()
{
    if (!ShowBitrate(DecodeTeleStreamReply(ReadStream(kTeleStreamReadSize, timings_.streamMs))))
        TellReadFailed();
}

void TeleMuxSettingsSheet::BitBtn62Click()
{
    if (!ShowTsId(DecodeTeleStreamReply(ReadStream(kTeleTsIdReadSize, timings_.streamMs))))
        TellReadFailed();
}

// The mark is tested before the text, so the start text "54.000" cannot be sent to a unit whose
// own rate was never read.
void TeleMuxSettingsSheet::BitBtn65Click()
{
    if (!rateFrom_.Is(unit_()))
        return TellReadFirst(this);
    const std::optional<int> kbps = TeleBitrateKbps(Edit115->text().toStdString());
    if (!kbps) {
        Warn(kTeleBitrateRange);
        return;
    }
    // The rate goes out in kbps as three bytes, high byte first. 54000 is 0x00D2F0 and is sent as
    // 00 D2 F0; 120000, the top of the range, is 0x01D4C0 and needs the third byte.
    SendOnly({0x47, kTeleSettingsFamily, 0x02, std::uint8_t(*kbps >> 16), std::uint8_t(*kbps >> 8), std::uint8_t(*kbps)});
}

// Same order of checks as for the bitrate: first the mark, then the range.
void TeleMuxSettingsSheet::BitBtn63Click()
{
    if (!tsIdFrom_.Is(unit_()))
        return TellReadFirst(this);
    const std::optional<int> tsId = TeleWordValue(Edit114->text().toStdString());
    if (!tsId) {
        Warn(kTeleWordRange);
        return;
    }
    // High byte first: 1000 is 0x03E8 and is sent as 03 E8. The range check keeps the value within
    // these two bytes.
    SendOnly({0x47, kTeleSettingsFamily, 0x05, std::uint8_t(*tsId >> 8), std::uint8_t(*tsId)});
}

// Shared by the Read button, which reports a failure, and by TabSheet48Show, which does not; so it
// returns the outcome and shows no message itself.
bool TeleMuxSettingsSheet::ReadSdt()
{
    // Taken once, so that the exchange and the mark noted afterwards name the same unit.
    const SelectedNode unit = unit_();
    // Holds the request in its first four bytes and is then overwritten by the reply.
    std::array<std::uint8_t, kTeleReplyBuffer> buffer{0x47, kTeleSettingsFamily, 0x09, 0x00};
    const int n = UdpRequest(unit.ip, unit.port, buffer.data(), kTeleReplyBuffer, 4, timings_.sdtMs);
    const std::optional<std::uint8_t> sdt = DecodeTeleSdtReply(Received(buffer.data(), n));
    if (!sdt)
        return false;
    sdt_->Show(*sdt);
    sdtFrom_.Note(unit);
    return true;
}

void TeleMuxSettingsSheet::BitBtn66Click()
{
    if (!ReadSdt())
        TellReadFailed();
}

// Needs both a matching mark and a known switch value; without either the operator is told to read
// first.
void TeleMuxSettingsSheet::BitBtn67Click()
{
    const SelectedNode unit = unit_();
    if (!sdtFrom_.Is(unit))
        return TellReadFirst(this);
    const std::optional<std::uint32_t> sdt = sdt_->Value();
    if (!sdt)
        return TellReadFirst(this);
    std::array<std::uint8_t, kTeleReplyBuffer> buffer{0x47, kTeleSettingsFamily, 0x09, 0x01, std::uint8_t(*sdt), 0x00};
    // Only a negative result counts as failure. The content of the reply is not compared with the
    // value sent, and the switch keeps its position.
    if (UdpRequest(unit.ip, unit.port, buffer.data(), kTeleReplyBuffer, 6, timings_.sdtMs) < 0)
        ShowMessage(CatalogText(MsgId::SettingSdtFailed), this);
}

// Unlike the SDT read, a failed read here clears what was shown: the id, the remembered text and
// the mark all change together.
void TeleMuxSettingsSheet::btnTeleOrgNetworkIdGetClick()
{
    const SelectedNode unit = unit_();
    const std::uint8_t request[] = {0x47, kTeleSettingsFamily, 0x0D, 0x00};
    std::array<std::uint8_t, kTeleReplyBuffer> reply{};
    const int n = UdpRequestBuf(unit.ip, unit.port, request, 4, reply.data(), kTeleReplyBuffer, timings_.networkIdMs);
    // Both bytes of the id or nothing: a guess here would be written back.
    std::optional<int> id;
    // The id sits in bytes 4 and 5, so at least six bytes are needed; a failed exchange falls
    // short as well. Bytes 01 2C give 300.
    if (n >= 6)
        id = reply[4] << 8 | reply[5];
    ShowValue(edtTeleOrgNetworkId, id);
    // Taken back from the edit and not from the number, so the later comparison is made with the
    // very text on view, also when the id is unknown.
    networkIdShown_ = edtTeleOrgNetworkId->text();
    if (!id) {
        networkIdFrom_.Forget();
        return TellReadFailed();
    }
    networkIdFrom_.Note(unit);
}

// The one Setting here that works without a read. With 300 shown from another unit, 300 is
// refused, while a typed 301 goes on to the range check and is sent.
void TeleMuxSettingsSheet::btnTeleOrgNetworkIdSetClick()
{
    const SelectedNode unit = unit_();
    const QString text = edtTeleOrgNetworkId->text().trimmed();
    // Unknown, or still the id another unit showed: only a typed id or this
    // unit's own may go.
    if (text.isEmpty() || (text == networkIdShown_ && !networkIdFrom_.Is(unit)))
        return TellReadFirst(this);
    const std::optional<int> id = TeleWordValue(text.toStdString());
    if (!id) {
        Warn(kTeleWordRange);
        return;
    }
    const std::uint8_t header[] = {0x47, kTeleSettingsFamily, 0x0D, 0x01};
    UdpSetWord(unit.ip, unit.port, header, 4, *id);
}

// Reads four ports in one exchange, one byte each. On failure the lists and the mark are cleared
// together, so Setting stays blocked until a read succeeds.
void TeleMuxSettingsSheet::btnTeleTextDataServicePortsClick()
{
    const SelectedNode unit = unit_();
    const std::uint8_t request[] = {0x47, kTeleSettingsFamily, 0x15, 0x00};
    std::uint8_t ports[4] = {};
    if (!UdpGetDword(unit.ip, unit.port, request, 4, ports)) {
        // The ports shown before are no longer known to be the unit's.
        for (QComboBox* combo : {cbDataBroadcastPort, cbEPGPorts, cbNitSrcPort, cbBatPort})
            ShowValue(combo, std::nullopt);
        portsFrom_.Forget();
        return TellReadFailed();
    }
    // The reply bytes follow the order of this list: broadcast, EPG, NIT, BAT.
    // btnDataServicePortsClick fills its bytes in the same order, so the two loops must change
    // together.
    int i = 0;
    for (QComboBox* combo : {cbDataBroadcastPort, cbEPGPorts, cbNitSrcPort, cbBatPort})
        ShowValue(combo, ports[i++]);
    portsFrom_.Note(unit);
}

// Writes the four ports as one block, so changing a single port sends the other three again as the
// lists show them. That is why a read from this unit must come first.
void TeleMuxSettingsSheet::btnDataServicePortsClick()
{
    if (!portsFrom_.Is(unit_()))
        return TellReadFirst(this);
    std::uint8_t ports[4] = {};
    int i = 0;
    for (QComboBox* combo : {cbDataBroadcastPort, cbEPGPorts, cbNitSrcPort, cbBatPort})
        ports[i++] = static_cast<std::uint8_t>(KnownValue(combo).value_or(0));
    const SelectedNode unit = unit_();
    const std::uint8_t header[] = {0x47, kTeleSettingsFamily, 0x15, 0x01};
    UdpSetDwordCheck(unit.ip, unit.port, header, 4, ports);
}

// Accepts exactly four bytes. With fewer, the lists and the mark stay as they were, so an earlier
// reading from the same unit can still be edited and sent.
void TeleMuxSettingsSheet::btnTeleMuxIntervalGetClick()
{
    const SelectedNode unit = unit_();
    const std::uint8_t request[] = {0x47, kTeleSettingsFamily, 0x18, 0x00};
    std::uint8_t values[4] = {};
    if (UdpRequestData(unit.ip, unit.port, request, 4, values, 4, timings_.intervalsMs) != 4)
        return TellReadFailed();
    int i = 0;
    for (QComboBox* combo : {cbBasicTimeUnit, cbPatInterval, cbPmtInterval, cbSdtInterval})
        ShowValue(combo, values[i++]);
    intervalsFrom_.Note(unit);
}

// Sends all four bytes together, in the order in which the read filled the lists: unit, PAT, PMT,
// SDT.
void TeleMuxSettingsSheet::btnTeleMuxIntervalSetClick()
{
    if (!intervalsFrom_.Is(unit_()))
        return TellReadFirst(this);
    std::uint8_t values[4] = {};
    int i = 0;
    for (QComboBox* combo : {cbBasicTimeUnit, cbPatInterval, cbPmtInterval, cbSdtInterval})
        values[i++] = static_cast<std::uint8_t>(KnownValue(combo).value_or(kTeleNothingSelected));
    const SelectedNode unit = unit_();
    const std::uint8_t header[] = {0x47, kTeleSettingsFamily, 0x18, 0x01};
    UdpRequestJoin(unit.ip, unit.port, header, 4, values, 4, timings_.intervalsMs);
}

// Only warns; the text stays for the operator to correct, and BitBtn65Click repeats the check. An
// empty edit passes without a message, so it can be cleared and left.
void TeleMuxSettingsSheet::Edit115Exit()
{
    const QString text = Edit115->text();
    if (!text.isEmpty() && !TeleBitrateKbps(text.toStdString()))
        Warn(kTeleBitrateRange);
}

// Same rule as for the bitrate, with the 0 to 65535 range.
void TeleMuxSettingsSheet::Edit114Exit()
{
    const QString text = Edit114->text();
    if (!text.isEmpty() && !TeleWordValue(text.toStdString()))
        Warn(kTeleWordRange);
}

}  // namespace vek
