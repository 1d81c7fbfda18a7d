// The user table "Info1.bin". Rules: the block image decodes and encodes
// back to the same bytes; the newline translation of the file is undone
// exactly; a table read from a file is never damaged, and writes back and
// reads again as itself.
#include "FuzzSupport.h"
#include "shell/users/UserTable.h"

#include <algorithm>
#include <array>

using namespace vek;

namespace {

bool SameTable(const UserTable& a, const UserTable& b) { return a.encode() == b.encode(); }

}  // namespace

VEK_FUZZ_TARGET(data, size)
{
    const std::span<const std::uint8_t> bytes(data, size);

    // The block image: short inputs are padded with zeros.
    std::array<std::uint8_t, UserTable::kSize> image{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), image.size()), image.begin());
    FUZZ_CHECK(UserTable::decode(bytes).encode() == image);

    // The text-mode stream.
    const std::vector<std::uint8_t> file = ToTextModeFile(bytes);
    FUZZ_CHECK(FromTextModeFile(file, bytes.size()) == std::vector<std::uint8_t>(bytes.begin(), bytes.end()));

    // The table as the sign-in form reads it.
    const UserTable table = UserTableFromFile(bytes);
    FUZZ_CHECK(!table.isDamaged());
    for (std::size_t i = 0; i < table.count; ++i) {
        FUZZ_CHECK(table.names[i].text().size() <= UserTextEntry::kChars);
        FUZZ_CHECK(table.passwords[i].text().size() <= UserTextEntry::kChars);
    }
    FUZZ_CHECK(SameTable(UserTableFromFile(UserTableToFile(table)), table));
    return 0;
}
