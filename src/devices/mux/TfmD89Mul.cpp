/*
 * Gives the shared program trees this unit's wire format: it builds the requests to parse, select,
 * unselect and modify programs, and reads the program lists of inputs and layer outputs. Lists are
 * fetched one position per request, and each reply carries the count that decides whether to go
 * on. Requests that address a placed program share one seven-byte head, which EchoOf also uses as
 * the limit of the expected echo.
 */
#include "devices/mux/TfmD89Mul.h"

#include "core/DeviceLink.h"
#include "core/IsdbProgramTlv.h"
#include "frames/UnitAddress.h"

#include <array>

namespace vek {

namespace {

constexpr std::uint8_t kD89MulType = 0x89;
constexpr std::size_t kD89MulReplyBuffer = 1024;
constexpr std::size_t kD89MulPlacementEcho = 7;  // 47 89 cmd layer grp out i

}  // namespace

TfmD89Mul::TfmD89Mul(QWidget* parent) : IsdbProgramTrees(parent, {kInputs, kOutputs, kInputs})
{
    setObjectName(QStringLiteral("fmD89Mul"));
}

// Bits 0, 1 and 2 of outputSelection stand for layers A, B and C. A value of 3 builds "A,B," and
// loses the last comma, while 5 gives "A,C". An unscrambled program in A and B reads as its name
// followed by "->1 A,B".
QString TfmD89Mul::InputProgramText(const IsdbProgramRecord& r)
{
    QString layers;
    if (r.outputSelection & 1)
        layers += QStringLiteral("A,");
    if (r.outputSelection & 2)
        layers += QStringLiteral("B,");
    if (r.outputSelection & 4)
        layers += QStringLiteral("C");
    if (layers.endsWith(QLatin1Char(',')))
        layers.chop(1);
    if (layers.isEmpty())
        return IsdbProgramName(r);
    return IsdbProgramName(r) + QStringLiteral("->") + (r.scrambled == 0 ? QStringLiteral("1 ") : QStringLiteral("2 ")) +
           layers;
}

int TfmD89Mul::InputProgramImage(const IsdbProgramRecord& r) const { return r.outputSelection != 0 ? 4 : 6; }

IsdbProgramTrees::ProgramList TfmD89Mul::ReadPrograms(Request head, int timeoutMs) const
{
    ProgramList list;
    if (!Owner())
        return {{}, false};
    // Index of the count byte, just behind the echoed head and its position byte. An input head of
    // 4 bytes puts the count at 5 and the program data at 6.
    const std::size_t countAt = head.size() + 1;
    head.push_back(0);
    // Starts at 1 so that the first request goes out; the replies then set the real count, up to
    // kMaxPrograms.
    std::size_t count = 1;
    for (std::size_t i = 0; i < count && i < kMaxPrograms; ++i) {
        head.back() = static_cast<std::uint8_t>(i);
        std::array<std::uint8_t, kD89MulReplyBuffer> reply{};
        const int n = UdpRequestBuf(Owner()->GetIp(), Owner()->GetPort(), head.data(), int(head.size()),
                                    reply.data(), int(reply.size()), timeoutMs);
        if (n <= 0 || !EchoMatches(reply.data(), n, head.data(), int(head.size()))) {
            // Programs read before the failure stay in the list, and answered tells the caller
            // that it is incomplete.
            list.answered = false;
            break;
        }
        if (std::size_t(n) <= countAt)
            break;  // no program at this position: the list ends
        count = reply[countAt];
        const auto program = DecodeIsdbProgramTlv(ReplyBytes(reply.data(), std::size_t(n)).subspan(countAt + 1));
        if (!program) {
            list.answered = false;
            break;
        }
        list.programs.push_back({program->record});
        // The position asked for replaces whatever index the decoded record had.
        list.programs.back().record.index = std::uint32_t(i);
    }
    return list;
}

IsdbProgramTrees::ProgramList TfmD89Mul::ReadInput(int input) const
{
    // Inputs count from 1 here and from 0 on the wire, so input 1 is sent as 0.
    return ReadPrograms({0x47, kD89MulType, 0x04, std::uint8_t(input - 1)}, InputTimeoutMs());
}

IsdbProgramTrees::ProgramList TfmD89Mul::ReadOutput(int layer, int group, int output) const
{
    return ReadPrograms({0x47, kD89MulType, 0x05, std::uint8_t(layer), std::uint8_t(group), std::uint8_t(output)},
                        outputTimeoutMs);
}

IsdbProgramTrees::Request TfmD89Mul::ParseRequest(int input) const
{
    return {0x47, kD89MulType, 0x03, std::uint8_t(input - 1)};
}

IsdbProgramTrees::Request TfmD89Mul::SelectRequest(int input, int position, int layer) const
{
    return {0x47, kD89MulType, 0x07, std::uint8_t(input - 1), std::uint8_t(position), 0x01, std::uint8_t(layer)};
}

IsdbProgramTrees::Request TfmD89Mul::UnselectRequest(const IsdbProgramRecord&, const Placement& at) const
{
    return {0x47, kD89MulType, 0x08, std::uint8_t(at.layer), std::uint8_t(at.group), std::uint8_t(at.output),
            std::uint8_t(at.position)};
}

// Reuses the placement head of UnselectRequest, swaps the command byte and appends the encoded
// record. A record that encodes to nothing gives an empty request, not a bare head.
IsdbProgramTrees::Request TfmD89Mul::ModifyRequest(const IsdbProgramRecord& record, const Placement& at) const
{
    const std::vector<std::uint8_t> tlv = EncodeIsdbProgramTlv(record);
    if (tlv.empty())
        return {};
    Request request = UnselectRequest(record, at);
    request[2] = 0x06;
    request.insert(request.end(), tlv.begin(), tlv.end());
    return request;
}

std::size_t TfmD89Mul::EchoOf(const Request& request) const
{
    // A modify request with 30 bytes of program data is 37 long but is matched on its first 7; the
    // 4-byte parse request is matched whole.
    return std::min(request.size(), kD89MulPlacementEcho);
}

}  // namespace vek
