/*
 * Reads and writes a unit's item lists over UDP, one channel at a time, and refuses to write a
 * channel that was not read from the same unit. Get stores the decoded items together with the
 * unit's address, and IsRead compares that address with the current one. Unread, ItemsOf and Set
 * all rely on that test. Set encodes the items, sends them and then keeps them as the channel's
 * list.
 */
#include "frames/ItemListBinding.h"

#include "core/DeviceLink.h"
#include "core/ItemListReply.h"
#include "frames/ItemListModel.h"
#include "frames/SetPressCheck.h"

#include <algorithm>
#include <stdexcept>

namespace vek {

namespace {

// Room for a reply longer than expected, so that it is not taken as short.
constexpr std::size_t kListReplySlack = 16;

}  // namespace

ItemListBinding::ItemListBinding(const UnitAddress& unit, ListExchange exchange)
    : unit_(unit), exchange_(std::move(exchange))
{
    CheckItemListLayout(exchange_.layout);
    // RequestOf narrows the channel to a byte, hence the limits 0 and 255. A first channel above
    // the last would also spoil the size computed for lists_ below.
    if (exchange_.firstChannel < 0 || exchange_.lastChannel > 0xFF || exchange_.firstChannel > exchange_.lastChannel)
        throw std::invalid_argument("list channels travel as one byte");
    if (exchange_.getRequest.empty() || exchange_.setHeader.empty())
        throw std::invalid_argument("a list binding needs its get request and set header");
    // Channels 1 to 8 give eight slots, and ListOf finds channel 2 in slot 1.
    lists_.resize(static_cast<std::size_t>(exchange_.lastChannel - exchange_.firstChannel + 1));
}

bool ItemListBinding::HasChannel(int channel) const
{
    return channel >= exchange_.firstChannel && channel <= exchange_.lastChannel;
}

ItemListBinding::ChannelList* ItemListBinding::ListOf(int channel)
{
    return HasChannel(channel) ? &lists_[static_cast<std::size_t>(channel - exchange_.firstChannel)] : nullptr;
}

const ItemListBinding::ChannelList* ItemListBinding::ListOf(int channel) const
{
    // The other overload only looks up an address, so casting const away changes nothing, and the
    // result is const again.
    return const_cast<ItemListBinding*>(this)->ListOf(channel);
}

int ItemListBinding::RequestPort() const
{
    // The request goes either to the unit's own port or to that of the selected device. Get and
    // Set both give up on a negative port before sending anything.
    return exchange_.port == BlockExchange::Port::Frame ? unit_.GetPort() : SelectedDevicePort();
}

std::vector<std::uint8_t> ItemListBinding::RequestOf(const std::vector<std::uint8_t>& head, int channel) const
{
    std::vector<std::uint8_t> request = head;
    request.push_back(static_cast<std::uint8_t>(channel));
    return request;
}

bool ItemListBinding::IsRead(int channel) const
{
    const ChannelList* list = ListOf(channel);
    // A change of the unit's address makes the channel unread without a Clear; if the old address
    // and port return, the kept list counts as read again.
    return list && list->read && list->ip == unit_.GetIp() && list->port == unit_.GetPort();
}

std::vector<int> ItemListBinding::Unread(int first, int last) const
{
    std::vector<int> unread;
    for (int c = std::max(first, exchange_.firstChannel); c <= std::min(last, exchange_.lastChannel); ++c)
        if (!IsRead(c))
            unread.push_back(c);
    return unread;
}

const ItemListBinding::Items& ItemListBinding::ItemsOf(int channel) const
{
    // The shared empty list gives the returned reference something that outlives the call.
    static const Items kNone;
    return IsRead(channel) ? ListOf(channel)->items : kNone;
}

void ItemListBinding::Clear()
{
    for (ChannelList& list : lists_)
        list = {};
}

// The kept list is dropped before the unit is asked, so a missing port, a timeout or a reply that
// does not decode leaves the channel unread.
bool ItemListBinding::Get(int channel)
{
    ChannelList* list = ListOf(channel);
    if (!list)
        return false;
    *list = {};
    const int port = RequestPort();
    if (port < 0)
        return false;
    const std::vector<std::uint8_t> request = RequestOf(exchange_.getRequest, channel);
    // A three-byte get request plus the channel makes 4 bytes; with 1024 data bytes and the slack
    // the buffer holds 1044.
    std::vector<std::uint8_t> reply(request.size() + exchange_.replyData + kListReplySlack, 0);
    const std::string ip = unit_.GetIp();
    const int n = UdpRequestBuf(ip, port, request.data(), static_cast<int>(request.size()), reply.data(),
                                static_cast<int>(reply.size()), exchange_.getTimeoutMs);
    auto items = DecodeItemListReply(Received(reply.data(), n), request, exchange_.layout, exchange_.replyData);
    if (!items)
        return false;
    *list = {std::move(*items), true, ip, unit_.GetPort()};
    return true;
}

std::optional<std::vector<std::uint8_t>> ItemListBinding::Encode(const Items& items) const
{
    return EncodeItems(exchange_.layout, items);
}

ItemListBinding::SetResult ItemListBinding::Set(int channel, const Items& items)
{
    // An unknown channel ends here too, because IsRead is false for it; the ListOf calls further
    // down therefore yield a valid pointer.
    if (!IsRead(channel)) {
        TellNotRead();
        return SetResult::NotRead;
    }
    const std::optional<std::vector<std::uint8_t>> list = Encode(items);
    if (!list)
        return SetResult::Refused;
    const int port = RequestPort();
    if (port < 0)
        return SetResult::NoReply;
    // The unit echoes the header, the channel and what stands before the first item.
    std::vector<std::uint8_t> header = RequestOf(exchange_.setHeader, channel);
    // With firstItem 1 and two items of 4 bytes, the count byte joins the header and the 8 item
    // bytes form the body. The minimum keeps the copy within a list shorter than firstItem.
    const std::size_t lead = std::min(exchange_.layout.firstItem, list->size());
    header.insert(header.end(), list->begin(), list->begin() + static_cast<std::ptrdiff_t>(lead));
    const std::span<const std::uint8_t> body = std::span(*list).subspan(lead);
    if (exchange_.setReply == BlockExchange::SetReply::None) {
        // Header and items go out as one datagram with no wait for an answer. NoReply then means
        // that the socket did not open or did not take the whole datagram.
        std::vector<std::uint8_t> datagram(header);
        datagram.insert(datagram.end(), body.begin(), body.end());
        CUdpSocket socket;
        if (!socket.Open(unit_.GetIp(), port) ||
            socket.Send(datagram.data(), static_cast<int>(datagram.size())) != static_cast<int>(datagram.size()))
            return SetResult::NoReply;
        ListOf(channel)->items = items;
        return SetResult::Sent;
    }
    std::vector<std::uint8_t> reply(header.size() + kListReplySlack, 0);
    if (!SendWithEchoReply(unit_.GetIp(), port, header.data(), static_cast<int>(header.size()), body.data(),
                           static_cast<int>(body.size()), reply.data(), static_cast<int>(reply.size()),
                           exchange_.setTimeoutMs))
        return SetResult::NoReply;
    // Stored only after the exchange succeeded; on failure the kept list and its read state stay
    // as they were.
    ListOf(channel)->items = items;
    return SetResult::Sent;
}

}  // namespace vek
