/*
 * Supplies the unit-specific half of an ISDB program tree page: how lists are read and what bytes
 * each edit request holds. The two readers gather a multi-datagram reply, pass it through
 * D78Programs and return the records with a flag that tells an unanswered read from an empty list.
 * The request methods send nothing themselves; they return bytes to IsdbProgramTrees, which also
 * asks EchoOf how much of a request counts as its echo. Positions, layers and outputs are counted
 * from zero in the code and from one on the wire.
 */
#include "devices/mux/TfmD78IsdbMul.h"

#include "core/ByteCursor.h"
#include "core/DeviceLink.h"
#include "core/MultiDatagram.h"
#include "core/ProgramListCodecs.h"
#include "frames/UnitAddress.h"

#include <array>
#include <functional>
#include <memory>

namespace vek {

namespace {

constexpr std::uint8_t kD78IsdbType = 0x78;
constexpr std::size_t kD78IsdbGather = 65536;
constexpr std::size_t kD78IsdbEcho = 3;  // 47 78 command
// Output lists: flag in byte 7, count in byte 11, payload from byte 12; the
// list begins at byte 5 of the first datagram.
constexpr MultiDatagramLayout kD78OutputLayout{.flagOffset = 7, .countOffset = 11, .payloadOffset = 12, .headKept = 9};
// Nine head bytes are kept in front of the joined payload, so skipping five leaves head bytes 5 to
// 8 as the start of the list.
constexpr std::size_t kD78OutputListAt = 5;

// Puts the two fixed bytes before the command, so a tail of 52 01 becomes 47 78 52 01.
IsdbProgramTrees::Request D78Head(std::initializer_list<std::uint8_t> tail)
{
    IsdbProgramTrees::Request request{0x47, kD78IsdbType};
    AppendBytes(request, {tail.begin(), tail.size()});
    return request;
}

}  // namespace

TfmD78IsdbMul::TfmD78IsdbMul(QWidget* parent) : IsdbProgramTrees(parent, {1, 1, 1})
{
    setObjectName(QStringLiteral("fmD78IsdbMul"));
}

namespace {

// The programs of a joined list, each with what the unit listed beyond its
// record; a list that stops short is no list.
std::optional<std::vector<TfmD78IsdbMul::ListedProgram>> D78Programs(ReplyBytes list,
                                                         const std::function<ParseResult(ReplyBytes, ProgramTable&,
                                                                                         CaSystemList&)>& parse)
{
    auto table = std::make_unique<ProgramTable>();
    CaSystemList ca{};
    // Only a truncated list is refused. An empty but whole list goes on and gives an empty vector,
    // which callers must keep apart from nullopt.
    if (parse(list, *table, ca) == ParseResult::Truncated)
        return std::nullopt;
    // The count comes from the parsed reply, so it is capped before it is used to index the
    // table's programs.
    std::vector<TfmD78IsdbMul::ListedProgram> programs(std::min<std::size_t>(table->programCount, kMaxPrograms));
    for (std::size_t i = 0; i < programs.size(); ++i) {
        CopyToIsdbRecord(programs[i].record, table->programs[i]);
        programs[i].listedBeyond = table->programs[i].listedBeyond;
    }
    return programs;
}

}  // namespace

// The second member of the result says whether the unit gave a usable answer. An empty list with
// true makes the base class request a parse of the input, so a missing, incomplete or truncated
// reply must return false instead.
IsdbProgramTrees::ProgramList TfmD78IsdbMul::ReadInput(int input) const
{
    if (!Owner())
        return {{}, false};
    const auto reply = ReadMultiDatagram(Owner()->GetIp(), Owner()->GetPort(), D78Head({0x52, std::uint8_t(input)}),
                                         MultiDatagramLayout{}, kD78IsdbGather, InputTimeoutMs());
    if (!reply || !reply->complete)
        return {{}, false};
    const auto programs = D78Programs(reply->bytes, [](ReplyBytes list, ProgramTable& t, CaSystemList& ca) {
        return ParseProgramList(list, t, ca);
    });
    if (!programs)
        return {{}, false};
    return {*programs, true};
}

// Uses the selected device's port, not the owner's as ReadInput does, and a negative port means
// there is nothing to ask. Only the layer enters the request: layer 0 asks with 47 78 51 01 01.
IsdbProgramTrees::ProgramList TfmD78IsdbMul::ReadOutput(int layer, int, int) const
{
    const int port = SelectedDevicePort();
    if (!Owner() || port < 0)
        return {{}, false};
    const auto reply = ReadMultiDatagram(Owner()->GetIp(), port, D78Head({0x51, 0x01, std::uint8_t(layer + 1)}),
                                         kD78OutputLayout, kD78IsdbGather, outputTimeoutMs);
    // subspan is undefined for an offset beyond the end, so a reply shorter than the list's start
    // must be turned away first.
    if (!reply || !reply->complete || reply->bytes.size() < kD78OutputListAt)
        return {{}, false};
    const auto programs = D78Programs(ReplyBytes(reply->bytes).subspan(kD78OutputListAt),
                                      [](ReplyBytes list, ProgramTable& t, CaSystemList& ca) {
                                          return ParseProgramList4(list, 1, t, ca);
                                      });
    if (!programs)
        return {{}, false};
    return {*programs, true};
}

IsdbProgramTrees::Request TfmD78IsdbMul::ParseRequest(int input) const { return D78Head({0x4E, std::uint8_t(input)}); }

// For input 1, position 2 and layer 0 the request is 47 78 4F 01 03 01 01.
IsdbProgramTrees::Request TfmD78IsdbMul::SelectRequest(int input, int position, int layer) const
{
    return D78Head({0x4F, std::uint8_t(input), std::uint8_t(position + 1), 0x01, std::uint8_t(layer + 1)});
}

// The record names the program by its input channel and index there; the placement adds only the
// output. Channel 1, index 0 at output 2 gives 47 78 57 01 01 03.
IsdbProgramTrees::Request TfmD78IsdbMul::UnselectRequest(const IsdbProgramRecord& record, const Placement& at) const
{
    return D78Head({0x57, std::uint8_t(record.channel), std::uint8_t(record.index + 1), std::uint8_t(at.output + 1)});
}

// The record is first converted to the common form, which the TLV packer takes. An empty request
// means that the conversion or the packing failed.
IsdbProgramTrees::Request TfmD78IsdbMul::ModifyRequest(const IsdbProgramRecord& record, const Placement& at) const
{
    ProgramRecord common{};
    if (!ConvertProgramRecord(common, record))
        return {};
    std::array<std::uint8_t, 8192> tlv{};
    const int length = PackProgramTlvCa2(common, tlv);
    if (length <= 0)
        return {};
    // The length goes high byte first, so 300 is sent as 01 2C. It counts the TLV bytes alone, not
    // the three bytes that stand between it and them.
    Request request = D78Head({0x50, std::uint8_t(record.channel), std::uint8_t(at.output + 1),
                               std::uint8_t(length >> 8), std::uint8_t(length), 0x01, std::uint8_t(record.index + 1),
                               0xFF});
    request.insert(request.end(), tlv.begin(), tlv.begin() + length);
    return request;
}

// The minimum covers the empty request a failed modify returns: its echo length is 0, not three
// bytes that are not there.
std::size_t TfmD78IsdbMul::EchoOf(const Request& request) const { return std::min(request.size(), kD78IsdbEcho); }

}  // namespace vek
