/*
 * Extends the Mul12In2Out unit with a responder placed ahead of its own. Answer tries the
 * configuration transfers first, then the two-byte store, load and factory commands, then route
 * writes and single items. Transfers, commands and item requests work on the same item map, so a
 * finished upload changes what later item reads return. Route writes are checked here and passed
 * on to the base unit's responder. The shared knobs script transfer faults and count completed
 * work.
 */
#include "support/emulator/IpMux79Unit.h"

#include "core/Crc32Mpeg2.h"
#include "support/emulator/Mul12In2OutUnit.h"

#include <algorithm>
#include <map>
#include <optional>

namespace vek::test {

namespace {

constexpr std::uint8_t kMux79Type = 0x79;
constexpr std::size_t kMux79BlobPiece = 600;
// The route table comes in two datagrams, 1000 bytes and then the remaining 536.
constexpr std::size_t kMux79RouteBytes = 1536;
constexpr std::size_t kMux79RouteFirst = 1000;
// Marks the datagrams of a running transfer; Transfer compares all four bytes before it takes a
// block request or data.
const Bytes kMux79Transfer = {0x79, 0x00, 0x5A, 0x01};

std::vector<FakeDevice::Reply> Mux79One(Bytes bytes) { return {{std::move(bytes), {}, {}}}; }

struct Mux79State {
    std::shared_ptr<IpMux79Knobs> knobs;
    UnitResponder base;
    std::map<std::uint16_t, Bytes> items;
    std::map<std::uint16_t, Bytes> factory;  // the items as the unit left the factory
    std::map<std::uint16_t, Bytes> saved;    // what 47 09 stored and 47 0A loads back
    Bytes blobOut;  // the download in progress
    Bytes blobIn;   // the upload in progress
    std::uint32_t blobInSize = 0;
    std::vector<bool> stored;  // per block of the upload
    std::size_t asked = 0;     // the block the upload asked for last
    bool downloading = false;
    bool uploading = false;
    Mux79TransferFault fault = Mux79TransferFault::None;
    // Counts replies passed to Send, dropped ones included. Both directions share it, and the
    // start of either sets it back to 0.
    int replies = 0;  // of the transfer in progress

    // A transfer starts: it takes the fault scripted for its direction.
    void StartTransfer(std::atomic<Mux79TransferFault>& scripted)
    {
        // The exchange leaves None behind, so a scripted fault strikes one transfer and a repeat
        // runs without it unless it is scripted again.
        fault = scripted.exchange(Mux79TransferFault::None);
        replies = 0;
    }
    // faultAt counts from 0: 0 strikes the start reply, 2 the third reply.
    bool Hit() const { return fault != Mux79TransferFault::None && replies == knobs->faultAt; }
    std::vector<FakeDevice::Reply> Send(Bytes bytes)
    {
        // Taken before the count goes up; otherwise the fault would strike one reply early.
        const bool hit = Hit();
        ++replies;
        FakeDevice::Reply reply{std::move(bytes), {}, {}};
        if (!hit)
            return {reply};
        switch (fault) {
        // The reply is lost after the caller has already moved the transfer's state on.
        case Mux79TransferFault::Drop: return {};
        case Mux79TransferFault::Twice: return {reply, reply};
        case Mux79TransferFault::Late: reply.delay = std::chrono::milliseconds(knobs->lateMs.load()); return {reply};
        // AskAgain ends here: its effect is the repeated block number that Transfer has already
        // put in the reply.
        default: return {reply};
        }
    }

    // Each item as id(u16 LE) length(u16 LE) value.
    Bytes Blob() const
    {
        // The map is walked in ascending id order, so equal items give equal blobs. Item 20 with
        // value 2A 00 becomes 14 00 02 00 2A 00.
        Bytes out;
        for (const auto& [id, value] : items) {
            out.insert(out.end(), {std::uint8_t(id), std::uint8_t(id >> 8), std::uint8_t(value.size()),
                                   std::uint8_t(value.size() >> 8)});
            out.insert(out.end(), value.begin(), value.end());
        }
        return out;
    }
    bool Restore(const Bytes& blob)
    {
        // Parsing goes into a separate map, so a truncated blob leaves the running items
        // untouched. On success the whole map is replaced: items absent from the blob are gone,
        // and of a repeated id the last value stays.
        std::map<std::uint16_t, Bytes> restored;
        std::size_t at = 0;
        while (at + 4 <= blob.size()) {
            const std::uint16_t id = std::uint16_t(blob[at] | blob[at + 1] << 8);
            const std::size_t length = std::size_t(blob[at + 2] | blob[at + 3] << 8);
            if (at + 4 + length > blob.size())
                return false;
            restored[id] = Bytes(blob.begin() + long(at + 4), blob.begin() + long(at + 4 + length));
            at += 4 + length;
        }
        // One to three bytes left over cannot form an item head and fail the blob.
        if (at != blob.size())
            return false;
        items = restored;
        return true;
    }

    std::optional<std::vector<FakeDevice::Reply>> Transfer(const Bytes& r)
    {
        if (r.size() == 4 && r[0] == 0x47 && r[1] == 0xB0) {
            if (knobs->refuseDownloads)
                return std::vector<FakeDevice::Reply>{};
            // A snapshot: items changed during the download do not alter the blocks still to be
            // sent.
            blobOut = Blob();
            downloading = true;
            StartTransfer(knobs->downloadFault);
            Bytes start = {0x00};
            start.insert(start.end(), kMux79Transfer.begin(), kMux79Transfer.end());
            // The start reply ends with the blob's size, high byte first, from which the number of
            // blocks follows.
            const auto size = std::uint32_t(blobOut.size());
            start.insert(start.end(), {std::uint8_t(size >> 24), std::uint8_t(size >> 16), std::uint8_t(size >> 8),
                                       std::uint8_t(size)});
            return Send(start);
        }
        if (downloading && r.size() == 6 && Bytes(r.begin() + 2, r.end()) == kMux79Transfer) {
            // The request opens with the block number, high byte first. A 1300-byte blob has
            // blocks 0 to 2 of 600, 600 and 100 bytes; asking for block 3 gives offset 1800, which
            // ends the download and counts it.
            const std::size_t from = std::size_t(r[0] << 8 | r[1]) * kMux79BlobPiece;
            if (from >= blobOut.size()) {
                downloading = false;
                ++knobs->downloads;
                return Send({0x02});
            }
            // The reply does not repeat the block number, so the requester has to remember which
            // block it asked for.
            Bytes piece = {0x00};
            piece.insert(piece.end(), kMux79Transfer.begin(), kMux79Transfer.end());
            piece.insert(piece.end(), blobOut.begin() + long(from),
                         blobOut.begin() + long(std::min(blobOut.size(), from + kMux79BlobPiece)));
            return Send(piece);
        }
        if (r.size() == 8 && r[0] == 0x47 && r[1] == 0xB1) {
            // The announced size is capped at 1 MiB, which bounds the buffer allocated next.
            blobInSize = std::min<std::uint32_t>(std::uint32_t(r[4] << 24 | r[5] << 16 | r[6] << 8 | r[7]), 1u << 20);
            blobIn.assign(blobInSize, 0);
            // Rounds up: 1300 bytes make three blocks, all marked as not yet received.
            stored.assign((blobInSize + kMux79BlobPiece - 1) / kMux79BlobPiece, false);
            asked = 0;
            uploading = true;
            StartTransfer(knobs->uploadFault);
            Bytes want = {0x00, 0x00};
            want.insert(want.end(), kMux79Transfer.begin(), kMux79Transfer.end());
            return Send(want);
        }
        if (uploading && r.size() >= 5 && Bytes(r.begin() + 1, r.begin() + 5) == kMux79Transfer) {
            if (r[0] == 0x02) {
                uploading = false;
                // Counts the upload only if all blocks arrived and the blob parses. The end
                // datagram gets no reply in either case.
                if (std::all_of(stored.begin(), stored.end(), [](bool b) { return b; }) && Restore(blobIn))
                    ++knobs->uploads;
                return std::vector<FakeDevice::Reply>{};
            }
            if (r[0] != 0x01)
                return std::nullopt;
            // Each data datagram is the block the unit asked for last; one it
            // asks for again was lost on the way and is not stored.
            const bool again = fault == Mux79TransferFault::AskAgain && Hit();
            if (!again && asked < stored.size()) {
                // asked is below the block count here, so the offset lies inside the blob and the
                // subtraction below cannot wrap. For 1300 bytes, block 2 starts at 1200 and takes
                // at most 100 bytes, however long the datagram is.
                const std::size_t from = asked * kMux79BlobPiece;
                std::copy_n(r.begin() + 5, std::min(r.size() - 5, blobIn.size() - from), blobIn.begin() + long(from));
                stored[asked] = true;
            }
            if (!again)
                ++asked;
            // After the last block this asks for the number one past it, 3 for a 1300-byte blob,
            // and data sent in answer to that is not stored.
            Bytes want = {std::uint8_t(asked >> 8), std::uint8_t(asked)};
            want.insert(want.end(), kMux79Transfer.begin(), kMux79Transfer.end());
            return Send(want);
        }
        return std::nullopt;
    }

    std::optional<std::vector<FakeDevice::Reply>> Item(const Bytes& r)
    {
        // Answer has checked the length: a read has exactly 5 bytes, a write at least 9, so the
        // length field at bytes 7 and 8 exists below.
        const std::uint16_t id = std::uint16_t(r[3] | r[4] << 8);
        if (r[2] == 0x01 && r.size() == 5) {
            const auto found = items.find(id);
            if (found == items.end())
                return std::nullopt;
            const Bytes& value = found->second;
            Bytes out(r.begin(), r.begin() + 5);
            out.insert(out.end(), {0x01, 0x00, std::uint8_t(value.size()), std::uint8_t(value.size() >> 8)});
            out.insert(out.end(), value.begin(), value.end());
            return Mux79One(out);
        }
        const std::size_t length = std::size_t(r[7] | r[8] << 8);
        // A value shorter than its announced length is not taken; bytes beyond that length are
        // ignored.
        if (r.size() < 9 + length)
            return std::nullopt;
        const Bytes value(r.begin() + 9, r.begin() + 9 + long(length));
        // The NIT items are written only; the others keep their size.
        const auto found = items.find(id);
        // A write to an unknown item or with another size is not kept, yet it gets the same 9-byte
        // echo, so the echo does not prove a change.
        if (id == 7 || id == 8 || (found != items.end() && found->second.size() == length))
            items[id] = value;
        return Mux79One(Bytes(r.begin(), r.begin() + 9));
    }

    // The second datagram counts only when closed by the CRC of all 1536 bytes.
    std::optional<std::vector<FakeDevice::Reply>> RouteWrite(const Bytes& r)
    {
        // 9 head bytes, 536 route bytes and 4 CRC bytes, 549 in all. Other lengths go to the base
        // responder without a CRC check.
        const std::size_t second = 9 + (kMux79RouteBytes - kMux79RouteFirst) + 4;
        if (r.size() != second)
            return base(r);
        // Without the first 1000 bytes the CRC cannot be formed, so the datagram is dropped
        // without a reply, as it is on a wrong CRC.
        if (firstRoutes.size() != kMux79RouteFirst)
            return std::vector<FakeDevice::Reply>{};
        Bytes table = firstRoutes;
        table.insert(table.end(), r.begin() + 9, r.end() - 4);
        const std::uint32_t crc = Crc32Mpeg2(table);
        const Bytes expected = {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8), std::uint8_t(crc)};
        if (Bytes(r.end() - 4, r.end()) != expected)
            return std::vector<FakeDevice::Reply>{};
        ++knobs->routeWrites;
        // The base responder gets the datagram without its CRC.
        return base(Bytes(r.begin(), r.end() - 4));
    }
    // Route bytes of the latest first datagram, without its 9-byte head; empty until one arrives.
    Bytes firstRoutes;

    // 47 09 stores the running items, 47 0A loads them back, 47 0B restores
    // the factory's; each is echoed.
    std::optional<std::vector<FakeDevice::Reply>> Common(const Bytes& r)
    {
        if (r.size() != 2 || r[0] != 0x47)
            return std::nullopt;
        switch (r[1]) {
        case 0x09: saved = items; break;
        // Item writes and uploads not stored with 47 09 beforehand are lost here.
        case 0x0A: items = saved; break;
        case 0x0B: items = factory; break;
        default: return std::nullopt;
        }
        return Mux79One(r);
    }

    std::optional<std::vector<FakeDevice::Reply>> Answer(const Bytes& r)
    {
        // Has to come first: block requests and upload data open with a block number or a status
        // byte, so the 0x47 test below would turn them away.
        if (auto transfer = Transfer(r))
            return transfer;
        if (auto common = Common(r))
            return common;
        if (r.size() < 4 || r[0] != 0x47 || r[1] != kMux79Type)
            return std::nullopt;
        // The first route datagram is known by its length of 1009 bytes. It is remembered for the
        // CRC and also passed to the base at once.
        if (r[2] == 0x05 && r.size() == 9 + kMux79RouteFirst) {
            firstRoutes.assign(r.begin() + 9, r.end());
            return base(r);
        }
        if (r[2] == 0x05 && r.size() > 9)
            return RouteWrite(r);
        if ((r[2] == 0x01 && r.size() == 5) || (r[2] == 0x02 && r.size() >= 9))
            return Item(r);
        return std::nullopt;
    }
};

}  // namespace

Bytes IpMux79Item(std::uint16_t item)
{
    switch (item) {
    case 19: return {0xF4, 0x01};
    case 20: return {0x2A, 0x00};
    case 21: return {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    case 22: return {0};
    default: return Mul12In2OutItem(item);
    }
}

UnitProfile IpMux79Unit(std::shared_ptr<IpMux79Knobs> knobs)
{
    UnitProfile p = Mul12In2OutUnit(kMux79Type, 12);
    auto state = std::make_shared<Mux79State>();
    state->knobs = knobs ? std::move(knobs) : std::make_shared<IpMux79Knobs>();
    // Taken before the new responder is inserted; afterwards front() would be this unit's own
    // responder, which would then call itself.
    state->base = p.responders.front();
    // An empty value means there is no such item; leaving it out makes a read of it return
    // nullopt.
    for (std::uint16_t item = 1; item <= 22; ++item)
        if (Bytes value = IpMux79Item(item); !value.empty())
            state->items[item] = value;
    state->factory = state->items;
    // Stored and factory items start equal, so a load before any store brings back the factory
    // values.
    state->saved = state->items;
    // Asked before the 0x60 unit's own answers.
    p.responders.insert(p.responders.begin(), [state](const Bytes& request) { return state->Answer(request); });
    return p;
}

}  // namespace vek::test
