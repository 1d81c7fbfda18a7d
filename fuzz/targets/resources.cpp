// The string resources and the SOFT_SET list, with texts and a list from the
// input laid over the built-in ones. Rules: a text is cut to 1023
// characters, never inside a UTF-8 sequence, and is otherwise the text laid
// over; the SOFT_SET list never exceeds 256 bytes and is a prefix of the list
// laid over.
#include "FuzzSupport.h"
#include "core/Resources.h"

#include <algorithm>

using namespace vek;

namespace {

std::size_t CharCount(const std::string& text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const int id = kResDeviceTypeNameBase - 100 + in.u16() % 600;
    const auto softSet = in.take(in.u16() % 600);
    const auto textBytes = in.rest();
    const std::string text(textBytes.begin(), textBytes.end());

    auto overrides = std::make_shared<ResourceOverrides>();
    overrides->texts[id] = text;
    overrides->softSet = std::vector<std::uint8_t>(softSet.begin(), softSet.end());
    SetResourceOverrides(overrides);
    const std::string loaded = LoadResText(id);
    const std::vector<std::uint8_t> list = LoadSoftSet();
    SetResourceOverrides(nullptr);
    const std::string builtIn = LoadResText(id);

    FUZZ_CHECK(CharCount(loaded) <= kResTextMaxChars);
    FUZZ_CHECK(text.compare(0, loaded.size(), loaded) == 0);
    if (CharCount(text) <= kResTextMaxChars)
        FUZZ_CHECK(loaded == text);
    else
        FUZZ_CHECK(CharCount(loaded) == kResTextMaxChars &&
                   (static_cast<unsigned char>(text[loaded.size()]) & 0xC0) != 0x80);
    FUZZ_CHECK(CharCount(builtIn) <= kResTextMaxChars);

    FUZZ_CHECK(list.size() == std::min(softSet.size(), kSoftSetMaxBytes));
    FUZZ_CHECK(std::equal(list.begin(), list.end(), softSet.begin()));
    return 0;
}
