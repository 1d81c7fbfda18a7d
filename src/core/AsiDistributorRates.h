#pragma once
// The ASI distributor's rate reply to 47 65 10: bytes 3-4 the count of input
// A, bytes 5-6 of input B, each big-endian; a count stands for
// count x 188 / 128 kbit/s.
//
//   if (auto rates = ParseAsiDistributorRates(reply)) ... rates->a, rates->b
#include "core/ByteCursor.h"

#include <optional>

namespace vek {

struct AsiDistributorRates {
    int a = 0;  // kbit/s
    int b = 0;
};

// nullopt unless the reply echoes 47 65 10 and carries both counts.
std::optional<AsiDistributorRates> ParseAsiDistributorRates(ReplyBytes reply);

}  // namespace vek
