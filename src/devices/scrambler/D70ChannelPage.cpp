/*
 * Builds the input boxes of one CA channel, checks them as the operator leaves them and binds them
 * to the channel's record. The constructor makes the widgets, installs key filters and leave
 * checks according to the channel number, then calls Reset; the label texts stay empty until
 * LoadCaptions runs. RecordFields ties boxes to byte offsets. Its EMMG entry goes through ShowEmmg
 * on reading and BuildEmmg on writing, because the one stored port belongs to either the TCP or
 * the UDP box. The two free check functions can serve other pages as well.
 */
#include "devices/scrambler/D70ChannelPage.h"

#include "frames/SideValues.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "widgets/EditHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace vek {

namespace {

constexpr QChar kD70Backspace{0x08};
constexpr QChar kD70CtrlC{0x03};
constexpr QChar kD70CtrlV{0x16};

bool D70CopyKey(QChar c) { return c == kD70CtrlC || c == kD70CtrlV; }

// Backspace passes whatever accept says, so a box can be corrected even when its filter takes
// digits alone.
std::function<bool(QChar)> D70Filter(bool copyPaste, std::function<bool(QChar)> accept)
{
    // Captures by copy: the filter is kept by the box and runs long after this call has returned.
    return [=](QChar c) { return c == kD70Backspace || (copyPaste && D70CopyKey(c)) || accept(c); };
}

bool D70Digit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool D70HexDigit(QChar c)
{
    return D70Digit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}
bool D70AddressKey(QChar c) { return D70Digit(c) || c == QLatin1Char('.'); }

// Puts the focus back once the leave has finished.
void D70KeepFocus(QLineEdit* box)
{
    // The box is also the timer's context object, so nothing runs if the box is destroyed before
    // the event loop gets to it.
    QTimer::singleShot(0, box, [box] { box->setFocus(); });
}

bool D70IsDottedAddress(const QString& text)
{
    if (text.count(QLatin1Char('.')) != 3 || text.startsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('.')))
        return false;
    // Three dots alone do not prove four parts: "1..2.3" gets this far and fails on its empty
    // second part.
    for (const QString& part : text.split(QLatin1Char('.'))) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (QChar c : part)
            if (!D70Digit(c))
                return false;
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

}  // namespace

// Checks in order: empty, padding, range. Whether the focus comes back after a message is decided
// separately for the empty and the out-of-range case.
std::optional<int> CheckPidBox(QLineEdit* box, PidBoxRules rules, QWidget* parent)
{
    QString text = box->text();
    if (text.isEmpty()) {
        ShowMessage(CatalogText(MsgId::ParamNotAllowEmpty), parent);
        if (rules.keepFocusWhenEmpty)
            D70KeepFocus(box);
        return std::nullopt;
    }
    // Runs after the empty test, so an empty box is reported and not filled with "0000".
    if (rules.padToFour && text.size() < 4) {
        text = text.rightJustified(4, QLatin1Char('0'));
        box->setText(text);
    }
    bool ok = false;
    // The box holds hex without a prefix: "1f" gives 31, while "2000" gives 8192, one past the
    // limit of 0x1FFF. Text that is no hex number clears ok and gets the same range message.
    const int pid = text.toInt(&ok, 16);
    if (!ok || pid < 0 || pid > 0x1FFF) {
        ShowMessage(CatalogText(MsgId::RangeHex0To1fff), parent);
        if (rules.keepFocusOutOfRange)
            D70KeepFocus(box);
        return std::nullopt;
    }
    return pid;
}

void CheckCryptoPeriodBox(QLineEdit* box, QWidget* parent)
{
    const QString text = box->text();
    // An empty box is reported but the focus may move on; a value that is too small brings it
    // back.
    if (text.isEmpty()) {
        ShowMessage(CatalogText(MsgId::ParamNotAllowEmpty), parent);
        return;
    }
    // Text that is no number converts to 0 and so counts as too small. "4" is refused, "5" passes.
    if (text.toLongLong() <= 4) {
        ShowMessage(CatalogText(MsgId::InputValueVerySmall), parent);
        D70KeepFocus(box);
    }
}

D70ChannelPage::D70ChannelPage(QWidget* parent, int channel, ByteOrder portOrder)
    : QWidget(parent), channel_(channel), portOrder_(portOrder)
{
    const QString ch = QStringLiteral("Ch%1").arg(channel);
    setObjectName(QStringLiteral("tabCH%1Property").arg(channel));
    auto* grid = new QGridLayout(this);
    int row = 0;
    // Takes the label pointer by reference, so the new label lands in the page's own member. The
    // row counter moves on after each call.
    auto addRow = [&](QLabel*& label, QWidget* control) {
        label = new QLabel(this);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    };
    auto box = [&](const QString& field, int maxLength) {
        auto* e = new QLineEdit(this);
        // The object name carries the channel, for example edtScramblerCh1EcmgIp.
        e->setObjectName(QStringLiteral("edtScrambler") + ch + field);
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        return e;
    };
    edtEcmgIp = box(QStringLiteral("EcmgIp"), 15);
    edtEcmgPort = box(QStringLiteral("EcmgPort"), 5);
    edtEcmChId = box(QStringLiteral("EcmChId"), 4);
    edtEmmPid = box(QStringLiteral("EmmPid"), 4);
    edtEmmgTcpPort = box(QStringLiteral("EmmgTcpPort"), 5);
    edtEmmgUdpPort = box(QStringLiteral("EmmgUdpPort"), 5);
    edtSuper_CAS_ID = box(QStringLiteral("Super_CAS_ID"), 8);
    cbEmmgCommType = new QComboBox(this);
    cbEmmgCommType->setObjectName(QStringLiteral("cbScrambler") + ch + QStringLiteral("EmmgCommType"));
    // The item order is part of the record format: BuildEmmg writes the index as the mode byte, 0
    // for TCP and 1 for UDP.
    cbEmmgCommType->addItems({QStringLiteral("TCP"), QStringLiteral("UDP")});
    cbProtocol_version = new QComboBox(this);
    cbProtocol_version->setObjectName(QStringLiteral("cbScrambler") + ch + QStringLiteral("Protocol_version"));
    // The number is stored as item data too, so it can be read without parsing the item text.
    cbProtocol_version->addItem(QStringLiteral("2"), 2);
    cbProtocol_version->addItem(QStringLiteral("3"), 3);
    cbEnable = new QCheckBox(this);
    cbEnable->setObjectName(QStringLiteral("cbScrambler") + ch + QStringLiteral("Enable"));

    addRow(lblEcmgIp, edtEcmgIp);
    addRow(lblEcmgPort, edtEcmgPort);
    addRow(lblEcmChId, edtEcmChId);
    addRow(lblProtocolVersion, cbProtocol_version);
    addRow(lblEmmgMode, cbEmmgCommType);
    addRow(lblEmmgTcpPort, edtEmmgTcpPort);
    addRow(lblEmmgUdpPort, edtEmmgUdpPort);
    addRow(lblEmmPid, edtEmmPid);
    addRow(lblSuperCasId, edtSuper_CAS_ID);
    lblSuperCasBytes = new QLabel(this);
    // addRow has already stepped past the Super_CAS_ID row, so row - 1 puts the byte note beside
    // that box.
    grid->addWidget(lblSuperCasBytes, row - 1, 2);
    grid->addWidget(cbEnable, row, 0, 1, 2);

    // Channels 3 and 4 let Ctrl+C/V through only where the unit's page always did.
    const bool copyAll = FirstPair();
    // Channel 3 gets Ctrl+C/V in the ECMG port, ECM CH ID and EMM PID boxes; channel 4 gets it in
    // Super_CAS_ID alone.
    const bool copyMost = FirstPair() || channel_ == 3;
    InstallKeyFilter(edtEcmgIp, D70Filter(copyAll, D70AddressKey));
    InstallKeyFilter(edtEcmgPort, D70Filter(copyMost, D70Digit));
    InstallKeyFilter(edtEcmChId, D70Filter(copyMost, D70Digit));
    InstallKeyFilter(edtEmmPid, D70Filter(copyMost, D70HexDigit));
    InstallKeyFilter(edtEmmgTcpPort, D70Filter(copyAll, D70Digit));
    InstallKeyFilter(edtEmmgUdpPort, D70Filter(copyAll, D70Digit));
    InstallKeyFilter(edtSuper_CAS_ID, D70Filter(true, D70HexDigit));

    // The EMM PID is checked on leaving for all four channels; the checks below are connected for
    // channels 1 and 2 only.
    ConnectExit(edtEmmPid, [this] { edtEmmPidExit(); });
    if (FirstPair()) {
        ConnectExit(edtEcmgIp, [this] { edtEcmgIpExit(); });
        for (QLineEdit* port : {edtEcmgPort, edtEmmgTcpPort, edtEmmgUdpPort})
            ConnectExit(port, [this, port] { edtPortExit(port); });
        ConnectExit(edtEcmChId, [this] { edtEcmChIdExit(); });
        ConnectExit(edtSuper_CAS_ID, [this] { edtSuper_CAS_IDExit(); });
        connect(cbEmmgCommType, &QComboBox::currentIndexChanged, this, [this] { cbEmmgCommTypeChange(); });
    }
    // Must come last: it clears the boxes and sets the port boxes' enabled state, so the widgets
    // have to exist.
    Reset();
}

void D70ChannelPage::LoadCaptions()
{
    lblEcmgIp->setText(QStringLiteral("ECMG IP"));
    lblEcmgPort->setText(QStringLiteral("ECMG Port"));
    lblEcmChId->setText(QStringLiteral("ECM CH ID"));
    lblProtocolVersion->setText(QStringLiteral("Protocol Version"));
    lblEmmgMode->setText(QStringLiteral("EMMG Mode"));
    lblEmmgTcpPort->setText(QStringLiteral("EMMG Port(TCP)"));
    lblEmmgUdpPort->setText(QStringLiteral("EMMG Port(UDP)"));
    lblEmmPid->setText(QStringLiteral("EMM PID 0x"));
    lblSuperCasId->setText(QStringLiteral("Super_CAS_ID 0x"));
    lblSuperCasBytes->setText(QStringLiteral("(4Bytes)"));
    cbEnable->setText(QStringLiteral("CH%1 Activate Setting").arg(channel_));
}

void D70ChannelPage::Reset()
{
    for (QLineEdit* e : {edtEcmgIp, edtEcmgPort, edtEcmChId, edtEmmPid, edtEmmgTcpPort, edtEmmgUdpPort,
                         edtSuper_CAS_ID})
        e->clear();
    cbEmmgCommType->setCurrentIndex(0);
    // Called directly because setCurrentIndex sends no signal when the index is already 0, and the
    // port boxes must match the mode in that case too.
    cbEmmgCommTypeChange();
}

// The rows cover bytes 0 to 21 of the record, just short of kEcmPidOffset at 22. The EMMG
// callbacks hold this, so the returned fields must not be used after the page is gone.
std::vector<BoundField> D70ChannelPage::RecordFields()
{
    return {
        Ipv4(0, edtEcmgIp).Big(),
        HexNumber(4, 4, edtSuper_CAS_ID).Unpadded(),
        Integer(8, 2, edtEcmgPort),
        Integer(10, 2, edtEcmChId),
        HexNumber(12, 2, edtEmmPid).Unpadded(),
        // Port, spare and mode: the mode says which box the port belongs to.
        Coded(14, 7, [this](auto bytes) { ShowEmmg(bytes); }, [this](auto bytes) { BuildEmmg(bytes); })
            .Unknown([this] { ShowEmmgUnknown(); }),
        NonZeroFlag(21, cbEnable),
    };
}

// Takes the seven bytes from offset 14: port in bytes 0 and 1, mode in byte 6. With little-endian
// order, 88 13 and mode 1 show port 5000 in the UDP box and leave the TCP box empty.
void D70ChannelPage::ShowEmmg(std::span<const std::uint8_t> bytes)
{
    const int port = static_cast<int>(LoadUInt(bytes.data(), 2, portOrder_));
    const int mode = bytes[6];
    {
        // A mode neither item stands for shows none; its port is a UDP one.
        const QSignalBlocker hold(cbEmmgCommType);
        // The change handler is held back here, so the port boxes are filled and enabled further
        // down instead.
        if (mode <= 1)
            cbEmmgCommType->setCurrentIndex(mode);
        else
            ShowValue(cbEmmgCommType, std::nullopt);
    }
    // A box the mode does not use stands empty, no longer "unknown": the
    // unit's port is in the other one.
    for (QLineEdit* box : {edtEmmgTcpPort, edtEmmgUdpPort}) {
        box->setPlaceholderText(QString());
        box->clear();
    }
    (mode != 0 ? edtEmmgUdpPort : edtEmmgTcpPort)->setText(QString::number(port));
    // Channels 3 and 4 keep both port boxes as they are, since the mode does not switch them
    // there.
    if (FirstPair()) {
        edtEmmgTcpPort->setEnabled(mode == 0);
        edtEmmgUdpPort->setEnabled(mode != 0);
    }
}

// No mode and no port: the operator picks the mode before a port goes out.
void D70ChannelPage::ShowEmmgUnknown()
{
    ShowValue(cbEmmgCommType, std::nullopt);
    // Without a mode there is no telling which box the port belongs to, so both are shown as
    // unknown.
    for (QLineEdit* port : {edtEmmgTcpPort, edtEmmgUdpPort})
        ShowValue(port, std::nullopt);
}

// Counterpart of ShowEmmg. The spare bytes 2 to 5 are left untouched, so they go back as they were
// passed in.
void D70ChannelPage::BuildEmmg(std::span<std::uint8_t> bytes) const
{
    // No mode chosen: the mode byte goes back as read, and with it the port
    // of the box that mode filled, if that box holds one.
    const int mode = cbEmmgCommType->currentIndex();
    // With no item chosen, a mode byte of 5 selects the UDP box, as in ShowEmmg, and 5 stays in
    // place while the port is written. A mode byte of 0 with no item gives no box, and the bytes
    // remain unchanged.
    QLineEdit* box = mode < 0 ? (bytes[6] != 0 ? edtEmmgUdpPort : nullptr) : mode != 0 ? edtEmmgUdpPort : edtEmmgTcpPort;
    if (!box || (mode < 0 && box->text().isEmpty()))
        return;
    const int port = EditInt(box);
    // Tested before anything is stored, so a refused port leaves the bytes as they were. Without
    // the test 65536 would be cut to 0 in its two bytes.
    if (port < 0 || port > 0xFFFF)
        throw ConvertError(QStringLiteral("'%1' is not a valid port").arg(port));
    StoreUInt(bytes.data(), static_cast<std::uint32_t>(port), 2, portOrder_);
    if (mode >= 0)
        bytes[6] = static_cast<std::uint8_t>(mode);
}

// No chosen item (-1) is handled like TCP. The box of the other mode is disabled and emptied, so a
// port typed for that mode is lost on switching.
void D70ChannelPage::cbEmmgCommTypeChange()
{
    if (!FirstPair())
        return;
    const bool udp = cbEmmgCommType->currentIndex() == 1;
    edtEmmgTcpPort->setEnabled(!udp);
    edtEmmgUdpPort->setEnabled(udp);
    (udp ? edtEmmgTcpPort : edtEmmgUdpPort)->clear();
}

void D70ChannelPage::edtEcmgIpExit()
{
    const QString text = edtEcmgIp->text();
    // An empty address is reported but lets the focus go; a malformed one holds it.
    if (text.isEmpty()) {
        ShowMessage(CatalogText(MsgId::ParamNotAllowEmpty), this);
        return;
    }
    if (!D70IsDottedAddress(text)) {
        ShowMessage(CatalogText(MsgId::IpAddressError), this);
        D70KeepFocus(edtEcmgIp);
    }
}

// Corrects the port without a message: empty, zero or unreadable text becomes 1, and 70000 becomes
// 64000. BuildEmmg has its own wider limit of 65535.
void D70ChannelPage::edtPortExit(QLineEdit* box)
{
    const QString text = box->text();
    const long long value = text.toLongLong();
    if (text.isEmpty() || value == 0)
        box->setText(QStringLiteral("1"));
    else if (value > 64000)
        box->setText(QStringLiteral("64000"));
}

void D70ChannelPage::edtEcmChIdExit()
{
    if (edtEcmChId->text().isEmpty())
        ShowMessage(CatalogText(MsgId::ChannelParamNotAllowEmpty), this);
}

void D70ChannelPage::edtEmmPidExit()
{
    // Channel 1 lets the focus go when the PID is out of range, channel 2 when the box is empty;
    // channels 3 and 4 hold it in both cases and do not pad.
    CheckPidBox(edtEmmPid,
                {.padToFour = FirstPair(), .keepFocusWhenEmpty = channel_ != 2, .keepFocusOutOfRange = channel_ != 1},
                this);
}

// Fills up to the eight hex digits of a four-byte value: "1a2b" becomes "00001a2b". An empty box
// is reported and stays empty.
void D70ChannelPage::edtSuper_CAS_IDExit()
{
    const QString text = edtSuper_CAS_ID->text();
    if (text.size() >= 8)
        return;
    if (text.isEmpty())
        ShowMessage(CatalogText(MsgId::ParamNotAllowEmpty), this);
    else
        edtSuper_CAS_ID->setText(text.rightJustified(8, QLatin1Char('0')));
}

}  // namespace vek
