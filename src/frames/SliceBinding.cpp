/*
 * Reads one short value of a unit over UDP, shows it in a frame's controls and writes it back
 * rebuilt from them. Get keeps the value bytes in lastRead_, marks gate_ and paints the rows and
 * radio choices. Set lays the controls over lastRead_ and sends the result between writeHeader and
 * writeTrailer. The gate ties lastRead_ to the address it came from, so a Set without a matching
 * Get ends in NotRead.
 */
#include "frames/SliceBinding.h"

#include "core/DeviceLink.h"
#include "core/TableSliceEdit.h"
#include "frames/SetPressCheck.h"

#include <QAbstractButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>
#include <stdexcept>

namespace vek {

namespace {

// Spare room behind the value, so a longer reply is still taken whole.
constexpr std::size_t kSliceValueSlack = 1000;

BlockExchange RowsExchange(const SliceExchange& exchange)
{
    // Runs while rows_ is being constructed, so a bad exchange throws before the binding registers
    // its unit view.
    if (exchange.size == 0 || exchange.readRequest.empty() || exchange.writeHeader.empty())
        throw std::invalid_argument("a slice exchange needs a size, a read request and a write header");
    return {.getRequest = exchange.readRequest,
            .setHeader = exchange.writeHeader,
            .blockSize = exchange.size,
            .order = ByteOrder::LittleEndian};
}

bool ChoiceClaims(const RadioChoice& choice, const BoundField& row)
{
    // Counts whole bytes, end excluded: a row at offset 4 with width 2 claims bytes 4 and 5, not
    // 6.
    return choice.offset >= row.at.offset && choice.offset < row.at.offset + row.at.width;
}

}  // namespace

SliceExchange TableSlice(std::uint8_t type, std::uint16_t id, std::size_t size, std::uint16_t count)
{
    // The write carries the length in 16 bits.
    if (size > 0xFFFF)
        throw std::invalid_argument("a slice of " + std::to_string(size) + " bytes does not fit its write");
    // The zeros only give SliceWriteRequest a value of the right length to describe; the resize
    // then cuts them off, leaving the header that Set puts before the real value.
    const std::vector<std::uint8_t> placeholder(size, 0);
    std::vector<std::uint8_t> header = SliceWriteRequest(type, id, count, placeholder);
    header.resize(kSliceReplyHeader);
    return {.readRequest = SliceReadRequest(type, id),
            .replyHeader = kSliceReplyHeader,
            .writeHeader = std::move(header),
            .size = size};
}

SliceExchange UnitFlag(std::uint8_t type, std::uint8_t op)
{
    return {.readRequest = {0x47, type, op, 0x00}, .replyHeader = 4, .writeHeader = {0x47, type, op, 0x01}, .size = 1};
}

std::optional<ReplyBytes> ValueOfReply(ReplyBytes reply, const SliceExchange& exchange)
{
    // The first test keeps the unsigned subtraction from wrapping. With replyHeader 9 and size 4,
    // 12 bytes give nullopt, 13 pass, and anything longer is cut to the 4 value bytes.
    if (reply.size() < exchange.replyHeader || reply.size() - exchange.replyHeader < exchange.size)
        return std::nullopt;
    return reply.subspan(exchange.replyHeader, exchange.size);
}

bool ReplyEchoesRead(ReplyBytes reply, const SliceExchange& exchange)
{
    const std::vector<std::uint8_t>& request = exchange.readRequest;
    const std::size_t echo = std::min(request.size(), exchange.replyHeader);
    if (reply.size() < echo)
        return false;
    for (std::size_t i = 0; i < echo; ++i) {
        // Byte 2 may also carry the write's command: after the read 47 85 01 06 00, a reply
        // starting 47 85 02 06 00 is accepted, one starting 47 85 01 05 00 is not.
        const bool commandByte = i == 2 && exchange.writeHeader.size() > 2;
        if (reply[i] != request[i] && !(commandByte && reply[i] == exchange.writeHeader[2]))
            return false;
    }
    return true;
}

SliceBinding::SliceBinding(const UnitAddress& unit, SliceExchange exchange)
    : unit_(unit), exchange_(std::move(exchange)), rows_(unit, RowsExchange(exchange_)), gate_(unit)
{
    // The rows blank their own controls; the choices show neither button.
    unitView_ = unit_.Views().Add([this] {
        DropLastRead();
        for (const RadioChoice& choice : choices_)
            for (QRadioButton* button : {choice.when, choice.otherwise})
                if (button)
                    ClearRadio(button);
    });
}

void SliceBinding::SetFields(std::vector<BoundField> fields)
{
    // SetChoices makes the same check from its side, so the two may be called in either order. A
    // clash throws before rows_ changes.
    for (const BoundField& row : fields)
        for (const RadioChoice& choice : choices_)
            if (ChoiceClaims(choice, row))
                throw std::invalid_argument("a row claims the byte of a radio choice");
    rows_.SetFields(std::move(fields));
}

void SliceBinding::SetChoices(std::vector<RadioChoice> choices)
{
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const RadioChoice& choice = choices[i];
        if (choice.offset >= exchange_.size)
            throw std::invalid_argument("a radio choice lies beyond the value of " +
                                        std::to_string(exchange_.size) + " bytes");
        if (!choice.when || !choice.otherwise)
            throw std::invalid_argument("a radio choice needs both of its buttons");
        // Looking back at earlier choices meets each pair once; choices_ is replaced only after
        // the whole list has passed.
        for (std::size_t j = 0; j < i; ++j)
            if (choices[j].offset == choice.offset)
                throw std::invalid_argument("two radio choices claim one byte");
        for (const BoundField& row : rows_.Fields())
            if (ChoiceClaims(choice, row))
                throw std::invalid_argument("a radio choice claims the byte of a row");
    }
    choices_ = std::move(choices);
}

void SliceBinding::SetSetButton(QAbstractButton* button) { gate_.SetButton(button); }

bool SliceBinding::HasLastRead() const { return gate_.Held(); }

void SliceBinding::DropLastRead()
{
    // Gate and bytes go together: Build indexes into lastRead_, so it may run only while the gate
    // is held.
    gate_.Drop();
    lastRead_.clear();
}

bool SliceBinding::Get()
{
    const int port = ExchangePort(unit_, exchange_.port);
    if (port < 0)
        return false;
    const std::vector<std::uint8_t>& request = exchange_.readRequest;
    std::vector<std::uint8_t> reply(exchange_.replyHeader + exchange_.size + kSliceValueSlack, 0);
    // Taken before the wait, so the gate is marked with the address that was asked, even if the
    // unit's address changes meanwhile.
    const std::string ip = unit_.GetIp();
    const int n = UdpRequestBuf(ip, port, request.data(), static_cast<int>(request.size()), reply.data(),
                                static_cast<int>(reply.size()), exchange_.timeoutMs);
    const ReplyBytes received = Received(reply.data(), n);
    // A reply of the right length to another request (a late one, another
    // slice's) is not this value.
    const std::optional<ReplyBytes> value = ValueOfReply(received, exchange_);
    if (!value || !ReplyEchoesRead(received, exchange_))
        return false;
    lastRead_.assign(value->begin(), value->end());
    gate_.Read(ip);
    Show(lastRead_);
    return true;
}

SliceBinding::SetResult SliceBinding::Set()
{
    if (!gate_.Held()) {
        gate_.UpdateButton();
        TellNotRead();
        return SetResult::NotRead;
    }
    // This becomes lastRead_ only after a successful send; after NoReply the gate stays as it was
    // and the next Set builds on the old bytes again.
    const std::vector<std::uint8_t> value = Build();
    const int port = ExchangePort(unit_, exchange_.port);
    if (port < 0)
        return SetResult::NoReply;
    std::vector<std::uint8_t> request = exchange_.writeHeader;
    request.insert(request.end(), value.begin(), value.end());
    request.insert(request.end(), exchange_.writeTrailer.begin(), exchange_.writeTrailer.end());
    if (!exchange_.awaitSetReply) {
        // Sent means here that the whole datagram was handed to the network, not that the unit
        // confirmed it.
        CUdpSocket socket;
        if (!socket.Open(unit_.GetIp(), port) ||
            socket.Send(request.data(), static_cast<int>(request.size())) != static_cast<int>(request.size()))
            return SetResult::NoReply;
        lastRead_ = value;
        return SetResult::Sent;
    }
    std::vector<std::uint8_t> reply(request.size() + kSliceValueSlack, 0);
    const int n = UdpRequestBuf(unit_.GetIp(), port, request.data(), static_cast<int>(request.size()), reply.data(),
                                static_cast<int>(reply.size()), exchange_.timeoutMs);
    if (n <= 0)
        return SetResult::NoReply;
    // The unit now holds what was sent.
    lastRead_ = value;
    return SetResult::Sent;
}

void SliceBinding::Show(std::span<const std::uint8_t> value)
{
    rows_.Show(value);
    // SetChoices checked each offset against the exchange's size, and Get passes exactly that many
    // bytes. With value 1, a byte of 3 checks the otherwise button.
    for (const RadioChoice& choice : choices_) {
        // The button that loses its check is quiet too.
        const QSignalBlocker quietWhen(choice.when);
        const QSignalBlocker quietOtherwise(choice.otherwise);
        (value[choice.offset] == choice.value ? choice.when : choice.otherwise)->setChecked(true);
    }
}

std::vector<std::uint8_t> SliceBinding::Build() const
{
    // Starting from the last read sends the bytes that no row or choice covers back unchanged.
    std::vector<std::uint8_t> value = rows_.Build(lastRead_);
    for (const RadioChoice& choice : choices_) {
        if (choice.when->isChecked())
            value[choice.offset] = choice.value;
        else if (choice.otherwise->isChecked())
            value[choice.offset] = choice.otherValue;
        // Neither checked: the byte stays as read.
    }
    return value;
}

}  // namespace vek
