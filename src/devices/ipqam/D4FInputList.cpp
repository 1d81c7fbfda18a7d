/*
 * Carries out the input-list commands of one output: reading, adding, changing and deleting
 * entries, their status, the input selection and the output rate. Most functions build a header
 * with RemuxCommands, append an encoded body where one is needed, and decode what lies behind the
 * reply's echo. That echo is 5 bytes long, or 6 where the request names an entry index.
 * D4FReadOutputRate works on a socket of its own and needs an address rather than a RemuxTarget.
 */
#include "devices/ipqam/D4FInputList.h"

#include "core/DeviceLink.h"

#include <algorithm>

namespace vek {
namespace {

constexpr int kListBuffer = 1024;
constexpr int kListTimeoutMs = 3000;
constexpr int kListStatusBuffer = 1052;
constexpr int kListStatusTimeoutMs = 2000;
constexpr std::size_t kStatusRecordSize = 28;
constexpr int kSelectBuffer = 1540;
constexpr int kSelectReadTimeoutMs = 30000;
constexpr int kSelectWriteTimeoutMs = 500;
constexpr int kRateReplyBuffer = 1024;
constexpr std::size_t kRateOffset = 13;

// The result is a view into reply, which has to stay alive while it is used. A reply no longer
// than its header gives an empty view.
ReplyBytes Behind(const std::vector<std::uint8_t>& reply, std::size_t header)
{
    return reply.size() > header ? ReplyBytes(reply).subspan(header) : ReplyBytes{};
}

void Append(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

std::optional<InputListEntry> DecodeInputListEntry(ReplyBytes payload)
{
    ByteReader r(payload);
    InputListEntry e;
    e.address = r.u32be();
    e.port = r.u32be();
    e.multicast = r.u8();
    // One check covers all three reads: fewer than 4 + 4 + 1 = 9 bytes give no entry.
    if (!r.ok())
        return std::nullopt;
    return e;
}

std::array<std::uint8_t, kInputListEntrySize> EncodeInputListEntry(const InputListEntry& entry)
{
    std::array<std::uint8_t, kInputListEntrySize> out{};
    ByteWriter w(out);
    // Address and port have to stay the first 8 bytes, since D4FModifyInputListEntry sends just
    // these to name the old entry.
    w.u32be(entry.address);
    w.u32be(entry.port);
    w.u8(entry.multicast);
    return out;
}

std::optional<std::vector<std::uint8_t>> DecodeInputSelect(ReplyBytes block)
{
    ByteReader r(block);
    const std::uint32_t count = r.u32be();
    // A count beyond the block's flags is no selection it carries: taken as
    // its first 512, it would go back counting 512.
    if (!r.ok() || count > kInputSelectMaxInputs || r.remaining() < count)
        return std::nullopt;
    // A count of 3 takes the next three bytes, one per input, and ignores the rest of the block; a
    // count of 0 gives an empty selection, which differs from nothing.
    const std::size_t n = count;
    std::vector<std::uint8_t> flags(n);
    for (std::size_t i = 0; i < n; ++i)
        flags[i] = r.u8();
    return flags;
}

std::array<std::uint8_t, kInputSelectBlockSize> EncodeInputSelect(const std::vector<std::uint8_t>& flags)
{
    std::array<std::uint8_t, kInputSelectBlockSize> out{};
    // The count is cut together with the flags, so the two agree. The block keeps its fixed size,
    // and bytes behind the last flag stay 0.
    const std::size_t n = std::min(flags.size(), kInputSelectMaxInputs);
    ByteWriter w(out);
    w.u32be(static_cast<std::uint32_t>(n));
    for (std::size_t i = 0; i < n; ++i)
        w.u8(flags[i]);
    return out;
}

std::optional<std::uint32_t> DecodeOutputRate(ReplyBytes reply)
{
    ByteReader r(reply);
    // Counted from the start of the reply, echo included, unlike the other decoders: the rate
    // takes bytes 13 to 16.
    r.seek(kRateOffset);
    const std::uint32_t rate = r.u32be();
    if (!r.ok())
        return std::nullopt;
    return rate;
}

std::optional<int> D4FReadInputListCount(const RemuxTarget& t, int output)
{
    return RemuxCommands(t).ReadInputListCount(output);
}

std::optional<InputListEntry> D4FReadInputListEntry(const RemuxTarget& t, int output, int idx)
{
    const RemuxCommands cmd(t);
    const auto reply = cmd.Request(cmd.Header({0x2A, t.card, output, idx}), kListBuffer, kListTimeoutMs);
    return DecodeInputListEntry(Behind(reply, 6));
}

bool D4FAddInputListEntry(const RemuxTarget& t, int output, const InputListEntry& entry)
{
    const RemuxCommands cmd(t);
    auto request = cmd.Header({0x27, t.card, output});
    Append(request, EncodeInputListEntry(entry));
    // Success means that some reply came; its content is not examined. Modify and delete judge
    // alike.
    return !cmd.Request(std::move(request), kListBuffer, kListTimeoutMs).empty();
}

bool D4FModifyInputListEntry(const RemuxTarget& t, int output, const InputListEntry& old, const InputListEntry& edited)
{
    const RemuxCommands cmd(t);
    auto request = cmd.Header({0x28, t.card, output});
    // The unit finds the entry by its old address and port.
    const auto oldEntry = EncodeInputListEntry(old);
    Append(request, std::span(oldEntry).first(8));
    Append(request, EncodeInputListEntry(edited));
    return !cmd.Request(std::move(request), kListBuffer, kListTimeoutMs).empty();
}

bool D4FDeleteInputListEntry(const RemuxTarget& t, int output, int idx)
{
    const RemuxCommands cmd(t);
    return !cmd.Request(cmd.Header({0x29, t.card, output, idx}), kListBuffer, kListTimeoutMs).empty();
}

IpInputStatus D4FReadInputEntryStatus(const RemuxTarget& t, int output, int idx)
{
    const RemuxCommands cmd(t);
    const auto reply = cmd.Request(cmd.Header({0x2D, t.card, output, idx}), kListStatusBuffer, kListStatusTimeoutMs);
    const auto records = DecodeInputStatus(Behind(reply, 6), kStatusRecordSize, 1);
    // Without a full record the status is all zeros, the same as from a unit that reports zeros.
    return records.empty() ? IpInputStatus{} : records.front();
}

std::optional<std::vector<std::uint8_t>> D4FReadInputSelect(const RemuxTarget& t, int output)
{
    const RemuxCommands cmd(t);
    const auto reply = cmd.Request(cmd.Header({0x26, t.card, output}), kSelectBuffer, kSelectReadTimeoutMs);
    // The view is then cut to at most one block; taking the minimum keeps a short reply in bounds.
    const ReplyBytes block = Behind(reply, 5);
    // A reply without the count is no selection, not one of no inputs.
    return DecodeInputSelect(block.first(std::min(block.size(), kInputSelectBlockSize)));
}

void D4FWriteInputSelect(const RemuxTarget& t, int output, const std::vector<std::uint8_t>& flags)
{
    const RemuxCommands cmd(t);
    auto request = cmd.Header({0x25, t.card, output});
    Append(request, EncodeInputSelect(flags));
    // Read before the move: inside the call the vector might already be emptied when its size is
    // taken.
    const int size = static_cast<int>(request.size());
    cmd.Request(std::move(request), size, kSelectWriteTimeoutMs);
}

std::optional<std::uint32_t> D4FReadOutputRate(const std::string& ip, int port, int card, int output, int timeoutMs)
{
    const std::array<std::uint8_t, 5> request = {0x47, 0x4F, 0x22, static_cast<std::uint8_t>(card),
                                                 static_cast<std::uint8_t>(output)};
    CUdpSocket socket;
    if (!socket.Open(ip, port))
        return std::nullopt;
    socket.SetTimeout(timeoutMs);
    std::array<std::uint8_t, kRateReplyBuffer> reply{};
    // Stays -1 when the send fails, so a failed send and a failed receive leave by the same test,
    // after Close.
    int n = -1;
    if (socket.Send(request.data(), static_cast<int>(request.size())) > 0)
        n = socket.Recv(reply.data(), static_cast<int>(reply.size()));
    socket.Close();
    if (n <= 0)
        return std::nullopt;
    // Just the n received bytes are decoded; with the zeroed rest of the buffer a short reply
    // could pass for a rate of 0.
    return DecodeOutputRate(ReplyBytes(reply).first(static_cast<std::size_t>(n)));
}

}  // namespace vek
