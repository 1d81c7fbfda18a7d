#include "devices/encoder/TfmD73.h"

#include "core/DeviceLink.h"
#include "devices/encoder/TfmEncoderCh.h"
#include "frames/SideValues.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TExtrScrollBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>

namespace vek {

namespace {

constexpr std::uint8_t kType = TfmD73::kType;
constexpr int kCommandRoom = 2048;

// The value behind the echo of 47 73 cmd; nullopt unless the reply echoes
// the request and carries all of it.
std::optional<ByteReader> ReadValue(const std::string& ip, int port, std::uint8_t cmd, std::uint8_t* out,
                                    int size, int timeoutMs)
{
    const std::uint8_t request[] = {0x47, kType, cmd};
    if (UdpRequestData(ip, port, request, 3, out, size, timeoutMs) != size)
        return std::nullopt;
    return ByteReader(out, static_cast<std::size_t>(size));
}

void WriteValue(const std::string& ip, int port, std::uint8_t cmd, std::span<const std::uint8_t> value,
                int timeoutMs)
{
    std::vector<std::uint8_t> buffer(kCommandRoom, 0);
    buffer[0] = 0x47;
    buffer[1] = kType;
    buffer[2] = cmd;
    std::copy(value.begin(), value.end(), buffer.begin() + 3);
    UdpRequest(ip, port, buffer.data(), kCommandRoom, static_cast<int>(3 + value.size()), timeoutMs);
}

}  // namespace

TfmD73::TfmD73(QWidget* owner)
    : TfmSptsEncoder(owner, kType, kBlockSize, [](QWidget* tab) { return new TfmD73Ch(tab); }, MsgId::Asi),
      lblAudio_gain(Named(new QLabel, "lblAudio_gain")),
      pnlAudio_gain(Named(new QWidget, "pnlAudio_gain")),
      scbAudio_gain(Named(new TExtrScrollBar, "scbAudio_gain"))
{
    setObjectName(QStringLiteral("fmD73"));
    pnlAudio_gain->setMinimumSize(260, 24);
    scbAudio_gain->SetParent(pnlAudio_gain);
    scbAudio_gain->SetMin(-11);
    scbAudio_gain->SetMax(11);
    if (auto* common = qobject_cast<QFormLayout*>(tabCommon->layout()))
        common->addRow(lblAudio_gain, pnlAudio_gain);
    Block().SetFields(ChannelFields());
}

TfmD73Ch* TfmD73::ChannelPage(int channel) const { return static_cast<TfmD73Ch*>(Page(channel)); }

void TfmD73::LoadCaptions()
{
    LoadCommonCaptions();
    lblAudio_gain->setText(QStringLiteral("Audio Gain"));
    pgc->setCurrentWidget(tabCommon);
}

bool TfmD73::ReadUnit()
{
    if (!Block().Get())
        return false;
    const std::string& ip = GetIp();
    std::uint8_t asi = 0;
    std::uint8_t filter = 0;
    std::uint8_t gain[4] = {};
    std::optional<ByteReader> reply = ReadValue(ip, GetPort(), 0x04, &asi, 1, valueTimeoutMs);
    ShowValue(cbAsiNumber, reply ? std::optional<int>(static_cast<std::int8_t>(asi)) : std::nullopt);
    reply = ReadValue(ip, GetPort(), 0x06, &filter, 1, valueTimeoutMs);
    ShowValue(chkFilterNullPkt, reply ? std::optional<bool>(filter != 0) : std::nullopt);
    reply = ReadValue(ip, GetPort(), 0x08, gain, 4, valueTimeoutMs);
    ShowValue(scbAudio_gain, reply ? std::optional<int>(static_cast<std::int32_t>(reply->u32le())) : std::nullopt);
    return true;
}

BlockBinding::SetResult TfmD73::WriteUnit()
{
    if (!Block().HasLastRead())
        return BlockBinding::SetResult::NotRead;
    // Every control converts before the first datagram leaves.
    Block().Build(Block().LastRead());
    const std::string& ip = GetIp();
    // A value that failed to read stays as the unit has it.
    if (const std::optional<int> asi = KnownValue(cbAsiNumber)) {
        const std::uint8_t v = static_cast<std::uint8_t>(*asi);
        WriteValue(ip, GetPort(), 0x05, std::span(&v, 1), valueTimeoutMs);
    }
    if (const std::optional<bool> filter = KnownChecked(chkFilterNullPkt)) {
        const std::uint8_t v = *filter ? 1 : 0;
        WriteValue(ip, GetPort(), 0x07, std::span(&v, 1), valueTimeoutMs);
    }
    if (const std::optional<int> gain = KnownValue(scbAudio_gain)) {
        ByteBuilder value;
        value.u32le(static_cast<std::uint32_t>(*gain));
        WriteValue(ip, GetPort(), 0x09, value.data(), valueTimeoutMs);
    }
    return Block().Set();
}

TfmDev* CreateD73Frame(QWidget* owner) { return new TfmD73(owner); }

}  // namespace vek
