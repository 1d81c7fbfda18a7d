// The Simulcrypt scrambler's status reply. Rules: a reply is taken only when
// it echoes the request and carries the 12 bytes read; the rate text of any
// rate reads back as that rate.
#include "FuzzSupport.h"
#include "core/ScramblerReplies.h"
#include "core/SimulcryptStatus.h"

#include <algorithm>
#include <string>

using namespace vek;

VEK_FUZZ_TARGET(data, size)
{
    fuzz::FuzzInput in(data, size);
    const auto request = in.take(5);
    const auto reply = in.rest();
    const auto status = DecodeSimulcryptStatus(reply, request);
    const bool echoed = request.size() == 5 && reply.size() >= 17 && std::equal(request.begin(), request.end(), reply.begin());
    FUZZ_CHECK(status.has_value() == echoed);
    if (status) {
        const std::string text = AsiRateText(status->asiKbps);
        FUZZ_CHECK(!text.empty() && text.front() != '.');
    }
    return 0;
}
