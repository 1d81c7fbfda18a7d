// The forms a name takes in a write: in each DVB text table behind its
// selector, as typed one byte a character, and the lossy forms no reader
// turns back into the name; and a table's transport stream packets joined
// back into the section they carry.
#pragma once

#include "support/IndependentDvbText.h"
#include "support/FakeDevice.h"
#include "support/Iconv.h"

#include <QByteArray>
#include <QString>


#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace vek::test::written_names {

// text in codec (an iconv name), nothing when the codec lacks a character.
inline std::optional<Bytes> Encoded(const QString& text, const char* codec)
{
    const QByteArray utf8 = text.toUtf8();
    const std::optional<std::string> out = Iconv(codec, "UTF-8", utf8.toStdString());
    if (!out)
        return std::nullopt;
    return Bytes(out->begin(), out->end());
}

// A form a DVB text reader turns back into text, and whether a table
// selector opens it (the default table has none).
struct DvbForm {
    Bytes bytes;
    bool selected = false;
};

// The forms of name in each table behind its selector.
inline std::vector<DvbForm> DvbForms(const QString& name)
{
    struct Table {
        Bytes selector;
        const char* codec;
    };
    static const std::vector<Table> tables = [] {
        std::vector<Table> t = {{{}, "ISO_6937"},         {{0x01}, "ISO-8859-5"},  {{0x02}, "ISO-8859-6"},
                                {{0x03}, "ISO-8859-7"},   {{0x04}, "ISO-8859-8"},  {{0x05}, "ISO-8859-9"},
                                {{0x06}, "ISO-8859-10"},  {{0x07}, "ISO-8859-11"}, {{0x09}, "ISO-8859-13"},
                                {{0x0A}, "ISO-8859-14"},  {{0x0B}, "ISO-8859-15"}, {{0x11}, "UCS-2BE"},
                                {{0x13}, "GB2312"},       {{0x15}, "UTF-8"}};
        static const char* const parts[] = {"ISO-8859-1",  "ISO-8859-2",  "ISO-8859-3",  "ISO-8859-4",
                                            "ISO-8859-5",  "ISO-8859-6",  "ISO-8859-7",  "ISO-8859-8",
                                            "ISO-8859-9",  "ISO-8859-10", "ISO-8859-11", nullptr,
                                            "ISO-8859-13", "ISO-8859-14", "ISO-8859-15"};
        for (std::uint8_t n = 1; n <= 15; ++n)
            if (parts[n - 1])
                t.push_back({{0x10, 0x00, n}, parts[n - 1]});
        return t;
    }();
    std::vector<DvbForm> forms;
    for (const Table& table : tables)
        if (std::optional<Bytes> text = Encoded(name, table.codec)) {
            Bytes form = table.selector;
            form.insert(form.end(), text->begin(), text->end());
            forms.push_back({std::move(form), !table.selector.empty()});
        }
    return forms;
}

inline bool Contains(const Bytes& write, const Bytes& form)
{
    return !form.empty() && std::search(write.begin(), write.end(), form.begin(), form.end()) != write.end();
}

// write holds name as DVB text the independent decoder reads back as name;
// with selected, behind a table selector.
inline bool CarriesAsDvbText(const Bytes& write, const QString& name, bool selected = false)
{
    const std::string utf8 = name.toStdString();
    for (const DvbForm& form : DvbForms(name))
        if ((form.selected || !selected) && Contains(write, form.bytes) && IndependentDvbText(form.bytes) == utf8)
            return true;
    return false;
}

// write holds name as typed: DVB text the independent decoder reads back as
// name, or the name one byte a character (a unit's own record text).
inline bool CarriesAsTyped(const Bytes& write, const QString& name)
{
    const QByteArray latin = name.toLatin1();
    if (QString::fromLatin1(latin) == name && Contains(write, Bytes(latin.begin(), latin.end())))
        return true;
    return CarriesAsDvbText(write, name);
}

// Forms of name that no reader turns back into it: "?" for each character
// Latin-1 lacks, or UTF-8 behind no table selector.
inline bool CarriesLossy(const Bytes& write, const QString& name)
{
    // A form of a byte or two stands by chance in a section's counter or
    // CRC: it tells nothing (the longer names typed show the same fault).
    constexpr qsizetype kShortestTold = 3;
    const QByteArray latin = name.toLatin1();
    const QByteArray utf8Text = name.toUtf8();
    if (QString::fromLatin1(latin) != name && latin.size() >= kShortestTold &&
        Contains(write, Bytes(latin.begin(), latin.end())))
        return true;
    // ASCII reads alike in every table.
    if (utf8Text == latin || utf8Text.size() < kShortestTold)
        return false;
    // As unsigned bytes: a char above 0x7F never equals a byte of the write.
    const Bytes utf8(utf8Text.begin(), utf8Text.end());
    for (auto at = write.begin(); (at = std::search(at, write.end(), utf8.begin(), utf8.end())) != write.end(); ++at)
        if (at == write.begin() || *(at - 1) != 0x15)
            return true;
    return false;
}

// A write that carries a table as transport stream packets (the sync byte
// every 188 bytes, from near its start) splits a long name across packet
// headers: the packets' payloads joined, as a receiver reads the table;
// nothing for a write of no packets.
inline std::optional<Bytes> TsPayloads(const Bytes& write)
{
    constexpr std::size_t kPacket = 188;
    constexpr std::size_t kHeadRoom = 32;  // the unit's command head before the packets
    for (std::size_t from = 0; from < kHeadRoom && from + kPacket <= write.size(); ++from) {
        Bytes joined;
        std::size_t at = from;
        for (; at + kPacket <= write.size() && write[at] == 0x47; at += kPacket) {
            std::size_t payload = at + 4;
            const std::uint8_t control = write[at + 3] >> 4 & 0x3;
            if (control & 0x2)
                payload += 1 + write[at + 4];  // the adaptation field
            if (!(control & 0x1) || payload > at + kPacket)
                continue;
            joined.insert(joined.end(), write.begin() + std::ptrdiff_t(payload), write.begin() + std::ptrdiff_t(at + kPacket));
        }
        if (at - from >= 2 * kPacket)
            return joined;
    }
    return std::nullopt;
}

}  // namespace vek::test::written_names
