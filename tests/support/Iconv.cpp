/*
 * Converts a whole string in one iconv call, on a descriptor from a thread-local cache that is
 * reset before each reuse. A codec pair that will not open, a failed conversion or unread input
 * all end in nullopt.
 */
#include "support/Iconv.h"

#include <iconv.h>

#include <map>
#include <utility>

namespace vek::test {

namespace {

class Converters {
public:
    Converters() = default;
    Converters(const Converters&) = delete;
    Converters& operator=(const Converters&) = delete;
    ~Converters()
    {
        for (auto& [pair, cd] : open_)
            if (cd != iconv_t(-1))
                iconv_close(cd);
    }

    iconv_t of(const char* to, const char* from)
    {
        // A failed open stays in the map as -1, so an unknown pair is neither opened again nor
        // reset.
        auto [it, added] = open_.try_emplace({to, from}, iconv_t(-1));
        if (added)
            it->second = iconv_open(to, from);
        else if (it->second != iconv_t(-1))
            iconv(it->second, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        return it->second;
    }

private:
    std::map<std::pair<std::string, std::string>, iconv_t> open_;
};

}  // namespace

std::optional<std::string> Iconv(const char* to, const char* from, const std::string& input, bool reversibleOnly)
{
    thread_local Converters converters;
    const iconv_t cd = converters.of(to, from);
    if (cd == iconv_t(-1))
        return std::nullopt;
    // iconv wants a non-const input pointer, hence the copy. Output room is four bytes per input
    // byte plus 8, so 3 bytes get 20; running out makes iconv return -1.
    std::string in = input;
    char* inAt = in.data();
    std::size_t inLeft = in.size();
    std::string out(in.size() * 4 + 8, '\0');
    char* to_at = out.data();
    std::size_t outLeft = out.size();
    const std::size_t done = iconv(cd, &inAt, &inLeft, &to_at, &outLeft);
    // done > 0: characters replaced by the converter's own choice
    if (done == std::size_t(-1) || (reversibleOnly && done != 0) || inLeft != 0)
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace vek::test
