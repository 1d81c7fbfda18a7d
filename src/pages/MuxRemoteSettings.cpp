/*
 * Builds a form with three groups, each with a Read and a Setting button, and exchanges small
 * binary requests with the selected unit. A Read shows the value from the reply and notes the unit
 * in that value's mark; a Setting first checks its mark against the unit selected now and refuses
 * when they differ, so a value read from one unit is not written to another. AdoptShownValues sets
 * the marks without a read. unit_ is called anew by each action, so it must stay callable for the
 * life of the widget.
 */
#include "pages/MuxRemoteSettings.h"

#include "core/DecimalText.h"
#include "core/DeviceLink.h"
#include "frames/BlockBinding.h"
#include "frames/SideValues.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/EditHelpers.h"
#include "widgets/EditKeys.h"
#include "widgets/NamedWidgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vek {

namespace {

constexpr int kRemoteMuxKind = 2;
constexpr int kRemoteStatusRateEnd = 5;  // bytes 2 to 4: rate
constexpr int kRemoteStatusIdEnd = 7;    // bytes 5 and 6: stream id
constexpr int kRemoteSdtReply = 5;

bool IsRemoteDigitKey(QChar key) { return (key >= QChar('0') && key <= QChar('9')) || IsEditKey(key); }
bool IsRemoteRateKey(QChar key) { return IsRemoteDigitKey(key) || key == QChar('.'); }

void WarnRemoteLimit(MsgId text, QWidget* parent)
{
    ShowMessageBox({.text = CatalogText(text), .icon = QMessageBox::Warning}, parent);
}

// The typed Mbit/s as whole kbit/s: a fraction of a kbit/s is no value.
std::int64_t RateKbpsOf(const QString& text)
{
    // Scaling to 3 and to 4 places shows up a fourth decimal: 38.5 gives 38500 and 385000 and
    // passes, while 38.0145 gives 380145, no multiple of 10, and throws.
    const std::string digits = text.toStdString();
    const auto kbps = ScaleDecimal(digits, 3);
    const auto finer = ScaleDecimal(digits, 4);
    if (!kbps || !finer)
        ThrowNotFloat(text);
    if (*finer != *kbps * 10)
        ThrowNotInteger(QString::fromStdString(FormatDecimal(double(*finer) / 10)));
    return *kbps;
}

}  // namespace

MuxRemoteSettings::MuxRemoteSettings(std::function<SelectedNode()> unit, QWidget* parent)
    : QWidget(parent), unit_(std::move(unit))
{
    setObjectName("TabSheet32");
    // Nothing read yet: no preset rate, id or SDT switch passes for the unit's.
    Edit18 = NamedEdit(nullptr, "Edit18");
    Edit19 = NamedEdit(nullptr, "Edit19");
    for (QLineEdit* edit : {Edit18, Edit19})
        ShowValue(edit, std::nullopt);
    BitBtn6 = NamedButton(nullptr, "BitBtn6", "Read");
    BitBtn7 = NamedButton(nullptr, "BitBtn7", "Setting");
    BitBtn8 = NamedButton(nullptr, "BitBtn8", "Read");
    BitBtn9 = NamedButton(nullptr, "BitBtn9", "Setting");
    BitBtn18 = NamedButton(nullptr, "BitBtn18", "Read");
    BitBtn19 = NamedButton(nullptr, "BitBtn19", "Setting");
    RadioButton67 = Named(new QRadioButton(QStringLiteral("Enable")), "RadioButton67");
    RadioButton68 = Named(new QRadioButton(QStringLiteral("Disable")), "RadioButton68");

    // The edits and buttons were made without a parent; adding them to the box's layout gives them
    // one. The two SDT radio buttons thus share a parent, which is what makes them exclude each
    // other.
    const auto group = [this](const char* title, std::initializer_list<QWidget*> row, QPushButton* read,
                              QPushButton* set) {
        auto* box = new QGroupBox(QString::fromLatin1(title), this);
        auto* layout = new QHBoxLayout(box);
        for (QWidget* w : row)
            layout->addWidget(w);
        layout->addStretch(1);
        layout->addWidget(read);
        layout->addWidget(set);
        return box;
    };
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group("Stream", {new QLabel(QStringLiteral("Output Bitrate")), Edit18, new QLabel(QStringLiteral("Mbps"))},
                            BitBtn6, BitBtn7));
    layout->addWidget(group("TS_ID", {new QLabel(QStringLiteral("Transport Stream ID")), Edit19}, BitBtn8, BitBtn9));
    layout->addWidget(group("SDT", {RadioButton67, RadioButton68}, BitBtn18, BitBtn19));
    layout->addStretch(1);

    InstallKeyFilter(Edit18, IsRemoteRateKey);
    InstallKeyFilter(Edit19, IsRemoteDigitKey);
    ConnectGuarded(BitBtn6, &QPushButton::clicked, this, [this] { BitBtn6Click(); });
    ConnectGuarded(BitBtn7, &QPushButton::clicked, this, [this] { BitBtn7Click(); });
    ConnectGuarded(BitBtn8, &QPushButton::clicked, this, [this] { BitBtn8Click(); });
    ConnectGuarded(BitBtn9, &QPushButton::clicked, this, [this] { BitBtn9Click(); });
    ConnectGuarded(BitBtn18, &QPushButton::clicked, this, [this] { BitBtn18Click(); });
    ConnectGuarded(BitBtn19, &QPushButton::clicked, this, [this] { BitBtn19Click(); });
}

std::vector<std::uint8_t> MuxRemoteSettings::ReadStatus(int datagram, int replySize, int needed, int timeoutMs)
{
    const SelectedNode unit = unit_();
    std::vector<std::uint8_t> request(std::size_t(datagram), 0);
    request[0] = 0x47;
    request[1] = 0x01;
    std::vector<std::uint8_t> reply(static_cast<std::size_t>(replySize));
    const int n = UdpRequestBuf(unit.ip, unit.port, request.data(), datagram, reply.data(), replySize, timeoutMs);
    // The count is tested first, so a short or failed request ends here before its header bytes
    // are looked at; needed must be at least 2 for that.
    if (n < needed || reply[0] != 0x47 || reply[1] != 0x01)
        return {};
    // Cut to what arrived, so that size() tells ShowRate and ShowStreamId which bytes are there.
    reply.resize(std::size_t(n));
    return reply;
}

bool MuxRemoteSettings::ShowRate(const std::vector<std::uint8_t>& status)
{
    // An empty status, as from a failed ReadStatus, stops here: the old text and the old mark both
    // stay.
    if (status.size() < kRemoteStatusRateEnd)
        return false;
    rateFrom_.Note(unit_());
    // Most significant byte first: 00 96 64 is 38500 kbit/s and shows as 38.500, a text RateKbpsOf
    // turns back into the same number.
    const unsigned kbps = unsigned(status[2]) << 16 | unsigned(status[3]) << 8 | status[4];
    Edit18->setText(QString::asprintf("%.3f", kbps / 1000.0));
    return true;
}

bool MuxRemoteSettings::ShowStreamId(const std::vector<std::uint8_t>& status)
{
    if (status.size() < kRemoteStatusIdEnd)
        return false;
    idFrom_.Note(unit_());
    Edit19->setText(QString::number(unsigned(status[5]) << 8 | status[6]));
    return true;
}

void MuxRemoteSettings::Send(const std::vector<std::uint8_t>& request)
{
    const SelectedNode unit = unit_();
    CUdpSocket socket;
    if (socket.Open(unit.ip, unit.port))
        socket.Send(request.data(), int(request.size()));
}

void MuxRemoteSettings::TabSheet32Show()
{
    // Other kinds are not asked, and their edits and marks stay as they are.
    if (unit_().kind != kRemoteMuxKind)
        return;
    // One reply serves both values; asking for 7 bytes means both are shown or neither.
    const auto status = ReadStatus(100, 100, kRemoteStatusIdEnd, timings_.statusOnShowMs);
    ShowRate(status);
    ShowStreamId(status);
}

bool MuxRemoteSettings::BitBtn6Click() { return ShowRate(ReadStatus(10, 10, kRemoteStatusRateEnd, timings_.readMs)); }

bool MuxRemoteSettings::BitBtn8Click() { return ShowStreamId(ReadStatus(2, kRemoteStatusIdEnd, kRemoteStatusIdEnd, timings_.readMs)); }

void MuxRemoteSettings::AdoptShownValues()
{
    const SelectedNode unit = unit_();
    for (ReadMark* from : {&rateFrom_, &idFrom_, &sdtFrom_})
        from->Note(unit);
}

void MuxRemoteSettings::BitBtn7Click()
{
    if (!rateFrom_.Is(unit_()))
        return TellReadFirst(this);
    const std::int64_t kbps = RateKbpsOf(Edit18->text());
    // Above 108000 the operator is only warned and the rate still goes out: 110000 is sent as 01
    // AD B0. Above 16777215 it is not sent.
    if (kbps > kMaxRateKbps)
        WarnRemoteLimit(MsgId::InputValueMax107, this);
    // The 24 bits would carry another rate than the one typed.
    if (kbps > kMaxRateValue)
        return;
    Send({0x47, 0x02, std::uint8_t(kbps >> 16), std::uint8_t(kbps >> 8), std::uint8_t(kbps)});
}

void MuxRemoteSettings::BitBtn9Click()
{
    if (!idFrom_.Is(unit_()))
        return TellReadFirst(this);
    const int id = TextToInt(Edit19->text());
    if (id > 65535) {
        // Sent modulo 65536 it would name another stream.
        WarnRemoteLimit(MsgId::InputValueMax65535, this);
        return;
    }
    // A negative id would wrap in the two bytes: -1 would go out as FF FF, which is 65535.
    if (id < 0)
        ThrowNotInteger(Edit19->text());
    // High byte first: 4660 goes as 12 34, the order ShowStreamId reads.
    Send({0x47, 0x05, std::uint8_t(id >> 8), std::uint8_t(id)});
}

bool MuxRemoteSettings::BitBtn18Click()
{
    const SelectedNode unit = unit_();
    const std::uint8_t request[] = {0x47, 0x43, 0x10, 0x00};
    std::uint8_t reply[kRemoteSdtReply] = {};
    // Only a full 5-byte reply counts, since the switch is its last byte; otherwise the buttons
    // and the mark stay as they were.
    if (UdpRequestBuf(unit.ip, unit.port, request, 4, reply, kRemoteSdtReply, timings_.readMs) != kRemoteSdtReply)
        return false;
    ShowSdt(reply[4]);
    sdtFrom_.Note(unit);
    return true;
}

void MuxRemoteSettings::ShowSdt(std::uint8_t sdt)
{
    sdtShown_ = sdt;
    if (sdt == 1 || sdt == 0) {
        (sdt == 1 ? RadioButton67 : RadioButton68)->setChecked(true);
        return;
    }
    // Any other byte checks neither button; SdtByte then returns it, so a Setting sends it back
    // unchanged until the operator picks a button.
    ClearRadio(RadioButton67);
    ClearRadio(RadioButton68);
}

std::uint8_t MuxRemoteSettings::SdtByte() const
{
    if (RadioButton67->isChecked())
        return 1;
    if (RadioButton68->isChecked())
        return 0;
    return sdtShown_;
}

void MuxRemoteSettings::BitBtn19Click()
{
    const SelectedNode unit = unit_();
    if (!sdtFrom_.Is(unit))
        return TellReadFirst(this);
    // The fourth byte tells the two requests apart: 00 in the Read, 01 here, followed by the new
    // switch byte.
    const std::uint8_t request[] = {0x47, 0x43, 0x10, 0x01, SdtByte()};
    std::uint8_t reply[kRemoteSdtReply] = {};
    if (UdpRequestBuf(unit.ip, unit.port, request, 5, reply, kRemoteSdtReply, timings_.readMs) <= 0)
        ShowMessage(CatalogText(MsgId::SetSdtFailedZh), this);
}

}  // namespace vek
