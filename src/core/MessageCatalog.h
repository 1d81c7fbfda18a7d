#pragma once
// The message catalog: every text the user interface shows, in the language
// chosen at start-up.
//
// Reading a text (UTF-8, never a dangling reference: the texts live as long as
// the process):
//     Msg(MsgId::Cancel)                        "Cancel" or "取消"
//     Msg(MsgRun::Ch, 3)                        "CH3" or "通道3"
//     FormatMsg(MsgId::FmtPrgName, name)        printf-style entries (named Fmt...)
//     DeviceClassName(DeviceClass::IpGateway)   "Ip Gateway" in either language
//     VersionText()                             "1.0.0"
// Every entry has a name; code never refers to one by its position.
//
// Adding a text: one line in core/MessageTexts.def.
//
// SetLanguage runs once at start-up, before any other thread exists; the
// catalog is read without a lock afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace vek {

inline constexpr int kLanguageChinese = 4;
inline constexpr int kLanguageEnglish = 9;

enum class MsgId : std::uint16_t {
#define VEK_MSG(name, zh, en) name,
#include "core/MessageTexts.def"
#undef VEK_MSG
};

inline constexpr std::size_t kMsgCount = 0
#define VEK_MSG(name, zh, en) +1
#include "core/MessageTexts.def"
#undef VEK_MSG
    ;

// Numbered entries, counted from 1: "Channel 1".."Channel 4", "CH1".."CH24",
// "Encode Channel1".."Encode Channel4".
enum class MsgRun { Channel, Ch, EncodeChannel };

// The device classes of string resources 104..124, in resource order.
enum class DeviceClass {
    Encoder,              // "Encoder"
    Multiplexer,          // "Multiplexer"
    QamModulator,         // "QAM  Modulator"
    QpskModulator,        // "QPSK Modulator"
    Ds3NetworkAdapter,    // "DS3 Network Adapter"
    QpskToQamAdapter,     // "QPSK To QAM Adapter"
    StandAloneScrambler,  // "Stand Alone Scrambler"
    FourIn1Encoder,       // "4 IN 1 Encoder"
    AnalogModulator,      // "Analog Modulator"
    FourOutMultiplexer,   // "4 Out Multiplexer"
    MultiplexerTeleText,  // "Multiplexer(TeleText)"
    SuperEncoder,         // "Super Encoder"
    IpGateway,            // "Ip Gateway"
    SplitterAsi,          // "Splitter ASI"
    Transmux,             // "Transmux"
    E1Adapter,            // "E1 Adapter " (trailing blank)
    DvbTModulator,        // "DVB-T Modulator"
    DmbThModulator,       // "DMB-TH Modulator"
    SfnAdapter,           // "SFN Adapter"
    FreqPoint,            // "FreqPoint"
    AddFreqPoint,         // "AddFreqPoint"
};
inline constexpr std::size_t kDeviceClassCount = 21;
constexpr int ResourceIdOf(DeviceClass c) { return 104 + static_cast<int>(c); }

// Chooses the language (kLanguageChinese, kLanguageEnglish; any other code
// leaves every entry empty), keeps the old code as the previous one and
// refills the catalog.
void SetLanguage(int code);
int CurrentLanguage();
int PreviousLanguage();

// The text of the current language: Chinese for 4, English for 9, else empty.
std::string PickText(std::string_view chinese, std::string_view english);

// Sets every entry from its pair, reloads the device-class names and formats
// the version text. SetLanguage runs it.
void FillMessageCatalog();

const std::string& Msg(MsgId id);
// The first entry whose English text is english: a caption a page spells in
// English, in the catalog's language.
std::optional<MsgId> EntryOfEnglish(std::string_view english);
// Entry number of a run; a number outside the run gives the empty text.
const std::string& Msg(MsgRun run, int number);

// A Fmt... entry formatted with printf rules.
template <typename... Args>
std::string FormatMsg(MsgId id, Args... args)
{
    const std::string& format = Msg(id);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    const int n = std::snprintf(nullptr, 0, format.c_str(), args...);
    if (n <= 0)
        return std::string();
    std::string text(static_cast<std::size_t>(n), '\0');
    std::snprintf(text.data(), text.size() + 1, format.c_str(), args...);
#pragma GCC diagnostic pop
    return text;
}

// The class name read from the string resources at the last fill; empty
// after ReleaseDeviceClassNames.
const std::string& DeviceClassName(DeviceClass c);
void ReleaseDeviceClassNames();

// "major.minor.patch" of the program, formatted at the last fill.
const std::string& VersionText();

}  // namespace vek
