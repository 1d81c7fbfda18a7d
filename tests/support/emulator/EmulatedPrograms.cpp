/*
 * Builds made-up multiplexer programs and the replies to edits of an output list. An edit takes
 * its position from byte 5 of the request, changes the caller's list in place and answers with the
 * head of the request. Nothing here locks the list, so the caller keeps other users of it out.
 */
#include "support/emulator/EmulatedPrograms.h"

#include "core/ProgramListCodecs.h"
#include "core/ProgramRecords.h"

#include <algorithm>

namespace vek::test {

MuxProgramRecord EmulatedInputProgram(int card, int ch, int i, const std::string& channelPrefix)
{
    MuxProgramRecord r;
    r.serviceType = 1;
    r.programNumber = static_cast<std::uint32_t>(card * 1000 + ch * 10 + i + 1);
    // Each channel has 0x20 PIDs and each program 0x10 of them, so a third program would run into
    // the next channel. Channel 2, i 1 gives PMT 0x150, PCR and first stream 0x151, second stream
    // 0x152; the card changes only the program number.
    const std::uint32_t base = static_cast<std::uint32_t>(0x100 + ch * 0x20 + i * 0x10);
    r.pmtPid = base;
    r.pcrPid = base + 1;
    SetMuxText(r.programName, channelPrefix + std::to_string(ch) + " Program " + std::to_string(i + 1));
    SetMuxText(r.serviceName, "Service " + std::to_string(r.programNumber));
    r.streamCount = 2;
    r.streams[0] = {base + 1, 0x02};
    r.streams[1] = {base + 2, 0x04};
    return r;
}

Bytes Echo(const Bytes& request, std::size_t n, const Bytes& payload)
{
    // A request shorter than n is echoed whole.
    Bytes out(request.begin(), request.begin() + static_cast<std::ptrdiff_t>(std::min(n, request.size())));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes RecordBytes(const MuxProgramRecord& r, MuxRecordLayout layout)
{
    const auto bytes = EncodeMuxProgramRecord(r, layout);
    return Bytes(bytes.begin(), bytes.end());
}

namespace {

int ProgramIndexAt5(const std::vector<MuxProgramRecord>& list, const Bytes& request)
{
    // Position 0 and a missing byte both become -1, which leaves the list alone.
    const int idx = request.size() > 5 ? request[5] - 1 : -1;
    return idx >= 0 && idx < static_cast<int>(list.size()) ? idx : -1;
}

}  // namespace

Bytes RemoveOutputProgram(std::vector<MuxProgramRecord>& list, const Bytes& request)
{
    if (const int idx = ProgramIndexAt5(list, request); idx >= 0)
        list.erase(list.begin() + idx);
    return Echo(request, 6, {0});
}

Bytes ReplaceOutputProgram(std::vector<MuxProgramRecord>& list, const Bytes& request, MuxRecordLayout layout)
{
    const int idx = ProgramIndexAt5(list, request);
    // The whole record must be present before it is decoded; the echo is the same when nothing was
    // replaced.
    if (idx >= 0 && request.size() >= 6 + kMuxRecordSize)
        list[static_cast<std::size_t>(idx)] =
            DecodeMuxProgramRecord(ReplyBytes(request.data() + 6, kMuxRecordSize), layout);
    return Echo(request, 6);
}

Bytes ListedBeyondRecord(const Bytes& program)
{
    constexpr std::size_t kValues = 3 + 8;  // A0, its length, the program's values
    constexpr std::size_t kStreamBytes = 3;
    // The stream list's length byte is at 12, so two streams of 3 bytes end at 19.
    const std::size_t streamsEnd = kValues + 2 + program[kValues + 1];
    const std::size_t nameEnd = streamsEnd + 2 + program[streamsEnd + 1];
    Bytes out(program.begin(), program.begin() + std::ptrdiff_t(streamsEnd));
    // Filler streams bring the list to one more than kMaxStreams; a longer list gets none.
    for (std::uint16_t pid = 0x1F00; out.size() < kValues + 2 + kStreamBytes * (kMaxStreams + 1); ++pid)
        out.insert(out.end(), {0x06, std::uint8_t(pid >> 8), std::uint8_t(pid)});
    out[kValues + 1] = std::uint8_t(out.size() - kValues - 2);
    Bytes name(program.begin() + std::ptrdiff_t(streamsEnd + 2), program.begin() + std::ptrdiff_t(nameEnd));
    for (const char c : std::string(" Listed Beyond Its Field")) {
        if (name.size() == kMaxNameChars + 8)
            break;
        name.push_back(std::uint8_t(c));
    }
    name.resize(kMaxNameChars + 8, 'x');
    out.insert(out.end(), {ProgramTlv::kName, std::uint8_t(name.size())});
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), program.begin() + std::ptrdiff_t(nameEnd), program.end());
    // The outer length leaves out its own three header bytes and goes high byte first.
    const std::size_t length = out.size() - 3;
    out[1] = std::uint8_t(length >> 8);
    out[2] = std::uint8_t(length);
    return out;
}

}  // namespace vek::test
