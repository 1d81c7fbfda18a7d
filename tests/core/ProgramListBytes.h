// Program lists as units give them, written byte by byte apart from the
// encoders under test, and the forms of list the parsers read.
#pragma once

#include "core/ProgramListCodecs.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vek::test::program_lists {

using namespace vek;

using Buffer = std::vector<std::uint8_t>;

// One program as a device would list it; the fixtures below write its bytes
// by hand, independently of the encoders under test.
struct ListedProgram {
    std::uint8_t outputSelection = 0;
    std::uint8_t scrambled = 0;
    std::uint16_t pmtPid = 0x100;
    std::uint16_t programNumber = 1;
    std::uint16_t pcrPid = 0x101;
    std::vector<std::pair<std::uint8_t, std::uint16_t>> streams;
    std::string name = "P";
    std::vector<std::uint16_t> ecmPids;
    std::uint8_t serviceType = 1;
    std::string provider = "prov";
};

inline void Put16(Buffer& b, std::uint16_t v)
{
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}

class ListBytes {
public:
    // A header of `size` bytes: channel in byte 3 (when it fits), count at countAt.
    ListBytes(std::size_t size, std::size_t countAt, std::uint8_t channel, std::uint8_t count)
    {
        bytes.assign(size, 0);
        bytes[0] = 0x47;
        if (size > 3 && countAt != 3)
            bytes[3] = channel;
        bytes[countAt] = count;
    }

    ListBytes& program(const ListedProgram& p, bool withA3, bool withA5)
    {
        Buffer body;
        body.push_back(p.outputSelection);
        body.push_back(p.scrambled);
        Put16(body, p.pmtPid);
        Put16(body, p.programNumber);
        Put16(body, p.pcrPid);
        body.push_back(0xA1);
        body.push_back(static_cast<std::uint8_t>(3 * p.streams.size()));
        for (auto [type, pid] : p.streams) {
            body.push_back(type);
            Put16(body, pid);
        }
        body.push_back(0xA2);
        body.push_back(static_cast<std::uint8_t>(p.name.size()));
        body.insert(body.end(), p.name.begin(), p.name.end());
        if (withA3) {
            body.push_back(0xA3);
            body.push_back(static_cast<std::uint8_t>(2 * p.ecmPids.size()));
            for (std::uint16_t pid : p.ecmPids)
                Put16(body, pid);
        }
        if (withA5) {
            body.push_back(0xA5);
            body.push_back(static_cast<std::uint8_t>(p.provider.size() + 2));
            body.push_back(p.serviceType);
            body.push_back(static_cast<std::uint8_t>(p.provider.size()));
            body.insert(body.end(), p.provider.begin(), p.provider.end());
        }
        bytes.push_back(0xA0);
        Put16(bytes, static_cast<std::uint16_t>(body.size()));
        bytes.insert(bytes.end(), body.begin(), body.end());
        ends.push_back(bytes.size());
        return *this;
    }

    ListBytes& emptySlot()
    {
        bytes.insert(bytes.end(), {0xA0, 0x00, 0x00});
        ends.push_back(bytes.size());
        return *this;
    }

    ListBytes& caList(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& entries)
    {
        bytes.push_back(0xA4);
        bytes.push_back(static_cast<std::uint8_t>(4 * entries.size()));
        for (auto [id, pid] : entries) {
            Put16(bytes, id);
            Put16(bytes, pid);
        }
        return *this;
    }

    Buffer bytes;
    std::vector<std::size_t> ends;  // where each program ends
};

inline std::unique_ptr<ProgramTable> NewTable()
{
    auto t = std::make_unique<ProgramTable>();
    std::memset(t.get(), 0, sizeof *t);
    return t;
}

// An exactly sized copy, so that a read past the end touches foreign memory
// under the address sanitizer.
inline Buffer Prefix(const Buffer& b, std::size_t n) { return Buffer(b.begin(), b.begin() + static_cast<long>(n)); }

// The TLV forms of the parsers, as the table of variants below drives them.
struct Variant {
    const char* name;
    std::size_t headerSize;
    std::size_t countAt;
    bool hasA5;
    bool recognisesEmptySlots;
    bool storesEcm;
    bool storesCa;
    std::function<ParseResult(const Buffer&, ProgramTable&, CaSystemList&)> parse;
};

inline const std::vector<Variant>& Variants()
{
    static const std::vector<Variant> variants = {
        {"List", 8, 7, true, true, true, true,
         [](const Buffer& b, ProgramTable& t, CaSystemList& ca) { return ParseProgramList(b, t, ca); }},
        {"C", 8, 7, false, true, true, true,
         [](const Buffer& b, ProgramTable& t, CaSystemList& ca) { return ParseProgramListC(b, t, ca); }},
        {"9", 9, 8, true, true, true, true,
         [](const Buffer& b, ProgramTable& t, CaSystemList& ca) { return ParseProgramList9(b, t, ca); }},
        {"4", 4, 3, true, true, true, true,
         [](const Buffer& b, ProgramTable& t, CaSystemList& ca) { return ParseProgramList4(b, 1, t, ca); }},
        {"A", 8, 7, false, false, false, false,
         [](const Buffer& b, ProgramTable& t, CaSystemList&) { return ParseProgramListA(b, t); }},
        {"B", 8, 7, false, false, true, true,
         [](const Buffer& b, ProgramTable& t, CaSystemList& ca) {
             ByteReader r(b);
             return ParseProgramListB(r, t, ca);
         }},
    };
    return variants;
}

// Channel 1: a plain program, a scrambled one with two ECM PIDs, a plain one,
// then the CA list.
inline ListBytes ThreePrograms(const Variant& v)
{
    ListedProgram plain;
    plain.outputSelection = 2;
    plain.pmtPid = 0x0100;
    plain.programNumber = 0x0101;
    plain.pcrPid = 0x0102;
    plain.streams = {{0x02, 0x0110}, {0x04, 0x0120}};
    plain.name = "News";
    ListedProgram scrambled = plain;
    scrambled.scrambled = 0x80;  // any non-zero byte
    scrambled.pmtPid = 0x0200;
    scrambled.ecmPids = {0x0601, 0x0602};
    scrambled.name = "Movies";
    ListedProgram third = plain;
    third.pmtPid = 0x0300;
    third.name = "";
    ListBytes list(v.headerSize, v.countAt, 1, 3);
    list.program(plain, false, v.hasA5).program(scrambled, true, v.hasA5).program(third, false, v.hasA5);
    list.caList({{0x0B00, 0x0700}, {0x0B01, 0x0701}});
    return list;
}

}  // namespace vek::test::program_lists
