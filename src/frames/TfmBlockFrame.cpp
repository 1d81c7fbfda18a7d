#include "frames/TfmBlockFrame.h"

#include "core/DeviceIdentity.h"
#include "core/MessageCatalog.h"
#include "frames/SetPressCheck.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"

#include <QPushButton>

#include <stdexcept>

namespace vek {

TfmBlockFrame::TfmBlockFrame(QWidget* owner, int treeKind, int wireType, BlockExchange exchange)
    : TfmBlockFrame(owner, treeKind, wireType, std::vector<BlockExchange>{std::move(exchange)})
{
}

TfmBlockFrame::TfmBlockFrame(QWidget* owner, int treeKind, int wireType, std::vector<BlockExchange> exchanges)
    : TfmDev(owner), btnGet(new QPushButton(this)), btnSet(new QPushButton(this)), blocks_(*this),
      side_(*this), wireType_(wireType)
{
    DevType = treeKind;
    btnGet->setObjectName(QStringLiteral("btnGet"));
    btnSet->setObjectName(QStringLiteral("btnSet"));
    if (exchanges.empty())
        throw std::invalid_argument("a block frame needs at least one block");
    for (BlockExchange& exchange : exchanges)
        blocks_.Add(std::move(exchange));
    blocks_.SetSetButton(btnSet);
    ConnectGuarded(btnGet, &QPushButton::clicked, this, &TfmBlockFrame::btnGetClick);
    ConnectGuarded(btnSet, &QPushButton::clicked, this, &TfmBlockFrame::btnSetClick);
}

void TfmBlockFrame::LoadButtonCaptions()
{
    btnGet->setText(QString::fromStdString(Msg(MsgId::Get)));
    btnSet->setText(QString::fromStdString(Msg(MsgId::Set)));
}

void TfmBlockFrame::SetActive(bool active)
{
    TfmDev::SetActive(active);
    // A quiet read: the operator did not ask, so a miss is no news.
    if (ActivationReads())
        ReadUnit();
}

bool TfmBlockFrame::ActivationReads() const
{
    if (!IsActive() || !IsDeviceOnline())
        return false;
    // Another unit came online: a fresh read would overwrite the operator's edits.
    return !IsReactivation() || !blocks_.HasLastRead();
}

int TfmBlockFrame::AfterFactorySetting()
{
    // A frame never opened has no controls to show the unit in.
    if (!ContentBuilt())
        return -1;
    return ReadUnit() ? 0 : -1;
}

bool TfmBlockFrame::ReadUnit()
{
    // Nothing beside the block is asked when the block did not come.
    if (!blocks_.Get())
        return false;
    side_.Read();
    return true;
}

BlockBinding::SetResult TfmBlockFrame::WriteUnit()
{
    if (side_.Rows().empty())
        return blocks_.Set();
    if (!blocks_.HasLastRead()) {
        TellNotRead(this);
        return BlockBinding::SetResult::NotRead;
    }
    // Every control converts before the first datagram leaves.
    for (std::size_t i = 0; i < blocks_.Size(); ++i)
        blocks_.At(i).Build(blocks_.At(i).LastRead());
    const std::vector<SideValueRows::Write> writes = side_.Prepare();
    // Nothing more goes to a unit that did not take a write.
    if (!side_.Send(writes, false))
        return BlockBinding::SetResult::NoReply;
    const BlockBinding::SetResult result = blocks_.Set();
    if (result != BlockBinding::SetResult::Sent)
        return result;
    return side_.Send(writes, true) ? result : BlockBinding::SetResult::NoReply;
}

bool TfmBlockFrame::CheckDeviceType(const std::string& ip, int port)
{
    return GetDeviceType(ip, port) == wireType_;
}

void TfmBlockFrame::OnAddressChanged(bool)
{
    // Another unit: the blocks and side rows have dropped and blanked what
    // the last one gave (UnitAddress::Views) before this runs.
}

void TfmBlockFrame::btnGetClick()
{
    if (!ReadUnit())
        ShowMessage(QString::fromStdString(Msg(MsgId::GettingFailure)), this);
}

void TfmBlockFrame::btnSetClick()
{
    // NotRead tells itself (and the button waits for a good Get).
    if (WriteUnit() == BlockBinding::SetResult::NoReply)
        ShowMessage(QString::fromStdString(Msg(MsgId::SettingFailure)), this);
}

}  // namespace vek
