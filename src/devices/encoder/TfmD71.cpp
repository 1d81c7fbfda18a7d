#include "devices/encoder/TfmD71.h"

#include "core/DeviceIdentity.h"
#include "devices/encoder/TfmEncoderCh.h"
#include "frames/SideValues.h"
#include "widgets/TExtrScrollBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>

#include <vector>

namespace vek {

TfmD71::TfmD71(QWidget* owner)
    : TfmSptsEncoder(owner, TfmD71::kType, kBlockSize, [](QWidget* tab) { return new TfmD71Ch(tab); }, MsgId::Total)
{
    setObjectName(QStringLiteral("fmD71"));
    Side().timeoutMs = 500;
    BuildContent([this] {
        BuildCommonContent();
        std::vector<BoundField> fields = ChannelFields();
        fields.push_back(ListValue(448, cbAsiNumber).NoneWrites(255));
        fields.push_back(NonZeroFlag(449, chkFilterNullPkt));
        Block().SetFields(std::move(fields));
        Side().SetRows(SideRows());
        // Another unit has told no identity yet: the gains take the range they were built with.
        gainRangeAsBuilt_ = Views().Add([this] {
            cachedIdentity_ = kNoIdentity;
            SetAudioGainRange(false);
        });
    });
}

std::vector<SideRow> TfmD71::SideRows() const
{
    std::vector<QWidget*> profileLevels;
    std::vector<QWidget*> programNumbers;
    for (int n = 0; n < kChannels; ++n) {
        profileLevels.push_back(ChannelPage(n)->cbH264_profile);
        profileLevels.push_back(ChannelPage(n)->cbH264_level);
        programNumbers.push_back(ChannelPage(n)->edtProgram_number);
    }
    std::vector<SideRow> rows = {
        SideWords(Command(0x60), Command(0x61), profileLevels),
        SideWords(Command(0x62), Command(0x63), programNumbers),
    };
    for (int n = 0; n < kChannels; ++n) {
        const auto channel = static_cast<std::uint8_t>(n + 1);
        rows.push_back(SideWords(Command(0x08, {channel}), Command(0x09, {channel}),
                                 {ChannelPage(n)->scbAudio_gain})
                           .Through(BlockExchange::Port::SelectedUnit)
                           // A gain read before its range came shows unknown.
                           .AfterBlock());
    }
    return rows;
}

TfmD71Ch* TfmD71::ChannelPage(int channel) const { return static_cast<TfmD71Ch*>(Page(channel)); }

void TfmD71::SetActive(bool active)
{
    // A unit seen anew gets its gain range whatever the last one had.
    cachedIdentity_ = kNoIdentity;
    TfmDev::SetActive(active);
    // The range comes before the gains it bounds.
    if (IsActive() && IsDeviceOnline())
        UpdateAudioGainRange();
    if (ActivationReads())
        ReadUnit();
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
    // A lost reply is no identity: the range stays as it is.
    const std::optional<DeviceIdentity> identity =
        DecodeIdentityReply(Ask(GetPort(), {0x47, kCmdIdentity}, IdentityTimeoutMs()));
    if (!identity || identity->typeCode == cachedIdentity_)
        return;
    cachedIdentity_ = identity->typeCode;
    SetAudioGainRange(identity->typeCode >= kWideGainIdentity);
}

void TfmD71::SetAudioGainRange(bool wide)
{
    const int min = wide ? 0 : -11;
    const int max = wide ? 16 : 11;
    for (int n = 0; n < kChannels; ++n) {
        TExtrScrollBar* bar = ChannelPage(n)->scbAudio_gain;
        // A gain the new range cannot hold is unknown, not a clamped value Set would write.
        const bool outside = !bar->IsUnknown() && (bar->GetPosition() < min || bar->GetPosition() > max);
        bar->SetMin(min);
        bar->SetMax(max);
        if (outside)
            ShowValue(bar, std::nullopt);
    }
}

TfmDev* CreateD71Frame(QWidget* owner) { return new TfmD71(owner); }

}  // namespace vek
