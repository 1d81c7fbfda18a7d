/*
 * Decodes the bytes of a DVB text to UTF-8 and encodes a changed text back into the same character
 * table. The constructor has TableOfBytes read the selector and CharsOf decode what follows, and
 * it stores the text only if all of it could be read; Shown decodes again to display what is
 * readable. WithText goes the other way, through CharsOfUtf8 and BytesOf, and builds a new DvbText
 * from the bytes. The one-byte tables share one form, 96 characters for 0xA0 to 0xFF, indexed to
 * read and searched to write.
 */
#include "core/DvbText.h"

#include <algorithm>
#include <array>

namespace vek {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The characters of 0xA0 to 0xFF of a one-byte table; 0 where the table
// leaves a place empty. Below 0xA0 every one-byte table is ASCII with the
// C0 and C1 control codes (DVB's emphasis and line break among them).
using UpperHalf = std::array<char16_t, 96>;

// ISO 8859-1, where byte and code point are equal. Parts that keep some of its characters start
// from this copy and overwrite the rest.
UpperHalf Latin1Half()
{
    UpperHalf half{};
    for (std::size_t i = 0; i < half.size(); ++i)
        half[i] = char16_t(0xA0 + i);
    return half;
}

// Consecutive characters from `first` at the bytes from `at`.
void Run(UpperHalf& half, int at, int count, char16_t first)
{
    // Nothing checks the index, so at must be 0xA0 or more and the run must end by 0xFF. Run(half,
    // 0xA1, 12, 0x0401) fills 0xA1 to 0xAC with U+0401 to U+040C.
    for (int i = 0; i < count; ++i)
        half[std::size_t(at - 0xA0 + i)] = char16_t(first + i);
}

// ISO 8859-2, for Central European languages. It has no empty place, so no single byte is
// unreadable in it.
UpperHalf Part2()
{
    return {0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164,
            0x0179, 0x00AD, 0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,
            0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102,
            0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
            0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170,
            0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
            0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3,
            0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};
}

// ISO 8859-3. The zeros are its empty places: 0xA5, 0xAE, 0xBE, 0xC3, 0xD0, 0xE3 and 0xF0.
UpperHalf Part3()
{
    return {0x00A0, 0x0126, 0x02D8, 0x00A3, 0x00A4, 0,      0x0124, 0x00A7, 0x00A8, 0x0130, 0x015E, 0x011E,
            0x0134, 0x00AD, 0,      0x017B, 0x00B0, 0x0127, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x0125, 0x00B7,
            0x00B8, 0x0131, 0x015F, 0x011F, 0x0135, 0x00BD, 0,      0x017C, 0x00C0, 0x00C1, 0x00C2, 0,
            0x00C4, 0x010A, 0x0108, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
            0,      0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x0120, 0x00D6, 0x00D7, 0x011C, 0x00D9, 0x00DA, 0x00DB,
            0x00DC, 0x016C, 0x015C, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0,      0x00E4, 0x010B, 0x0109, 0x00E7,
            0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0,      0x00F1, 0x00F2, 0x00F3,
            0x00F4, 0x0121, 0x00F6, 0x00F7, 0x011D, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x016D, 0x015D, 0x02D9};
}

// ISO 8859-4, written out in full like parts 2, 3, 10 and 13, as its letters follow no run in
// Unicode. An entry's position is its byte less 0xA0, so an entry added or dropped would shift all
// those after it.
UpperHalf Part4()
{
    return {0x00A0, 0x0104, 0x0138, 0x0156, 0x00A4, 0x0128, 0x013B, 0x00A7, 0x00A8, 0x0160, 0x0112, 0x0122,
            0x0166, 0x00AD, 0x017D, 0x00AF, 0x00B0, 0x0105, 0x02DB, 0x0157, 0x00B4, 0x0129, 0x013C, 0x02C7,
            0x00B8, 0x0161, 0x0113, 0x0123, 0x0167, 0x014A, 0x017E, 0x014B, 0x0100, 0x00C1, 0x00C2, 0x00C3,
            0x00C4, 0x00C5, 0x00C6, 0x012E, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x0116, 0x00CD, 0x00CE, 0x012A,
            0x0110, 0x0145, 0x014C, 0x0136, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x0172, 0x00DA, 0x00DB,
            0x00DC, 0x0168, 0x016A, 0x00DF, 0x0101, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x012F,
            0x010D, 0x00E9, 0x0119, 0x00EB, 0x0117, 0x00ED, 0x00EE, 0x012B, 0x0111, 0x0146, 0x014D, 0x0137,
            0x00F4, 0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x0173, 0x00FA, 0x00FB, 0x00FC, 0x0169, 0x016B, 0x02D9};
}

// Cyrillic stands in the order Unicode uses, so runs cover it, broken by a few signs. The middle
// run takes 0xB0 to 0xEF to U+0410 to U+044F.
UpperHalf Part5()
{
    UpperHalf half{};
    half[0] = 0x00A0;
    Run(half, 0xA1, 12, 0x0401);
    half[0xAD - 0xA0] = 0x00AD;
    Run(half, 0xAE, 2, 0x040E);
    Run(half, 0xB0, 64, 0x0410);
    half[0xF0 - 0xA0] = 0x2116;
    Run(half, 0xF1, 12, 0x0451);
    half[0xFD - 0xA0] = 0x00A7;
    Run(half, 0xFE, 2, 0x045E);
    return half;
}

// Arabic starts from an empty half, so a byte not set here stays unreadable. The letters and marks
// fill 0xC1 to 0xDA and 0xE0 to 0xF2.
UpperHalf Part6()
{
    UpperHalf half{};
    half[0] = 0x00A0;
    half[0xA4 - 0xA0] = 0x00A4;
    half[0xAC - 0xA0] = 0x060C;
    half[0xAD - 0xA0] = 0x00AD;
    half[0xBB - 0xA0] = 0x061B;
    half[0xBF - 0xA0] = 0x061F;
    Run(half, 0xC1, 26, 0x0621);
    Run(half, 0xE0, 19, 0x0640);
    return half;
}

// Greek. Bytes not set here keep their Latin-1 character, such as 0xA3, 0xB7 and 0xBD, while 0xAE,
// 0xD2 and 0xFF are cleared because the part has nothing there.
UpperHalf Part7()
{
    UpperHalf half = Latin1Half();
    half[0xA1 - 0xA0] = 0x2018;
    half[0xA2 - 0xA0] = 0x2019;
    half[0xA4 - 0xA0] = 0x20AC;
    half[0xA5 - 0xA0] = 0x20AF;
    half[0xAA - 0xA0] = 0x037A;
    half[0xAE - 0xA0] = 0;
    half[0xAF - 0xA0] = 0x2015;
    Run(half, 0xB4, 3, 0x0384);
    Run(half, 0xB8, 3, 0x0388);
    half[0xBC - 0xA0] = 0x038C;
    Run(half, 0xBE, 20, 0x038E);  // to 0xD1
    half[0xD2 - 0xA0] = 0;
    Run(half, 0xD3, 44, 0x03A3);  // to 0xFE
    half[0xFF - 0xA0] = 0;
    return half;
}

UpperHalf Part8()
{
    UpperHalf half = Latin1Half();
    half[0xA1 - 0xA0] = 0;
    half[0xAA - 0xA0] = 0x00D7;
    half[0xBA - 0xA0] = 0x00F7;
    // Removes the Latin-1 letters. This has to come before the lines below, which put the double
    // low line, the 27 Hebrew letters and two direction marks back into the cleared range.
    std::fill(half.begin() + (0xBF - 0xA0), half.end(), char16_t(0));
    half[0xDF - 0xA0] = 0x2017;
    Run(half, 0xE0, 27, 0x05D0);
    half[0xFD - 0xA0] = 0x200E;
    half[0xFE - 0xA0] = 0x200F;
    return half;
}

// Turkish: Latin-1 with six letters exchanged.
UpperHalf Part9()
{
    UpperHalf half = Latin1Half();
    half[0xD0 - 0xA0] = 0x011E;
    half[0xDD - 0xA0] = 0x0130;
    half[0xDE - 0xA0] = 0x015E;
    half[0xF0 - 0xA0] = 0x011F;
    half[0xFD - 0xA0] = 0x0131;
    half[0xFE - 0xA0] = 0x015F;
    return half;
}

UpperHalf Part10()
{
    return {0x00A0, 0x0104, 0x0112, 0x0122, 0x012A, 0x0128, 0x0136, 0x00A7, 0x013B, 0x0110, 0x0160, 0x0166,
            0x017D, 0x00AD, 0x016A, 0x014A, 0x00B0, 0x0105, 0x0113, 0x0123, 0x012B, 0x0129, 0x0137, 0x00B7,
            0x013C, 0x0111, 0x0161, 0x0167, 0x017E, 0x2015, 0x016B, 0x014B, 0x0100, 0x00C1, 0x00C2, 0x00C3,
            0x00C4, 0x00C5, 0x00C6, 0x012E, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x0116, 0x00CD, 0x00CE, 0x00CF,
            0x00D0, 0x0145, 0x014C, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x0168, 0x00D8, 0x0172, 0x00DA, 0x00DB,
            0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x0101, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x012F,
            0x010D, 0x00E9, 0x0119, 0x00EB, 0x0117, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x0146, 0x014D, 0x00F3,
            0x00F4, 0x00F5, 0x00F6, 0x0169, 0x00F8, 0x0173, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x0138};
}

// Thai, with 0xDB to 0xDE and 0xFC to 0xFF left empty between and after the two runs.
UpperHalf Part11()
{
    UpperHalf half{};
    half[0] = 0x00A0;
    Run(half, 0xA1, 58, 0x0E01);  // to 0xDA
    Run(half, 0xDF, 29, 0x0E3F);  // to 0xFB
    return half;
}

UpperHalf Part13()
{
    return {0x00A0, 0x201D, 0x00A2, 0x00A3, 0x00A4, 0x201E, 0x00A6, 0x00A7, 0x00D8, 0x00A9, 0x0156, 0x00AB,
            0x00AC, 0x00AD, 0x00AE, 0x00C6, 0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x201C, 0x00B5, 0x00B6, 0x00B7,
            0x00F8, 0x00B9, 0x0157, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00E6, 0x0104, 0x012E, 0x0100, 0x0106,
            0x00C4, 0x00C5, 0x0118, 0x0112, 0x010C, 0x00C9, 0x0179, 0x0116, 0x0122, 0x0136, 0x012A, 0x013B,
            0x0160, 0x0143, 0x0145, 0x00D3, 0x014C, 0x00D5, 0x00D6, 0x00D7, 0x0172, 0x0141, 0x015A, 0x016A,
            0x00DC, 0x017B, 0x017D, 0x00DF, 0x0105, 0x012F, 0x0101, 0x0107, 0x00E4, 0x00E5, 0x0119, 0x0113,
            0x010D, 0x00E9, 0x017A, 0x0117, 0x0123, 0x0137, 0x012B, 0x013C, 0x0161, 0x0144, 0x0146, 0x00F3,
            0x014D, 0x00F5, 0x00F6, 0x00F7, 0x0173, 0x0142, 0x015B, 0x016B, 0x00FC, 0x017C, 0x017E, 0x2019};
}

UpperHalf Part14()
{
    UpperHalf half = Latin1Half();
    // Pairs of byte and character for the places where the part differs from Latin-1; the others
    // keep the Latin-1 character.
    const std::pair<int, char16_t> changed[] = {
        {0xA1, 0x1E02}, {0xA2, 0x1E03}, {0xA4, 0x010A}, {0xA5, 0x010B}, {0xA6, 0x1E0A}, {0xA8, 0x1E80},
        {0xAA, 0x1E82}, {0xAB, 0x1E0B}, {0xAC, 0x1EF2}, {0xAF, 0x0178}, {0xB0, 0x1E1E}, {0xB1, 0x1E1F},
        {0xB2, 0x0120}, {0xB3, 0x0121}, {0xB4, 0x1E40}, {0xB5, 0x1E41}, {0xB7, 0x1E56}, {0xB8, 0x1E81},
        {0xB9, 0x1E57}, {0xBA, 0x1E83}, {0xBB, 0x1E60}, {0xBC, 0x1EF3}, {0xBD, 0x1E84}, {0xBE, 0x1E85},
        {0xBF, 0x1E61}, {0xD0, 0x0174}, {0xD7, 0x1E6A}, {0xDE, 0x0176}, {0xF0, 0x0175}, {0xF7, 0x1E6B},
        {0xFE, 0x0177}};
    for (const auto& [at, c] : changed)
        half[std::size_t(at - 0xA0)] = c;
    return half;
}

// Latin-1 with eight places changed, among them the euro sign at 0xA4.
UpperHalf Part15()
{
    UpperHalf half = Latin1Half();
    const std::pair<int, char16_t> changed[] = {{0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
                                                {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178}};
    for (const auto& [at, c] : changed)
        half[std::size_t(at - 0xA0)] = c;
    return half;
}

// The default table's characters; the non-spacing diacritics 0xC1 to 0xCF
// are not among them.
UpperHalf Latin6937Half()
{
    // The zeros from 0xC1 to 0xCF are not all errors: CharsOf looks for a diacritic first and
    // comes here only if there is none. 0xC9 and 0xCC have no entry in kDiacritics either, so they
    // are unreadable.
    return {0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x20AC, 0x00A5, 0,      0x00A7, 0x00A4, 0x2018, 0x201C, 0x00AB,
            0x2190, 0x2191, 0x2192, 0x2193, 0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00D7, 0x00B5, 0x00B6, 0x00B7,
            0x00F7, 0x2019, 0x201D, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0,      0,      0,      0,
            0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,
            0x2014, 0x00B9, 0x00AE, 0x00A9, 0x2122, 0x266A, 0x00AC, 0x00A6, 0,      0,      0,      0,
            0x215B, 0x215C, 0x215D, 0x215E, 0x2126, 0x00C6, 0x00D0, 0x00AA, 0x0126, 0,      0x0132, 0x013F,
            0x0141, 0x00D8, 0x0152, 0x00BA, 0x00DE, 0x0166, 0x014A, 0x0149, 0x0138, 0x00E6, 0x0111, 0x00F0,
            0x0127, 0x0131, 0x0133, 0x0140, 0x0142, 0x00F8, 0x0153, 0x00DF, 0x00FE, 0x0167, 0x014B, 0x00AD};
}

// A non-spacing diacritic of the default table: its byte, the combining
// mark it stands for, and the letters it makes with the bases.
struct Diacritic {
    std::uint8_t byte;
    char32_t mark;
    // A position in bases is the position of the finished letter in letters, so the two strings
    // must keep the same order and length.
    std::string_view bases;
    std::u16string_view letters;
};

// A base that is missing from a row can still carry the mark: small i is not in the 0xC7 row, so
// C7 69 reads as i followed by U+0307.
constexpr Diacritic kDiacritics[] = {
    {0xC1, 0x0300, "AEIOUaeiou", u"ÀÈÌÒÙàèìòù"},
    {0xC2, 0x0301, "ACEILNORSUYZaceilnorsuyz", u"ÁĆÉÍĹŃÓŔŚÚÝŹáćéíĺńóŕśúýź"},
    {0xC3, 0x0302, "ACEGHIJOSUWYaceghijosuwy", u"ÂĈÊĜĤÎĴÔŜÛŴŶâĉêĝĥîĵôŝûŵŷ"},
    {0xC4, 0x0303, "AINOUainou", u"ÃĨÑÕŨãĩñõũ"},
    {0xC5, 0x0304, "AEIOUaeiou", u"ĀĒĪŌŪāēīōū"},
    {0xC6, 0x0306, "AGUagu", u"ĂĞŬăğŭ"},
    {0xC7, 0x0307, "CEGIZcegz", u"ĊĖĠİŻċėġż"},
    {0xC8, 0x0308, "AEIOUYaeiouy", u"ÄËÏÖÜŸäëïöüÿ"},
    {0xCA, 0x030A, "AUau", u"ÅŮåů"},
    {0xCB, 0x0327, "CGKLNRSTcgklnrst", u"ÇĢĶĻŅŖŞŢçģķļņŗşţ"},
    {0xCD, 0x030B, "OUou", u"ŐŰőű"},
    {0xCE, 0x0328, "AEIUaeiu", u"ĄĘĮŲąęįų"},
    {0xCF, 0x030C, "CDELNRSTZcdelnrstz", u"ČĎĚĽŇŘŠŤŽčďěľňřšťž"},
};

// CharsOf and BytesOf find a position in one string and use it in the other without a range check,
// so a mismatch must stop the build. A letter typed in decomposed form counts as two units and is
// caught here too.
static_assert(
    [] {
        for (const Diacritic& d : kDiacritics)
            if (d.bases.size() != d.letters.size())
                return false;
        return true;
    }(),
    "every base has its letter");

// Null means the byte is an ordinary one, to be looked up in the upper half.
const Diacritic* DiacriticOfByte(std::uint8_t byte)
{
    for (const Diacritic& d : kDiacritics)
        if (d.byte == byte)
            return &d;
    return nullptr;
}

const Diacritic* DiacriticOfMark(char32_t mark)
{
    for (const Diacritic& d : kDiacritics)
        if (d.mark == mark)
            return &d;
    return nullptr;
}

const UpperHalf& HalfOf(DvbCharTable::Kind kind, int part)
{
    // Built at the first call and kept until the program ends, so the returned references stay
    // valid. The index is the part number; places 0 and 12 hold empty halves to keep the later
    // parts in position.
    static const std::array<UpperHalf, 16> kParts = {
        UpperHalf{}, Latin1Half(), Part2(),  Part3(),  Part4(),     Part5(),  Part6(),  Part7(),
        Part8(),     Part9(),      Part10(), Part11(), UpperHalf{}, Part13(), Part14(), Part15()};
    static const UpperHalf kLatin6937 = Latin6937Half();
    static const UpperHalf kNone{};
    if (kind == DvbCharTable::Kind::Latin6937)
        return kLatin6937;
    if (part < 0 || std::size_t(part) >= kParts.size())
        return kNone;  // a table made by hand with no such part reads nothing
    return kParts[std::size_t(part)];
}

// --- UTF-8 -------------------------------------------------------------------

void AppendUtf8(std::string& out, char32_t c)
{
    // c must be at most U+10FFFF and no surrogate, which the decoders here see to. U+0161 takes
    // two bytes: 0xC0 | 0x05 is 0xC5, and 0x80 | 0x21 is 0xA1.
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::string Utf8Of(const std::u32string& chars)
{
    std::string out;
    for (char32_t c : chars)
        AppendUtf8(out, c);
    return out;
}

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The character at bytes[at] and its length in bytes; length 0 when the
// bytes there are not the shortest form of a character.
std::pair<char32_t, std::size_t> NextUtf8(std::span<const std::uint8_t> bytes, std::size_t at)
{
    const std::uint8_t lead = bytes[at];
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t c = 0;
    // The smallest character that needs this many bytes; a lower result means an overlong form.
    char32_t least = 0;
    // 0xC0 and 0xC1 are left out, as they could only start an overlong form, and leads above 0xF4
    // would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return {0, 0};
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (bytes.size() - at < length)
        return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        const std::uint8_t b = bytes[at + i];
        if ((b & 0xC0) != 0x80)
            return {0, 0};
        c = (c << 6) | (b & 0x3F);
    }
    // Catches what the lead byte lets through: E0 9F BF gives U+07FF, which belongs in two bytes,
    // and F4 90 80 80 gives 0x110000.
    if (c < least || c > 0x10FFFF || IsSurrogate(c))
        return {0, 0};
    return {c, length};
}

// All or nothing: one bad sequence refuses the whole string, without replacement characters. Empty
// input gives an empty string, not nullopt.
std::optional<std::u32string> CharsOfUtf8(std::string_view utf8)
{
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size());
    std::u32string chars;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto [c, length] = NextUtf8(bytes, at);
        if (length == 0)
            return std::nullopt;
        chars += c;
        at += length;
    }
    return chars;
}

// --- tables ------------------------------------------------------------------

std::optional<DvbCharTable> TableOfBytes(std::span<const std::uint8_t> bytes)
{
    using Kind = DvbCharTable::Kind;
    // An empty text counts as the default table, so it is readable and WithText can fill it.
    if (bytes.empty() || bytes[0] >= 0x20)
        return DvbCharTable{};
    const std::uint8_t first = bytes[0];
    // The part is the selector plus 4: 0x01 gives part 5 and 0x0B gives part 15.
    if (first >= 0x01 && first <= 0x0B && first != 0x08)  // 0x08 would be part 12, which does not exist
        return DvbCharTable{Kind::Iso8859, first + 4, {first}};
    if (first == 0x10) {
        // The part number is two bytes, high byte first, so 10 00 02 selects part 2. All three
        // bytes go into the selector, which tells the decoder how many to skip.
        if (bytes.size() < 3 || bytes[1] != 0x00 || bytes[2] == 0 || bytes[2] == 12 || bytes[2] > 15)
            return std::nullopt;
        return DvbCharTable{Kind::Iso8859, bytes[2], {bytes[0], bytes[1], bytes[2]}};
    }
    if (first == 0x11)
        return DvbCharTable{Kind::Ucs2, 0, {first}};
    if (first == 0x14)
        return DvbCharTable{Kind::Big5Subset, 0, {first}};
    if (first == 0x15)
        return DvbCharTable{Kind::Utf8, 0, {first}};
    return std::nullopt;  // reserved, or KS X 1001, GB 2312, an encoding_type_id
}

// The characters of text in table; U+FFFD for each byte (or byte pair)
// that is not one, and whole false then.
std::u32string CharsOf(std::span<const std::uint8_t> text, const DvbCharTable& table, bool& whole)
{
    using Kind = DvbCharTable::Kind;
    std::u32string chars;
    // whole is only ever set to false here, so the caller must pass it in as true.
    const auto bad = [&] {
        chars += kReplacement;
        whole = false;
    };
    switch (table.kind) {
    case Kind::Ucs2:
    case Kind::Big5Subset:
        // Two bytes make one character, high byte first. UCS-2 has no surrogate pairs, so each
        // surrogate counts as unreadable, and an odd last byte gives one U+FFFD of its own.
        for (std::size_t at = 0; at + 1 < text.size(); at += 2) {
            const char32_t c = char32_t(text[at] << 8 | text[at + 1]);
            if (IsSurrogate(c))
                bad();
            else
                chars += c;
        }
        if (text.size() % 2)
            bad();
        return chars;
    case Kind::Utf8:
        for (std::size_t at = 0; at < text.size();) {
            const auto [c, length] = NextUtf8(text, at);
            if (length == 0) {
                // Moves on by one byte rather than the length the lead announced, so that a good
                // character right behind is not lost: C3 41 gives U+FFFD and then A.
                bad();
                ++at;
            } else {
                chars += c;
                at += length;
            }
        }
        return chars;
    case Kind::Latin6937:
    case Kind::Iso8859:
        break;
    }
    const UpperHalf& half = HalfOf(table.kind, table.part);
    for (std::size_t at = 0; at < text.size(); ++at) {
        const std::uint8_t b = text[at];
        if (b < 0xA0) {
            chars += b;
            continue;
        }
        // Only the default table has non-spacing marks; in the ISO 8859 parts the same bytes are
        // ordinary characters.
        const Diacritic* d = table.kind == Kind::Latin6937 ? DiacriticOfByte(b) : nullptr;
        if (!d) {
            if (half[b - 0xA0])
                chars += half[b - 0xA0];
            else
                bad();
            continue;
        }
        // A diacritic stands before the letter it goes on.
        const std::uint8_t base = at + 1 < text.size() ? text[at + 1] : 0;
        // Without a printable ASCII base the mark alone is unreadable. The index stays on the
        // mark, so the next round reads the following byte by itself; the 0 for the end of the
        // text fails this test too.
        if (base < 0x20 || base > 0x7E) {
            bad();
            continue;
        }
        ++at;
        // C8 41 finds A at position 0 of the 0xC8 row and gives the single letter Ä.
        if (const auto i = d->bases.find(char(base)); i != std::string_view::npos) {
            chars += d->letters[i];
        } else {
            // No finished letter is listed, so base and mark stay two characters. Unicode puts the
            // mark after its base, the reverse of the byte order: C8 42 becomes B, then U+0308.
            chars += base;
            chars += d->mark;
        }
    }
    return chars;
}

// The bytes of chars in table, after its selector; nothing when one has no code there.
std::optional<std::vector<std::uint8_t>> BytesOf(const std::u32string& chars, const DvbCharTable& table)
{
    using Kind = DvbCharTable::Kind;
    // The selector goes first, so the result is a complete text that the constructor reads in the
    // same table.
    std::vector<std::uint8_t> out = table.selector;
    switch (table.kind) {
    case Kind::Big5Subset:
        return std::nullopt;  // which characters the subset holds is not known here
    case Kind::Ucs2:
        for (char32_t c : chars) {
            if (c > 0xFFFF)
                return std::nullopt;
            out.push_back(std::uint8_t(c >> 8));
            out.push_back(std::uint8_t(c));
        }
        return out;
    case Kind::Utf8: {
        std::string text = Utf8Of(chars);
        out.insert(out.end(), text.begin(), text.end());
        return out;
    }
    case Kind::Latin6937:
    case Kind::Iso8859:
        break;
    }
    const UpperHalf& half = HalfOf(table.kind, table.part);
    const bool latin6937 = table.kind == Kind::Latin6937;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        // A base followed by a combining mark, the pair CharsOf makes when no finished letter is
        // listed. It must be tested before the plain ASCII case: the base would go out alone
        // there, and the mark, having no code of its own, would refuse the text.
        const Diacritic* following =
            latin6937 && i + 1 < chars.size() ? DiacriticOfMark(chars[i + 1]) : nullptr;
        if (following && c >= 0x20 && c <= 0x7E) {
            out.push_back(following->byte);
            out.push_back(std::uint8_t(c));
            ++i;
            continue;
        }
        if (c < 0xA0) {
            out.push_back(std::uint8_t(c));
            continue;
        }
        // Empty places hold 0, but c is at least 0xA0 by now, so a match is a real character.
        if (const auto at = std::find(half.begin(), half.end(), c); c <= 0xFFFF && at != half.end()) {
            out.push_back(std::uint8_t(0xA0 + (at - half.begin())));
            continue;
        }
        bool found = false;
        // Splits a finished letter into mark and base: Ä is at position 0 of the 0xC8 row and goes
        // out as C8 41. For the ISO 8859 parts the span is empty and the loop does nothing.
        for (const Diacritic& d : latin6937 ? std::span<const Diacritic>(kDiacritics) : std::span<const Diacritic>()) {
            // The range test is needed because the cast drops the upper bits: U+100C0 would
            // otherwise be found as À, U+00C0.
            if (const auto at = d.letters.find(char16_t(c)); c <= 0xFFFF && at != std::u16string_view::npos) {
                out.push_back(d.byte);
                out.push_back(std::uint8_t(d.bases[at]));
                found = true;
                break;
            }
        }
        if (!found)
            return std::nullopt;
    }
    // Without a selector a first byte below 0x20 would be read as one.
    if (table.selector.empty() && !out.empty() && out[0] < 0x20)
        return std::nullopt;
    return out;
}

}  // namespace

// The bytes are copied even when the table is unknown, so Bytes gives back what came in whether or
// not it can be read.
DvbText::DvbText(std::span<const std::uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()), table_(TableOfBytes(bytes))
{
    if (!table_)
        return;
    bool whole = true;
    // The selector is kept in bytes_ but is not text: for 10 00 02 41 decoding starts at the
    // fourth byte.
    const std::u32string chars = CharsOf(std::span(bytes_).subspan(table_->selector.size()), *table_, whole);
    // One unreadable place leaves text_ empty, and WithText then refuses, so U+FFFD never takes
    // the place of bytes that could not be read.
    if (whole)
        text_ = Utf8Of(chars);
}

std::string DvbText::Shown() const
{
    if (text_)
        return *text_;
    if (!table_) {
        // Each byte behind the selector (the first byte) stands for a character not known here.
        std::string shown;
        for (std::size_t i = 1; i < bytes_.size(); ++i)
            AppendUtf8(shown, kReplacement);
        return shown;
    }
    // CharsOf needs the flag, but its result is not used here: the unreadable places are already
    // in the text as U+FFFD.
    bool whole = true;
    return Utf8Of(CharsOf(std::span(bytes_).subspan(table_->selector.size()), *table_, whole));
}

std::optional<DvbText> DvbText::WithText(std::string_view utf8) const
{
    // text_ is missing also when the table is known but some byte was not a character of it.
    if (!table_ || !text_)
        return std::nullopt;
    const auto chars = CharsOfUtf8(utf8);
    if (!chars)
        return std::nullopt;
    const auto bytes = BytesOf(*chars, *table_);
    if (!bytes)
        return std::nullopt;
    // Goes through the constructor, so the new text is decoded from its own bytes like a received
    // one. Empty utf8 leaves just the selector, or no bytes at all in the default table.
    return DvbText(*bytes);
}

}  // namespace vek
