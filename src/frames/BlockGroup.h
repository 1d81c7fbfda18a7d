#pragma once
// Several parameter blocks of one unit behind one Get and one Set, for a unit
// whose settings come in separate reads (an output block per output, a clock
// block). Get keeps every block or none: a block that does not come leaves
// all of them, and the controls, as they were. Set is possible only while
// every block has a good read at the current address.
//
//   BlockGroup blocks(*this);
//   blocks.Add({.getRequest = {0x47, 0x89, 0x30, 0x00}, .setHeader = {0x47, 0x89, 0x31, 0x00},
//               .blockSize = 64}).SetFields({...});
//   blocks.Add({.getRequest = {0x47, 0x89, 0x32}, .setHeader = {0x47, 0x89, 0x33},
//               .blockSize = 4}).SetFields({...});
//   blocks.SetSetButton(btnSet);  // enabled while every block is read here
//   if (blocks.Get()) ...         // all read and shown, or nothing changed
//   blocks.Set();                 // every block converts before the first is sent
#include "frames/BlockBinding.h"

#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;

namespace vek {

class BlockGroup {
public:
    explicit BlockGroup(const UnitAddress& unit);
    BlockGroup(const BlockGroup&) = delete;
    BlockGroup& operator=(const BlockGroup&) = delete;

    // A new block of the unit, read and sent in the order added.
    BlockBinding& Add(BlockExchange exchange);
    std::size_t Size() const { return blocks_.size(); }
    BlockBinding& At(std::size_t index) { return *blocks_.at(index); }

    void SetSetButton(QAbstractButton* button);
    void AddSetButton(QAbstractButton* button);

    // Reads every block; keeps and shows them only when all came from the
    // same unit.
    bool Get();
    // Get without showing.
    bool Reread();
    // Builds every block (ConvertError before anything is sent), then sends
    // them in order. NoReply when any went unanswered; the others count as
    // sent. The blocks are read again after when any exchange asks for it.
    BlockBinding::SetResult Set();

    bool HasLastRead() const;
    void DropLastRead();
    // Every block's controls show no value (BlockBinding::ShowUnknown).
    void ShowUnknown();

private:
    std::optional<std::vector<BlockBinding::ReadBlock>> FetchAll() const;
    bool Take(bool show);
    void UpdateSetButton();

    const UnitAddress& unit_;
    std::vector<std::unique_ptr<BlockBinding>> blocks_;
    std::vector<QAbstractButton*> setButtons_;
};

}  // namespace vek
