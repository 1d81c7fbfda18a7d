/*
 * Moves PID pass entries between the rows of a list widget and a unit's per-channel item lists. A
 * codec translates one item at a time, so the binding itself does not depend on the item layout.
 * Reading clears the rows first and then appends the items channel by channel; sending groups the
 * rows by input channel and sends one whole list per channel. ItemListBinding holds the lists read
 * and decides whether a channel may be sent, so Get has to come before Set.
 */
#include "editors/TransparentTransmitBinding.h"

#include "core/MessageCatalog.h"
#include "core/PidPassTable.h"
#include "editors/TransparentTransmitList.h"
#include "frames/ItemListBinding.h"
#include "frames/SetPressCheck.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <map>

namespace vek {

// The bytes 01 00 02 00 become old PID 0x0100 and new PID 0x0200, and back.
PidPassItemCodec OldNewPidItems()
{
    return {[](int channel, std::span<const std::uint8_t> item) {
                const auto pid = [&](std::size_t at) {
                    // A PID whose two bytes are not both there reads as 0, so a short item is
                    // never read past its end.
                    return item.size() < at + 2 ? std::uint16_t{0}
                                                : static_cast<std::uint16_t>(item[at] << 8 | item[at + 1]);
                };
                return PidPassEntryOf(channel, PidPassItem{0, pid(0), pid(2)});
            },
            [](const TTransparentTransmitEntry& entry) {
                return std::vector<std::uint8_t>{
                    static_cast<std::uint8_t>(entry.oldPid >> 8), static_cast<std::uint8_t>(entry.oldPid & 0xFF),
                    static_cast<std::uint8_t>(entry.newPid >> 8), static_cast<std::uint8_t>(entry.newPid & 0xFF)};
            }};
}

namespace {
// One output byte and two PIDs of two bytes.
constexpr std::size_t kSelectorItemSize = 5;
}  // namespace

// Uses the pack and unpack functions for whole lists by wrapping the item in a list of one.
PidPassItemCodec SelectorOldNewPidItems()
{
    return {.toEntry =
                [](int channel, std::span<const std::uint8_t> item) {
                    PidPassList list;
                    // The leading 1 is the item count the list form starts with; the other bytes
                    // start at zero, so a short item is padded and a long one is cut to five.
                    std::array<std::uint8_t, 1 + kSelectorItemSize> bytes{1};
                    std::copy_n(item.begin(), std::min(item.size(), kSelectorItemSize), bytes.begin() + 1);
                    UnpackPidPassList5(bytes, list);
                    return PidPassEntryOf(channel, list.items[0]);
                },
            .toItem =
                [](const TTransparentTransmitEntry& entry) {
                    PidPassList list;
                    list.count = 1;
                    list.items[0] = PidPassItemOf(entry);
                    // Room for the item's five bytes alone, without the count byte that toEntry
                    // puts in front.
                    std::vector<std::uint8_t> item(kSelectorItemSize);
                    PackPidPassList5(item, list);
                    return item;
                }};
}

// The callback captures this, which is why the binding cannot be copied.
TransparentTransmitBinding::TransparentTransmitBinding(TransparentTransmitList& list, ItemListBinding& lists,
                                                       PidPassItemCodec codec)
    : list_(list), lists_(lists), codec_(std::move(codec)),
      unitView_(lists.Unit().Views().Add([this] { Clear(); }))
{
}

// Rows and read lists go together: rows of one unit must not be sent on the strength of lists read
// from another.
void TransparentTransmitBinding::Clear()
{
    list_.btnClearClick();
    lists_.Clear();
}

// A failed channel does not stop the loop. A channel read with no items adds no rows but is not
// reported as unread.
std::vector<int> TransparentTransmitBinding::ReadChannels()
{
    Clear();
    std::vector<int> unread;
    const ListExchange& exchange = lists_.Exchange();
    for (int c = exchange.firstChannel; c <= exchange.lastChannel; ++c) {
        // A channel without a whole list shows no rows and stays unread.
        if (!lists_.Get(c)) {
            unread.push_back(c);
            continue;
        }
        for (const auto& item : lists_.ItemsOf(c))
            list_.AddItem(codec_.toEntry(c, item));
    }
    return unread;
}

// Says nothing when every channel came; otherwise names them in one message, such as "2, 4".
void TransparentTransmitBinding::Get(QWidget* parent)
{
    const std::vector<int> unread = ReadChannels();
    if (unread.empty())
        return;
    QStringList channels;
    for (int c : unread)
        channels << QString::number(c);
    const QString unreadChannels = channels.join(QStringLiteral(", "));
    ShowMessage(CatalogFormat(MsgId::FmtPidPassChannelsNotRead, unreadChannels), parent);
}

// Works in three passes: group the rows, check every count, then send. With rows for channels 1, 1
// and 3, Set(1, 4) hands over lists of 2, 0, 1 and 0 items.
bool TransparentTransmitBinding::Set(int firstChannel, int lastChannel, QWidget* parent)
{
    std::map<int, std::vector<std::vector<std::uint8_t>>> rows;
    // Creates an empty list for each channel in the range, so a channel whose rows were all
    // deleted is sent as empty. Channels outside the range get no key and their rows are passed
    // over below.
    for (int c = firstChannel; c <= lastChannel; ++c)
        rows[c];
    for (const TTransparentTransmitEntry* entry : list_.Entries())
        if (auto it = rows.find(entry->inputChannel); it != rows.end())
            it->second.push_back(codec_.toItem(*entry));

    // All channels are checked before the first is sent, so that one list too long does not leave
    // the unit half updated.
    const std::size_t most = lists_.Exchange().layout.maxItems;
    for (const auto& [channel, items] : rows)
        if (items.size() > most) {
            ShowMessage(CatalogFormat(MsgId::FmtInputTakesAtMostPids, channel, most), parent);
            return false;
        }

    // A failure does not end the loop; the remaining channels are still tried and the failures are
    // told afterwards, unread lists apart from failed requests.
    QStringList unread;
    bool answered = true;
    for (const auto& [channel, items] : rows) {
        switch (lists_.Set(channel, items)) {
        case ItemListBinding::SetResult::Sent:
            break;
        case ItemListBinding::SetResult::NotRead:
            unread << QString::number(channel);
            break;
        case ItemListBinding::SetResult::NoReply:
        case ItemListBinding::SetResult::Refused:
            answered = false;
            break;
        }
    }
    if (!unread.isEmpty()) {
        const QString channels = unread.join(QStringLiteral(", "));
        TellNotRead(CatalogFormat(MsgId::FmtPidPassListsNotRead, channels), parent);
    }
    if (!answered)
        ShowMessage(CatalogText(MsgId::SettingFailure), parent);
    return unread.isEmpty() && answered;
}

}  // namespace vek
