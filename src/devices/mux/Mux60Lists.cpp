/*
 * Joins, parses and builds the datagrams for program lists and route tables of the two-output
 * multiplexers. The byte work sits in functions without sockets, and the exchange functions near
 * the end wrap them. To change a route, a caller needs the whole table as ReadRouteTable gives it:
 * SetRouteByte alters one byte of it and WriteRouteTable sends all of it back. Failure shows as
 * false, nullopt or an empty vector, and a list that could not be read leaves its table with count
 * 0.
 */
#include "devices/mux/Mux60Lists.h"

#include "core/DeviceLink.h"
#include "core/MultiDatagram.h"
#include "core/ProgramListCodecs.h"

#include <algorithm>
#include <array>

namespace vek {

namespace {

constexpr std::uint8_t kRouteWriteConstants[4] = {0x00, 0x64, 0x01, 0x02};

void ClearProgramTable(ProgramTable& table)
{
    table.programCount = 0;
}

// Parsed aside and copied whole: a list that breaks off keeps no half.
bool ParseJoinedTwoOutputList(const MultiDatagramJoin& join, ProgramTable& table)
{
    ClearProgramTable(table);
    if (!join.Complete())
        return false;
    CaSystemList unusedCa{};
    ParseProgramList(join.Joined(), table, unusedCa);
    return true;
}

}  // namespace

RouteTableJoin::Step RouteTableJoin::Offer(ReplyBytes datagram)
{
    if (step_ != Step::NeedMore)
        return step_;
    constexpr int kMostDatagrams = 4;  // each part twice
    // The limit ends a read loop fed by repeats: four datagrams may be offered, the fifth is
    // refused.
    if (datagram.size() <= kRouteHeadBytes || ++offered_ > kMostDatagrams)
        return step_ = Step::Refused;
    const ReplyBytes bytes = datagram.subspan(kRouteHeadBytes);
    // Size alone decides the place: a datagram of 1009 bytes has 1000 after its head and is the
    // first part, while one of 545 bytes gives a rest of 536.
    std::optional<std::vector<std::uint8_t>>& part = bytes.size() == kRouteWriteFirstBytes ? first_ : rest_;
    if (part) {
        const bool repeat = std::equal(part->begin(), part->end(), bytes.begin(), bytes.end());
        // An exact repeat returns NeedMore with nothing changed; differing bytes fail the whole
        // join.
        return repeat ? step_ : step_ = Step::Refused;
    }
    part.emplace(bytes.begin(), bytes.end());
    // The capacity counts table bytes without heads: with 2048, a rest of 1048 bytes still fits
    // and one of 1049 is refused.
    if (first_ && rest_)
        step_ = first_->size() + rest_->size() > capacity_ ? Step::Refused : Step::Complete;
    return step_;
}

std::optional<std::vector<std::uint8_t>> RouteTableJoin::Table() const
{
    if (step_ != Step::Complete)
        return std::nullopt;
    std::vector<std::uint8_t> table = *first_;
    table.insert(table.end(), rest_->begin(), rest_->end());
    return table;
}

std::optional<std::vector<std::uint8_t>> JoinRouteTable(ReplyBytes first, ReplyBytes second, std::size_t capacity)
{
    RouteTableJoin join(capacity);
    // The results of Offer need no check, since Table gives nothing unless the join ended
    // Complete.
    join.Offer(first);
    join.Offer(second);
    return join.Table();
}

bool SetRouteByte(std::vector<std::uint8_t>& table, int input, int index, ProgramRoute route, int inputs)
{
    if (input < 1 || input > inputs || index < 0 || index >= int(kRouteRowBytes))
        return false;
    // Input 2 with index 5 lands on 1 * 128 + 5 = 133.
    const std::size_t at = std::size_t(input - 1) * kRouteRowBytes + std::size_t(index);
    if (table.size() <= kRouteWriteFirstBytes || at >= table.size())
        return false;
    table[at] = std::uint8_t(route);
    return true;
}

std::vector<std::vector<std::uint8_t>> RouteTableDatagrams(std::uint8_t type, const std::vector<std::uint8_t>& table)
{
    if (table.size() <= kRouteWriteFirstBytes || table.size() > 0xFFFF)
        return {};
    // Both heads carry the length of the whole table, not of their own part: 1536 bytes give 06 00
    // in each, though the second datagram brings only 536.
    const std::vector<std::uint8_t> head = {0x47,
                                            type,
                                            0x05,
                                            std::uint8_t(table.size() >> 8),
                                            std::uint8_t(table.size()),
                                            kRouteWriteConstants[0],
                                            kRouteWriteConstants[1],
                                            kRouteWriteConstants[2],
                                            kRouteWriteConstants[3]};
    std::vector<std::vector<std::uint8_t>> out(2, head);
    out[0].insert(out[0].end(), table.begin(), table.begin() + long(kRouteWriteFirstBytes));
    out[1].insert(out[1].end(), table.begin() + long(kRouteWriteFirstBytes), table.end());
    return out;
}

std::vector<std::uint8_t> ProgramEditRequest(std::uint8_t type, const ProgramRecord& record, ProgramTlvPacker pack)
{
    std::array<std::uint8_t, ProgramTlv::kMaxSize> tlv{};
    const int length = (pack ? pack : &PackProgramTlvCa)(record, tlv);
    if (length <= 0 || length + 2 > 0xFFFF)
        return {};
    // The length also counts the zero byte and the index byte before the TLV: a TLV of 300 bytes
    // gives 302, sent as 01 2E.
    const int counted = length + 2;
    std::vector<std::uint8_t> out = {0x47,
                                     type,
                                     0x07,
                                     std::uint8_t(record.channel),
                                     std::uint8_t(counted >> 8),
                                     std::uint8_t(counted),
                                     0x00,
                                     std::uint8_t(std::uint8_t(record.index) + 1)};
    out.insert(out.end(), tlv.begin(), tlv.begin() + length);
    return out;
}

bool ParseTwoOutputProgramList(const std::vector<ReplyBytes>& datagrams, ProgramTable& table)
{
    MultiDatagramJoin join(MultiDatagramLayout{}, kProgramListCapacity);
    for (ReplyBytes datagram : datagrams)
        if (join.Offer(datagram) != MultiDatagramJoin::Step::NeedMore)
            break;
    return ParseJoinedTwoOutputList(join, table);
}

bool ReadTwoOutputProgramList(const std::string& ip, int port, const std::vector<std::uint8_t>& request,
                              int timeoutMs, ProgramTable& table)
{
    // Cleared before the exchange, so a timeout cannot leave the previous list looking current.
    ClearProgramTable(table);
    const std::optional<MultiDatagramReply> reply =
        ReadMultiDatagram(ip, port, request, MultiDatagramLayout{}, kProgramListCapacity, timeoutMs);
    if (!reply || !reply->complete)
        return false;
    CaSystemList unusedCa{};
    ParseProgramList(reply->bytes, table, unusedCa);
    return true;
}

std::optional<std::vector<std::uint8_t>> ReadRouteTable(const std::string& ip, int port, std::uint8_t type,
                                                        int timeoutMs)
{
    const std::uint8_t request[5] = {0x47, type, 0x04, 0x00, 0x00};
    CUdpSocket socket;
    if (!socket.Open(ip, port))
        return std::nullopt;
    socket.SetTimeout(timeoutMs);
    if (socket.Send(request, int(sizeof request)) != int(sizeof request))
        return std::nullopt;
    // Read until both parts came; a repeat of one leaves the wait for the other.
    std::vector<std::uint8_t> buffer(kRouteTableCapacity);
    RouteTableJoin join;
    RouteTableJoin::Step step = RouteTableJoin::Step::NeedMore;
    while (step == RouteTableJoin::Step::NeedMore) {
        const int n = socket.Recv(buffer.data(), int(buffer.size()));
        // Only a negative result ends the read here; an empty datagram goes to Offer, which
        // refuses it as too short.
        if (n < 0)
            return std::nullopt;
        step = join.Offer(ReplyBytes(buffer.data(), std::size_t(n)));
    }
    return join.Table();
}

bool WriteRouteTable(const std::string& ip, int port, std::uint8_t type, const std::vector<std::uint8_t>& table)
{
    // A table of unusable size becomes an empty datagram list, which SendRouteDatagrams answers
    // with false before opening a socket.
    return SendRouteDatagrams(ip, port, RouteTableDatagrams(type, table));
}

bool SendRouteDatagrams(const std::string& ip, int port, const std::vector<std::vector<std::uint8_t>>& datagrams)
{
    CUdpSocket socket;
    if (datagrams.empty() || !socket.Open(ip, port))
        return false;
    // A failed send stops the rest, but datagrams already sent are not taken back; true means
    // sent, not accepted.
    for (const std::vector<std::uint8_t>& d : datagrams)
        if (socket.Send(d.data(), int(d.size())) != int(d.size()))
            return false;
    return true;
}

}  // namespace vek
