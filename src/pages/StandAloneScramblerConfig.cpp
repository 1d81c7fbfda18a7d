/*
 * Builds the scrambler's channel tabs and ties their controls to byte positions in one
 * configuration block. A read fills the controls from the block, then reads the protocol versions,
 * which travel in datagrams of their own. Confirm goes the other way: it needs an earlier read,
 * checks the channels that block carried, builds the new block on top of the last one and only
 * then sends. Two optional callbacks show and build the mask bytes in the middle of the block.
 */
#include "pages/StandAloneScramblerConfig.h"

#include "pages/ReadFromUnit.h"

#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/EditHelpers.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

// Two reply lengths are accepted, 3 + 520 = 523 bytes for four channels and 3 + 280 = 283 for two.
// The length accepted here is what ChannelCount later rests on. No reply to the write is expected.
BlockExchange ScramblerConfigExchange()
{
    return {.getRequest = {0x47, 0x40, 0x03, 0x00},
            .setHeader = {0x47, 0x40, 0x04},
            .blockSize = StandAloneScramblerConfig::kBlockSize,
            .getPort = BlockExchange::Port::Frame,
            .setPort = BlockExchange::Port::Frame,
            .getTimeoutMs = 10000,
            .setTimeoutMs = 500,
            .replyHeader = 3,
            .echoSize = 3,
            .replySizes = {3 + StandAloneScramblerConfig::kBlockSize, 3 + StandAloneScramblerConfig::kTwoChannelSize},
            .setReply = BlockExchange::SetReply::None};
}

// The object name joins channel and field: channel 2 with "EmmPid" gives edtScramblerCh2EmmPid. A
// maxLength of 0 sets no limit here and leaves Qt's default.
QLineEdit* ScramblerEdit(int channel, const char* field, int maxLength)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("edtScramblerCh%1%2").arg(channel).arg(QLatin1String(field)));
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

// A decimal port the unit takes; nullopt for any other text.
std::optional<int> ScramblerPort(const QLineEdit* edit)
{
    bool ok = false;
    const int port = edit->text().trimmed().toInt(&ok);
    // The range test stands beside ok because text such as "0" or "70000" converts well and is
    // still no usable port.
    if (!ok || port < 1 || port > StandAloneScramblerConfig::kHighestPort)
        return std::nullopt;
    return port;
}

}  // namespace

// The order in the body matters: the tabs create the controls, then the fields, the checks and the
// version rows take pointers to them. Binding before BuildChannelTab has run would capture null
// pointers.
StandAloneScramblerConfig::StandAloneScramblerConfig(const UnitAddress& unit, QWidget* parent)
    : QWidget(parent),
      PageControl10(Named(new QTabWidget, "PageControl10")),
      edtScramblerOutputStream(Named(new QLineEdit, "edtScramblerOutputStream")),
      edtCryptoPeriod(Named(new QLineEdit, "edtCryptoPeriod")),
      block_(unit, ScramblerConfigExchange()),
      versions_(unit)
{
    setObjectName(QStringLiteral("StandAloneScramblerConfig"));
    edtScramblerOutputStream->setMaxLength(6);
    edtCryptoPeriod->setMaxLength(20);
    static constexpr const char* kTabNames[] = {"TabSheet27", "TabSheet36", "TabSheet37", "TabSheet38"};
    for (int c = 0; c < 4; ++c) {
        QWidget* tab = BuildChannelTab(c + 1);
        tab->setObjectName(QLatin1String(kTabNames[c]));
        PageControl10->addTab(tab, QStringLiteral("CH%1 Property").arg(c + 1));
    }
    auto* basic = new QFormLayout;
    basic->addRow(QStringLiteral("Output Bitrate(Mbps)"), edtScramblerOutputStream);
    basic->addRow(QStringLiteral("Crypto Period(Second)"), edtCryptoPeriod);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl10);
    layout->addLayout(basic);

    std::vector<BoundField> fields;
    for (int c = 0; c < 4; ++c) {
        // ChannelFields counts from the start of its channel, and Shifted moves the fields to
        // their place in the block. The EMM PID at 12 lands at 12 for channel 1, 132 for channel
        // 2, 292 for channel 3 and 412 for channel 4. Channels 3 and 4 start after the shared
        // bytes 240 to 279, not directly behind channel 2.
        std::vector<BoundField> channel = Shifted(ChannelFields(c), kChannelAt[static_cast<std::size_t>(c)]);
        fields.insert(fields.end(), channel.begin(), channel.end());
    }
    // The 32 mask bytes fill 240 to 271. Both callbacks are looked up when the field is shown or
    // built, so SetMaskCodec may be called after construction.
    fields.push_back(Coded(
        kMasksAt, 32,
        [this](std::span<const std::uint8_t> b) {
            if (showMasks_)
                showMasks_(b);
        },
        [this](std::span<std::uint8_t> b) {
            if (buildMasks_)
                buildMasks_(b);
        }));
    // These two fields fill 272 to 279 and so end exactly at 280, the size of a two-channel block.
    // Both unit sizes therefore carry them.
    fields.push_back(Scaled(272, 4, edtScramblerOutputStream, 3));
    fields.push_back(Integer(276, 4, edtCryptoPeriod));
    block_.SetFields(std::move(fields));

    for (int c = 1; c <= 4; ++c)
        InstallFieldChecks(c);
    std::vector<QWidget*> versionBoxes;
    // The boxes are listed in channel order, channel 1 first.
    for (const ScramblerChannelControls& ch : channels)
        versionBoxes.push_back(ch.cbProtocol_version);
    versions_.SetRows({SideBytes({0x47, 0x40, 0x0B, 0x00}, {0x47, 0x40, 0x0B, 0x01}, versionBoxes).Unsigned().Wait(1000)});
}

// The channel counts from 1 here, as in the object names and captions, while ChannelFields counts
// from 0.
QWidget* StandAloneScramblerConfig::BuildChannelTab(int channel)
{
    ScramblerChannelControls& ch = channels[static_cast<std::size_t>(channel - 1)];
    ch.edtEcmgIp = ScramblerEdit(channel, "EcmgIp", 0);
    ch.edtSuper_CAS_ID = ScramblerEdit(channel, "Super_CAS_ID", 8);
    ch.edtEcmgPort = ScramblerEdit(channel, "EcmgPort", 5);
    ch.edtEcmChId = ScramblerEdit(channel, "EcmChId", 4);
    ch.edtEmmPid = ScramblerEdit(channel, "EmmPid", 4);
    ch.edtEmmgTcpPort = ScramblerEdit(channel, "EmmgTcpPort", 5);
    ch.edtEmmgUdpPort = ScramblerEdit(channel, "EmmgUdpPort", 5);
    ch.cbEmmgCommType = new QComboBox;
    ch.cbEmmgCommType->setObjectName(QStringLiteral("cbScramblerCh%1EmmgCommType").arg(channel));
    ch.cbEmmgCommType->addItems({QStringLiteral("TCP"), QStringLiteral("UDP")});
    ch.cbEnable = new QCheckBox(QStringLiteral("Activate CH%1").arg(channel));
    ch.cbEnable->setObjectName(QStringLiteral("cbScramblerCh%1Enable").arg(channel));
    ch.cbProtocol_version = new QComboBox;
    ch.cbProtocol_version->setObjectName(QStringLiteral("cbScramblerCh%1Protocol_version").arg(channel));
    FillCombo(ch.cbProtocol_version, {{2, "2"}, {3, "3"}});

    auto* tab = new QWidget;
    auto* form = new QFormLayout(tab);
    form->addRow(QStringLiteral("ECMG IP"), ch.edtEcmgIp);
    form->addRow(QStringLiteral("ECMG Port"), ch.edtEcmgPort);
    form->addRow(QStringLiteral("ECM Channel ID"), ch.edtEcmChId);
    form->addRow(QStringLiteral("Super_CAS_ID"), ch.edtSuper_CAS_ID);
    form->addRow(QStringLiteral("EMM PID"), ch.edtEmmPid);
    form->addRow(QStringLiteral("EMMG Type"), ch.cbEmmgCommType);
    form->addRow(QStringLiteral("EMMG TCP Port"), ch.edtEmmgTcpPort);
    form->addRow(QStringLiteral("EMMG UDP Port"), ch.edtEmmgUdpPort);
    form->addRow(QStringLiteral("Protocol Version"), ch.cbProtocol_version);
    form->addRow(ch.cbEnable);
    return tab;
}

// The fields cover the 120 bytes of a channel without a gap: the last one starts at 118 and is 2
// long. A field added here has to take its bytes from one of the Keep ranges, or it would overlap
// a neighbour or run into the next channel.
std::vector<BoundField> StandAloneScramblerConfig::ChannelFields(int c)
{
    // The lambdas hold a reference into the channels member. Its elements stay in place for the
    // life of the widget, so the reference stays good after this method returns.
    const ScramblerChannelControls& ch = channels[static_cast<std::size_t>(c)];
    // The port is shown in, and taken from, the edit of the connection type,
    // which the row before it has shown.
    const auto portEdit = [&ch] { return ch.cbEmmgCommType->currentIndex() > 0 ? ch.edtEmmgUdpPort : ch.edtEmmgTcpPort; };
    return {
        Ipv4(0, ch.edtEcmgIp).Big(),
        HexNumber(4, 4, ch.edtSuper_CAS_ID).Unpadded(),
        Integer(8, 2, ch.edtEcmgPort),
        Integer(10, 2, ch.edtEcmChId),
        HexNumber(12, 2, ch.edtEmmPid).Unpadded(),
        ListIndex(20, ch.cbEmmgCommType),
        Coded(14, 2,
              [portEdit](std::span<const std::uint8_t> b) {
                  // The port is stored low byte first: 0x90 0x1F reads as 0x1F90, which is 8080.
                  portEdit()->setText(QString::number(b[0] | b[1] << 8));
              },
              [portEdit](std::span<std::uint8_t> b) {
                  const int port = TextToInt(portEdit()->text());
                  b[0] = static_cast<std::uint8_t>(port & 0xFF);
                  b[1] = static_cast<std::uint8_t>((port >> 8) & 0xFF);
              }),
        Keep(16, 4),
        Flag(21, ch.cbEnable),
        // Per-program ECM PIDs and AC indexes: the program panel edits them in the kept block.
        Keep(22, 96),
        Keep(118, 2),
    };
}

// Nothing is redrawn here: masks already read reach the new callback only when the block is next
// shown.
void StandAloneScramblerConfig::SetMaskCodec(ShowBytes show, BuildBytes build)
{
    showMasks_ = std::move(show);
    buildMasks_ = std::move(build);
}

int StandAloneScramblerConfig::ChannelCount()
{
    if (!block_.HasLastRead())
        return 0;
    // The block's size decides, not the tabs, all four of which exist for either kind of unit.
    return block_.LastRead().size() >= kBlockSize ? 4 : 2;
}

// With emptyOther the port edit being closed is also cleared, so choosing UDP empties the TCP
// port. Only the operator's own choice asks for that; construction and Read pass false and leave
// the text alone.
void StandAloneScramblerConfig::ShowCommType(int channel, bool emptyOther)
{
    ScramblerChannelControls& ch = channels[static_cast<std::size_t>(channel - 1)];
    const bool udp = ch.cbEmmgCommType->currentIndex() == 1;
    ch.edtEmmgUdpPort->setEnabled(udp);
    ch.edtEmmgTcpPort->setEnabled(!udp);
    if (emptyOther)
        (udp ? ch.edtEmmgTcpPort : ch.edtEmmgUdpPort)->clear();
}

void StandAloneScramblerConfig::InstallFieldChecks(int channel)
{
    ScramblerChannelControls& ch = channels[static_cast<std::size_t>(channel - 1)];
    // A refusal leaves the wrong text in place and puts the focus back on its edit for correction.
    const auto refuse = [this](QLineEdit* edit, const QString& message) {
        ShowMessage(message, this);
        edit->setFocus();
    };
    QLineEdit* pid = ch.edtEmmPid;
    const bool full = channel <= 2;
    ConnectExit(pid, [pid, full, refuse] {
        if (pid->text().isEmpty())
            return refuse(pid, QStringLiteral("param not allow empty"));
        // Channels 1 and 2 are padded to four digits, so "1f" becomes "001f"; the value is the
        // same.
        if (full)
            pid->setText(pid->text().rightJustified(4, QLatin1Char('0')));
        bool ok = false;
        // toInt has to stand on the left, since it sets ok, which the right side then reads.
        if (pid->text().toInt(&ok, 16) > kHighestPid || !ok)
            refuse(pid, QStringLiteral("Range Hex(0--1fff)"));
    });
    if (!full) {
        // The unit scrambles with at least one channel: the last one on stays on.
        QCheckBox* box = ch.cbEnable;
        // Qt sends clicked for the operator's click but not for setChecked, so putting the tick
        // back below does not run this handler again.
        connect(box, &QCheckBox::clicked, this, Guarded([this, box](bool checked) {
                    if (checked)
                        return;
                    for (const ScramblerChannelControls& other : channels)
                        if (other.cbEnable != box && other.cbEnable->isChecked())
                            return;
                    ShowMessageBox({.title = {},
                                    .text = CatalogText(MsgId::NotLessThanOneChannel),
                                    .icon = QMessageBox::Warning,
                                    .buttons = QMessageBox::Ok});
                    box->setChecked(true);
                }));
        // Channels 3 and 4 end here; the checks below are installed for channels 1 and 2 alone.
        return;
    }
    QLineEdit* ip = ch.edtEcmgIp;
    ConnectExit(ip, [ip, refuse] {
        if (ip->text().isEmpty())
            refuse(ip, QStringLiteral("param not allow empty"));
        else if (!ParseIpv4(ip->text().toStdString()))
            refuse(ip, QStringLiteral("IP Address Error"));
    });
    // A port is corrected silently where the other edits refuse: empty text or 0 becomes 1, and
    // 70000 becomes 64000.
    for (QLineEdit* port : {ch.edtEcmgPort, ch.edtEmmgTcpPort, ch.edtEmmgUdpPort})
        ConnectExit(port, [port] {
            bool ok = false;
            const int value = port->text().toInt(&ok);
            if (!ok || value <= 0)
                port->setText(QStringLiteral("1"));
            else if (value > kHighestPort)
                port->setText(QString::number(kHighestPort));
        });
    QLineEdit* chId = ch.edtEcmChId;
    ConnectExit(chId, [chId, refuse] {
        if (chId->text().isEmpty())
            refuse(chId, QStringLiteral("channel param not allow empty"));
    });
    // The identifier is filled up to eight digits: "1A2B" becomes "00001A2B".
    QLineEdit* cas = ch.edtSuper_CAS_ID;
    ConnectExit(cas, [cas, refuse] {
        if (cas->text().isEmpty())
            refuse(cas, QStringLiteral("param not allow empty"));
        else
            cas->setText(cas->text().rightJustified(8, QLatin1Char('0')));
    });
    ShowCommType(channel, false);
    // The activated signal comes from the operator's choice and not from setCurrentIndex, so
    // showing a read block cannot clear a port through this connection.
    connect(ch.cbEmmgCommType, &QComboBox::activated, this, Guarded([this, channel](int) { ShowCommType(channel, true); }));
}

bool StandAloneScramblerConfig::Read()
{
    const bool came = block_.Get();
    // The block may have changed the connection type without that signal, so the open port edit is
    // set again here.
    for (int c = 1; c <= 2; ++c)
        ShowCommType(c, false);
    // The versions are asked for even when the block did not come; the result speaks of the block
    // alone.
    versions_.Read();
    return came;
}

// Repeats the checks at Confirm, because those on leaving an edit run only when it loses the
// focus, and channels 3 and 4 have none for address and ports. Stops at the first bad field and
// names its channel, as in "CH2: IP Address Error". A two-channel unit is not held up by what
// stands in tabs 3 and 4.
QString StandAloneScramblerConfig::Refusal()
{
    for (int c = 0; c < ChannelCount(); ++c) {
        const ScramblerChannelControls& ch = channels[static_cast<std::size_t>(c)];
        const QString name = QStringLiteral("CH%1: ").arg(c + 1);
        // Picks the port edit by the same test as ChannelFields, so the port checked is the one
        // that goes into the block; the closed edit may be empty.
        const QLineEdit* emmgPort = ch.cbEmmgCommType->currentIndex() > 0 ? ch.edtEmmgUdpPort : ch.edtEmmgTcpPort;
        if (!ParseIpv4(ch.edtEcmgIp->text().trimmed().toStdString()))
            return name + QStringLiteral("IP Address Error");
        // The cast gives both list entries one type, without which the braced list would not
        // compile.
        for (const QLineEdit* port : {static_cast<const QLineEdit*>(ch.edtEcmgPort), emmgPort})
            if (!ScramblerPort(port))
                return name + QStringLiteral("Range(1--%1)").arg(kHighestPort);
        bool ok = false;
        const int pid = ch.edtEmmPid->text().trimmed().toInt(&ok, 16);
        if (!ok || pid < 0 || pid > kHighestPid)
            return name + QStringLiteral("Range Hex(0--1fff)");
    }
    return {};
}

// Nothing leaves until the read, the field checks and the conversions are done, in that order.
// Building on the last block read keeps the bytes no control shows, such as the Keep ranges.
bool StandAloneScramblerConfig::BitBtn21Click()
{
    // Another unit's block, or none, is never sent.
    if (!block_.HasLastRead()) {
        TellReadFirst(this);
        return false;
    }
    const QString refusal = Refusal();
    if (!refusal.isEmpty()) {
        ShowMessage(refusal, this);
        return false;
    }
    // Every control converts before the first datagram leaves.
    block_.Build(block_.LastRead());
    const std::vector<SideValueRows::Write> writes = versions_.Prepare();
    block_.Set();
    // The second pass goes out only if the first succeeded.
    if (!versions_.Send(writes, false) || !versions_.Send(writes, true)) {
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
        return false;
    }
    return true;
}

void StandAloneScramblerConfig::Reset()
{
    // From here ChannelCount gives 0 and Confirm refuses until the next good read, so the emptied
    // fields cannot be sent.
    block_.DropLastRead();
    edtScramblerOutputStream->clear();
    edtCryptoPeriod->clear();
    for (ScramblerChannelControls& ch : channels) {
        for (QLineEdit* edit : {ch.edtEcmgIp, ch.edtSuper_CAS_ID, ch.edtEcmgPort, ch.edtEcmChId, ch.edtEmmPid,
                                ch.edtEmmgTcpPort, ch.edtEmmgUdpPort})
            edit->clear();
        ch.cbEmmgCommType->setCurrentIndex(0);
    }
    for (int c = 0; c < 2; ++c)
        channels[static_cast<std::size_t>(c)].cbEnable->setChecked(false);
    PageControl10->setCurrentIndex(0);
}

}  // namespace vek
