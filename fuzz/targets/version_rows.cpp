// The version rows of the information list from the reply to 47 97. Rules:
// a row is there exactly when the reply carried its bytes, and each row has
// its fixed form.
#include "FuzzSupport.h"
#include "shell/tree/DeviceProbe.h"

#include <algorithm>
#include <cctype>

using namespace vek;

namespace {

bool HexDigits(const std::string& s) { return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c); }); }

}  // namespace

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    // The length as the link reports it, which may claim less than the bytes.
    const int length = static_cast<int>(static_cast<std::int8_t>(in.u8()));
    const auto reply = in.rest();
    const int usable = std::min<int>(length, static_cast<int>(reply.size()));
    const DevVersionRows rows = VersionRowsFromReply(reply.data(), usable);

    FUZZ_CHECK(rows.hardware.has_value() == (usable >= 3));
    FUZZ_CHECK(rows.software.has_value() == (usable >= 5));
    FUZZ_CHECK(rows.date.has_value() == (usable >= 9));
    if (rows.hardware)
        FUZZ_CHECK(rows.hardware->size() == 3 && (*rows.hardware)[1] == '.' &&
                   HexDigits(rows.hardware->substr(0, 1)) && HexDigits(rows.hardware->substr(2)));
    if (rows.software)
        FUZZ_CHECK(rows.software->size() == 4 && (*rows.software)[1] == '.' &&
                   HexDigits(rows.software->substr(0, 1)) && HexDigits(rows.software->substr(2)));
    if (rows.date)
        FUZZ_CHECK(rows.date->rfind("  VersionDate  ", 0) == 0 && rows.date->size() <= 15 + 10);
    return 0;
}
