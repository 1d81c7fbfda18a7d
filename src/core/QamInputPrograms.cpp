/*
 * Decodes the program names of a modulator input and converts the lists of programs the inputs
 * hold back. DecodeQamUnselected and EncodeQamUnselected are the two directions of one format;
 * QamEntryFromMarks works on a single input's list between them, turning program marks into its
 * new entry.
 */
#include "core/QamInputPrograms.h"

#include <algorithm>

namespace vek {

std::optional<std::vector<std::string>> DecodeQamProgramList(ReplyBytes reply)
{
    ByteReader in(reply);
    if (!in.skip(4))
        return std::nullopt;
    const std::size_t announced = in.u8();
    if (!in.ok())
        return std::nullopt;
    // With 10 announced and 40 bytes left, two whole records are taken. The limit also keeps
    // view() inside the reply.
    const std::size_t count = std::min({announced, kQamMaxPrograms, in.remaining() / kQamProgramRecord});
    std::vector<std::string> names;
    names.reserve(count);
    for (std::size_t p = 0; p < count; ++p) {
        const std::span<const std::uint8_t> record = in.view(kQamProgramRecord);
        const std::size_t length = std::min<std::size_t>(record[0], kQamProgramNameMax);
        names.emplace_back(record.begin() + 1, record.begin() + 1 + static_cast<std::ptrdiff_t>(length));
    }
    return names;
}

std::optional<QamUnselected> DecodeQamUnselected(ReplyBytes lists)
{
    ByteReader in(lists);
    QamUnselected out;
    for (int input = 0; input < kQamInputs; ++input) {
        const std::uint8_t index = in.u8();
        const std::size_t count = in.u8();
        // One bad entry refuses all four lists, so no partial set comes back.
        if (!in.ok() || index != input || !in.has(count))
            return std::nullopt;
        const std::span<const std::uint8_t> indices = in.view(count);
        out[static_cast<std::size_t>(input)].assign(indices.begin(), indices.end());
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> EncodeQamUnselected(const QamUnselected& lists)
{
    std::vector<std::uint8_t> out;
    for (int input = 0; input < kQamInputs; ++input) {
        const auto& indices = lists[static_cast<std::size_t>(input)];
        // A size of 256 would wrap to a count byte of 0.
        if (indices.size() > kQamMostUnselected)
            return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(input));
        out.push_back(static_cast<std::uint8_t>(indices.size()));
        out.insert(out.end(), indices.begin(), indices.end());
    }
    return out;
}

std::vector<std::uint8_t> QamEntryFromMarks(std::span<const std::uint8_t> read, const std::vector<bool>& passes)
{
    // An entry names programs 0 to 255 only.
    const std::size_t shown = std::min<std::size_t>(passes.size(), 256);
    const auto heldBack = [&read](std::size_t program) {
        return std::find(read.begin(), read.end(), program) != read.end();
    };
    // Unchanged marks must not reorder the entry: with 32 programs shown and only 2 and 5 held
    // back, {5, 2, 40} comes back as it is.
    bool asRead = true;
    for (std::size_t p = 0; p < shown && asRead; ++p)
        asRead = passes[p] != heldBack(p);
    if (asRead)
        return {read.begin(), read.end()};
    std::vector<std::uint8_t> entry;
    for (std::size_t p = 0; p < shown; ++p)
        if (!passes[p])
            entry.push_back(static_cast<std::uint8_t>(p));
    // Once program 2 is marked as passing, that entry becomes {5, 40}: 40 lies past the shown
    // list, has no mark and is kept.
    for (const std::uint8_t index : read)
        if (index >= shown)
            entry.push_back(index);
    return entry;
}

}  // namespace vek
