#pragma once
// Commands the encoder-multiplexers share, whatever their type byte: the
// program on/off table (parameter 2), the PID pass lists of input channels
// 1 to 5 (47 48 13 c / 47 48 12 c n, 4-byte items; the 0x9A encoder speaks
// them with 0x48 too), the NIT (47 04, the packets, seven zero bytes) and
// the program change (47 t 07). Every request goes to the unit's address and
// the port the frame was given (the selected unit's).
//
//   auto onOff = ReadProgramOnOff(frame, 0x48);       // nullopt: no whole table came
//   switch (ChangeProgramOnOff(frame, 0x48, 2, 5, 1)) ...
//   ItemListBinding lists(frame, EnMulPidPassExchange());
//   SendEnMulNit(frame, packets);
#include "core/PidPassTable.h"
#include "core/ProgramOnOff.h"
#include "core/ProgramRecords.h"
#include "frames/ItemListBinding.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class QCheckBox;

namespace vek {

class UnitAddress;

constexpr std::uint8_t kEnMulType = 0x48;
constexpr int kOnOffReadTimeoutMs = 500;
constexpr int kOnOffWriteTimeoutMs = 9000;
constexpr int kEnMulPidPassTimeoutMs = 1000;
constexpr int kEnMulNitTimeoutMs = 500;
constexpr int kProgramChangeTimeoutMs = 500;

// The waits of the writes a Local Load sends; tests shorten them on a silent unit.
struct EnMulReplayWaits {
    int onOffMs = kOnOffWriteTimeoutMs;
    int pidPassMs = kEnMulPidPassTimeoutMs;
    int programChangeMs = kProgramChangeTimeoutMs;
};

std::optional<ProgramOnOff> ReadProgramOnOff(const UnitAddress& unit, std::uint8_t type,
                                             int timeoutMs = kOnOffReadTimeoutMs);
// True when the unit answered.
bool WriteProgramOnOff(const UnitAddress& unit, std::uint8_t type, const ProgramOnOff& onOff,
                       int timeoutMs = kOnOffWriteTimeoutMs);

enum class OnOffChange { Written, NoSuchProgram, NotRead, NotWritten };
// Reads the unit's table, sets one program's byte and writes the table back;
// nothing is written for a program outside the table or without a whole read.
OnOffChange ChangeProgramOnOff(const UnitAddress& unit, std::uint8_t type, int channel, int index,
                               std::uint8_t value);

// The PID pass lists of channels 1 to 5 as ItemListBinding exchanges them.
ListExchange EnMulPidPassExchange(std::uint8_t type = kEnMulType);
// One channel's list as a file gave it (the replay); true when the unit answered.
bool WriteEnMulPidPassList(const UnitAddress& unit, int channel, const PidPassList& list,
                           std::uint8_t type = kEnMulType, int timeoutMs = kEnMulPidPassTimeoutMs);

// The encoders' Auto flags (47 t 15: one byte per channel behind the echo,
// only 1 checks) into the boxes, quietly; returns the unit's bytes, one a
// box, so that a write of all of them sends back those left alone as given.
// None, with the boxes shown unknown, without a whole echoed reply.
std::optional<std::vector<std::uint8_t>> ReadAutoFlags(const UnitAddress& unit, std::uint8_t type,
                                                       std::span<QCheckBox* const> boxes, int timeoutMs);

// 47 04, the packets, seven zero bytes; true when the unit answered.
bool SendEnMulNit(const UnitAddress& unit, std::span<const std::uint8_t> packets);

// 47 t 07 c, L + 2 big-endian, 00, index + 1, the program's TLV (L bytes), FF FF FF FF;
// empty when the TLV does not fit its datagram.
std::vector<std::uint8_t> ProgramChangeRequest(std::uint8_t type, const ProgramRecord& record);
enum class ProgramChangeSent { Taken, DoesNotFit, NotAnswered };
// Sends it and awaits the unit's echo (47 t 07); nothing is sent for a
// record that does not fit.
ProgramChangeSent SendProgramChange(const UnitAddress& unit, std::uint8_t type, const ProgramRecord& record,
                                    int timeoutMs = kProgramChangeTimeoutMs);

}  // namespace vek
