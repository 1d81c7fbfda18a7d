/*
 * Answers resource lookups from compiled-in tables, with an optional set of overrides laid on top.
 * LoadResText and LoadSoftSet each take their own copy of the current overrides pointer, consult
 * it first and fall back to the built-in data. Both results are copies cut to a fixed maximum,
 * whichever source they came from. The only changeable state is the overrides slot, which is read
 * and replaced under one mutex.
 */
#include "core/Resources.h"

#include <mutex>

namespace vek {

namespace {

struct StringResource {
    int id;
    const char* text;
};

// The string table, apart from the device-type names.
constexpr StringResource kStringTable[] = {
    {kResAppTitle, "Network Management Software"},
    {kResCustomer, "Customer"},
    {104, "Encoder"},
    {105, "Multiplexer"},
    {106, "QAM  Modulator"},
    {107, "QPSK Modulator"},
    {108, "DS3 Network Adapter"},
    {109, "QPSK To QAM Adapter"},
    {110, "Stand Alone Scrambler"},
    {111, "4 IN 1 Encoder"},
    {112, "Analog Modulator"},
    {113, "4 Out Multiplexer"},
    {114, "Multiplexer(TeleText)"},
    {115, "Super Encoder"},
    {116, "Ip Gateway"},
    {117, "Splitter ASI"},
    {118, "Transmux"},
    {119, "E1 Adapter "},
    {120, "DVB-T Modulator"},
    {121, "DMB-TH Modulator"},
    {122, "SFN Adapter"},
    {123, "FreqPoint"},
    {124, "AddFreqPoint"},
};

struct DeviceTypeNameRow {
    // The resource id less kResDeviceTypeNameBase: code 0x44 is 68, so its name answers id 50068.
    int code;
    const char* name;
};

// Device-type names, string resources kResDeviceTypeNameBase + code.
// Every code 0..254 has a resource; the codes not listed read "Unknown".
constexpr const char* kUnknownDeviceType = "Unknown";
// The table is searched row by row, so gaps and row order do not matter, but a code entered twice
// would show only its first name. Names are not unique: 0x05 and 0x41 read the same, so a name
// cannot be turned back into a code.
constexpr DeviceTypeNameRow kDeviceTypeNames[] = {
    {0x01, "QM-130 MPEG-2 Encoder"},
    {0x02, "Single Output Multiplexer(old)"},
    {0x03, "QM-140 QAM Modulator"},
    {0x04, "QM-150 QPSK Modulator"},
    {0x05, "QM-160 Bidirectional DS3 Adapter"},
    {0x06, "QPSK To QAM Adapter"},
    {0x08, "QM-180 Stand Alone Scrambler"},
    {0x09, "QM-131 4in1 MPEG-2 Encoder"},
    {0x0A, "Analog Modulator"},
    {0x0B, "QM-121 Two Separate Output Multiplexer"},
    {0x0C, "QM-120 Single Output Multiplexer"},
    {0x0D, "QM-131S/QM-136S 4in1 MPEG-2 Encoder(Super)"},
    {0x0E, "QM-162 Bidirectional IP Gateway"},
    {0x0F, "Splitter ASI"},
    {0x10, "QM-141A QAM Modulator"},
    {0x11, "QM-161 4 Channels E1 Bidirectional Adapter"},
    {0x12, "DVB-T Modulator(old)"},
    {0x13, "DMB-T Modulator(old)"},
    {0x14, "QM-164A DMB-T SFN Adaptor"},
    {0x15, "QM-130N MPEG-2 Encoder"},
    {0x16, "QM-131N 4in1 MPEG-2 Encoder"},
    {0x17, "DS3 QAM Modulator"},
    {0x18, "QM-190N MPEG-2 Multi Channels IP Decoder"},
    {0x40, "QM-180 Stand Alone Scrambler"},
    {0x41, "QM-160 Bidirectional DS3 Adapter"},
    {0x42, "QPSK To QAM Adapter"},
    {0x43, "QM-120 Single Output Multiplexer"},
    {0x44, "QM-140 QAM Modulator"},
    {0x45, "QM-130 MPEG-2 Encoder"},
    {0x46, "QM-131 4in1 MPEG-2 Encoder"},
    {0x47, "QM-121 Two Sparate Output Multiplexer"},
    {0x48, "QM-131S 4in1 MPEG-2/4 Encoder(Super)"},
    {0x49, "QM-162 Bidirectional IP Gateway"},
    {0x4A, "QM-243A IP Multiplexer Scrambler Modulator"},
    {0x4B, "QM-150A DVB S Modulator"},
    {0x4C, "QM-171 EdgeQam"},
    {0x4D, "QM-181 Multiplexer Scrambler"},
    {0x4E, "QM-195K"},
    {0x4F, "QM-244A 8 IP MUX-Scrambling and Modulation Module"},
    {0x50, "QM-161 4 Channels E1 Bidirectional Adapter"},
    {0x51, "QM-614A DVB-T Modulator"},
    {0x52, "QM-141A QAM Modulator"},
    {0x53, "DVB-T Modulator(old)"},
    {0x54, "DMB-T Modulator(old)"},
    {0x55, "QM-164A DMB-T SFN Adaptor"},
    {0x56, "QM-130N MPEG-2 Encoder"},
    {0x57, "QM-131N 4in1 MPEG-2 Encoder"},
    {0x58, "DS3 QAM Modulator"},
    {0x59, "QM-190N MPEG-2 Multi Channels IP Decoder"},
    {0x60, "QM-120N Two Separate Output Multiplexer"},
    {0x61, "QM-135 MPEG-4 AVC/H.264 HD Encoder"},
    {0x62, "Transcoder"},
    {0x64, "Freq Point"},
    {0x65, "QM-185A ASI distributor"},
    {0x66, "QM-137 4in1 MPEG-4 AVC/H.264 SD Encoder"},
    {0x67, "QM-165R IP to ASI Gigabits IP Gateway"},
    {0x68, "QM-610 DMB-T Modulator"},
    {0x69, "QM-166A ASI to IP Mux Gateway"},
    {0x70, "ScramblerV2"},
    {0x71, "QM-137P/QM-136P 4In1 H.264 Encoder(4 SPTS)"},
    {0x72, "QM-163T ASI to IP Gigabits IP Gateway"},
    {0x73, "QM-131P 4in1 MPEG-2 Encoder(4 SPTS)"},
    {0x74, "Unname"},
    {0x75, "Communications Machine"},
    {0x76, "QM-151/QM-151A/QM-151C DVB S2 Modulator"},
    {0x77, "QM-135B MPEG-4 AVC/H.264 HD Encoder(2 SPTS)"},
    {0x78, "QM-199X CI IRD"},
    {0x79, "QM-121N EIT Multiplexer"},
    {0x83, "QM-612 ISDB-T Modulator"},
    {0x85, "QM-141B QAM Modulator"},
    {0x86, "QM-170 IP QAM Modulator"},
    {0x87, "QM-136 4in1 MPEG-4 AVC/H.264 HD Encoder"},
    {0x88, "QM-142A 4in1 QAM Modulator"},
    {0x89, "QM-122A ISDB-T Multiplexer"},
    {0x90, "QM-241A IP QAM Modulator"},
    {0x91, "QM-242A IP MUX Scrambler"},
    {0x92, "QM-231T MPEG-2 2 H.264 SD Transcoder"},
    {0x93, "QM-123A Multiplexer (Tuner input)"},
    {0x94, "QM-611/QM-611A ATSC-T Modulator"},
    {0x9A, "QM-137A 4 in 1 MPEG-2 H.264 SD Encoder"},
    {0xA0, "QM-T20 H.264 To MPEG-2 Transcoder"},
    {0xA2, "QM-196K"},
};
// One past the highest code: ids 50000 to 50254 have a text, and 50255 is no resource.
constexpr int kDeviceTypeCodes = 255;

// Enabled device types of this build: every type.
constexpr std::uint8_t kSoftSet[] = {0xFF, 0xFF};

std::mutex& OverridesMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<const ResourceOverrides>& OverridesSlot()
{
    // Starts as a null pointer, which means that no overrides are in force.
    static std::shared_ptr<const ResourceOverrides> slot;
    return slot;
}

// The copy is made under the lock and shares ownership. A caller can go on reading its set after
// the lock is released, even if SetResourceOverrides puts another in the slot meanwhile.
std::shared_ptr<const ResourceOverrides> CurrentOverrides()
{
    std::lock_guard lock(OverridesMutex());
    return OverridesSlot();
}

// Gives a pointer to constant text that lives as long as the process, or nullptr when the id
// belongs to neither table.
const char* BuiltinText(int id)
{
    for (const auto& row : kStringTable)
        if (row.id == id)
            return row.text;
    // Ids below the base give a negative code, which the range test rejects before the name table
    // is searched.
    const int code = id - kResDeviceTypeNameBase;
    if (code < 0 || code >= kDeviceTypeCodes)
        return nullptr;
    for (const auto& row : kDeviceTypeNames)
        if (row.code == code)
            return row.name;
    // Reached only by a code in range without a row, such as 0x07 (id 50007). That is a resource
    // with a text, unlike an id out of range.
    return kUnknownDeviceType;
}

// Cuts after kResTextMaxChars characters, never inside a UTF-8 sequence.
std::string LimitChars(std::string text)
{
    std::size_t chars = 0;
    // The index counts bytes while chars counts characters, so 1023 two-byte characters, 2046
    // bytes, pass uncut.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx; any other byte begins a character.
        const bool startsChar = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (startsChar && ++chars > kResTextMaxChars) {
            // Here i is the first byte of character 1024, so cutting before it keeps 1023 whole
            // characters.
            text.resize(i);
            break;
        }
    }
    return text;
}

}  // namespace

std::string LoadResText(int id)
{
    // The local pointer keeps the map alive while the iterator into it is used.
    if (auto overrides = CurrentOverrides()) {
        auto it = overrides->texts.find(id);
        // A key that is present wins even if its text is empty; only a missing key falls through
        // to the built-in tables.
        if (it != overrides->texts.end())
            return LimitChars(it->second);
    }
    const char* text = BuiltinText(id);
    // A missing resource and an empty override both come back as an empty string, so the caller
    // cannot tell them apart.
    return text ? LimitChars(text) : std::string();
}

std::vector<std::uint8_t> LoadSoftSet()
{
    std::vector<std::uint8_t> bytes(std::begin(kSoftSet), std::end(kSoftSet));
    // Overrides may carry texts alone; without a softSet the built-in list stays. A softSet that
    // is present but empty does replace it.
    if (auto overrides = CurrentOverrides(); overrides && overrides->softSet)
        bytes = *overrides->softSet;
    // Only the length is limited here. Bytes from kSoftSetEnd onward are returned too, so finding
    // the end of the list is left to the caller.
    if (bytes.size() > kSoftSetMaxBytes)
        bytes.resize(kSoftSetMaxBytes);
    return bytes;
}

// Replaces the whole set and does not merge it with the previous one, so texts and softSet have to
// be given together.
void SetResourceOverrides(std::shared_ptr<const ResourceOverrides> overrides)
{
    std::lock_guard lock(OverridesMutex());
    OverridesSlot() = std::move(overrides);
}

}  // namespace vek
