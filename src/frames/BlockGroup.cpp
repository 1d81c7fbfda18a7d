/*
 * Runs several block bindings of one unit as a single read and a single write. A read collects all
 * blocks locally and hands them to the bindings only once the last has arrived. A write builds
 * every block on top of its last read before the first goes out, so it needs a complete read
 * first. The registered buttons are enabled by that same condition.
 */
#include "frames/BlockGroup.h"

#include "frames/SetPressCheck.h"

#include <QAbstractButton>

#include <algorithm>

namespace vek {

BlockGroup::BlockGroup(const UnitAddress& unit) : unit_(unit) {}

BlockBinding& BlockGroup::Add(BlockExchange exchange)
{
    auto block = std::make_unique<BlockBinding>(unit_, std::move(exchange));
    // The callback holds this group's address, which stays valid because the group can be neither
    // copied nor moved.
    block->readChanged_ = [this] { UpdateSetButton(); };
    blocks_.push_back(std::move(block));
    UpdateSetButton();
    // The reference outlives later additions: the vector may reallocate, but it moves only the
    // owning pointers.
    return *blocks_.back();
}

void BlockGroup::SetSetButton(QAbstractButton* button)
{
    setButtons_.clear();
    AddSetButton(button);
}

void BlockGroup::AddSetButton(QAbstractButton* button)
{
    if (button) {
        setButtons_.push_back(button);
        CheckSetPresses(button, [this] { return HasLastRead(); }, [this] { UpdateSetButton(); });
    }
    UpdateSetButton();
}

bool BlockGroup::HasLastRead() const
{
    // all_of is true for an empty range, so a group without blocks has to be ruled out separately.
    return !blocks_.empty() &&
           std::all_of(blocks_.begin(), blocks_.end(), [](const auto& block) { return block->HasLastRead(); });
}

void BlockGroup::UpdateSetButton()
{
    const bool enabled = HasLastRead();
    for (QAbstractButton* button : setButtons_)
        button->setEnabled(enabled);
}

void BlockGroup::DropLastRead()
{
    for (const auto& block : blocks_)
        block->DropLastRead();
}

std::optional<std::vector<BlockBinding::ReadBlock>> BlockGroup::FetchAll() const
{
    if (blocks_.empty())
        return std::nullopt;
    std::vector<BlockBinding::ReadBlock> reads;
    for (const auto& block : blocks_) {
        // With three blocks and no reply to the second, the first read is discarded and the third
        // is not requested.
        std::optional<BlockBinding::ReadBlock> read = block->Fetch();
        // Blocks of two units (the selection moved during a wait) are no set.
        if (!read || (!reads.empty() && (read->ip != reads.front().ip || read->port != reads.front().port)))
            return std::nullopt;
        reads.push_back(std::move(*read));
    }
    return reads;
}

void BlockGroup::ShowUnknown()
{
    for (const auto& block : blocks_)
        block->ShowUnknown();
}

bool BlockGroup::Take(bool show)
{
    std::optional<std::vector<BlockBinding::ReadBlock>> reads = FetchAll();
    if (!reads) {
        // Values another unit gave never stand as this one's.
        if (show && std::ranges::any_of(blocks_, [](const auto& b) { return b->ShowsAnotherUnit(); }))
            ShowUnknown();
        return false;
    }
    // FetchAll returns one read per block in the same order, so the index pairs them. All are
    // stored before any is shown.
    for (std::size_t i = 0; i < blocks_.size(); ++i)
        blocks_[i]->Remember(std::move((*reads)[i]));
    if (show) {
        for (const auto& block : blocks_)
            block->ShowLastRead();
    }
    return true;
}

bool BlockGroup::Get() { return Take(true); }

bool BlockGroup::Reread() { return Take(false); }

BlockBinding::SetResult BlockGroup::Set()
{
    if (!HasLastRead()) {
        UpdateSetButton();
        TellNotRead();
        return BlockBinding::SetResult::NotRead;
    }
    std::vector<std::vector<std::uint8_t>> built;
    // Build throws on a field it refuses; in a loop of its own, that happens while nothing has
    // been sent.
    for (const auto& block : blocks_)
        built.push_back(block->Build(block->lastRead_));
    bool allAnswered = true;
    bool reread = false;
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        BlockBinding& block = *blocks_[i];
        // A wait may have let the operator pick another unit: stop there.
        if (!block.HasLastRead()) {
            TellNotRead();
            return BlockBinding::SetResult::NotRead;
        }
        // An answered block becomes the base for the next Set. An unanswered one keeps its old
        // read, and the remaining blocks are still sent.
        if (block.Send(built[i]))
            block.lastRead_ = std::move(built[i]);
        else
            allAnswered = false;
        reread = reread || block.Exchange().rereadAfterSet;
    }
    // The outcome of this read does not alter the result, which reports the sends alone.
    if (reread)
        Get();
    return allAnswered ? BlockBinding::SetResult::Sent : BlockBinding::SetResult::NoReply;
}

}  // namespace vek
