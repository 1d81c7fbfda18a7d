/*
 * Turns one alarm reply into page effects and report rows. EvaluateAlarmReply walks the codes
 * once, sets lamps and buttons from the family and each code, and asks the registry whether a code
 * still needs a row. The registry carries the state from one reply to the next, so a code stays
 * unreported for an address while its entry stands.
 */
#include "shell/monitor/AlarmQuery.h"

#include "core/AlarmTable.h"

#include <algorithm>

namespace vek {

bool AlarmPageEffects::Empty() const
{
    // The scrambler optional counts by presence: a held false, which disables the buttons, still
    // makes the effects non-empty.
    return !encoderMuxReply && !fourInOneGreenIfSelected && !scramblerCommandsIfSelected &&
           !fourInOneGreenIfAddressShown &&
           std::none_of(fourInOneRedIfSelected.begin(), fourInOneRedIfSelected.end(),
                        [](bool red) { return red; });
}

int AlarmImageOfFamily(u8 family)
{
    switch (family) {
    case 0x40: return 7;
    case 0x41: return 11;
    case 0x42: return 4;
    case 0x43: return 2;
    case 0x44: return 3;
    case 0x45: return 1;
    case 0x46: return 9;
    default: return 0;
    }
}

std::string AlarmReportText(std::uint16_t code)
{
    if (std::optional<std::string> text = GetAlarmText(code))
        return *text;
    return "unknown error Code:" + std::to_string(code);
}

AlarmQueryOutcome EvaluateAlarmReply(const std::string& ip, const AlarmReply& reply,
                                     TDevWarringMange& registry)
{
    AlarmQueryOutcome out;
    AlarmPageEffects& fx = out.effects;
    fx.ip = ip;
    fx.family = reply.family;
    if (reply.family == kFamilyFourInOne)
        fx.fourInOneGreenIfSelected = true;
    if (reply.family == kFamilyEncoderMux)
        fx.encoderMuxReply = reply;

    // The announced count may exceed what came; only codes received are read.
    const std::size_t n = std::min<std::size_t>(
        {reply.codes.size(), reply.count, static_cast<std::size_t>(kMaxAlarmCodes)});
    const int image = AlarmImageOfFamily(reply.family);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t code = reply.codes[i];
        if (code == 0) {
            if (reply.family == kFamilyFourInOneOld)
                fx.fourInOneGreenIfAddressShown = true;
            break;
        }
        if (reply.family == kFamilyScrambler)
            fx.scramblerCommandsIfSelected = code != kScramblerLockCode;
        // Codes 4 to 7 index lamps 0 to 3, so code 6 sets element 2.
        if (reply.family == kFamilyFourInOne && code >= 4 && code <= 7)
            fx.fourInOneRedIfSelected[code - 4] = true;
        // Tested after the lamp and button effects, so a code reported earlier still updates the
        // page on a later reply and only its row is left out.
        if (registry.IsRegistered(ip, code))
            continue;
        out.reports.push_back({image, ip, reply.family, AlarmReportText(code)});
        registry.Register(ip, code);
    }
    return out;
}

}  // namespace vek
