/*
 * Builds the remultiplexer requests of a card, sends them over UDP and decodes the replies. A
 * RemuxTarget carries the address, the card and what depends on the member: record layout, form of
 * the input commands and tree timeout. Most commands take their bytes from Header and go through
 * one of three paths: Query for short answers, ReadWholeReply where a partial answer must not be
 * used, and Request where the reply's length varies. Program indexes count from 0 in the calls and
 * from 1 in the requests.
 */
#include "devices/ipqam/RemuxCommands.h"

#include "core/DeviceLink.h"
#include "devices/ipqam/CardPagePlugs.h"
#include "devices/ipqam/IpqamMembers.h"

#include <algorithm>
#include <array>

namespace vek {
namespace {

// The buffer sizes limit how much of a reply can be taken in. The timeouts are base values that
// pass through the target's timeout function before use.
constexpr int kProgramListBuffer = 1038;
constexpr int kTransparentBuffer = 32768;
constexpr int kTransparentTimeoutMs = 1000;
constexpr int kRemuxParamsTimeoutMs = 1000;
constexpr int kEchoTimeoutMs = 3000;
constexpr int kPidMapReadTimeoutMs = 1000;
constexpr int kPidMapWriteTimeoutMs = 2000;
constexpr int kNitTimeoutMs = 9000;
constexpr int kNitReplySize = 1024;
constexpr int kIpScramblerBuffer = 1025;
constexpr int kIpScramblerReadTimeoutMs = 2000;
constexpr int kIpScramblerWriteTimeoutMs = 500;
constexpr int kInputListBuffer = 1024;
constexpr int kInputListTimeoutMs = 3000;

u8 Byte(int v) { return static_cast<u8>(v); }

// Takes the member-dependent settings from the type code's row. The timeout function is left as
// RemuxTarget makes it; Of replaces it for targets that come from a card page.
RemuxTarget MemberTarget(const std::string& ip, int port, int typeCode, int card)
{
    const IpqamMember& m = IpqamMemberOf(typeCode);
    RemuxTarget t;
    t.ip = ip;
    t.port = port;
    t.typeCode = typeCode;
    t.card = card;
    t.layout = m.remux.variant == RecordVariant::B ? MuxRecordLayout::B : MuxRecordLayout::A;
    // Only the InputList kind names the output in the commands 0x15, 0x16 and 0x17.
    t.outputInInputCommands = m.remux.kind == RemuxPageKind::InputList;
    t.treeTimeoutMs = m.remux.treeTimeoutMs;
    return t;
}

}  // namespace

RemuxTarget RemuxTarget::Of(const CardContext& context, int card)
{
    RemuxTarget t = MemberTarget(context.GetDeviceIp(), context.GetDevicePort(), context.TypeCode(), card);
    // The lambda owns a copy of the context, so the target may outlive the reference passed in.
    const CardContext copy = context;
    t.timeout = [copy](int ms) { return copy.Timeout(ms); };
    return t;
}

// Type 0x91 with {0x13, 2, 1} gives 47 91 13 02 01. Each int is cut to its low byte, so wider
// values must be split by the caller.
std::vector<std::uint8_t> RemuxCommands::Header(std::initializer_list<int> bytes) const
{
    std::vector<std::uint8_t> h = {0x47, Byte(t_.typeCode)};
    for (int b : bytes)
        h.push_back(Byte(b));
    return h;
}

// Sends the request and returns the reply in the same vector, cut to the bytes received. An empty
// vector means that nothing came or the exchange failed.
std::vector<std::uint8_t> RemuxCommands::Request(std::vector<std::uint8_t> request, int bufferSize,
                                                 int timeoutMs) const
{
    // The request's own length is kept before the vector grows, because only these bytes are sent;
    // the zeros after them are room for the reply. The max keeps a request longer than bufferSize
    // whole.
    const int len = static_cast<int>(request.size());
    request.resize(static_cast<std::size_t>(std::max(bufferSize, len)), 0);
    const int n = UdpRequest(t_.ip, t_.port, request.data(), static_cast<int>(request.size()), len,
                             t_.timeout(timeoutMs));
    request.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return request;
}

bool RemuxCommands::Query(const std::vector<std::uint8_t>& header, std::span<std::uint8_t> out, int timeoutMs) const
{
    return QueryDevice(t_.ip, t_.port, header.data(), static_cast<int>(header.size()), out.data(),
                       static_cast<int>(out.size()), t_.timeout(timeoutMs));
}

// Succeeds only when the number of bytes received equals the size of out, so the caller sizes out
// to exactly the data it needs and uses it only after true.
bool ReadWholeReply(const RemuxTarget& target, const std::vector<std::uint8_t>& header, std::span<std::uint8_t> out,
                    int timeoutMs)
{
    const int want = static_cast<int>(out.size());
    return UdpRequestData(target.ip, target.port, header.data(), static_cast<int>(header.size()), out.data(), want,
                          target.timeout(timeoutMs)) == want;
}

// A record goes back with Modify Prg: a cut reply is no record.
bool RemuxCommands::ReadRecord(const std::vector<std::uint8_t>& header, MuxProgramRecord& record) const
{
    // Decoding into record waits for a whole reply, so a failed read leaves the caller's record
    // unchanged.
    std::array<std::uint8_t, kMuxRecordSize> bytes{};
    if (!ReadWholeReply(t_, header, bytes, t_.treeTimeoutMs))
        return false;
    record = DecodeMuxProgramRecord(bytes, t_.layout);
    return true;
}

// A result of 0 stands both for a channel without programs and for a query that failed.
int RemuxCommands::ReadInputProgramCount(int output, int channel) const
{
    // With the output byte the request is 47 t 16 card output channel, without it 47 t 16 card
    // channel. The byte shifts those after it, so the form must match the member.
    const auto header = t_.outputInInputCommands ? Header({0x16, t_.card, output, channel})
                                                 : Header({0x16, t_.card, channel});
    std::array<std::uint8_t, 1> count{};
    return Query(header, count, t_.treeTimeoutMs) ? count[0] : 0;
}

// For index 0 the last request byte is 1. The output argument has no effect on members whose input
// commands leave it out.
bool RemuxCommands::ReadInputProgram(int output, int channel, int index, MuxProgramRecord& record) const
{
    const auto header = t_.outputInInputCommands ? Header({0x17, t_.card, output, channel, index + 1})
                                                 : Header({0x17, t_.card, channel, index + 1});
    return ReadRecord(header, record);
}

// As with the input count, 0 can also mean that the query failed.
int RemuxCommands::ReadOutputProgramCount(int output) const
{
    std::array<std::uint8_t, 1> count{};
    return Query(Header({0x13, t_.card, output}), count, t_.treeTimeoutMs) ? count[0] : 0;
}

bool RemuxCommands::ReadOutputProgram(int output, int index, MuxProgramRecord& record) const
{
    return ReadRecord(Header({0x14, t_.card, output, index + 1}), record);
}

// A failed request hands the decoder an empty reply.
std::vector<std::uint32_t> RemuxCommands::ReadProgramList(int channel, int index) const
{
    return DecodeProgramListReply(
        Request(Header({0x99, t_.card, channel, index + 1}), kProgramListBuffer, t_.treeTimeoutMs));
}

// The result tells whether the query succeeded; the reply byte itself is not examined.
bool RemuxCommands::SelectProgram(int output, int channel, int index) const
{
    std::array<std::uint8_t, 1> reply{};
    return Query(Header({0x0C, t_.card, output, channel, index + 1}), reply, t_.treeTimeoutMs);
}

// index is the program's place in the output's list, not in the input channel's list that
// SelectProgram takes.
bool RemuxCommands::UnselectProgram(int output, int index) const
{
    std::array<std::uint8_t, 1> reply{};
    return Query(Header({0x0D, t_.card, output, index + 1}), reply, t_.treeTimeoutMs);
}

// The caller gives the base timeout here, unlike the other commands, which use the tree timeout or
// a constant.
bool RemuxCommands::ParseInputChannel(int output, int channel, int timeoutMs) const
{
    const auto header = t_.outputInInputCommands ? Header({0x15, t_.card, output, channel})
                                                 : Header({0x15, t_.card, channel});
    std::array<std::uint8_t, 1> reply{};
    return Query(header, reply, timeoutMs);
}

bool RemuxCommands::ModifyProgram(int output, int index, const MuxProgramRecord& record) const
{
    // A record holding less than the unit listed would go back cut.
    if (record.listedBeyond != 0)
        return false;
    const auto header = Header({0x0E, t_.card, output, index + 1});
    // Encoded with the layout ReadRecord decodes by, so a record has to go back through a target
    // of the same layout as the one it was read with.
    const auto body = EncodeMuxProgramRecord(record, t_.layout);
    std::array<std::uint8_t, 64> reply{};
    return SendWithEchoReply(t_.ip, t_.port, header.data(), static_cast<int>(header.size()), body.data(),
                             static_cast<int>(body.size()), reply.data(), static_cast<int>(reply.size()),
                             t_.timeout(kEchoTimeoutMs));
}

std::optional<OutputParams> RemuxCommands::ReadOutputParams(int output) const
{
    // Set sends the block shown back: only a whole one is shown.
    std::array<std::uint8_t, kOutputParamsSize> block{};
    if (!ReadWholeReply(t_, Header({0x0B, t_.card, output}), block, kRemuxParamsTimeoutMs))
        return std::nullopt;
    return DecodeOutputParams(block);
}

bool RemuxCommands::WriteOutputParams(int output, const OutputParams& params) const
{
    const auto header = Header({0x0F, t_.card, output});
    const auto block = EncodeOutputParams(params);
    std::array<std::uint8_t, 64> reply{};
    return SendWithEchoReply(t_.ip, t_.port, header.data(), static_cast<int>(header.size()), block.data(),
                      static_cast<int>(block.size()), reply.data(), static_cast<int>(reply.size()),
                      t_.timeout(kEchoTimeoutMs));
}

// An empty result means no answer, which keeps a failed read apart from a flag of 0.
std::optional<int> RemuxCommands::ReadPidMapping(int output) const
{
    std::array<std::uint8_t, 1> flag{};
    if (!ReadWholeReply(t_, Header({0x23, t_.card, output}), flag, kPidMapReadTimeoutMs))
        return std::nullopt;
    return flag[0];
}

bool RemuxCommands::WritePidMapping(int output, std::uint8_t flag) const
{
    std::array<std::uint8_t, 1> reply{};
    return Query(Header({0x24, t_.card, output, flag}), reply, kPidMapWriteTimeoutMs);
}

// The reply's length varies with the entries, so this goes through Request with a large buffer and
// not through a fixed-size read.
std::vector<TransparentPid> RemuxCommands::ReadTransparentEntries(int output, int channel) const
{
    return DecodeTransparentReply(
        Request(Header({0x10, t_.card, output, channel}), kTransparentBuffer, kTransparentTimeoutMs));
}

// Each PID goes out high byte first: 0x0123 becomes 01 23. A reply of one byte or more counts as
// success.
bool RemuxCommands::AddTransparentEntry(int output, int channel, TransparentPid e) const
{
    return !Request(Header({0x11, t_.card, output, channel, e.oldPid >> 8, e.oldPid & 0xFF, e.newPid >> 8,
                            e.newPid & 0xFF}),
                    kTransparentBuffer, kTransparentTimeoutMs)
                .empty();
}

// Same request form as AddTransparentEntry under code 0x12; the entry to remove is named by both
// its old and its new PID.
bool RemuxCommands::DeleteTransparentEntry(int output, int channel, TransparentPid e) const
{
    return !Request(Header({0x12, t_.card, output, channel, e.oldPid >> 8, e.oldPid & 0xFF, e.newPid >> 8,
                            e.newPid & 0xFF}),
                    kTransparentBuffer, kTransparentTimeoutMs)
                .empty();
}

// Appends the packets to a four-byte header and runs the exchange on a socket of its own.
bool RemuxCommands::SendNit(int output, std::span<const std::uint8_t> packets) const
{
    // The one request of the family without the type byte.
    std::vector<std::uint8_t> request = {0x47, 0x04, Byte(t_.card), Byte(output)};
    request.insert(request.end(), packets.begin(), packets.end());
    CUdpSocket socket;
    if (!socket.Open(t_.ip, t_.port))
        return false;
    socket.SetTimeout(t_.timeout(kNitTimeoutMs));
    std::array<std::uint8_t, kNitReplySize> reply{};
    // Stays -1 when sending fails, so the final test reports failure without waiting for a reply.
    int n = -1;
    if (socket.Send(request.data(), static_cast<int>(request.size())) > 0)
        n = socket.Recv(reply.data(), static_cast<int>(reply.size()));
    socket.Close();
    // The unit must answer with the request's first two bytes. The length is tested first, because
    // a shorter reply leaves zeros in the buffer.
    return n >= 2 && reply[0] == 0x47 && reply[1] == 0x04;
}

std::optional<std::uint8_t> RemuxCommands::ReadIpScrambler(int output) const
{
    const auto reply = Request(Header({0x2F, t_.card, output}), kIpScramblerBuffer, kIpScramblerReadTimeoutMs);
    // The request is five bytes long and the flag is read at index 5, so a reply needs at least
    // six bytes to hold it.
    if (reply.size() <= 5)
        return std::nullopt;
    return reply[5];
}

bool RemuxCommands::WriteIpScrambler(int output, std::uint8_t flag) const
{
    return !Request(Header({0x2E, t_.card, output, flag}), kIpScramblerBuffer, kIpScramblerWriteTimeoutMs).empty();
}

// The count is also at index 5. Unlike the program counts, a missing answer stays distinct from a
// count of 0.
std::optional<int> RemuxCommands::ReadInputListCount(int output) const
{
    const auto reply = Request(Header({0x2B, t_.card, output}), kInputListBuffer, kInputListTimeoutMs);
    return reply.size() > 5 ? std::optional<int>(reply[5]) : std::nullopt;
}

// Defines two free functions per type code for callers without a CardContext. The code picks the
// member's row, and with it the record layout and tree timeout.
#define VEK_OUTPUT_PROGRAM_READERS(Prefix, code)                                                          \
    int Prefix##ReadOutputProgramCount(const std::string& ip, int port, int card, int output)             \
    {                                                                                                     \
        return RemuxCommands(MemberTarget(ip, port, code, card)).ReadOutputProgramCount(output);          \
    }                                                                                                     \
    bool Prefix##ReadOutputProgram(const std::string& ip, int port, MuxProgramRecord& record, int card,   \
                                   int output, int index)                                                 \
    {                                                                                                     \
        return RemuxCommands(MemberTarget(ip, port, code, card)).ReadOutputProgram(output, index, record); \
    }
// This line defines D91ReadOutputProgramCount and D91ReadOutputProgram; the lines after it do the
// same for their codes.
VEK_OUTPUT_PROGRAM_READERS(D91, 0x91)
VEK_OUTPUT_PROGRAM_READERS(D4A, 0x4A)
VEK_OUTPUT_PROGRAM_READERS(D4D, 0x4D)
VEK_OUTPUT_PROGRAM_READERS(D4F, 0x4F)
#undef VEK_OUTPUT_PROGRAM_READERS

}  // namespace vek
