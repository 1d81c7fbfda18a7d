/*
 * Shows a unit's tuner block on one tab per channel and writes it back as a whole. Build has to
 * run before Get, Set or the level refresh, since these work on the panels it creates. A good Get
 * stores the block in block_ and its address in blockFrom_; Set merges the edited controls into
 * that block and sends it while the address still matches. ShowTunerLevels reads the block anew
 * for the levels and leaves the stored one alone.
 */
#include "devices/ipqam/D4DTunerPage.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/EditHelpers.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TunerSlot.h"
#include "widgets/dialogs/DialogParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vek {
namespace {

constexpr u8 kTunerType = 0x4D;
constexpr int kGetTimeoutMs = 1000;
constexpr int kSetTimeoutMs = 3000;

}  // namespace

// kinds is held by reference and has to outlive the page.
D4DTunerPage::D4DTunerPage(QWidget* tabTuner, const TunerKindTable& kinds)
    : QObject(tabTuner), sheet_(tabTuner), kinds_(kinds)
{
}

void D4DTunerPage::Build()
{
    auto* column = new QVBoxLayout(sheet_);
    column->setContentsMargins(0, 0, 0, 0);
    pgcTuner = NewNamed<QTabWidget>(sheet_, "pgcTuner");
    column->addWidget(pgcTuner, 1);
    Panel1 = NewNamed<QWidget>(sheet_, "Panel1");
    btnTunerGet = NamedButton(Panel1, "btnTunerGet", "Get");
    btnTunerSet = NamedButton(Panel1, "btnTunerSet", "Set");
    Panel1->setLayout(ButtonRow({btnTunerGet, btnTunerSet}));
    // Nothing has been read yet, so this leaves Set disabled.
    UpdateSetButton();
    column->addWidget(Panel1);
    ConnectGuarded(btnTunerGet, &QPushButton::clicked, this, &D4DTunerPage::btnTunerGetClick);
    ConnectGuarded(btnTunerSet, &QPushButton::clicked, this, &D4DTunerPage::btnTunerSetClick);

    for (int ch = 0; ch < kTunerChannels; ++ch) {
        auto* sheet = new QWidget(pgcTuner);
        sheet->setObjectName(QStringLiteral("tabChannel%1").arg(ch + 1));
        pgcTuner->addTab(sheet, QStringLiteral("Channel %1").arg(ch + 1));
        tabChannel[static_cast<std::size_t>(ch)] = sheet;
    }
    pgcTuner->setCurrentIndex(0);

    for (std::size_t ch = 0; ch < kTunerChannels; ++ch) {
        const TunerSlot slot = TunerSlot::Create(tabChannel[ch], TunerPanelCopy::Plain);
        dvbc[ch] = slot.dvbc;
        dvbs[ch] = slot.dvbs;
        dvbt[ch] = slot.dvbt;
        asi[ch] = slot.asi;
    }
}

// Puts the channel's four panels back into the handle the shared tuner functions take; the order
// has to match TunerSlot's.
TunerSlot D4DTunerPage::Slot(std::size_t ch) const { return {dvbc[ch], dvbs[ch], dvbt[ch], asi[ch]}; }

D4DTunerPage::UnitKey D4DTunerPage::CurrentUnit() const
{
    // Asked afresh on each call, so a changed address makes HasUnitBlock false without any notice
    // to the page.
    return {context_.GetDeviceIp(), context_.GetDevicePort()};
}

bool D4DTunerPage::HasUnitBlock() const { return blockFrom_ && *blockFrom_ == CurrentUnit(); }

void D4DTunerPage::DropRead()
{
    // block_ keeps its bytes; clearing blockFrom_ is what bars Set. Before Build the panel
    // pointers are null, and the loop then skips them.
    blockFrom_.reset();
    for (std::size_t ch = 0; ch < kTunerChannels; ++ch)
        if (dvbc[ch])
            Slot(ch).ShowUnknown();
    UpdateSetButton();
}

void D4DTunerPage::UpdateSetButton()
{
    if (btnTunerSet)
        btnTunerSet->setEnabled(HasUnitBlock());
}

void D4DTunerPage::btnTunerGetClick()
{
    // Taken once, so that the block is stored under the address it was asked from. A failed read
    // with a block of this same unit in store falls through and shows that block again.
    const UnitKey unit = CurrentUnit();
    if (const auto read = ReadBlock(unit)) {
        block_ = *read;
        blockFrom_ = unit;
    } else if (!HasUnitBlock()) {
        // Another unit's block is neither shown nor written as this one's:
        // the panels show the empty block's kinds and no values.
        block_ = TunerBlock{};
        DropRead();
        for (std::size_t ch = 0; ch < kTunerChannels; ++ch)
            ShowTunerPanel(kinds_, block_.kinds[ch], Slot(ch));
        return;
    }
    ShowTunerBlock();
    UpdateSetButton();
}

// The whole block behind the echo, or nothing: a short reply is no block.
std::optional<TunerBlock> D4DTunerPage::ReadBlock(const UnitKey& unit) const
{
    const u8 request[3] = {0x47, kTunerType, 0x25};
    std::array<u8, kTunerBlockSize> bytes{};
    if (UdpRequestData(unit.ip, unit.port, request, 3, bytes.data(), static_cast<int>(bytes.size()),
                       context_.Timeout(kGetTimeoutMs)) != static_cast<int>(bytes.size()))
        return std::nullopt;
    return TunerBlock::Decode(bytes);
}

void D4DTunerPage::ShowTunerBlock()
{
    for (std::size_t ch = 0; ch < kTunerChannels; ++ch)
        ShowOutputParams(kinds_, block_.kinds[ch], Slot(ch), block_.records[ch]);
}

void D4DTunerPage::ReadTunerControls()
{
    // Patched on a copy: a text that is not a number stops the read before
    // anything of it reaches the stored block.
    TunerBlock next = block_;
    for (std::size_t ch = 0; ch < kTunerChannels; ++ch)
        ReadOutputParams(kinds_, next.kinds[ch], Slot(ch), next.records[ch]);
    // Reached once all channels are read: a bad number in channel 4 also leaves channels 1 to 3 of
    // the stored block unchanged.
    block_ = next;
}

void D4DTunerPage::btnTunerSetClick()
{
    const UnitKey unit = CurrentUnit();
    // The button may still be enabled from before the address changed, so the test is repeated
    // here.
    if (!HasUnitBlock()) {
        UpdateSetButton();
        ShowMessage(CatalogText(MsgId::GettingFailure), sheet_);
        return;
    }
    // A bad number throws here, before anything is sent.
    ReadTunerControls();
    const u8 header[3] = {0x47, kTunerType, 0x26};
    const auto bytes = block_.Encode();
    u8 reply[64];
    if (!SendWithEchoReply(unit.ip, unit.port, header, 3, bytes.data(), static_cast<int>(bytes.size()), reply,
                           sizeof reply, context_.Timeout(kSetTimeoutMs)))
        ShowMessage(CatalogText(MsgId::SettingFailure), sheet_);
}

void D4DTunerPage::ShowTunerLevels()
{
    UpdateSetButton();  // the frame may have moved to another unit
    const auto read = ReadBlock(CurrentUnit());
    // The levels on show stay until a read succeeds.
    if (!read)
        return;
    for (std::size_t ch = 0; ch < kTunerChannels; ++ch) {
        const TunerLevel& level = read->levels[ch];
        Slot(ch).SetLevels(level.strength, level.quality);
    }
}

}  // namespace vek
