#pragma once
// Names as units list them in a program record, each with the text the
// operator sees: Latin, and names in other DVB tables with zero bytes inside.
#include <QString>

#include <string>
#include <vector>

namespace vek::test {

struct ListedNameCase {
    const char* what;
    std::string bytes;
    QString shown;
};

inline std::vector<ListedNameCase> ListedNameCases()
{
    return {
        {"latin", "News", "News"},
        {"ISO 8859-5", "\x01\xBD\xDE\xD2\xDE\xE1\xE2\xD8", QStringLiteral("Новости")},
        {"a part-numbered table", std::string("\x10\x00\x09Haber", 8), "Haber"},
        {"two-byte characters", std::string("\x11\x00\x4D\x00\x54\x00\x56", 7), "MTV"},
    };
}

}  // namespace vek::test
