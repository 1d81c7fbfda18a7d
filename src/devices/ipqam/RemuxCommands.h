#pragma once
// The requests of the IPQAM remux page of the second generation: program
// lists of the inputs and of one output, selection, parsing, program edits,
// output parameters, PID mapping, PID pass entries and the NIT upload. Each
// sends one request to the unit's current address and hands the reply to its
// decoder; none shows a message.
//
//   RemuxCommands cmd(RemuxTarget::Of(context, card));
//   const int n = cmd.ReadOutputProgramCount(output);
#include "core/MuxProgramRecord.h"
#include "devices/ipqam/RemuxReplies.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vek {

struct CardContext;

// Where and how one card's remux requests go.
struct RemuxTarget {
    std::string ip;
    int port = 0;
    int typeCode = 0;
    int card = 1;
    MuxRecordLayout layout = MuxRecordLayout::A;
    // 47 t 15 / 16 / 17 carry the output behind the card (the input-list member).
    bool outputInInputCommands = false;
    int treeTimeoutMs = 1000;
    // A member's timeout, shortened where tests ask.
    std::function<int(int)> timeout = [](int ms) { return ms; };

    static RemuxTarget Of(const CardContext& context, int card);
};

// A read whose bytes may go back to the unit: true only when the reply echoes
// header and carries every byte of out behind it; out is untouched otherwise.
bool ReadWholeReply(const RemuxTarget& target, const std::vector<std::uint8_t>& header, std::span<std::uint8_t> out,
                    int timeoutMs);

class RemuxCommands {
public:
    explicit RemuxCommands(RemuxTarget target) : t_(std::move(target)) {}

    // 0 when no valid reply came.
    int ReadInputProgramCount(int output, int channel) const;
    // The record stays untouched unless all its bytes came.
    bool ReadInputProgram(int output, int channel, int index, MuxProgramRecord& record) const;
    int ReadOutputProgramCount(int output) const;
    bool ReadOutputProgram(int output, int index, MuxProgramRecord& record) const;
    std::vector<std::uint32_t> ReadProgramList(int channel, int index) const;
    // The writes say whether the unit answered.
    bool SelectProgram(int output, int channel, int index) const;
    bool UnselectProgram(int output, int index) const;
    // True when the unit echoed the request.
    bool ParseInputChannel(int output, int channel, int timeoutMs) const;
    bool ModifyProgram(int output, int index, const MuxProgramRecord& record) const;

    // None unless the whole block came.
    std::optional<OutputParams> ReadOutputParams(int output) const;
    // The writes say whether the unit answered.
    bool WriteOutputParams(int output, const OutputParams& params) const;
    // None when no valid reply came.
    std::optional<int> ReadPidMapping(int output) const;
    bool WritePidMapping(int output, std::uint8_t flag) const;

    std::vector<TransparentPid> ReadTransparentEntries(int output, int channel) const;
    // True when the unit answered.
    bool AddTransparentEntry(int output, int channel, TransparentPid entry) const;
    bool DeleteTransparentEntry(int output, int channel, TransparentPid entry) const;

    // 47 04 card out and the packets; true when the answer starts 47 04.
    bool SendNit(int output, std::span<const std::uint8_t> packets) const;

    // The input-list member's IP scrambler flag (none without a reply) and
    // list size.
    // The scrambler byte as the unit gives it: 1 on, 0 off, any other its own.
    std::optional<std::uint8_t> ReadIpScrambler(int output) const;
    bool WriteIpScrambler(int output, std::uint8_t flag) const;
    // None when no reply came or it is too short to hold the count.
    std::optional<int> ReadInputListCount(int output) const;

    // 47, the type code, then the bytes.
    std::vector<std::uint8_t> Header(std::initializer_list<int> bytes) const;
    // Sends the request and returns the reply bytes; none when nothing came.
    std::vector<std::uint8_t> Request(std::vector<std::uint8_t> request, int bufferSize, int timeoutMs) const;
    const RemuxTarget& Target() const { return t_; }

private:
    bool Query(const std::vector<std::uint8_t>& header, std::span<std::uint8_t> out, int timeoutMs) const;
    bool ReadRecord(const std::vector<std::uint8_t>& header, MuxProgramRecord& record) const;

    RemuxTarget t_;
};

// The output program reads of each member, as the scrambler pages use them:
// the count (0 without a reply) and one program in host order (the
// destination untouched without a reply).
int D91ReadOutputProgramCount(const std::string& ip, int port, int card, int output);
bool D91ReadOutputProgram(const std::string& ip, int port, MuxProgramRecord& record, int card, int output, int index);
int D4AReadOutputProgramCount(const std::string& ip, int port, int card, int output);
bool D4AReadOutputProgram(const std::string& ip, int port, MuxProgramRecord& record, int card, int output, int index);
int D4DReadOutputProgramCount(const std::string& ip, int port, int card, int output);
bool D4DReadOutputProgram(const std::string& ip, int port, MuxProgramRecord& record, int card, int output, int index);
int D4FReadOutputProgramCount(const std::string& ip, int port, int card, int output);
bool D4FReadOutputProgram(const std::string& ip, int port, MuxProgramRecord& record, int card, int output, int index);

}  // namespace vek
