/*
 * Reads PMT and CAT sections from the selected unit over UDP and writes them back. A read asks for
 * the section, splits the reply into header and section, parses the section into the model and
 * only then saves the header under table, address and port. A write turns the model into section
 * bytes and puts them behind that saved header, so a good read of the same table from the same
 * unit has to come first. The saved headers are the state the calls share, and a mutex guards
 * them.
 */
#include "core/PsiDevice.h"

#include "core/ByteCursor.h"
#include "core/DebugLog.h"
#include "core/DeviceLink.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <vector>

namespace vek {

namespace {

using SectionHeader = std::array<std::uint8_t, kSectionHeaderSize>;

enum class Table { Pmt, Cat };

constexpr std::uint8_t kReadCommand = 0x08;
constexpr std::uint8_t kWriteCommand = 0x09;
constexpr std::size_t kReplyBuffer = 4096;
constexpr std::size_t kDumpBytes = 50;

// The header of the last good read, one per table and unit: a write must
// never go out with another table's header, nor with one that another unit
// or no read at all delivered.
class SavedHeaders {
public:
    void save(Table table, const std::string& ip, int port, const SectionHeader& header)
    {
        std::lock_guard lock(mutex_);
        headers_[Key{table, ip, port}] = header;
    }
    // Hands out a copy, so the caller can use the header after the lock is released, even if
    // forget() runs meanwhile.
    std::optional<SectionHeader> get(Table table, const std::string& ip, int port)
    {
        std::lock_guard lock(mutex_);
        const auto it = headers_.find(Key{table, ip, port});
        if (it == headers_.end())
            return std::nullopt;
        return it->second;
    }
    void forget()
    {
        std::lock_guard lock(mutex_);
        headers_.clear();
    }

private:
    using Key = std::tuple<Table, std::string, int>;
    std::mutex mutex_;
    std::map<Key, SectionHeader> headers_;
};

SavedHeaders& Saved()
{
    static SavedHeaders headers;
    return headers;
}

// Sends 47 40 08 a b to the unit and receives the reply into reply; returns
// the receive result.
int RequestSection(const std::string& ip, int port, std::uint8_t a, std::uint8_t b, int timeoutMs,
                   std::vector<std::uint8_t>& reply)
{
    // One buffer carries the request out and the reply in: its first five bytes are the request,
    // its full size is the room for the reply.
    reply.assign(kReplyBuffer, 0);
    const std::uint8_t request[] = {0x47, 0x40, kReadCommand, a, b};
    std::copy(std::begin(request), std::end(request), reply.begin());
    const int n = UdpRequest(ip, port, reply.data(), static_cast<int>(reply.size()),
                             static_cast<int>(sizeof request), timeoutMs);
    // A negative result leaves an empty vector, while n still tells the caller what happened.
    reply.resize(static_cast<std::size_t>(std::max(n, 0)));
    return n;
}

template <typename Model, typename Parser>
int ReadSection(Table table, Model& model, Parser parse, const std::string& ip, std::uint8_t a,
                std::uint8_t b, int timeoutMs)
{
    const int port = SelectedDevicePort();
    if (port < 0)
        return -1;
    std::vector<std::uint8_t> reply;
    const int n = RequestSection(ip, port, a, b, timeoutMs, reply);
    if (n <= 0)
        return n;
    // The dump comes before decoding, so a PMT reply that is refused below is dumped too.
    if (table == Table::Pmt)
        DebugDumpHex(reply.data(), std::min(reply.size(), kDumpBytes));
    int refusal = 0;
    const auto decoded = DecodeSectionReply(reply, refusal);
    if (!decoded)
        return refusal;
    if (!parse(model, decoded->section))
        return kSectionMalformed;
    // Saved last: a reply that fails to decode or parse leaves the header of the earlier good read
    // in place.
    Saved().save(table, ip, port, decoded->header);
    return n;
}

// Builds the section datagram behind the table's saved header and sends it
// to the selected unit without waiting for a reply.
int SendSection(Table table, std::span<const std::uint8_t> section, const std::string& ip,
                std::size_t dumpBytes)
{
    const int port = SelectedDevicePort();
    if (port < 0)
        return -1;
    const std::optional<SectionHeader> header = Saved().get(table, ip, port);
    if (!header)
        return kSectionNoHeader;
    if (section.size() > kMaxDatagramSection)
        return kSectionTooLong;

    std::array<std::uint8_t, kSectionDatagramSize> datagram;
    datagram.fill(0xFF);
    ByteWriter w(datagram.data(), datagram.size());
    w.bytes(header->data(), header->size());
    w.bytes(section.data(), section.size());
    // Set after the header is copied in, since the copy brings the reply's own byte 2 with it.
    datagram[2] = kWriteCommand;
    DebugDumpHex(datagram.data(), dumpBytes);

    CUdpSocket socket;
    if (!socket.Open(ip, port))
        return -1;
    const int sent = socket.Send(datagram.data(), static_cast<int>(datagram.size()));
    socket.Close();
    return sent == static_cast<int>(datagram.size()) ? 0 : -1;
}

}  // namespace

std::optional<SectionReply> DecodeSectionReply(ReplyBytes reply, int& refusal)
{
    refusal = 0;
    if (reply.empty())
        return std::nullopt;
    if (reply[0] != 0x47) {
        refusal = kSectionNotTs;
        return std::nullopt;
    }
    if (reply.size() < kSectionHeaderSize) {
        refusal = kSectionMalformed;
        return std::nullopt;
    }
    SectionReply out;
    std::copy_n(reply.begin(), kSectionHeaderSize, out.header.begin());
    // A view into the caller's bytes, so it holds only as long as they do; ReadSection parses it
    // while its reply vector is alive.
    out.section = reply.subspan(kSectionHeaderSize);
    return out;
}

int ReadCatSection(TCA_section& section, const std::string& ip, int timeoutMs)
{
    return ReadSection(Table::Cat, section, ParseCatSection, ip, 0x00, 0x01, timeoutMs);
}

int ReadPmt(CPmt& pmt, std::uint16_t pid, const std::string& ip, int timeoutMs)
{
    // The PID goes high byte first: 0x0123 is sent as 01 23.
    return ReadSection(Table::Pmt, pmt, ParsePmt, ip, static_cast<std::uint8_t>(pid >> 8),
                       static_cast<std::uint8_t>(pid), timeoutMs);
}

int WriteCatSection(const TCA_section& section, const std::string& ip)
{
    const std::vector<std::uint8_t> bytes = CatSectionToSend(section);
    // Tested before the unit and the saved header are looked at, so a model that cannot be built
    // gives this result even with no unit selected.
    if (bytes.empty())
        return kSectionTooLong;
    return SendSection(Table::Cat, bytes, ip, kDumpBytes);
}

int WritePmt(CPmt& pmt, const std::string& ip)
{
    const std::vector<std::uint8_t> bytes = PmtSectionToSend(pmt);
    if (bytes.empty())
        return kSectionTooLong;
    return SendSection(Table::Pmt, bytes, ip, kSectionDatagramSize);
}

void ForgetSavedSectionHeaders() { Saved().forget(); }

}  // namespace vek
