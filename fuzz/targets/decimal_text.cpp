// Decimal texts as operators type them. The first byte picks the decimals
// of the scaling (-20..20); the rest is the text. Rules: a text the scaled
// integer takes is a number the double takes too, unless it lies below the
// double's range (the scaled value is 0 then); the exact scaled value agrees with
// the double within the double's precision (and truncation); a shown value
// reads back within 15 significant digits.
#include "FuzzSupport.h"
#include "core/DecimalText.h"

#include <cmath>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const int decimals = static_cast<int>(in.u8() % 41) - 20;
    const std::string_view text = in.restText();

    const auto value = ParseDecimal(text);
    const auto scaled = ScaleDecimal(text, decimals);
    if (!value) {
        FUZZ_CHECK(!scaled || *scaled == 0);
        return 0;
    }

    if (scaled && std::isfinite(*value)) {
        const long double expected = static_cast<long double>(*value) * std::pow(10.0L, decimals);
        const long double exact = static_cast<long double>(*scaled);
        const long double tolerance = 1.0L + 1e-12L * std::fabs(expected);
        FUZZ_CHECK(std::fabs(expected - exact) <= tolerance);
    }

    if (std::isfinite(*value)) {
        const std::string shown = FormatDecimal(*value);
        const auto back = ParseDecimal(shown);
        FUZZ_CHECK(back.has_value());
        FUZZ_CHECK(std::fabs(*back - *value) <= 1e-14 * std::fabs(*value));
    }
    return 0;
}
