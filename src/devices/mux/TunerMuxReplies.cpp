/*
 * Builds the multiplexer's requests and decodes its replies; only ReadTunerMuxRoutedList exchanges
 * datagrams with the unit, the other functions work on bytes handed to them. Monitor and PID
 * filter replies are checked for length and for the echoed request before a field is read. Both
 * ways to a routed list end in ParseJoinedTunerMuxList, so an incomplete list is treated alike.
 * Builders whose data may not fit return an empty vector, which a caller has to test for before
 * sending.
 */
#include "devices/mux/TunerMuxReplies.h"

#include "core/ProgramListCodecs.h"

#include <algorithm>
#include <array>

namespace vek {

namespace {

constexpr std::size_t kTunerMuxListCapacity = 65536;

// Compares the leading bytes only: a longer reply passes, so callers check the length of what
// follows themselves. The size test keeps the index inside the reply.
bool TunerMuxEchoes(ReplyBytes reply, std::initializer_list<std::uint8_t> head)
{
    if (reply.size() < head.size())
        return false;
    std::size_t i = 0;
    for (std::uint8_t b : head)
        if (reply[i++] != b)
            return false;
    return true;
}

// The count is zeroed before the test, so an incomplete list leaves an empty table and not the
// former programs.
bool ParseJoinedTunerMuxList(const std::vector<std::uint8_t>& joined, bool complete, ProgramTable& table)
{
    table.programCount = 0;
    if (!complete)
        return false;
    // The parser wants a place for the CA systems too; they are dropped on return.
    CaSystemList unusedCa{};
    ParseProgramList9(joined, table, unusedCa);
    return true;
}

}  // namespace

BlockExchange TunerMuxParamExchange()
{
    return {.getRequest = {0x47, kTunerMuxType, 0x01},
            .setHeader = {0x47, kTunerMuxType, 0x02},
            .blockSize = kTunerBlockSize,
            .getPort = BlockExchange::Port::Frame,
            .setPort = BlockExchange::Port::SelectedUnit,
            .getTimeoutMs = 1000,
            .setTimeoutMs = 3000};
}

BlockExchange TunerMuxOutputExchange(int output)
{
    return {.getRequest = {0x47, kTunerMuxType, 0x0A, std::uint8_t(output)},
            .setHeader = {0x47, kTunerMuxType, 0x0B, std::uint8_t(output)},
            .blockSize = kTunerMuxOutputRecordSize,
            .getPort = BlockExchange::Port::Frame,
            .setPort = BlockExchange::Port::Frame,
            .getTimeoutMs = 9000,
            .setTimeoutMs = 9000,
            .setReply = BlockExchange::SetReply::None};
}

bool RoutedTo(const ProgramRecord& record, int output)
{
    // The range test must come first, as output 0 would shift by -1, which is undefined. Output 2
    // tests bit value 2, so a selection of 3 goes to both outputs.
    return output >= 1 && output <= kTunerMuxOutputs && (record.outputSelection & (1 << (output - 1))) != 0;
}

bool ParseTunerMuxRoutedList(const std::vector<ReplyBytes>& datagrams, ProgramTable& table)
{
    MultiDatagramJoin join(kTunerMuxRoutedLayout, kTunerMuxListCapacity);
    // Stops at the first step that asks for no more, be it completion or refusal; Complete() then
    // tells the two apart. Running out of datagrams also leaves the join incomplete.
    for (ReplyBytes datagram : datagrams)
        if (join.Offer(datagram) != MultiDatagramJoin::Step::NeedMore)
            break;
    return ParseJoinedTunerMuxList(join.Joined(), join.Complete(), table);
}

std::vector<std::uint8_t> TunerMuxRouteRequest(int input, int index, int output, bool select)
{
    // index counts from 0 here and from 1 on the wire: index 4 goes out as 5. One byte has room
    // for indexes up to 254.
    return {0x47, kTunerMuxType, std::uint8_t(select ? 0x05 : 0x06), std::uint8_t(input), std::uint8_t(index + 1),
            std::uint8_t(output)};
}

std::vector<std::uint8_t> TunerMuxEditRequest(const ProgramRecord& record, int output)
{
    std::array<std::uint8_t, ProgramTlv::kMaxSize> tlv{};
    const int length = PackProgramTlvCa2(record, tlv);
    // The length travels in two bytes, which sets the upper limit; zero or less means there is no
    // TLV to send.
    if (length <= 0 || length > 0xFFFF)
        return {};
    // The length goes high byte first, unlike in the NIT datagram: 300 would be 01 2C.
    std::vector<std::uint8_t> out = {0x47,
                                     kTunerMuxType,
                                     0x07,
                                     std::uint8_t(record.channel),
                                     std::uint8_t(output),
                                     std::uint8_t(length >> 8),
                                     std::uint8_t(length),
                                     0x01,
                                     std::uint8_t(std::uint8_t(record.index) + 1)};
    out.insert(out.end(), tlv.begin(), tlv.begin() + length);
    return out;
}

std::optional<TwoOutputSample> ParseTunerMuxMonitor(ReplyBytes reply)
{
    // 13 bytes are the 3 of the echo, two rates of 4 and two counts of 1.
    if (reply.size() < 13 || !TunerMuxEchoes(reply, {0x47, kTunerMuxType, 0x10}))
        return std::nullopt;
    ByteReader r(reply.subspan(3));
    TwoOutputSample sample;
    // Rates beyond what an int holds are no rate a unit sends: cut, not wrapped.
    sample.rateA = int(std::min<std::uint32_t>(r.u32le(), 0x7FFFFFFF));
    sample.rateB = int(std::min<std::uint32_t>(r.u32le(), 0x7FFFFFFF));
    sample.programsA = r.u8();
    sample.programsB = r.u8();
    return sample;
}

bool TunerMuxInputLocked(const TunerBlock& block, int input)
{
    // The range test guards the array index: input 1 reads element 0, input 8 element 7.
    return input >= 1 && input <= kTunerMuxInputs && block.reserved96[std::size_t(input - 1)] == 1;
}

std::optional<ReplyBytes> TunerMuxPidFilterTable(ReplyBytes reply, int output)
{
    if (reply.size() < 7 || !TunerMuxEchoes(reply, {0x47, kTunerMuxType, 0x11, 0x00, std::uint8_t(output)}))
        return std::nullopt;
    // The result is a view into reply, not a copy, so it must not outlive the bytes behind it.
    return reply.subspan(5);
}

std::vector<std::uint8_t> TunerMuxPidFilterWrite(int output, std::span<const std::uint8_t> table)
{
    // Behind the 5-byte head 1024 - 5 = 1019 bytes are left for the table.
    if (table.size() > kTunerMuxPidFilterDatagram - 5)
        return {};
    std::vector<std::uint8_t> out(kTunerMuxPidFilterDatagram, 0);
    const std::uint8_t head[5] = {0x47, kTunerMuxType, 0x11, 0x01, std::uint8_t(output)};
    std::copy(std::begin(head), std::end(head), out.begin());
    std::copy(table.begin(), table.end(), out.begin() + 5);
    return out;
}

bool IsTunerMuxPidFilterWriteEcho(ReplyBytes reply, int output)
{
    // The fourth byte, 01, sets this echo apart from that of a table read, which has 00 there.
    return TunerMuxEchoes(reply, {0x47, kTunerMuxType, 0x11, 0x01, std::uint8_t(output)});
}

std::vector<std::uint8_t> TunerMuxNitDatagram(int output, std::span<const std::uint8_t> packets)
{
    if (packets.size() > 0xFFFF)
        return {};
    // The length goes low byte first: 1316 bytes (0x0524) are sent as 24 05.
    std::vector<std::uint8_t> out = {0x47, kTunerMuxType, 0x04, std::uint8_t(output), std::uint8_t(packets.size()),
                                     std::uint8_t(packets.size() >> 8)};
    out.insert(out.end(), packets.begin(), packets.end());
    return out;
}

bool ReadTunerMuxRoutedList(const std::string& ip, int port, int input, int output, int timeoutMs,
                            ProgramTable& table)
{
    // Emptied before the exchange, because the return without a reply never reaches the parser
    // that would zero the count.
    table.programCount = 0;
    const std::optional<MultiDatagramReply> reply =
        ReadMultiDatagram(ip, port, {0x47, kTunerMuxType, 0x09, std::uint8_t(input), std::uint8_t(output)},
                          kTunerMuxRoutedLayout, kTunerMuxListCapacity, timeoutMs);
    if (!reply)
        return false;
    return ParseJoinedTunerMuxList(reply->bytes, reply->complete, table);
}

}  // namespace vek
