#pragma once
// What the monitor makes of one alarm reply (47 95): the alarm rows to report
// (each code once per address until "Refresh Report") and what the reply
// changes on the pages of the main window. The monitor thread evaluates; the
// UI thread applies the page effects.
#include "core/CommonCommands.h"
#include "shell/monitor/TDevWarringMange.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vek {

// Reply families of the first-generation equipment with effects of their own.
constexpr u8 kFamilyScrambler = 0x40;     // stand-alone scrambler
constexpr u8 kFamilyFourInOne = 0x46;     // 4-in-1 encoder
constexpr u8 kFamilyEncoderMux = 0x48;    // encoder+multiplexer
constexpr u8 kFamilyFourInOneOld = 9;     // the 4-in-1 encoder's kind, as some units answer
constexpr std::uint16_t kScramblerLockCode = 14;  // no remote save or restart meanwhile

// Codes that fit the 20-byte reply behind its 4-byte head.
constexpr int kMaxAlarmCodes = (kAlarmReplySize - 4) / 2;

// One row of the alarm list and line of the log, as the monitor hands it over.
struct MonitorReport {
    int imageIndex = 0;
    std::string ip;
    int devType = 0;
    std::string text;

    bool operator==(const MonitorReport&) const = default;
};

// Page effects of one reply, to apply in the order of the fields.
struct AlarmPageEffects {
    std::string ip;
    // The unit's own port (its node's): two units may share one address.
    int port = 0;
    u8 family = 0;
    // The reply of an encoder+multiplexer goes to its frame, which paints its lamps.
    std::optional<AlarmReply> encoderMuxReply;
    // When ip and port are the selected unit: the four channel lamps of the 4-in-1
    // encoder page green, then red for lamps whose code (4..7) came.
    bool fourInOneGreenIfSelected = false;
    std::array<bool, 4> fourInOneRedIfSelected{};
    // When ip and port are the selected unit: "Remote Save" and "Restart" enabled (false: disabled).
    std::optional<bool> scramblerCommandsIfSelected;
    // When the information list shows this unit: the four lamps green.
    bool fourInOneGreenIfAddressShown = false;

    bool Empty() const;
};

struct AlarmQueryOutcome {
    std::vector<MonitorReport> reports;
    AlarmPageEffects effects;
};

// Image of an alarm row by reply family; 0 (the image of "Online") for the others.
int AlarmImageOfFamily(u8 family);
// The alarm table's text, or "unknown error Code:" and the code in decimal.
std::string AlarmReportText(std::uint16_t code);

// Reads the codes in order up to the first 0, at most kMaxAlarmCodes; reports
// each code not yet registered for ip and registers it.
AlarmQueryOutcome EvaluateAlarmReply(const std::string& ip, const AlarmReply& reply,
                                     TDevWarringMange& registry);

}  // namespace vek
