/*
 * Turns a soak record into lines of text and back. Writing puts the unit lines first, then each
 * unit's events and silent spans, since parsing attaches such a line by index to a unit already
 * read. The two letter functions mirror each other, so a new fate needs its letter in both.
 * Parsing fills its output as it goes: after a false result the output holds what came before the
 * bad line.
 */
#include "support/soak/SoakRecord.h"

#include <sstream>

namespace vek::test {

namespace {

char SoakFateLetter(RequestFate fate)
{
    switch (fate) {
    case RequestFate::Answered: return 'A';
    case RequestFate::Silenced: return 'S';
    case RequestFate::RequestLost: return 'Q';
    case RequestFate::ReplyLost: return 'R';
    case RequestFate::NoReply: return 'N';
    }
    // Parsing knows no '?', so a record written with it is refused when read back.
    return '?';
}

bool SoakFateOfLetter(const std::string& letter, RequestFate& fate)
{
    static const std::pair<const char*, RequestFate> kLetters[] = {
        {"A", RequestFate::Answered}, {"S", RequestFate::Silenced},
        {"Q", RequestFate::RequestLost}, {"R", RequestFate::ReplyLost},
        {"N", RequestFate::NoReply}};
    for (const auto& [text, value] : kLetters) {
        if (letter == text) {
            fate = value;
            return true;
        }
    }
    return false;
}

void WriteSoakEvents(std::ostringstream& out, const char* tag, std::size_t unit,
                     const std::vector<RequestEvent>& events)
{
    for (const RequestEvent& e : events)
        out << tag << ' ' << unit << ' ' << e.ms << ' ' << SoakFateLetter(e.fate) << '\n';
}

}  // namespace

std::string SoakRecordText(const SoakRecord& record)
{
    std::ostringstream out;
    for (std::size_t i = 0; i < record.units.size(); ++i) {
        const UnitRecord& u = record.units[i];
        // Fields are split at blanks, so the address must be one non-empty word: with an empty one
        // the kind would be read as the address.
        out << "unit " << i << ' ' << u.ip << ' ' << u.kind << ' ' << (u.firstGeneration ? 1 : 0);
        for (std::uint16_t code : u.alarms)
            out << ' ' << code;
        out << '\n';
    }
    for (std::size_t i = 0; i < record.units.size(); ++i) {
        const UnitRecord& u = record.units[i];
        WriteSoakEvents(out, "probe", i, u.probes);
        WriteSoakEvents(out, "alarm", i, u.alarmQueries);
        WriteSoakEvents(out, "type", i, u.typeProbes);
        for (const FlapSpan& f : u.flaps)
            out << "flap " << i << ' ' << f.startMs << ' ' << f.endMs << '\n';
    }
    return out.str();
}

bool ParseSoakRecord(const std::string& text, SoakRecord& out)
{
    out = {};
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty())
            continue;
        std::istringstream in(line);
        std::string tag;
        std::size_t index = 0;
        if (!(in >> tag >> index))
            return false;
        if (tag == "unit") {
            UnitRecord u;
            int firstGeneration = 0;
            // Unit lines must come numbered 0, 1, 2 and so on: a repeated or skipped index is
            // refused, which keeps index and vector position equal.
            if (index != out.units.size() || !(in >> u.ip >> u.kind >> firstGeneration))
                return false;
            u.firstGeneration = firstGeneration != 0;
            unsigned code = 0;
            while (in >> code) {
                // Checked before the narrowing cast, which would turn 65536 into 0.
                if (code > 0xFFFF)
                    return false;
                u.alarms.push_back(static_cast<std::uint16_t>(code));
            }
            // The loop stops at the line's end or at a word that is no number; only the first sets
            // eof, so "0 5 x" is refused.
            if (!in.eof())
                return false;
            out.units.push_back(std::move(u));
            continue;
        }
        if (index >= out.units.size())
            return false;
        UnitRecord& u = out.units[index];
        if (tag == "flap") {
            FlapSpan f;
            if (!(in >> f.startMs >> f.endMs))
                return false;
            u.flaps.push_back(f);
            continue;
        }
        RequestEvent e;
        std::string letter;
        if (!(in >> e.ms >> letter) || !SoakFateOfLetter(letter, e.fate))
            return false;
        if (tag == "probe")
            u.probes.push_back(e);
        else if (tag == "alarm")
            u.alarmQueries.push_back(e);
        else if (tag == "type")
            u.typeProbes.push_back(e);
        else
            return false;
    }
    return true;
}

}  // namespace vek::test
