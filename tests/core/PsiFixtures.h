#pragma once
// PSI sections written by biTStream, an implementation independent of ours,
// for the section, packet and device tests.
#include "core/Crc32Mpeg2.h"

#include <bitstream/mpeg/psi.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace vek::test {

using Buffer = std::vector<std::uint8_t>;

inline Buffer Span(const std::uint8_t* p, std::size_t n) { return Buffer(p, p + n); }

// A PMT section as biTStream writes it: two program descriptors and a
// stream loop of `streams` entries, the second carrying a language descriptor.
inline Buffer BitstreamPmt(int streams = 2)
{
    Buffer s(PSI_MAX_SIZE + PSI_HEADER_SIZE, 0);
    std::uint8_t* p = s.data();
    pmt_init(p);
    psi_set_tableidext(p, 0x1234);
    psi_set_version(p, 5);
    psi_set_current(p);
    pmt_set_pcrpid(p, 0x0101);
    std::uint8_t* d = p + PMT_HEADER_SIZE;
    const std::uint8_t descriptors[] = {0x09, 6, 0x0B, 0x00, 0xE7, 0x00, 0xAA, 0xBB, 0x52, 1, 0x07};
    std::memcpy(d, descriptors, sizeof descriptors);
    pmt_set_desclength(p, sizeof descriptors);
    std::uint8_t* es = d + sizeof descriptors;
    for (int i = 0; i < streams; ++i) {
        pmtn_init(es);
        pmtn_set_streamtype(es, i % 2 ? 0x04 : 0x02);
        pmtn_set_pid(es, static_cast<std::uint16_t>(0x0110 + i));
        if (i == 1) {
            const std::uint8_t lang[] = {0x0A, 4, 'e', 'n', 'g', 0};
            std::memcpy(es + PMT_ES_SIZE, lang, sizeof lang);
            pmtn_set_desclength(es, sizeof lang);
            es += sizeof lang;
        } else {
            pmtn_set_desclength(es, 0);
        }
        es += PMT_ES_SIZE;
    }
    pmt_set_length(p, static_cast<std::uint16_t>(es - d));
    psi_set_crc(p);
    s.resize(psi_get_length(p) + PSI_HEADER_SIZE);
    return s;
}

// A CAT as biTStream writes it: a CA descriptor without and one with two
// bytes of private data.
inline Buffer BitstreamCat()
{
    Buffer s(PSI_MAX_SIZE + PSI_HEADER_SIZE, 0);
    std::uint8_t* p = s.data();
    cat_init(p);
    psi_set_version(p, 3);
    psi_set_current(p);
    std::uint8_t* d = cat_get_descl(p);
    desc09_init(d);
    desc09_set_sysid(d, 0x0B00);
    desc09_set_pid(d, 0x0700);
    std::uint8_t* d2 = d + DESC09_HEADER_SIZE;
    desc09_init(d2);
    desc_set_length(d2, 6);
    desc09_set_sysid(d2, 0x4AE1);
    desc09_set_pid(d2, 0x1FFE);
    d2[6] = 0x12;
    d2[7] = 0x34;
    cat_set_desclength(p, DESC09_HEADER_SIZE + 8);
    psi_set_crc(p);
    s.resize(psi_get_length(p) + PSI_HEADER_SIZE);
    return s;
}

inline Buffer WithCrc(Buffer section)
{
    const std::uint32_t crc = Crc32Mpeg2(section);
    for (int shift = 24; shift >= 0; shift -= 8)
        section.push_back(static_cast<std::uint8_t>(crc >> shift));
    return section;
}

}  // namespace vek::test
