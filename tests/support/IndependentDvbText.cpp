#include "support/IndependentDvbText.h"

#include <bitstream/common.h>
#include <bitstream/dvb/si/strings.h>

#include <iconv.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace vek::test {

namespace {

char* IconvToUtf8(void*, const char* encoding, char* string, std::size_t length)
{
    if (!encoding || !*encoding)
        return nullptr;
    const iconv_t cd = iconv_open("UTF-8", encoding);
    if (cd == iconv_t(-1))
        return nullptr;
    std::string out(length * 4 + 4, '\0');
    char* in = string;
    std::size_t inLeft = length;
    char* to = out.data();
    std::size_t toLeft = out.size() - 1;
    const std::size_t done = iconv(cd, &in, &inLeft, &to, &toLeft);
    iconv_close(cd);
    if (done == std::size_t(-1) || inLeft != 0)
        return nullptr;
    return strdup(out.c_str());
}

}  // namespace

std::optional<std::string> IndependentDvbText(const std::vector<std::uint8_t>& bytes)
{
    const std::unique_ptr<char, decltype(&std::free)> text(
        dvb_string_get(bytes.data(), bytes.size(), IconvToUtf8, nullptr), &std::free);
    return text ? std::optional<std::string>(text.get()) : std::nullopt;
}

}  // namespace vek::test
