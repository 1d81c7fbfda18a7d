/*
 * Lays a mux program record out as dialog rows and reads edited rows back into the record. Rows
 * carry no key: both directions walk the same fixed order, so a row added, moved or made
 * conditional in one function needs the same change in the other. Reading fills a copy and assigns
 * it last, so a bad text or a missing row throws with the caller's record untouched.
 */
#include "devices/ipqam/MuxProgramRows.h"

#include "platform/NameField.h"
#include "core/MessageCatalog.h"
#include "core/StreamTypeNames.h"
#include "platform/Convert.h"
#include "widgets/ProgramDisplay.h"
#include "widgets/ProgramInfo.h"

#include <algorithm>

namespace vek {
namespace {

// Pads to four digits but never cuts: 0x64 gives "0064", 0x12345 gives "12345". There is no
// prefix, because HexDigits refuses one.
QString Hex4(std::uint32_t value) { return QString::asprintf("%.4X", value); }

QString StreamLabel(std::uint32_t type)
{
    // Only a type that fits a byte has its label looked up; the cast would otherwise turn 0x11B
    // into 0x1B and show the wrong kind.
    if (type <= 0xFF)
        return QString::fromStdString(StreamKindLabel(static_cast<std::uint8_t>(type)));
    return QString::asprintf("type:0x%2.2X", type);
}

// The row text read as "0x" followed by it: hexadecimal digits only, at most
// 32 bits.
std::uint32_t HexDigits(const QString& text)
{
    // Serves the error only. Parsing runs over the bare text, so a typed "0x1F" fails at the "x".
    const QString prefixed = QStringLiteral("0x") + text;
    if (text.isEmpty())
        ThrowNotInteger(prefixed);
    std::uint64_t value = 0;
    for (const QChar c : text) {
        const char16_t u = c.toLower().unicode();
        int digit = -1;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = 10 + (u - u'a');
        if (digit < 0)
            ThrowNotInteger(prefixed);
        value = value * 16 + static_cast<std::uint64_t>(digit);
        // Testing after each digit keeps the 64-bit sum from overflowing however long the text is;
        // leading zeros do no harm.
        if (value > 0xFFFFFFFFu)
            ThrowNotInteger(prefixed);
    }
    return static_cast<std::uint32_t>(value);
}

const ProgramInfoRow& RowAt(const std::vector<ProgramInfoRow>& rows, std::size_t i)
{
    if (i >= rows.size())
        throw ConvertError(QStringLiteral("program rows incomplete"));
    return rows[i];
}

}  // namespace

std::vector<ProgramInfoRow> MuxProgramInfoRows(const MuxProgramRecord& r, MuxRecordLayout layout)
{
    std::vector<ProgramInfoRow> rows;
    rows.push_back({QString::fromUtf8(Msg(MsgId::ProgramName)), {}, MuxProgramNameShown(r)});
    rows.push_back({QStringLiteral("service name"), {}, DvbFieldShown(r.serviceName.data(), r.serviceName.size())});
    rows.push_back({QString::fromUtf8(Msg(MsgId::ProgramNum)), {}, Hex4(r.programNumber)});
    rows.push_back({QStringLiteral("PmtPid"), {}, Hex4(r.pmtPid)});
    rows.push_back({QStringLiteral("PcrPid"), {}, Hex4(r.pcrPid)});
    if (layout == MuxRecordLayout::A)
        rows.push_back({QStringLiteral("service type"), {}, Hex4(r.serviceType)});
    // The count comes from the record and may exceed the array, hence the cap, which the reading
    // loop repeats.
    for (std::uint32_t k = 0; k < std::min(r.streamCount, kMuxMaxStreams); ++k)
        rows.push_back({StreamLabel(r.streams[k].type), Hex4(r.streams[k].type), Hex4(r.streams[k].pid)});
    return rows;
}

void ReadMuxProgramInfoRows(const std::vector<ProgramInfoRow>& rows, MuxProgramRecord& record,
                            MuxRecordLayout layout)
{
    // Streams the unit listed beyond the record would go back cut.
    RefuseListedBeyondRecord(record.listedBeyond);
    MuxProgramRecord r = record;
    std::size_t at = 0;
    SetRecordField(r.programName.data(), r.programName.size(), RowAt(rows, at++).value,
                   QString::fromUtf8(Msg(MsgId::ProgramName)), kMuxTextSize);
    SetDvbField(r.serviceName.data(), r.serviceName.size(), RowAt(rows, at++).value,
                QString::fromUtf8(Msg(MsgId::ServiceName)), kMuxTextSize);
    const std::uint32_t number = HexDigits(RowAt(rows, at++).value);
    // Layout A keeps the low 16 bits, so "12345" is stored as 0x2345; otherwise the whole number
    // stays.
    r.programNumber = layout == MuxRecordLayout::A ? (number & 0xFFFF) : number;
    r.pmtPid = HexDigits(RowAt(rows, at++).value);
    r.pcrPid = HexDigits(RowAt(rows, at++).value);
    if (layout == MuxRecordLayout::A)
        r.serviceType = HexDigits(RowAt(rows, at++).value) & 0xFFFF;
    // The record, not the row list, sets how many streams are read: surplus rows are ignored, a
    // missing one throws.
    for (std::uint32_t k = 0; k < std::min(r.streamCount, kMuxMaxStreams); ++k) {
        const ProgramInfoRow& row = RowAt(rows, at++);
        r.streams[k].type = HexDigits(row.type);
        r.streams[k].pid = HexDigits(row.value);
    }
    record = r;
}

}  // namespace vek
