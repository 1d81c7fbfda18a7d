// How a block binding reads its block from the unit, keeps the last read of
// the current unit, and sends a built block back. The row table is in
// BlockRows.cpp, showing and building in BlockRowCodec.cpp.
#include "frames/BlockBinding.h"

#include "core/BlockReply.h"
#include "core/DeviceLink.h"
#include "core/Transfers.h"
#include "frames/SetPressCheck.h"

#include <QAbstractButton>

#include <algorithm>
#include <stdexcept>

namespace vek {

namespace {

// Spare room behind the block, so a longer reply is still taken whole.
constexpr std::size_t kReplySlack = 1000;

}  // namespace

// Works out where a reply carries its block. A 4-byte request with replyHeader 3 and no echoSize
// gives a 3-byte header and an echo of min(3, 4) = 3. A header longer than the request is compared
// only over the request's length, and replyEchoes false makes the echo 0, so no byte is compared.
BlockReplyShape ReplyShapeOf(const BlockExchange& exchange)
{
    const std::size_t header = exchange.replyHeader ? exchange.replyHeader : exchange.getRequest.size();
    const std::size_t echo = !exchange.replyEchoes ? 0
                             : exchange.echoSize  ? exchange.echoSize
                                                  : std::min(header, exchange.getRequest.size());
    return {.header = header, .echo = echo, .blockSize = exchange.blockSize, .replySizes = exchange.replySizes};
}

BlockBinding::BlockBinding(const UnitAddress& frame, BlockExchange exchange)
    : frame_(frame), exchange_(std::move(exchange))
{
    // A block without set header carries its own command byte: only a Set that awaits no echo can send it.
    const bool headerless = exchange_.placeReply && exchange_.setReply == BlockExchange::SetReply::None &&
                            exchange_.transfer == BlockExchange::Transfer::Datagram;
    if (exchange_.blockSize == 0 || exchange_.getRequest.empty() || (exchange_.setHeader.empty() && !headerless))
        throw std::invalid_argument("a block exchange needs a size, a get request and a set header");
    // ReplyShapeOf passes an explicit echoSize on without clamping it, so it is bounded here: an
    // echo longer than the request would have no request bytes to be compared with.
    if (!IsSoundShape(ReplyShapeOf(exchange_)) || exchange_.echoSize > exchange_.getRequest.size())
        throw std::invalid_argument("a block exchange's echo and reply lengths must fit its request and block");
    // The callback captures this, which stays valid because a binding can be neither copied nor
    // assigned. The last read goes first, so the Set buttons are already off when the controls
    // turn unknown.
    unitView_ = frame_.Views().Add([this] {
        DropLastRead();
        ShowUnknown();
    });
}

// Null leaves the binding without buttons; readChanged_ still runs, through AddSetButton.
void BlockBinding::SetSetButton(QAbstractButton* button)
{
    setButtons_.clear();
    AddSetButton(button);
}

void BlockBinding::AddSetButton(QAbstractButton* button)
{
    if (button) {
        setButtons_.push_back(button);
        // The press check asks HasLastRead afresh, since the address may have changed after the
        // button was last enabled.
        CheckSetPresses(button, [this] { return HasLastRead(); }, [this] { UpdateSetButton(); });
    }
    UpdateSetButton();
}

int ExchangePort(const UnitAddress& unit, BlockExchange::Port port)
{
    return port == BlockExchange::Port::Frame ? unit.GetPort() : SelectedDevicePort();
}

// The block counts only while the frame's address equals the one it was read from. A changed
// address makes this false at once, even though the bytes are still kept.
bool BlockBinding::HasLastRead() const
{
    return hasLastRead_ && readIp_ == frame_.GetIp() && readPort_ == frame_.GetPort();
}

void BlockBinding::UpdateSetButton()
{
    for (const QPointer<QAbstractButton>& button : setButtons_)
        if (button)
            button->setEnabled(HasLastRead());
    // Runs on every update, also when the binding has no button of its own, so a group follows
    // each change of the last read.
    if (readChanged_)
        readChanged_();
}

void BlockBinding::DropLastRead()
{
    // The flag must fall before UpdateSetButton, which asks HasLastRead to decide the buttons'
    // state.
    hasLastRead_ = false;
    lastRead_.clear();
    UpdateSetButton();
}

// The span points into lastRead_, so the next read, Adopt, Set or DropLastRead may invalidate it.
// It can be shorter than blockSize when the unit gave one of the shorter accepted replies.
std::span<std::uint8_t> BlockBinding::LastRead()
{
    if (!HasLastRead())
        return {};
    return lastRead_;
}

// Returns the raw reply, header included, and leaves its judgement to Fetch; nullopt means that
// the transfer itself failed.
std::optional<std::vector<std::uint8_t>> BlockBinding::FetchReply(const std::string& ip, int port) const
{
    const std::vector<std::uint8_t>& req = exchange_.getRequest;
    const BlockReplyShape shape = ReplyShapeOf(exchange_);
    if (exchange_.transfer == BlockExchange::Transfer::Fragmented) {
        CUdpSocket socket;
        if (!socket.Open(ip, port))
            return std::nullopt;
        socket.SetTimeout(exchange_.getTimeoutMs);
        if (socket.Send(req.data(), static_cast<int>(req.size())) != static_cast<int>(req.size()))
            return std::nullopt;
        TRecvPkts fragments;
        fragments.Attach(socket);
        const int n = fragments.Receive(req.data(), static_cast<int>(shape.echo), static_cast<int>(shape.header));
        if (n <= 0)
            return std::nullopt;
        return std::vector<std::uint8_t>(fragments.Data(), fragments.Data() + n);
    }
    // A 3-byte header and a 23-byte block give a buffer of 3 + 23 + 1000 = 1026 bytes, cut below
    // to the length received.
    std::vector<std::uint8_t> reply(shape.header + exchange_.blockSize + kReplySlack, 0);
    const int n = UdpRequestBuf(ip, port, req.data(), static_cast<int>(req.size()), reply.data(),
                                static_cast<int>(reply.size()), exchange_.getTimeoutMs);
    // A length of 0 passes as an empty reply, which Fetch then has to judge.
    if (n < 0)
        return std::nullopt;
    reply.resize(static_cast<std::size_t>(n));
    return reply;
}

std::optional<BlockBinding::ReadBlock> BlockBinding::Fetch() const
{
    // This port only carries the request. The block is filed under the frame's own port, which
    // HasLastRead compares, and the two can differ for Port::SelectedUnit.
    const int port = ExchangePort(frame_, exchange_.getPort);
    if (port < 0)
        return std::nullopt;
    // The unit asked is the one the block belongs to, whatever the operator
    // selects while the reply is awaited.
    ReadBlock read{.bytes = {}, .ip = frame_.GetIp(), .port = frame_.GetPort()};
    const std::optional<std::vector<std::uint8_t>> reply = FetchReply(read.ip, port);
    if (!reply)
        return std::nullopt;
    // A placed reply skips the echo and length checks, so the function's own verdict decides, and
    // the block always has the full blockSize.
    if (exchange_.placeReply) {
        read.bytes.assign(exchange_.blockSize, 0);
        if (!exchange_.placeReply(*reply, read.bytes))
            return std::nullopt;
        return read;
    }
    const std::optional<ReplyBytes> block = DecodeBlockReply(*reply, exchange_.getRequest, ReplyShapeOf(exchange_));
    if (!block)
        return std::nullopt;
    read.bytes.assign(block->begin(), block->end());
    return read;
}

void BlockBinding::Remember(ReadBlock read)
{
    lastRead_ = std::move(read.bytes);
    readIp_ = std::move(read.ip);
    readPort_ = read.port;
    hasLastRead_ = true;
    UpdateSetButton();
}

// Not the opposite of ShowsCurrentUnit: both are false while the controls show no known unit.
bool BlockBinding::ShowsAnotherUnit() const
{
    return shownKnown_ && (shownIp_ != frame_.GetIp() || shownPort_ != frame_.GetPort());
}

bool BlockBinding::ShowsCurrentUnit() const
{
    return shownKnown_ && shownIp_ == frame_.GetIp() && shownPort_ == frame_.GetPort();
}

bool BlockBinding::Read(bool show)
{
    std::optional<ReadBlock> read = Fetch();
    if (!read) {
        if (show && ShowsAnotherUnit())
            ShowUnknown();
        return false;
    }
    // Has to come before Show, which takes the block from lastRead_, and before the shown address
    // is copied from readIp_ and readPort_.
    Remember(std::move(*read));
    if (show) {
        Show(lastRead_);
        // The unit asked, should the selection have moved during the wait.
        shownIp_ = readIp_;
        shownPort_ = readPort_;
    }
    return true;
}

bool BlockBinding::Get() { return Read(true); }

bool BlockBinding::Reread() { return Read(false); }

// With replySizes {523, 283} and a 3-byte header, blocks of 520 and 280 bytes pass, while 300
// fails because 303 is not listed. Without a list only the exact blockSize passes.
bool BlockBinding::IsReplyLength(std::size_t blockLength) const
{
    const BlockReplyShape shape = ReplyShapeOf(exchange_);
    if (shape.replySizes.empty())
        return blockLength == exchange_.blockSize;
    return std::find(shape.replySizes.begin(), shape.replySizes.end(), shape.header + blockLength) !=
           shape.replySizes.end();
}

bool BlockBinding::Adopt(std::span<const std::uint8_t> block)
{
    if (!IsReplyLength(block.size()))
        return false;
    Remember({.bytes = {block.begin(), block.end()}, .ip = frame_.GetIp(), .port = frame_.GetPort()});
    Show(lastRead_);
    return true;
}

bool BlockBinding::Send(std::span<const std::uint8_t> block) const
{
    const int port = ExchangePort(frame_, exchange_.setPort);
    if (port < 0)
        return false;
    // Declared outside the condition because block may view it until the send is over. A 6-byte
    // block with setZeroTail 2 leaves as 8 bytes, and the kept block stays at 6.
    std::vector<std::uint8_t> padded;
    if (exchange_.setZeroTail > 0) {
        padded.assign(block.begin(), block.end());
        padded.resize(padded.size() + exchange_.setZeroTail, 0);
        block = padded;
    }
    const std::vector<std::uint8_t>& header = exchange_.setHeader;
    const int headerLen = static_cast<int>(header.size());
    const int blockLen = static_cast<int>(block.size());
    // This path does not consult setReply: a positive result from SendFragmented counts as done.
    if (exchange_.transfer == BlockExchange::Transfer::Fragmented) {
        CUdpSocket socket;
        return socket.Open(frame_.GetIp(), port) &&
               socket.SendFragmented(header.data(), headerLen, block.data(), blockLen, kFragmentChunk) > 0;
    }
    if (exchange_.setReply == BlockExchange::SetReply::None) {
        // Header and block must leave as one datagram; an empty header simply puts the block
        // first.
        std::vector<std::uint8_t> datagram(header);
        datagram.insert(datagram.end(), block.begin(), block.end());
        CUdpSocket socket;
        return socket.Open(frame_.GetIp(), port) &&
               socket.Send(datagram.data(), static_cast<int>(datagram.size())) == static_cast<int>(datagram.size());
    }
    std::vector<std::uint8_t> reply(header.size() + kReplySlack, 0);
    return SendWithEchoReply(frame_.GetIp(), port, header.data(), headerLen, block.data(), blockLen, reply.data(),
                             static_cast<int>(reply.size()), exchange_.setTimeoutMs);
}

// The common path of Set and SetCopy: check the last read, build from the controls, change the
// copy, send, then keep what was built.
BlockBinding::SetResult BlockBinding::SetBuilt(const std::function<void(std::span<std::uint8_t>)>& change)
{
    if (!HasLastRead()) {
        // The address may have moved since the buttons were last set, so their state is brought up
        // to date before the operator is told.
        UpdateSetButton();
        TellNotRead();
        return SetResult::NotRead;
    }
    // A ConvertError leaves from here, before anything is sent and with lastRead_ untouched.
    const std::vector<std::uint8_t> block = Build(lastRead_);
    // Two vectors keep the change out of the kept block: if byte 51 is built as 7 and the change
    // adds one, 8 goes out and 7 is kept.
    std::vector<std::uint8_t> sent = block;
    if (change)
        change(sent);
    if (!Send(sent))
        return SetResult::NoReply;
    // The unit now holds what the controls gave; a change of the copy alone
    // stays out of the kept block.
    if (HasLastRead())
        lastRead_ = block;
    // The Set has already succeeded, so the outcome of this Get does not alter the result.
    if (exchange_.rereadAfterSet)
        Get();
    return SetResult::Sent;
}

BlockBinding::SetResult BlockBinding::Set() { return SetBuilt({}); }

BlockBinding::SetResult BlockBinding::SetCopy(const std::function<void(std::span<std::uint8_t>)>& change)
{
    return SetBuilt(change);
}

BlockBinding::SetResult BlockBinding::SetAndReadBack(const HoldsSent& holds)
{
    if (const SetResult result = Set(); result != SetResult::Sent)
        return result;
    // Copied because Reread replaces lastRead_ with the unit's answer.
    const std::vector<std::uint8_t> sent = lastRead_;
    if (!Reread())
        return SetResult::NoReply;
    // Without holds, blocks of different lengths count as not held, and a mismatch is reported as
    // NoReply, just like silence.
    const bool held = holds ? holds(sent, lastRead_) : std::ranges::equal(sent, lastRead_);
    return held ? SetResult::Sent : SetResult::NoReply;
}

// Without a last read for the current address the controls stay as they are; they are not turned
// unknown.
void BlockBinding::ShowLastRead()
{
    if (HasLastRead())
        Show(lastRead_);
}

}  // namespace vek
