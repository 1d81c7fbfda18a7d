// Texts of DVB service information from a unit, and texts typed into them.
// Rules: whatever the bytes, the text keeps them; what is shown is UTF-8;
// a text that reads writes back as the same bytes; a text that does not
// read takes no edit; a typed text written in a table reads back, and
// writing what it reads gives the same bytes again.
#include "FuzzSupport.h"
#include "core/DvbText.h"

#include <algorithm>
#include <vector>

using namespace vek;

namespace {

bool ShownIsUtf8(const std::string& shown)
{
    std::vector<std::uint8_t> utf8 = {0x15};
    utf8.insert(utf8.end(), shown.begin(), shown.end());
    return DvbText(utf8).Text() == shown;
}

}  // namespace

VEK_FUZZ_TARGET(data, size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const DvbText text(bytes);
    FUZZ_CHECK(std::ranges::equal(text.Bytes(), bytes));
    FUZZ_CHECK(ShownIsUtf8(text.Shown()));
    if (text.Text()) {
        FUZZ_CHECK(text.Table().has_value() && text.Shown() == *text.Text());
        if (text.Table()->kind != DvbCharTable::Kind::Big5Subset) {
            const auto back = text.WithText(*text.Text());
            FUZZ_CHECK(back && back->Bytes() == text.Bytes());
        }
    } else {
        FUZZ_CHECK(!text.WithText("a"));
    }

    // The input as text an operator typed, into a name of each kind of table.
    const std::string_view typed(reinterpret_cast<const char*>(data), size);
    const std::vector<std::vector<std::uint8_t>> names = {{}, {0x01}, {0x10, 0x00, 0x02}, {0x11}, {0x15}};
    for (const auto& name : names) {
        const auto written = DvbText(name).WithText(typed);
        if (!written)
            continue;
        FUZZ_CHECK(written->Table() == DvbText(name).Table() && written->Text().has_value());
        const auto again = written->WithText(*written->Text());
        FUZZ_CHECK(again && again->Bytes() == written->Bytes());
    }
    return 0;
}
