#include "devices/modulator/TfmE1Adapter.h"

#include "devices/modulator/ModulatorRegistrations.h"

#include "core/MessageCatalog.h"
#include "frames/BuiltLooks.h"
#include "frames/SideValues.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TYesNoShape.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

namespace {

constexpr int kE1AdapterWaitMs = 500;

// One direction's four switches, a flag byte each; Set awaits nothing.
BlockExchange E1SwitchExchange(std::uint8_t get, std::uint8_t set)
{
    return {.getRequest = {0x47, TfmE1Adapter::kWireType, get},
            .setHeader = {0x47, TfmE1Adapter::kWireType, set},
            .blockSize = TfmE1Adapter::kChannels,
            .getTimeoutMs = kE1AdapterWaitMs,
            .setTimeoutMs = kE1AdapterWaitMs,
            .setReply = BlockExchange::SetReply::None};
}

// 47 50 04: the lock bytes of the ASI input and the four E1 lines; a short
// reply paints only the lamps whose bytes it carries.
BlockExchange E1LockExchange()
{
    return {.getRequest = {0x47, TfmE1Adapter::kWireType, 0x04},
            .setHeader = {0x47, TfmE1Adapter::kWireType, 0x04},
            .blockSize = 5,
            .getTimeoutMs = kE1AdapterWaitMs,
            .replySizes = {4, 5, 6, 7, 8}};
}

QCheckBox* E1ChannelBox(QGroupBox* group, const QString& name)
{
    auto* box = new QCheckBox(group);
    box->setObjectName(name);
    return box;
}

}  // namespace

TfmE1Adapter::TfmE1Adapter(QWidget* owner)
    : TfmBlockFrame(owner, kWireType, kWireType, {E1SwitchExchange(0x02, 0x00), E1SwitchExchange(0x03, 0x01)}),
      lamps_(*this, E1LockExchange())
{
    setObjectName(QStringLiteral("fmE1Adapter"));
    BuildContent([this] { BuildControls(); });
}

void TfmE1Adapter::BuildControls()
{
    gbAsiToE1 = Named(new QGroupBox(this), "gbAsiToE1");
    gbE1ToAsi = Named(new QGroupBox(this), "gbE1ToAsi");
    auto* columns = new QHBoxLayout;
    for (auto [group, boxes, prefix] : {std::tuple{gbAsiToE1, &cbAsiToE1Ch, "cbAsiToE1Ch"},
                                        std::tuple{gbE1ToAsi, &cbE1ToAsiCh, "cbE1ToAsiCh"}}) {
        auto* list = new QVBoxLayout(group);
        for (int k = 0; k < kChannels; ++k) {
            (*boxes)[k] = E1ChannelBox(group, QString::fromLatin1(prefix) + QString::number(k + 1));
            (*boxes)[k]->setEnabled(k == 0);
            list->addWidget((*boxes)[k]);
        }
        for (int k = 0; k + 1 < kChannels; ++k)
            connect((*boxes)[k], &QCheckBox::toggled, this, [b = boxes, k] { ChainNext(*b, k); });
        columns->addWidget(group);
    }

    shpAsiLock = Named(new TYesNoShape(this), "shpAsiLock");
    auto* lampRow = new QHBoxLayout;
    lampRow->addWidget(shpAsiLock);
    for (int k = 0; k < kChannels; ++k) {
        shpE1HLock[k] = new TYesNoShape(this);
        shpE1HLock[k]->setObjectName(QStringLiteral("shpE1H%1Lock").arg(k + 1));
        lampRow->addWidget(shpE1HLock[k]);
    }
    lampRow->addStretch(1);
    std::vector<LampBit> lamps{{.byte = 0, .bit = LampBit::kAnyBit, .lamp = shpAsiLock}};
    for (int k = 0; k < kChannels; ++k)
        lamps.push_back({.byte = std::size_t(k + 1), .bit = LampBit::kAnyBit, .lamp = shpE1HLock[k]});
    lamps_.SetLamps(std::move(lamps), {.on = bgr::Green, .off = bgr::Red, .unknown = bgr::Red});
    // Added after the kit's views, so these looks are the last word on a change of unit.
    lampsAsBuilt_ = ShowAsBuiltForAnotherUnit(
        Views(), {.lamps = {shpAsiLock, shpE1HLock[0], shpE1HLock[1], shpE1HLock[2], shpE1HLock[3]}});
    switchesAsBuilt_ = Views().Add([this] { ShowSwitchesAsBuilt(); });

    std::vector<BoundField> asiToE1, e1ToAsi;
    for (int k = 0; k < kChannels; ++k) {
        asiToE1.push_back(Flag(std::size_t(k), cbAsiToE1Ch[k]));
        e1ToAsi.push_back(Flag(std::size_t(k), cbE1ToAsiCh[k]));
    }
    Block(0).SetFields(std::move(asiToE1));
    Block(1).SetFields(std::move(e1ToAsi));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(lampRow);
    layout->addLayout(ButtonRow({btnGet, btnSet}));
    layout->addStretch(1);
}

void TfmE1Adapter::LoadCaptions()
{
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    gbAsiToE1->setTitle(QStringLiteral("Asi -> E1"));
    gbE1ToAsi->setTitle(QStringLiteral("E1 -> Asi  "));
    for (int k = 0; k < kChannels; ++k) {
        const QString text = QStringLiteral("Channel %1").arg(k + 1);
        cbAsiToE1Ch[k]->setText(text);
        cbE1ToAsiCh[k]->setText(text);
    }
    LoadButtonCaptions();
}

void TfmE1Adapter::ChainNext(const std::array<QCheckBox*, kChannels>& boxes, int k)
{
    QCheckBox* next = boxes[std::size_t(k + 1)];
    if (boxes[std::size_t(k)]->isChecked()) {
        next->setEnabled(true);
    } else {
        next->setChecked(false);  // runs the chain on from there
        next->setEnabled(false);
    }
}

void TfmE1Adapter::EnableBehindChecked(const std::array<QCheckBox*, kChannels>& boxes)
{
    for (std::size_t k = 0; k + 1 < boxes.size(); ++k)
        boxes[k + 1]->setEnabled(boxes[k]->isChecked());
}

// Clear boxes of an unread block go back as nothing: Set waits for a Get of the new unit.
void TfmE1Adapter::ShowSwitchesAsBuilt()
{
    for (const auto* boxes : {&cbAsiToE1Ch, &cbE1ToAsiCh}) {
        for (QCheckBox* box : *boxes)
            ShowValue(box, false);
        EnableBehindChecked(*boxes);
    }
}

bool TfmE1Adapter::ReadUnit()
{
    if (!TfmBlockFrame::ReadUnit()) {
        // Switches that show nothing of this unit's show unknown, never off.
        for (std::size_t i = 0; i < Blocks().Size(); ++i)
            if (!Block(i).ShowsCurrentUnit())
                Block(i).ShowUnknown();
        return false;
    }
    // The read boxes were shown quietly and stay as the unit gave them, a
    // channel on behind one that is off included: only the operator's clicks
    // clear the channels behind. Each box is open while the one before is on.
    EnableBehindChecked(cbAsiToE1Ch);
    EnableBehindChecked(cbE1ToAsiCh);
    return true;
}

void TfmE1Adapter::RefreshStatus()
{
    if (ContentBuilt())
        lamps_.Poll();
}

TfmDev* CreateE1AdapterFrame(QWidget* owner) { return new TfmE1Adapter(owner); }

}  // namespace vek
