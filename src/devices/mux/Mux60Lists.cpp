#include "devices/mux/Mux60Lists.h"

#include "core/DeviceLink.h"
#include "core/MultiDatagram.h"
#include "core/ProgramListCodecs.h"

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

std::optional<std::vector<std::uint8_t>> JoinRouteTable(ReplyBytes first, ReplyBytes second, std::size_t capacity)
{
    if (first.size() <= kRouteHeadBytes || second.size() <= kRouteHeadBytes)
        return std::nullopt;
    const std::size_t length = (first.size() - kRouteHeadBytes) + (second.size() - kRouteHeadBytes);
    if (length > capacity)
        return std::nullopt;
    std::vector<std::uint8_t> table(first.begin() + long(kRouteHeadBytes), first.end());
    table.insert(table.end(), second.begin() + long(kRouteHeadBytes), second.end());
    return table;
}

bool SetRouteByte(std::vector<std::uint8_t>& table, int input, int index, ProgramRoute route, int inputs)
{
    if (input < 1 || input > inputs || index < 0 || index >= int(kRouteRowBytes))
        return false;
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
    std::vector<std::uint8_t> first(kRouteTableCapacity);
    const int n1 = socket.Recv(first.data(), int(first.size()));
    if (n1 < 0)
        return std::nullopt;
    std::vector<std::uint8_t> second(kRouteTableCapacity);
    const int n2 = socket.Recv(second.data(), int(second.size()));
    if (n2 < 0)
        return std::nullopt;
    return JoinRouteTable(ReplyBytes(first.data(), std::size_t(n1)), ReplyBytes(second.data(), std::size_t(n2)));
}

bool WriteRouteTable(const std::string& ip, int port, std::uint8_t type, const std::vector<std::uint8_t>& table)
{
    return SendRouteDatagrams(ip, port, RouteTableDatagrams(type, table));
}

bool SendRouteDatagrams(const std::string& ip, int port, const std::vector<std::vector<std::uint8_t>>& datagrams)
{
    CUdpSocket socket;
    if (datagrams.empty() || !socket.Open(ip, port))
        return false;
    for (const std::vector<std::uint8_t>& d : datagrams)
        if (socket.Send(d.data(), int(d.size())) != int(d.size()))
            return false;
    return true;
}

}  // namespace vek
