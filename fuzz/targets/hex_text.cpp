// Hexadecimal text of byte strings. Rules: bytes written as text read back
// as the same bytes in both layouts; a text is taken exactly when every
// digit place holds a hexadecimal digit, and what it gives writes back as
// the text in upper case (a lone last digit as the high nibble).
#include "FuzzSupport.h"
#include "core/HexText.h"

#include <cctype>

using namespace vek;

namespace {

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

std::string Upper(std::string_view text)
{
    std::string s(text);
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

VEK_FUZZ_TARGET(data, size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const std::string plain = BytesToHex(bytes);
    const std::string spaced = BytesToHexSpaced(bytes);
    FUZZ_CHECK(plain.size() == 2 * size && spaced.size() == 3 * size);
    FUZZ_CHECK(FormatHexDump(bytes) == spaced);
    const auto plainBack = HexToBytes(plain);
    const auto spacedBack = SpacedHexToBytes(spaced);
    FUZZ_CHECK(plainBack && std::equal(plainBack->begin(), plainBack->end(), bytes.begin(), bytes.end()));
    FUZZ_CHECK(spacedBack && std::equal(spacedBack->begin(), spacedBack->end(), bytes.begin(), bytes.end()));

    // The input as text typed by an operator.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    bool allDigits = true;
    bool digitPlaces = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        allDigits &= IsHex(text[i]);
        if (i % 3 != 2)
            digitPlaces &= IsHex(text[i]);
    }
    const auto fromText = HexToBytes(text);
    FUZZ_CHECK(fromText.has_value() == allDigits);
    if (fromText) {
        std::string expected = Upper(text);
        if (expected.size() % 2)
            expected += '0';
        FUZZ_CHECK(BytesToHex(*fromText) == expected);
    }
    const auto fromSpaced = SpacedHexToBytes(text);
    FUZZ_CHECK(fromSpaced.has_value() == digitPlaces);
    if (fromSpaced)
        FUZZ_CHECK(fromSpaced->size() == (text.size() + 2) / 3);
    return 0;
}
