#pragma once
// A unit's item lists, one per channel (PID pass lists of the inputs, for
// instance), read and written one channel per request behind a read gate:
// Set sends a channel's list only when that channel was read from the
// current unit (address and port) since the last Clear, so the unit never
// loses items nobody saw. Each channel has its own read state.
//
//   ItemListBinding lists(*this, {.getRequest = {0x47, 0x85, 0x13}, .setHeader = {0x47, 0x85, 0x12},
//                                 .layout = {.count = {.offset = 0, .width = 1}, .firstItem = 1,
//                                            .stride = 4, .maxItems = 64},
//                                 .firstChannel = 1, .lastChannel = 8});
//   lists.Clear();
//   if (lists.Get(2)) show(lists.ItemsOf(2));   // 47 85 13 02 -> echo, count, items
//   lists.Set(2, edited);                        // 47 85 12 02 n items; NotRead before a Get
//   {..., .setReply = BlockExchange::SetReply::None}  // a unit that answers no Set: sent is done
//
// A reply that does not echo the request, or ends before the items its
// count announces, leaves the channel unread: a list is taken whole or not
// at all. The list views of the editors bind to it through
// editors/TransparentTransmitBinding.h.
#include "core/BlockLayout.h"
#include "frames/BlockBinding.h"
#include "frames/UnitAddress.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vek {

struct ListExchange {
    std::vector<std::uint8_t> getRequest;  // the channel byte follows; the reply echoes both, then the list
    std::vector<std::uint8_t> setHeader;   // the channel byte and the list follow; the reply echoes
                                           // everything before the first item
    ItemListLayout layout;                 // the list behind the channel byte
    int firstChannel = 1;
    int lastChannel = 1;
    BlockExchange::Port port = BlockExchange::Port::SelectedUnit;
    std::size_t replyData = 1024;  // reply bytes read behind the echo
    int getTimeoutMs = 3000;
    int setTimeoutMs = 3000;
    // None: the unit answers a Set with nothing; sent is done.
    BlockExchange::SetReply setReply = BlockExchange::SetReply::Echo;
};

class ItemListBinding {
public:
    using Item = std::vector<std::uint8_t>;
    using Items = std::vector<Item>;
    enum class [[nodiscard]] SetResult { Sent, NoReply, NotRead, Refused };

    // Throws std::invalid_argument for a layout CheckItemListLayout refuses,
    // channels that are no byte, or an empty request or header.
    // Each channel's read holds for the unit it came from only; its views
    // blank with the unit (UnitAddress::Views).
    ItemListBinding(const UnitAddress& unit, ListExchange exchange);
    ItemListBinding(const ItemListBinding&) = delete;
    ItemListBinding& operator=(const ItemListBinding&) = delete;

    // Reads the channel. True: its list is kept as read from this unit;
    // false: the channel is unread until its next good Get.
    bool Get(int channel);
    // Sends items as the channel's list. Nothing is sent for a channel not
    // read from this unit since the last Clear (NotRead), nor for items that
    // do not make a list (Refused). A sent list is kept as the last read.
    SetResult Set(int channel, const Items& items);
    // Every channel unread: Set sends nothing until the next Get.
    void Clear();

    bool HasChannel(int channel) const;
    bool IsRead(int channel) const;
    // The channels first..last (clamped to the binding's) that a Set would refuse.
    std::vector<int> Unread(int first, int last) const;
    // The list last read or sent; empty for an unread channel.
    const Items& ItemsOf(int channel) const;
    // The count and the items as the unit takes them; nullopt when they do not
    // make a list (too many, or an item not one stride long).
    std::optional<std::vector<std::uint8_t>> Encode(const Items& items) const;

    const ListExchange& Exchange() const { return exchange_; }
    // The unit the lists are read from; their views register with it.
    const UnitAddress& Unit() const { return unit_; }

private:
    struct ChannelList {
        Items items;
        bool read = false;
        std::string ip;
        int port = 0;
    };

    ChannelList* ListOf(int channel);
    const ChannelList* ListOf(int channel) const;
    int RequestPort() const;
    std::vector<std::uint8_t> RequestOf(const std::vector<std::uint8_t>& head, int channel) const;

    const UnitAddress& unit_;
    ListExchange exchange_;
    std::vector<ChannelList> lists_;
};

}  // namespace vek
