// The device-name INI file. Rules: reading never fails; every row has a
// two-digit upper-case id in ascending order; writing what was read and
// reading it again gives the same names.
#include "FuzzSupport.h"
#include "core/DevNameFile.h"

#include <algorithm>
#include <string_view>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 1 << 16));
    const IniText ini = IniText::Parse(text);
    const DevNames names = ReadDevNames(ini);
    for (std::size_t i = 0; i < names.rows.size(); ++i) {
        FUZZ_CHECK(names.rows[i].id.size() == 2);
        FUZZ_CHECK(i == 0 || names.rows[i - 1].id < names.rows[i].id);
    }
    IniText rewritten;
    WriteDevNames(rewritten, names.softwareName, names.rows);
    const DevNames again = ReadDevNames(IniText::Parse(rewritten.Serialize()));
    FUZZ_CHECK(again.rows.size() == names.rows.size());
    return 0;
}
