/*
 * Converts a TeleNitList to and from a file image of fixed size. Encoder and decoder walk the same
 * table of text fields, so both use the same offsets, and they leave the rows to PutNitListRecords
 * and TakeNitListRecords. A text or a set of rows that cannot be converted fails the whole
 * conversion.
 */
#include "core/TeleNitListFile.h"

#include <algorithm>
#include <array>

namespace vek {

namespace {

constexpr std::size_t kTeleNitFieldSize = 64;
// The offsets follow from the 64-byte fields: 4108 + 64 = 4172 and 4172 + 64 = 4236. The single
// flag byte there moves the next field to 4237, and 64 more give 4301. A change of one offset or
// size shifts those after it.
constexpr std::size_t kTeleNitNetworkIdAt = 4108;
constexpr std::size_t kTeleNitNameAt = 4172;
constexpr std::size_t kTeleNitCheckAt = 4236;
constexpr std::size_t kTeleNitDataAt = 4237;
constexpr std::size_t kTeleNitTagAt = 4301;

struct TeleNitField {
    std::size_t at;
    // A pointer to member, so that one loop can reach each text of whichever list it is given.
    std::string TeleNitList::*text;
};

constexpr std::array<TeleNitField, 4> kTeleNitFields{{{kTeleNitNetworkIdAt, &TeleNitList::networkId},
                                                      {kTeleNitNameAt, &TeleNitList::name},
                                                      {kTeleNitDataAt, &TeleNitList::privateData},
                                                      {kTeleNitTagAt, &TeleNitList::privateTag}}};

bool FitsTeleNitField(const std::string& text)
{
    // A zero byte inside the text would end it early when the file is read back, so such a text is
    // refused.
    return text.size() <= kTeleNitTextMax && text.find('\0') == std::string::npos;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EncodeTeleNitListFile(const TeleNitList& list)
{
    // All texts are checked first because the copy further down has no bound of its own and could
    // run into the next field.
    for (const TeleNitField& f : kTeleNitFields)
        if (!FitsTeleNitField(list.*f.text))
            return std::nullopt;
    std::vector<std::uint8_t> file(kTeleNitListFileSize, 0);
    if (!PutNitListRecords(list.rows, file, kTeleNitListRecordsAt, kTeleNitListCapacity))
        return std::nullopt;
    // Writes no terminator: the image began as zeros, and the zero left behind a text is what
    // closes it for the decoder.
    for (const TeleNitField& f : kTeleNitFields)
        std::copy((list.*f.text).begin(), (list.*f.text).end(), file.begin() + std::ptrdiff_t(f.at));
    file[kTeleNitCheckAt] = list.privateOn ? 1 : 0;
    return file;
}

std::optional<TeleNitList> DecodeTeleNitListFile(std::span<const std::uint8_t> file, std::size_t items)
{
    if (file.size() != kTeleNitListFileSize)
        return std::nullopt;
    TeleNitList list;
    for (const TeleNitField& f : kTeleNitFields) {
        const auto field = file.subspan(f.at, kTeleNitFieldSize);
        // The text ends at the first zero; whatever follows it in the field is ignored.
        const auto end = std::find(field.begin(), field.end(), 0);
        if (end == field.end())
            return std::nullopt;  // a text the zero byte does not close
        list.*f.text = std::string(field.begin(), end);
    }
    // Only the value 1 means on. Other values read as off and do not fail the file.
    list.privateOn = file[kTeleNitCheckAt] == 1;
    auto rows = TakeNitListRecords(file, kTeleNitListRecordsAt, kTeleNitListCapacity, items);
    if (!rows)
        return std::nullopt;
    list.rows = std::move(*rows);
    return list;
}

}  // namespace vek
