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
        if (!in.ok() || index != input || !in.has(count))
            return std::nullopt;
        const std::span<const std::uint8_t> indices = in.view(count);
        out[static_cast<std::size_t>(input)].assign(indices.begin(), indices.end());
    }
    return out;
}

std::vector<std::uint8_t> EncodeQamUnselected(const QamUnselected& lists)
{
    std::vector<std::uint8_t> out;
    for (int input = 0; input < kQamInputs; ++input) {
        const auto& indices = lists[static_cast<std::size_t>(input)];
        const std::size_t count = std::min<std::size_t>(indices.size(), 255);
        out.push_back(static_cast<std::uint8_t>(input));
        out.push_back(static_cast<std::uint8_t>(count));
        out.insert(out.end(), indices.begin(), indices.begin() + static_cast<std::ptrdiff_t>(count));
    }
    return out;
}

}  // namespace vek
