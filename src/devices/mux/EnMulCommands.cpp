/*
 * Asks a unit for its program switches, PID pass lists, automatic flags, NIT and program changes,
 * and turns the replies into results. The requests sent here pass through AskEnMul, which returns
 * whatever arrived or an empty vector. Writes go on through EnMulWriteAnswered, which counts only
 * a reply that repeats the start of the request. EnMulPidPassExchange sends nothing: it describes
 * the same list for a frame's binding. Nothing is kept between calls; the unit's address comes
 * with each one.
 */
#include "devices/mux/EnMulCommands.h"

#include "core/DeviceLink.h"
#include "core/ProgramListCodecs.h"
#include "frames/SideValues.h"
#include "frames/UnitAddress.h"
#include "widgets/ListFill.h"

#include <algorithm>

namespace vek {

namespace {

constexpr std::size_t kEnMulReplyRoom = 2048;
constexpr std::size_t kEnMulProgramRequestBytes = 1024;
// Header bytes in front of the TLV, filled in by ProgramChangeRequest.
constexpr std::size_t kEnMulTlvAt = 8;
constexpr std::size_t kEnMulTlvTail = 4;  // FF bytes behind the TLV
constexpr std::size_t kEnMulNitTail = 7;      // zero bytes behind the packets

// The reply to request; empty when none came.
std::vector<std::uint8_t> AskEnMul(const UnitAddress& unit, std::span<const std::uint8_t> request, int timeoutMs)
{
    // The buffer is filled at full size and then cut to the bytes received. Zero or a negative
    // count leaves it empty, so callers need to check only the size.
    std::vector<std::uint8_t> reply(kEnMulReplyRoom, 0);
    const int n = UdpRequestBuf(unit.GetIp(), unit.GetPort(), request.data(), static_cast<int>(request.size()),
                                reply.data(), static_cast<int>(reply.size()), timeoutMs);
    reply.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return reply;
}

// Whether the unit answered a write: its reply echoes the request's first
// echo bytes. Any other datagram (a late reply to another request) is no answer.
bool EnMulWriteAnswered(const UnitAddress& unit, std::span<const std::uint8_t> request, std::size_t echo,
                        int timeoutMs)
{
    // With an echo of 3, a request 47 t 02 is confirmed by any reply that starts with the same
    // three bytes; what follows them is not looked at. Both sizes are tested before the comparison
    // so that it cannot run past either end.
    const std::vector<std::uint8_t> reply = AskEnMul(unit, request, timeoutMs);
    return echo <= request.size() && reply.size() >= echo &&
           std::equal(request.begin(), request.begin() + static_cast<std::ptrdiff_t>(echo), reply.begin());
}

}  // namespace

std::optional<ProgramOnOff> ReadProgramOnOff(const UnitAddress& unit, std::uint8_t type, int timeoutMs)
{
    // A lost reply reaches the decoder as an empty vector.
    return DecodeProgramOnOffReply(AskEnMul(unit, ProgramOnOffReadRequest(type), timeoutMs), type);
}

bool WriteProgramOnOff(const UnitAddress& unit, std::uint8_t type, const ProgramOnOff& onOff, int timeoutMs)
{
    constexpr std::size_t kOnOffWriteEcho = 3;  // 47 t 02
    return EnMulWriteAnswered(unit, ProgramOnOffWriteRequest(type, onOff), kOnOffWriteEcho, timeoutMs);
}

// Switches one program by reading the whole table, changing one entry and writing the whole table
// back. The entry is checked before anything is sent, and a failed read stops the change, since a
// write would then overwrite the other programs with unknown values.
OnOffChange ChangeProgramOnOff(const UnitAddress& unit, std::uint8_t type, int channel, int index,
                               std::uint8_t value)
{
    const std::optional<std::size_t> entry = OnOffEntry(channel, index);
    if (!entry)
        return OnOffChange::NoSuchProgram;
    std::optional<ProgramOnOff> onOff = ReadProgramOnOff(unit, type);
    if (!onOff)
        return OnOffChange::NotRead;
    onOff->table[*entry] = value;
    return WriteProgramOnOff(unit, type, *onOff) ? OnOffChange::Written : OnOffChange::NotWritten;
}

// Item positions count from the count byte: item 2, counted from zero, starts at 1 + 2 * 4 = 9.
// The commands match the direct write below, so a change to the format concerns both.
ListExchange EnMulPidPassExchange(std::uint8_t type)
{
    return {.getRequest = {0x47, type, 0x13},
            .setHeader = {0x47, type, 0x12},
            .layout = {.count = {.offset = 0, .width = 1}, .firstItem = 1, .stride = 4, .maxItems = kMaxPidPassItems},
            .firstChannel = 1,
            .lastChannel = kOnOffChannels,
            .port = BlockExchange::Port::Frame,
            .replyData = 1024,
            .getTimeoutMs = kEnMulPidPassTimeoutMs,
            .setTimeoutMs = kEnMulPidPassTimeoutMs};
}

bool WriteEnMulPidPassList(const UnitAddress& unit, int channel, const PidPassList& list, std::uint8_t type,
                           int timeoutMs)
{
    // Must come before the casts: channel and count each go into one byte, and a negative count
    // would become a huge size below.
    if (channel < 1 || channel > kOnOffChannels || list.count < 0 || list.count > kMaxPidPassItems)
        return false;
    std::vector<std::uint8_t> request = {0x47, type, 0x12, static_cast<std::uint8_t>(channel),
                                         static_cast<std::uint8_t>(list.count)};
    // Four bytes an item: a list of 3 gives 12 bytes and a request of 17. An empty list is valid
    // and sends the header with a count of 0.
    std::vector<std::uint8_t> items(static_cast<std::size_t>(list.count) * 4);
    if (PackPidPassList4(items, list) < 0)
        return false;
    request.insert(request.end(), items.begin(), items.end());
    constexpr std::size_t kPidPassWriteEcho = 5;  // 47 t 12 c n, as the list binding takes it
    return EnMulWriteAnswered(unit, request, kPidPassWriteEcho, timeoutMs);
}

std::optional<std::vector<std::uint8_t>> ReadAutoFlags(const UnitAddress& unit, std::uint8_t type,
                                                       std::span<QCheckBox* const> boxes, int timeoutMs)
{
    const std::vector<std::uint8_t> request = {0x47, type, 0x15};
    const std::vector<std::uint8_t> reply = AskEnMul(unit, request, timeoutMs);
    // A lost reply shows the flags unknown: neither the boxes' first look nor
    // another unit's flags stand for this unit's.
    if (reply.size() < request.size() + boxes.size() || !std::equal(request.begin(), request.end(), reply.begin())) {
        for (QCheckBox* box : boxes)
            ShowValue(box, std::nullopt);
        return std::nullopt;
    }
    // The flags follow the three echoed bytes, one for each box in the order of boxes. Four boxes
    // therefore need a reply of at least seven bytes; anything beyond is ignored.
    const auto first = reply.begin() + static_cast<std::ptrdiff_t>(request.size());
    std::vector<std::uint8_t> flags(first, first + static_cast<std::ptrdiff_t>(boxes.size()));
    // Only the value 1 shows as checked, but the caller gets the bytes as they came, other values
    // included.
    for (std::size_t i = 0; i < boxes.size(); ++i)
        ShowValue(boxes[i], flags[i] == 1);
    return flags;
}

bool SendEnMulNit(const UnitAddress& unit, std::span<const std::uint8_t> packets)
{
    std::vector<std::uint8_t> request = {0x47, 0x04};
    request.insert(request.end(), packets.begin(), packets.end());
    request.insert(request.end(), kEnMulNitTail, 0);
    constexpr std::size_t kNitEcho = 2;  // 47 04
    return EnMulWriteAnswered(unit, request, kNitEcho, kEnMulNitTimeoutMs);
}

// The buffer starts full of FF, so the tail behind the TLV needs no writing: the final resize just
// keeps four of those bytes. The packer is offered 1024 - 8 - 4 = 1012 bytes, which reserves that
// tail, and a record that does not fit gives an empty request.
std::vector<std::uint8_t> ProgramChangeRequest(std::uint8_t type, const ProgramRecord& record)
{
    std::vector<std::uint8_t> request(kEnMulProgramRequestBytes, 0xFF);
    const int length = PackProgramTlv(
        record, std::span<std::uint8_t>(request).subspan(kEnMulTlvAt, kEnMulProgramRequestBytes - kEnMulTlvAt - kEnMulTlvTail));
    if (length < 0)
        return {};
    // Counts bytes 6 and 7 as well as the TLV, but not the tail. A TLV of 300 bytes gives 302,
    // sent high byte first as 01 2E, in a request of 312 bytes.
    const auto field = static_cast<std::uint16_t>(length + 2);
    request[0] = 0x47;
    request[1] = type;
    request[2] = 0x07;
    request[3] = static_cast<std::uint8_t>(record.channel);
    request[4] = static_cast<std::uint8_t>(field >> 8);
    request[5] = static_cast<std::uint8_t>(field & 0xFF);
    request[6] = 0x00;
    // Programs count from 1 on the wire and from 0 in the record.
    request[7] = static_cast<std::uint8_t>(record.index + 1);
    request.resize(kEnMulTlvAt + static_cast<std::size_t>(length) + kEnMulTlvTail);
    return request;
}

ProgramChangeSent SendProgramChange(const UnitAddress& unit, std::uint8_t type, const ProgramRecord& record,
                                    int timeoutMs)
{
    const std::vector<std::uint8_t> request = ProgramChangeRequest(type, record);
    // Nothing is sent for a record that does not fit, and the caller can tell this from a unit
    // that stayed silent.
    if (request.empty())
        return ProgramChangeSent::DoesNotFit;
    constexpr std::size_t kProgramChangeEcho = 3;  // 47 t 07
    return EnMulWriteAnswered(unit, request, kProgramChangeEcho, timeoutMs)
               ? ProgramChangeSent::Taken
               : ProgramChangeSent::NotAnswered;
}

}  // namespace vek
