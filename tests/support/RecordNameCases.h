#pragma once
// Record names as a unit holds them, one byte a character, each with the text
// the operator sees: plain ASCII, Latin-1 letters, a byte of the C1 range and
// a name that fills its 32-byte field without a terminator.
#include "core/MuxProgramRecord.h"

#include <QString>

#include <algorithm>
#include <string>
#include <vector>

namespace vek::test {

struct RecordNameCase {
    const char* what;
    std::string bytes;
    QString shown;
};

inline std::vector<RecordNameCase> RecordNameCases()
{
    return {
        {"ascii", "News", QStringLiteral("News")},
        {"latin-1", "T\xE9l\xE9", QStringLiteral("T\u00E9l\u00E9")},
        {"a C1 byte", "A\x85Z", QStringLiteral("A\u0085Z")},
        {"a full field", std::string(31, 'x') + "\xFF", QString(31, QChar('x')) + QChar(0xFF)},
    };
}

inline MuxProgramRecord RecordNamed(const std::string& bytes)
{
    MuxProgramRecord r{};
    r.programNumber = 7;
    std::copy_n(bytes.begin(), std::min(bytes.size(), r.programName.size()), r.programName.begin());
    return r;
}

}  // namespace vek::test
