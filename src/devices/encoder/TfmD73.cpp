#include "devices/encoder/TfmD73.h"

#include "core/DeviceLink.h"
#include "devices/encoder/SptsEncoderReplies.h"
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

std::vector<std::uint8_t> Request(std::uint8_t cmd, std::initializer_list<std::uint8_t> data = {})
{
    std::vector<std::uint8_t> request;
    request.reserve(3 + data.size());
    request.assign({0x47, TfmD73::kType, cmd});
    request.insert(request.end(), data.begin(), data.end());
    return request;
}

}  // namespace

TfmD73::TfmD73(QWidget* owner)
    : TfmSptsEncoder(owner, TfmD73::kType, kBlockSize, [](QWidget* tab) { return new TfmD73Ch(tab); }, MsgId::Asi)
{
    setObjectName(QStringLiteral("fmD73"));
    BuildContent([this] {
        BuildCommonContent();
        lblAudio_gain = Named(new QLabel, "lblAudio_gain");
        pnlAudio_gain = Named(new QWidget, "pnlAudio_gain");
        scbAudio_gain = Named(new TExtrScrollBar, "scbAudio_gain");
        pnlAudio_gain->setMinimumSize(260, 24);
        scbAudio_gain->SetParent(pnlAudio_gain);
        scbAudio_gain->SetMin(-11);
        scbAudio_gain->SetMax(11);
        if (auto* common = qobject_cast<QFormLayout*>(tabCommon->layout()))
            common->addRow(lblAudio_gain, pnlAudio_gain);
        Block().SetFields(ChannelFields());
    });
}

TfmD73Ch* TfmD73::ChannelPage(int channel) const { return static_cast<TfmD73Ch*>(Page(channel)); }

void TfmD73::LoadCaptions()
{
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    LoadCommonCaptions();
    lblAudio_gain->setText(QStringLiteral("Audio Gain"));
    pgc->setCurrentWidget(tabCommon);
}

bool TfmD73::ReadUnit()
{
    if (!Block().Get())
        return false;
    const auto asi = DecodeSignedByte(Ask(GetPort(), Request(0x04), valueTimeoutMs), Request(0x04));
    ShowValue(cbAsiNumber, asi ? std::optional<int>(*asi) : std::nullopt);
    const auto filter = DecodeSignedByte(Ask(GetPort(), Request(0x06), valueTimeoutMs), Request(0x06));
    ShowValue(chkFilterNullPkt, filter ? std::optional<bool>(*filter != 0) : std::nullopt);
    const auto gain = DecodeLeWords(Ask(GetPort(), Request(0x08), valueTimeoutMs), Request(0x08), 1);
    ShowValue(scbAudio_gain, gain ? std::optional<int>(static_cast<std::int32_t>(gain->front())) : std::nullopt);
    return true;
}

BlockBinding::SetResult TfmD73::WriteUnit()
{
    if (!Block().HasLastRead())
        return BlockBinding::SetResult::NotRead;
    // Every control converts before the first datagram leaves.
    Block().Build(Block().LastRead());
    // A value that failed to read stays as the unit has it.
    if (const std::optional<int> asi = KnownValue(cbAsiNumber))
        Ask(GetPort(), Request(0x05, {static_cast<std::uint8_t>(*asi)}), valueTimeoutMs);
    if (const std::optional<bool> filter = KnownChecked(chkFilterNullPkt))
        Ask(GetPort(), Request(0x07, {static_cast<std::uint8_t>(*filter ? 1 : 0)}), valueTimeoutMs);
    if (const std::optional<int> gain = KnownValue(scbAudio_gain)) {
        const auto g = static_cast<std::uint32_t>(*gain);
        Ask(GetPort(),
            Request(0x09, {static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(g >> 8),
                           static_cast<std::uint8_t>(g >> 16), static_cast<std::uint8_t>(g >> 24)}),
            valueTimeoutMs);
    }
    return Block().Set();
}

TfmDev* CreateD73Frame(QWidget* owner) { return new TfmD73(owner); }

}  // namespace vek
