/*
 * Keeps, for one unit at a time, a flag per channel and a list of the channels that came short.
 * Begin names the unit and clears both, then Read and CameShort fill them reply by reply. Begin
 * has to come before the first reply, or flags of an earlier unit would still count.
 */
#include "pages/PidPassChannelReads.h"

#include "platform/CatalogText.h"
#include "platform/DialogGate.h"

#include <QStringList>

#include <algorithm>

namespace vek {

PidPassChannelReads::PidPassChannelReads(int channels) : read_(std::size_t(channels), false) {}

void PidPassChannelReads::Begin(std::string unit)
{
    unit_ = std::move(unit);
    std::fill(read_.begin(), read_.end(), false);
    short_.clear();
}

void PidPassChannelReads::Read(int channel)
{
    // Channels count from 1, so channel 1 sets read_[0]; a number out of range is ignored.
    if (Holds(channel))
        read_[std::size_t(channel - 1)] = true;
}

void PidPassChannelReads::CameShort(int channel)
{
    if (Holds(channel))
        short_.push_back(channel);
}

void PidPassChannelReads::Emptied(std::string unit)
{
    unit_ = std::move(unit);
    std::fill(read_.begin(), read_.end(), true);
    short_.clear();
}

void PidPassChannelReads::Forget()
{
    unit_.clear();
    std::fill(read_.begin(), read_.end(), false);
    short_.clear();
}

bool PidPassChannelReads::AllReadFrom(const std::string& unit) const
{
    // An empty name never matches, so after Forget the answer is false even for an empty unit.
    return !unit_.empty() && unit_ == unit && std::all_of(read_.begin(), read_.end(), [](bool r) { return r; });
}

void PidPassChannelReads::TellShort(QWidget* parent) const
{
    if (short_.empty())
        return;
    QStringList channels;
    for (int c : short_)
        channels << QString::number(c);
    const QString listed = channels.join(QStringLiteral(", "));
    ShowMessage(CatalogFormat(MsgId::FmtPidListsNotWhole, listed), parent);
}

void TellRefreshFirst(QWidget* parent)
{
    ShowMessageBox({.text = CatalogText(MsgId::RefreshPidListFirst), .icon = QMessageBox::Warning}, parent);
}

}  // namespace vek
