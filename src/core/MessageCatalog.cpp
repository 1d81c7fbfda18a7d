/*
 * Holds the interface texts in both languages and a table of pointers that selects one of them per
 * message. SetLanguage stores the code and refills the table; the Msg lookups then only follow a
 * pointer. Device class names come from the string resources and do not depend on the language
 * code. The catalog and the string pairs are function-local statics, built on first use.
 */
#include "core/MessageCatalog.h"

#include "core/Resources.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <iterator>

#ifndef VEK_VERSION_MAJOR
#define VEK_VERSION_MAJOR 0
#define VEK_VERSION_MINOR 0
#define VEK_VERSION_PATCH 0
#endif

namespace vek {

namespace {

struct TextPair {
    const char* chinese;
    const char* english;
};

// Expanded from the same list as MsgId, so the pair at index i belongs to the message with value
// i.
constexpr TextPair kPairs[] = {
#define VEK_MSG(name, zh, en) {zh, en},
#include "core/MessageTexts.def"
#undef VEK_MSG
};
static_assert(std::size(kPairs) == kMsgCount);

// FillMessageCatalog computes resource ids as first plus index, so the enum and the resource range
// must have the same length and ends.
static_assert(kResDeviceClassLast - kResDeviceClassFirst + 1 == kDeviceClassCount);
static_assert(ResourceIdOf(DeviceClass::Encoder) == kResDeviceClassFirst);
static_assert(ResourceIdOf(DeviceClass::AddFreqPoint) == kResDeviceClassLast);

struct RunRange {
    MsgId first;
    MsgId last;
};

constexpr RunRange RangeOf(MsgRun run)
{
    switch (run) {
    case MsgRun::Channel: return {MsgId::Channel1, MsgId::Channel4};
    case MsgRun::Ch: return {MsgId::Ch1, MsgId::Ch24};
    case MsgRun::EncodeChannel: return {MsgId::EncodeChannel1, MsgId::EncodeChannel4};
    }
    // Reached only by a value that is no enumerator of MsgRun.
    return {MsgId::Ch1, MsgId::Ch1};
}

constexpr int RunLength(MsgRun run)
{
    return static_cast<int>(RangeOf(run).last) - static_cast<int>(RangeOf(run).first) + 1;
}
// The runs must stay unbroken in MessageTexts.def.
static_assert(RunLength(MsgRun::Channel) == 4);
static_assert(RunLength(MsgRun::Ch) == 24);
static_assert(RunLength(MsgRun::EncodeChannel) == 4);

// The pairs as strings, built once; the catalog points into them so that a
// text handed out stays valid across a refill.
struct PairStrings {
    std::array<std::string, kMsgCount> chinese;
    std::array<std::string, kMsgCount> english;
};

const PairStrings& Pairs()
{
    static const PairStrings strings = [] {
        PairStrings s;
        for (std::size_t i = 0; i < kMsgCount; ++i) {
            s.chinese[i] = kPairs[i].chinese;
            s.english[i] = kPairs[i].english;
        }
        return s;
    }();
    return strings;
}

const std::string& EmptyText()
{
    static const std::string empty;
    return empty;
}

// Only the two language codes are atomic; the entries and strings have no guard against a refill
// during a read.
struct Catalog {
    std::atomic<int> current{0};
    std::atomic<int> previous{0};
    std::array<const std::string*, kMsgCount> entries{};
    std::array<std::string, kDeviceClassCount> classNames;
    std::string version;

    // Until the first fill every entry points at the empty text, so Msg never dereferences null.
    Catalog() { entries.fill(&EmptyText()); }
};

Catalog& TheCatalog()
{
    static Catalog catalog;
    return catalog;
}

// The picking rule: Chinese for 4, English for 9, nothing for any other code.
template <typename Text>
const Text& Choose(int language, const Text& chinese, const Text& english, const Text& none)
{
    // Returns a reference to one of the arguments, so a caller keeping its address, as the fill
    // does, must pass objects that outlive it.
    switch (language) {
    case kLanguageChinese: return chinese;
    case kLanguageEnglish: return english;
    default: return none;
    }
}

std::string FormatVersion(int major, int minor, int patch)
{
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

}  // namespace

void SetLanguage(int code)
{
    Catalog& c = TheCatalog();
    // The old code is saved before it is overwritten, and the refill comes last because it reads
    // the new one. Setting the same code twice makes previous equal to current.
    c.previous = c.current.load();
    c.current = code;
    FillMessageCatalog();
}

int CurrentLanguage() { return TheCatalog().current; }
int PreviousLanguage() { return TheCatalog().previous; }

std::string PickText(std::string_view chinese, std::string_view english)
{
    return std::string(Choose(CurrentLanguage(), chinese, english, std::string_view()));
}

void FillMessageCatalog()
{
    Catalog& c = TheCatalog();
    for (std::size_t i = 0; i < kDeviceClassCount; ++i)
        c.classNames[i] = LoadResText(kResDeviceClassFirst + static_cast<int>(i));

    const int language = c.current;
    const PairStrings& pairs = Pairs();
    // Only pointers change here; a reference taken from Msg earlier still shows the text of the
    // former language.
    for (std::size_t i = 0; i < kMsgCount; ++i)
        c.entries[i] = &Choose(language, pairs.chinese[i], pairs.english[i], EmptyText());

    c.version = FormatVersion(VEK_VERSION_MAJOR, VEK_VERSION_MINOR, VEK_VERSION_PATCH);
}

const std::string& Msg(MsgId id)
{
    const auto index = static_cast<std::size_t>(id);
    return index < kMsgCount ? *TheCatalog().entries[index] : EmptyText();
}

std::optional<MsgId> EntryOfEnglish(std::string_view english)
{
    const auto& texts = Pairs().english;
    const auto at = std::find(texts.begin(), texts.end(), english);
    // An empty caption is turned away, as it would otherwise match an entry whose English text is
    // empty. Among equal texts the first entry wins.
    if (english.empty() || at == texts.end())
        return std::nullopt;
    return static_cast<MsgId>(at - texts.begin());
}

const std::string& Msg(MsgRun run, int number)
{
    if (number < 1 || number > RunLength(run))
        return EmptyText();
    // Numbers count from 1, so number 3 of the Ch run is Ch1 + 2, that is Ch3.
    return Msg(static_cast<MsgId>(static_cast<int>(RangeOf(run).first) + number - 1));
}

const std::string& DeviceClassName(DeviceClass c)
{
    const auto index = static_cast<std::size_t>(c);
    return index < kDeviceClassCount ? TheCatalog().classNames[index] : EmptyText();
}

void ReleaseDeviceClassNames()
{
    // Swapping with a temporary gives up the string's storage, which clear() may keep. The string
    // objects remain, so references to them stay valid and read empty until the next fill.
    for (auto& name : TheCatalog().classNames)
        std::string().swap(name);
}

const std::string& VersionText() { return TheCatalog().version; }

}  // namespace vek
