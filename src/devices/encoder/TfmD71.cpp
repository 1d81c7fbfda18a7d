#include "devices/encoder/TfmD71.h"

#include "core/DeviceIdentity.h"
#include "core/DeviceLink.h"
#include "devices/encoder/SptsEncoderReplies.h"
#include "devices/encoder/TfmEncoderCh.h"
#include "widgets/TExtrScrollBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>

#include <vector>

namespace vek {

namespace {


ByteBuilder Header(std::initializer_list<std::uint8_t> bytes)
{
    ByteBuilder b;
    for (std::uint8_t v : bytes)
        b.u8(v);
    return b;
}

std::int32_t Signed(std::uint32_t word) { return static_cast<std::int32_t>(word); }

}  // namespace

TfmD71::TfmD71(QWidget* owner)
    : TfmSptsEncoder(owner, TfmD71::kType, kBlockSize, [](QWidget* tab) { return new TfmD71Ch(tab); }, MsgId::Total)
{
    setObjectName(QStringLiteral("fmD71"));
    valueTimeoutMs = 500;
    BuildContent([this] {
        BuildCommonContent();
        std::vector<BoundField> fields = ChannelFields();
        fields.push_back(ListValue(448, cbAsiNumber).NoneWrites(255));
        fields.push_back(Flag(449, chkFilterNullPkt));
        Block().SetFields(std::move(fields));
    });
}

TfmD71Ch* TfmD71::ChannelPage(int channel) const { return static_cast<TfmD71Ch*>(Page(channel)); }

void TfmD71::SetActive(bool active)
{
    if (active)
        EnsureContent();
    // A unit seen anew gets its gain range whatever the last one had.
    cachedIdentity_ = -1000;
    TfmDev::SetActive(active);
    if (IsActive() && IsDeviceOnline()) {
        UpdateAudioGainRange();
        ReadUnit();
    }
}

void TfmD71::LoadCaptions()
{
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    LoadCommonCaptions();
    pgc->setCurrentWidget(tabCH[0]);
}

void TfmD71::RefreshStatus()
{
    if (!ContentBuilt())
        return;
    UpdateAudioGainRange();
    TfmSptsEncoder::RefreshStatus();
}

void TfmD71::UpdateAudioGainRange()
{
    const int identity = GetDeviceType(GetIp(), GetPort());
    if (identity == cachedIdentity_)
        return;
    cachedIdentity_ = identity;
    const bool wide = identity >= kWideGainIdentity;
    for (int n = 0; n < kChannels; ++n) {
        TExtrScrollBar* bar = ChannelPage(n)->scbAudio_gain;
        bar->SetMin(wide ? 0 : -11);
        bar->SetMax(wide ? 16 : 11);
    }
}

bool TfmD71::ReadUnit()
{
    if (!Block().Get())
        return false;
    AfterBlockShown();
    const std::vector<std::uint8_t> profileRequest = {0x47, TfmD71::kType, 0x60};
    const std::vector<std::uint8_t> programRequest = {0x47, TfmD71::kType, 0x62};
    const auto profiles = DecodeLeWords(Ask(GetPort(), profileRequest, valueTimeoutMs), profileRequest, 2 * kChannels);
    const auto programs = DecodeLeWords(Ask(GetPort(), programRequest, valueTimeoutMs), programRequest, kChannels);
    for (int n = 0; n < kChannels; ++n) {
        const auto channel = static_cast<std::size_t>(n);
        TfmD71Ch::SideValues values;
        if (profiles) {
            values.profile = Signed((*profiles)[2 * channel]);
            values.level = Signed((*profiles)[2 * channel + 1]);
        }
        if (programs)
            values.programNumber = Signed((*programs)[channel]);
        const std::vector<std::uint8_t> gainRequest = {0x47, TfmD71::kType, 0x08, static_cast<std::uint8_t>(n + 1)};
        if (const auto gain = DecodeLeWords(Ask(SelectedDevicePort(), gainRequest, valueTimeoutMs), gainRequest, 1))
            values.audioGain = Signed(gain->front());
        ChannelPage(n)->ShowSideValues(values);
    }
    return true;
}

BlockBinding::SetResult TfmD71::WriteUnit()
{
    if (!Block().HasLastRead())
        return BlockBinding::SetResult::NotRead;
    // Every control converts before the first datagram leaves.
    Block().Build(Block().LastRead());
    std::array<TfmD71Ch::SideValues, kChannels> side;
    for (int n = 0; n < kChannels; ++n)
        side[static_cast<std::size_t>(n)] = ChannelPage(n)->ReadSideValues();

    // A table goes out only when every channel's entry is known: one that
    // failed to read stays as the unit has it.
    bool profilesKnown = true;
    bool programsKnown = true;
    ByteBuilder profiles = Header({0x47, TfmD71::kType, 0x61});
    ByteBuilder programs = Header({0x47, TfmD71::kType, 0x63});
    for (const TfmD71Ch::SideValues& values : side) {
        profilesKnown = profilesKnown && values.profile && values.level;
        programsKnown = programsKnown && values.programNumber;
        profiles.u32le(static_cast<std::uint32_t>(values.profile.value_or(0)));
        profiles.u32le(static_cast<std::uint32_t>(values.level.value_or(0)));
        programs.u32le(static_cast<std::uint32_t>(values.programNumber.value_or(0)));
    }
    if (profilesKnown)
        Ask(GetPort(), profiles.data(), valueTimeoutMs);
    if (programsKnown)
        Ask(GetPort(), programs.data(), valueTimeoutMs);

    const BlockBinding::SetResult result = Block().Set();

    for (int n = 0; n < kChannels; ++n) {
        const std::optional<int> gain = side[static_cast<std::size_t>(n)].audioGain;
        if (!gain)
            continue;
        ByteBuilder request = Header({0x47, TfmD71::kType, 0x09, static_cast<std::uint8_t>(n + 1)});
        request.u32le(static_cast<std::uint32_t>(*gain));
        Ask(SelectedDevicePort(), request.data(), valueTimeoutMs);
    }
    return result;
}

TfmDev* CreateD71Frame(QWidget* owner) { return new TfmD71(owner); }

}  // namespace vek
