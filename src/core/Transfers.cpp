/*
 * Builds the requests and checks the replies of the transfers that need more than one plain
 * exchange or their own framing. Table reads run from ReadMulti through TRecvPkts, which feeds
 * each datagram to a FragmentAssembler until that completes or refuses. The block and slice reads
 * pass the reply through a Decode function without any socket and copy to the caller only what it
 * accepts. SliceRequest gives the slice helpers one buffer for request and reply, so the fields
 * must be written before Send and the reply read after it.
 */
#include "core/Transfers.h"

#include "core/ByteCursor.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vek {

namespace {

constexpr u8 kFragmentMarker = 0x01;
constexpr int kFragmentFields = 3;  // marker, index, count
constexpr int kMaxDatagram = 65536;
constexpr int kSliceBuffer = 2048;
constexpr int kSliceTimeoutMs = 1000;
constexpr int kSliceHeader = 9;
constexpr int kBlockReplyBuffer = 226;
constexpr int kBlockEcho = 4;
constexpr int kStreamStatusTimeoutMs = 100;
constexpr int kStreamStatusSize = 1024;
constexpr int kPidPassTimeoutMs = 3000;

// The multi-datagram reads: request sent, reply gathered, copied when it fits.
int ReadMulti(const std::string& ip, int port, const u8* request, int len, int compareLen, u8* out,
              int size, int timeoutMs)
{
    // A negative port is how an unselected unit arrives here from SelectedDevicePort, so this test
    // keeps anything from being sent.
    if (port < 0 || len <= 0 || compareLen < 0)
        return 0;
    CUdpSocket sock;
    if (!sock.Open(ip, port) || sock.Send(request, len) != len)
        return 0;
    sock.SetTimeout(timeoutMs);
    TRecvPkts pkts;
    pkts.Attach(sock);
    const int n = pkts.Receive(request, compareLen, kTableReplyHeader);
    sock.Close();
    // n counts the header too. A reply larger than size is dropped, not cut, so out holds a whole
    // reply or stays as it was.
    if (n <= 0 || n > size)
        return 0;
    std::memcpy(out, pkts.Data(), static_cast<std::size_t>(n));
    return n;
}

// A table-slice request, 47 type op and then the caller's fields, sent to
// the selected unit with the reply in place.
class SliceRequest {
public:
    // Writes the three lead bytes at once, so whatever goes through Fields() lands from byte 3 on.
    SliceRequest(u8 type, u8 op) : writer_(buf_.data(), buf_.size())
    {
        writer_.u8(0x47);
        writer_.u8(type);
        writer_.u8(op);
    }
    SliceRequest(const SliceRequest&) = delete;  // the writer points into the buffer
    SliceRequest& operator=(const SliceRequest&) = delete;
    ByteWriter& Fields() { return writer_; }
    // The reply length, or -1 (also when nothing is selected or the request
    // did not fit).
    int Send(const std::string& ip)
    {
        const int port = SelectedDevicePort();
        if (port < 0 || !writer_.ok())
            return -1;
        // The same buffer goes out as the request and takes the reply, so the request is gone
        // after this call and a second Send would need a new object.
        return UdpRequest(ip, port, buf_.data(), kSliceBuffer, static_cast<int>(writer_.pos()), kSliceTimeoutMs);
    }
    const u8* Reply() const { return buf_.data(); }

private:
    // Declared before writer_, which is built from its address and size.
    std::array<u8, kSliceBuffer> buf_{};
    ByteWriter writer_;
};

}  // namespace

// --- fragmented transfers ----------------------------------------------------

int CUdpSocket::SendFragmented(const u8* header, int headerLen, const u8* data, int length, int chunk)
{
    if (length == 0)
        return 0;
    if (headerLen < 0 || length < 0 || chunk <= 0 || headerLen + kFragmentFields + chunk > kMaxDatagram)
        return -1;
    // Rounded up: 2500 bytes in chunks of 1000 give 2 + 1 = 3 fragments of 1000, 1000 and 500
    // bytes.
    const int count = length / chunk + (length % chunk ? 1 : 0);
    if (count > kMaxFragmentCount)
        return -1;
    // One buffer of the largest fragment's size serves them all. The writer starts afresh in each
    // pass, so w.pos() is the current fragment's own length and a shorter last one drags no old
    // bytes along.
    std::vector<u8> datagram(static_cast<std::size_t>(headerLen + kFragmentFields + std::min(chunk, length)));
    int result = -1;
    for (int index = 1; index <= count; ++index) {
        const int offset = (index - 1) * chunk;
        const int n = std::min(chunk, length - offset);
        ByteWriter w(datagram.data(), datagram.size());
        w.bytes(header, static_cast<std::size_t>(headerLen));
        w.u8(kFragmentMarker);
        w.u8(static_cast<u8>(index));
        w.u8(static_cast<u8>(count));
        w.bytes(data + offset, static_cast<std::size_t>(n));
        // A lost fragment spoils the whole transfer: stop at the first failure.
        result = Send(datagram.data(), static_cast<int>(w.pos()));
        if (result < 0)
            return -1;
    }
    // What Send returned for the last fragment, not the total over all of them.
    return result;
}

// Keeps its own copy of the expected bytes, so the caller's request buffer need not outlive the
// constructor.
FragmentAssembler::FragmentAssembler(ReplyBytes expected, int headerLen, int chunk)
    : expected_(expected.begin(), expected.end()), headerLen_(headerLen), chunk_(chunk)
{
}

// Dropping the buffer keeps a half-filled table from being taken, and the negative count_ sends
// every later Offer straight back here.
FragmentAssembler::Step FragmentAssembler::Refuse()
{
    buffer_.clear();
    count_ = -1;  // stays refused
    return Step::Refused;
}

// count_ holds the state: -1 refused, 0 nothing accepted yet, above 0 the fragment count that the
// first accepted datagram announced.
FragmentAssembler::Step FragmentAssembler::Offer(ReplyBytes datagram)
{
    if (count_ < 0 || chunk_ <= 0 || headerLen_ < 0)
        return Refuse();
    // Comes before the datagram limit below, so stragglers after completion cannot turn a finished
    // reply into a refused one.
    if (count_ > 0 && distinct_ == count_)
        return Step::Complete;
    // Every fragment may come twice; more datagrams than that is not a reply.
    if (count_ > 0 && ++offered_ > 2 * count_)
        return Refuse();
    const int n = static_cast<int>(datagram.size());
    if (n < headerLen_ + kFragmentFields ||
        !EchoMatches(datagram.data(), n, expected_.data(), static_cast<int>(expected_.size())))
        return Refuse();
    ByteReader r(datagram);
    r.seek(static_cast<std::size_t>(headerLen_ + 1));
    const int index = r.u8();
    const int fragments = r.u8();
    const int dataLen = static_cast<int>(r.remaining());
    // Every fragment but the last fills its whole chunk; a short one would
    // leave zeros in the table that the unit never sent.
    const bool wholeChunk = index == fragments ? dataLen <= chunk_ : dataLen == chunk_;
    // These tests run before index or fragments sizes or addresses anything. Past them index lies
    // in 1..fragments and the data within one chunk, so the writes below stay inside the buffer.
    if (fragments == 0 || fragments > kMaxFragmentCount || index == 0 || index > fragments ||
        !wholeChunk || (count_ > 0 && fragments != count_))
        return Refuse();
    // The first accepted datagram, whatever its index, fixes the count. offered_ starts at 1
    // because the increment above was skipped for it: with 3 fragments the seventh datagram is
    // refused. arrived_ has one slot more than the count since indexes start at 1.
    if (count_ == 0) {
        count_ = fragments;
        offered_ = 1;
        buffer_.assign(static_cast<std::size_t>(headerLen_ + count_ * chunk_), 0);
        arrived_.assign(static_cast<std::size_t>(count_) + 1, false);
    }
    if (!arrived_[static_cast<std::size_t>(index)]) {
        arrived_[static_cast<std::size_t>(index)] = true;
        ++distinct_;
        // The header in front is the first fragment's, whichever came first:
        // a table header of another may tell another program count.
        if (index == 1)
            std::copy_n(datagram.begin(), headerLen_, buffer_.begin());
        // The index alone decides the place, so arrival order does not matter: with an 8-byte
        // header and chunks of 1000, fragment 3 goes to 2008, and 500 bytes of data put end_ at
        // 2508.
        const int at = headerLen_ + (index - 1) * chunk_;
        r.bytes(buffer_.data() + at, static_cast<std::size_t>(dataLen));
        end_ = std::max(end_, at + dataLen);
    }
    if (distinct_ < count_)
        return Step::NeedMore;
    // The buffer was sized for full chunks; this cuts off what a short last fragment left
    // unfilled, 3008 to 2508 bytes in the case above.
    buffer_.resize(static_cast<std::size_t>(end_));
    return Step::Complete;
}

// Keeps only a pointer: the socket has to stay alive until the last Receive is done.
void TRecvPkts::Attach(CUdpSocket& socket, int chunk)
{
    socket_ = &socket;
    chunk_ = chunk;
}

// The socket and chunk size stay, so another Receive may follow without a new Attach.
void TRecvPkts::Release()
{
    buffer_.clear();
    buffer_.shrink_to_fit();
    length_ = 0;
}

// Drops the previous result first, so after a failure Length() is 0 and no older table can be
// mistaken for the new one.
int TRecvPkts::Receive(const u8* expected, int compareLen, int headerLen)
{
    Release();
    if (!socket_ || compareLen < 0)
        return 0;
    FragmentAssembler assembler(ReplyBytes(expected, static_cast<std::size_t>(compareLen)), headerLen, chunk_);
    std::vector<u8> datagram(kMaxFragmentDatagram);
    // The loop cannot run on: a silent unit ends it through the timeout, and the assembler refuses
    // once more than twice the count has come, at most 254 datagrams.
    for (;;) {
        const int n = socket_->Recv(datagram.data(), kMaxFragmentDatagram);
        if (n < 0)
            return 0;
        switch (assembler.Offer(Received(datagram.data(), n))) {
        case FragmentAssembler::Step::NeedMore:
            continue;
        case FragmentAssembler::Step::Refused:
            return 0;
        case FragmentAssembler::Step::Complete:
            buffer_ = assembler.TakeAssembled();
            length_ = static_cast<int>(buffer_.size());
            return length_;
        }
    }
}

// --- multi-datagram table reads ------------------------------------------------

int ReadMultiPacket3(const std::string& ip, u8 type, u8 op, u8 a, u8* out, int size, int timeoutMs)
{
    const u8 req[5] = {0x47, type, op, a, 0x00};
    return ReadMulti(ip, SelectedDevicePort(), req, 5, 4, out, size, timeoutMs);
}

int ReadMultiPacket4(const std::string& ip, u8 type, u8 op, u8 b4, u8 b3, u8* out, int size, int timeoutMs)
{
    // b4 and b3 have the same type, so swapped arguments compile silently: b4 = 1 and b3 = 2 send
    // 47 type op 02 01.
    const u8 req[5] = {0x47, type, op, b3, b4};
    return ReadMulti(ip, SelectedDevicePort(), req, 5, 4, out, size, timeoutMs);
}

int QueryMultiPacket(const std::string& ip, int port, const u8* request, int len, u8* out, int size,
                     int timeoutMs)
{
    if (port < 0 || port > 65535)
        return 0;
    // An empty request is turned away by ReadMulti's own length test before a socket is opened.
    return ReadMulti(ip, port, request, len, len - 1, out, size, timeoutMs);
}

// --- 194-byte block -------------------------------------------------------------

std::optional<ReplyBytes> DecodeBlock194Reply(ReplyBytes reply, ReplyBytes request)
{
    // A short reply would leave part of the block undefined: take only whole blocks.
    if (!EchoMatches(reply.data(), static_cast<int>(reply.size()), request.data(), static_cast<int>(request.size())) ||
        reply.size() < std::size_t{kBlockEcho + kBlock194Size})
        return std::nullopt;
    // A view into reply, not a copy: it holds only as long as the caller's buffer does.
    return reply.subspan(kBlockEcho, kBlock194Size);
}

bool QueryBlock194(const std::string& ip, const u8* request, int len, u8* out, int timeoutMs)
{
    const int port = SelectedDevicePort();
    if (port < 0 || len < 0)
        return false;
    // Room for more than the 4 + 194 = 198 bytes that a whole reply needs.
    u8 reply[kBlockReplyBuffer];
    const int n = UdpRequestBuf(ip, port, request, len, reply, kBlockReplyBuffer, timeoutMs);
    const auto block = DecodeBlock194Reply(Received(reply, n), Received(request, len));
    if (!block)
        return false;
    std::memcpy(out, block->data(), kBlock194Size);
    return true;
}

bool ReadBlock0A(const std::string& ip, u8 type, u8* out, int timeoutMs)
{
    const u8 req[4] = {0x47, type, 0x0A, 0x02};
    return QueryBlock194(ip, req, 4, out, timeoutMs);
}

bool ReadBlock0AIgnore(const std::string& ip, u8 type, u8* out, int timeoutMs)
{
    return ReadBlock0A(ip, type, out, timeoutMs);
}

bool SendBlock194(const std::string& ip, const u8* header, int headerLen, const u8* block)
{
    return SendWithEchoDefPort(ip, header, headerLen, block, kBlock194Size);
}

bool WriteBlock0A(const std::string& ip, u8 type, const u8* block)
{
    // Written behind the same three bytes that open the read and the program
    // order frame's own write.
    const u8 header[3] = {0x47, type, 0x0A};
    // Byte 0 is set in a copy, so the caller's table keeps its own. block must point at 194
    // readable bytes.
    u8 copy[kBlock194Size];
    std::memcpy(copy, block, kBlock194Size);
    copy[0] = 0x01;
    return SendBlock194(ip, header, 3, copy);
}

// --- stream status and PID pass tables -------------------------------------------

StreamStatus DecodeStreamStatus(ReplyBytes data)
{
    ByteReader r(data);
    StreamStatus s;
    s.status = r.u8();
    const std::uint16_t packets = r.u16be();
    // 1000 packets give 188000 >> 7 = 1468, the fraction dropped. The product of a 16-bit count
    // and 188 fits 32 bits.
    s.bitrate = r.ok() ? static_cast<int>((packets * 188u) >> 7) : 0;
    return s;
}

bool ReadStreamStatus(const std::string& ip, u8 type, int& status, int& bitrate)
{
    // Cleared before anything can fail, so no early return leaves an old reading behind.
    status = 0;
    bitrate = 0;
    const int port = SelectedDevicePort();
    const u8 header[3] = {0x47, type, 0x10};
    std::vector<u8> data(kStreamStatusSize);
    if (port < 0 || !QueryDevice(ip, port, header, 3, data.data(), kStreamStatusSize, kStreamStatusTimeoutMs))
        return false;
    const StreamStatus s = DecodeStreamStatus(data);
    status = s.status;
    bitrate = s.bitrate;
    return true;
}

bool ReadPidPassTable(const std::string& ip, u8 type, u8 ch, u8* out, int len)
{
    const int port = SelectedDevicePort();
    const u8 header[4] = {0x47, type, 0x13, ch};
    return port >= 0 && QueryDevice(ip, port, header, 4, out, len, kPidPassTimeoutMs);
}

bool WritePidPassTable(const std::string& ip, u8 type, u8 ch, const u8* table, int len)
{
    // 1020 bytes make 255 items, the most the count byte holds; 1024 would make 256 and are
    // refused.
    if (len < 0 || len / 4 > 0xFF)
        return false;
    const u8 header[5] = {0x47, type, 0x12, ch, static_cast<u8>(len / 4)};
    return SendWithEchoDefPort(ip, header, 5, table, len);
}

// --- table slices ----------------------------------------------------------------

std::optional<ReplyBytes> DecodeTableSliceReply(ReplyBytes reply, int len)
{
    // Exact, not at least: for len 100 only a reply of 109 bytes passes.
    if (len < 0 || reply.size() != static_cast<std::size_t>(len) + kSliceHeader)
        return std::nullopt;
    return reply.subspan(kSliceHeader);
}

bool ReadTableSlice(const std::string& ip, u8 type, u8 op, std::uint16_t index, u8* out, int len)
{
    // The reply has to fit the shared buffer, header included, which limits len to 2039.
    if (len < 0 || len + kSliceHeader > kSliceBuffer)
        return false;
    SliceRequest req(type, op);
    req.Fields().u16le(index);
    const int n = req.Send(ip);
    // slice points into req's buffer, so it is copied out before req goes.
    const auto slice = DecodeTableSliceReply(Received(req.Reply(), n), len);
    if (!slice)
        return false;
    std::memcpy(out, slice->data(), slice->size());
    return true;
}

bool WriteTableSlice(const std::string& ip, u8 type, u8 op, std::uint16_t a, std::uint16_t b,
                     const u8* data, int len)
{
    if (len < 0)
        return false;
    SliceRequest req(type, op);
    ByteWriter& w = req.Fields();
    w.u16le(a);
    w.u16le(b);
    // A len beyond 16 bits would be cut here, but such data cannot fit the buffer either, and Send
    // then returns -1 with nothing sent.
    w.u16le(static_cast<std::uint16_t>(len));
    w.bytes(data, static_cast<std::size_t>(len));
    return req.Send(ip) > 0;
}

bool WriteBlockWithHeader8(const std::string& ip, u8 type, u8 x, u8 index, u8 cmd, const u8* data,
                           int len)
{
    if (len < 0)
        return false;
    SliceRequest req(type, cmd);
    ByteWriter& w = req.Fields();
    w.u8(x);
    // Most significant byte first, unlike the lengths of the table slices.
    w.u16be(static_cast<std::uint16_t>(len));
    w.u8(0x00);
    // Callers count from 0, the wire from 1: index 0 travels as 1.
    w.u8(static_cast<u8>(index + 1));
    w.bytes(data, static_cast<std::size_t>(len));
    return req.Send(ip) > 0;
}

}  // namespace vek
