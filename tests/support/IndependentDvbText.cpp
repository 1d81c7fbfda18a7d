/*
 * Decodes DVB text by giving biTStream a callback that converts through Iconv; a null result
 * becomes nullopt.
 */
#include "support/IndependentDvbText.h"
#include "support/Iconv.h"

#include <bitstream/common.h>
#include <bitstream/dvb/si/strings.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace vek::test {

namespace {

// Returns memory from strdup, which the caller must release with free, as the unique_ptr below
// does.
char* IconvToUtf8(void*, const char* encoding, char* string, std::size_t length)
{
    if (!encoding || !*encoding)
        return nullptr;
    // With false, a character iconv had to replace does not count as a refusal.
    const std::optional<std::string> out = Iconv("UTF-8", encoding, std::string(string, length), false);
    return out ? strdup(out->c_str()) : nullptr;
}

}  // namespace

std::optional<std::string> IndependentDvbText(const std::vector<std::uint8_t>& bytes)
{
    const std::unique_ptr<char, decltype(&std::free)> text(
        dvb_string_get(bytes.data(), bytes.size(), IconvToUtf8, nullptr), &std::free);
    return text ? std::optional<std::string>(text.get()) : std::nullopt;
}

}  // namespace vek::test
