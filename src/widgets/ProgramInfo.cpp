/*
 * Takes a record through a dialog: RowsOf turns it into text rows, TAboutBox13::Edit lets the
 * operator change them, and ReadRows parses them back. Rows carry no keys, so both functions must
 * agree on the order, on whether a provider row exists and on the stream and ECM PID counts, which
 * come from the record. Refused input leaves by exception with the record unchanged, while false
 * from the Show functions means the dialog was not confirmed. EditCaList treats a channel's CA
 * list in a similar way, but starts from the texts in a view and also sends the result.
 */
#include "widgets/ProgramInfo.h"

#include "core/CaList.h"
#include "core/MessageCatalog.h"
#include "core/StreamTypeNames.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/NameField.h"
#include "platform/DialogGate.h"
#include "widgets/dialogs/TfrmMoodifyCA.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace vek {

namespace {

[[noreturn]] void RefuseListedBeyond(MsgId what)
{
    throw ConvertError(CatalogFormat(MsgId::FmtListedBeyondRecord, CatalogText(what)));
}

// What the unit listed beyond a record (ListedBeyond bits) is refused;
// nameShown is the cut name as the dialog showed it.
void RefuseMarked(std::uint8_t listedBeyond, const QString& nameShown, const QString& nameTyped)
{
    // The unit's name is longer than its field: shown cut, it cannot go back.
    if ((listedBeyond & kNameBeyondRecord) && nameTyped == nameShown)
        throw ConvertError(CatalogFormat(MsgId::FmtFieldDoesNotFit, CatalogText(MsgId::ProgramName)));
    RefuseListedBeyondRecord(listedBeyond);
}

}  // namespace

void RefuseListedBeyondRecord(std::uint8_t listedBeyond)
{
    // With both bits set the message names the streams, as they are tested first. A cut name is
    // not tested here because judging it takes the typed text, which RefuseMarked has.
    if (listedBeyond & kStreamsBeyondRecord)
        RefuseListedBeyond(MsgId::ProgramStreams);
    if (listedBeyond & kEcmPidsBeyondRecord)
        RefuseListedBeyond(MsgId::ProgramEcmPids);
}

void RefuseWhatTheRecordCannotHold(const ProgramRecord& record, const QString& nameTyped)
{
    // The shown name is rebuilt with the same call and limit RowsOf uses for a ProgramRecord, so
    // an untouched name compares equal.
    RefuseMarked(record.listedBeyond, DvbFieldShown(record.name, kMaxNameChars), nameTyped);
}

namespace {

QString Hex4(unsigned value) { return QString::asprintf("%.4X", value); }

// A hexadecimal row text that must fit the field it fills.
std::uint32_t HexField(const QString& text, std::uint32_t max)
{
    // The unsigned cast makes a negative result large: -1 becomes 4294967295 and fails the test
    // against 0xFFFF, where as -1 it would pass.
    const std::int64_t value = static_cast<std::uint32_t>(HexTextToInt(text));
    if (value > max)
        ThrowNotInteger(text);
    return static_cast<std::uint32_t>(value);
}

const ProgramInfoRow& RowAt(const std::vector<ProgramInfoRow>& rows, std::size_t i)
{
    // Too few rows raise an error before the access; surplus rows go unnoticed.
    if (i >= rows.size())
        throw ConvertError(QStringLiteral("program rows incomplete"));
    return rows[i];
}

// The name characters a record's dialog shows and takes: the ISDB record's
// name may fill all of its 34 bytes.
template <class Record>
constexpr std::size_t NameChars()
{
    return std::is_same_v<Record, IsdbProgramRecord> ? sizeof Record{}.name : kMaxNameChars;
}

template <class Record>
std::vector<ProgramInfoRow> RowsOf(const Record& r, bool withProvider, bool typeNames)
{
    std::vector<ProgramInfoRow> rows;
    // Both names are DVB text: a name in another table shows its characters.
    rows.push_back({CatalogText(MsgId::ProgramName), {}, DvbFieldShown(r.name, NameChars<Record>())});
    rows.push_back({CatalogText(MsgId::ProgramNum), {}, Hex4(r.programNumber)});
    rows.push_back({"PmtPid", {}, Hex4(r.pmtPid)});
    rows.push_back({"PcrPid", {}, Hex4(r.pcrPid)});
    rows.push_back({"service type", {}, Hex4(r.serviceType)});
    if (withProvider)
        rows.push_back({"service provider", {}, DvbFieldShown(r.serviceProvider, kMaxProviderChars)});
    const int streams = std::min<int>(r.streamCount, static_cast<int>(kMaxStreams));
    for (int i = 0; i < streams; ++i) {
        const std::string label = typeNames ? StreamTypeName(r.streamTypes[i]) : StreamKindLabel(r.streamTypes[i]);
        // Only stream rows fill the middle column. ReadRows parses it as the type and does not
        // read the label, so a changed type takes effect whatever the label says.
        rows.push_back({QString::fromStdString(label), Hex4(r.streamTypes[i]), Hex4(r.streamPids[i])});
    }
    const int ecms = std::min<int>(r.ecmPidCount, static_cast<int>(kMaxEcmPids));
    for (int i = 0; i < ecms; ++i)
        rows.push_back({"ECM PID", {}, Hex4(r.ecmPids[i])});
    return rows;
}

template <class Record>
void ReadRows(const std::vector<ProgramInfoRow>& rows, Record& record, bool withProvider, std::uint8_t listedBeyond)
{
    // Every row is converted into a copy first, so a bad text stores nothing.
    Record r = record;
    // Walks the rows in RowsOf's order. With a provider, two streams and one ECM PID, rows 0 to 4
    // are the fixed ones, 5 the provider, 6 and 7 the streams and 8 the ECM PID; without a
    // provider the streams start at 5.
    std::size_t at = 0;
    // Looks at the name row without advancing, as SetDvbField takes the same row below. Marked
    // streams or ECM PIDs are refused whatever was typed, a cut name only while it is left as
    // shown.
    RefuseMarked(listedBeyond, DvbFieldShown(record.name, NameChars<Record>()), RowAt(rows, at).value);
    if constexpr (std::is_same_v<Record, ProgramRecord>)
        r.listedBeyond = 0;  // the name typed in place of the cut one is whole
    // Names go to the unit as typed, or as read while unchanged: one longer
    // than its field is refused, not cut. Each is taken over the bytes it
    // was shown from, so an untouched name is the one read.
    SetDvbField(r.name, NameChars<Record>(), RowAt(rows, at++).value, CatalogText(MsgId::ProgramName),
                NameChars<Record>());
    r.programNumber = HexField(RowAt(rows, at++).value, 0xFFFF);
    r.pmtPid = static_cast<std::uint16_t>(HexField(RowAt(rows, at++).value, 0xFFFF));
    r.pcrPid = static_cast<std::uint16_t>(HexField(RowAt(rows, at++).value, 0xFFFF));
    // The range is checked before the narrowing, so 1FF is refused for this one-byte field and not
    // stored as FF.
    r.serviceType = static_cast<std::uint8_t>(HexField(RowAt(rows, at++).value, 0xFF));
    // In a form without this row, the provider stays as copied from the record.
    if (withProvider)
        SetDvbField(r.serviceProvider, kMaxProviderChars, RowAt(rows, at++).value, CatalogText(MsgId::ProviderName),
                    kMaxSentProviderChars);
    // Counts are taken from the record, capped as in RowsOf, so the dialog can change entries but
    // not add or remove any.
    const int streams = std::min<int>(r.streamCount, static_cast<int>(kMaxStreams));
    for (int i = 0; i < streams; ++i) {
        const ProgramInfoRow& row = RowAt(rows, at++);
        r.streamTypes[i] = static_cast<std::uint8_t>(HexField(row.type, 0xFF));
        r.streamPids[i] = static_cast<std::uint16_t>(HexField(row.value, 0xFFFF));
    }
    const int ecms = std::min<int>(r.ecmPidCount, static_cast<int>(kMaxEcmPids));
    for (int i = 0; i < ecms; ++i)
        r.ecmPids[i] = static_cast<std::uint16_t>(HexField(RowAt(rows, at++).value, 0xFFFF));
    record = r;
}

template <class Record, class Read>
bool ShowRows(Record& record, std::vector<ProgramInfoRow> rows, Read read)
{
    // Edit works on this function's own copy of the rows, so cancelling leaves nothing to undo.
    // Anything read throws passes on to the caller.
    if (!TAboutBox13::Edit(rows))
        return false;
    read(rows, record);
    return true;
}

}  // namespace

std::vector<ProgramInfoRow> ProgramInfoRows(const ProgramRecord& record, ProgramInfoForm form)
{
    // NoProvider alone drops the provider row, and WithProvider alone labels streams through
    // StreamTypeName; any other form has the provider row with StreamKindLabel texts.
    return RowsOf(record, form != ProgramInfoForm::NoProvider, form == ProgramInfoForm::WithProvider);
}

std::vector<ProgramInfoRow> ProgramInfoRows(const IsdbProgramRecord& record)
{
    return RowsOf(record, true, false);
}

void ReadProgramInfoRows(const std::vector<ProgramInfoRow>& rows, ProgramRecord& record, ProgramInfoForm form)
{
    ReadRows(rows, record, form != ProgramInfoForm::NoProvider, record.listedBeyond);
}

void ReadProgramInfoRows(const std::vector<ProgramInfoRow>& rows, IsdbProgramRecord& record, std::uint8_t listedBeyond)
{
    // The marks come from the caller and stay as they are: ReadRows clears listedBeyond only in a
    // ProgramRecord.
    ReadRows(rows, record, true, listedBeyond);
}

bool ShowProgramInfo(ProgramRecord& record)
{
    // Both calls need the same form. If the reader expected no provider, it would take the
    // provider row for the first stream.
    return ShowRows(record, ProgramInfoRows(record, ProgramInfoForm::WithProvider),
                    [](const auto& rows, ProgramRecord& r) { ReadProgramInfoRows(rows, r, ProgramInfoForm::WithProvider); });
}

bool ShowProgramInfo2(IsdbProgramRecord& record, std::uint8_t listedBeyond)
{
    return ShowRows(record, ProgramInfoRows(record), [listedBeyond](const auto& rows, IsdbProgramRecord& r) {
        ReadProgramInfoRows(rows, r, listedBeyond);
    });
}

bool ShowProgramInfo3(ProgramRecord& record)
{
    return ShowRows(record, ProgramInfoRows(record, ProgramInfoForm::NoProvider),
                    [](const auto& rows, ProgramRecord& r) { ReadProgramInfoRows(rows, r, ProgramInfoForm::NoProvider); });
}

bool EditCaList(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, const std::string& ip, int port,
                std::uint8_t channel, QTreeWidget* view, CaSystemList& list)
{
    // Only a SendCaList result above 0 counts as an answer. Capturing by reference works because
    // send is called before this function returns.
    return EditCaList(channel, view, list, [&](const CaSystemList& edited) {
        return SendCaList(b0, b1, b2, ip, port, channel, edited) > 0;
    });
}

bool EditCaList(std::uint8_t channel, QTreeWidget* view, CaSystemList& list,
                const std::function<bool(const CaSystemList&)>& send)
{
    // Channel 0 or a missing view ends the call before the dialog opens, with list untouched.
    if (channel == 0 || !view)
        return false;
    // The dialog starts from the view's texts, not from list, so the view must already show this
    // channel's entries, EMM PID first and CA system id second, as ShowCaSystemList fills it.
    std::vector<CaEntryText> rows;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = view->topLevelItem(i);
        rows.push_back({item->text(0), item->text(1)});
    }
    if (!TfrmMoodifyCA::Edit(rows))
        return false;
    // The A4 length byte announces at most 63 entries of 4 bytes.
    if (rows.size() > kMaxSentCaEntries) {
        ShowMessage(CatalogText(MsgId::TooManyCaEntries));
        return false;
    }
    // Built aside because HexField may throw on any row; list and view are then as before and
    // nothing has been sent.
    CaSystemList edited{};
    edited.count = static_cast<std::uint8_t>(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        edited.caPid[i] = static_cast<std::uint16_t>(HexField(rows[i].emmPid, 0xFFFF));
        edited.caSystemId[i] = static_cast<std::uint16_t>(HexField(rows[i].caSystemId, 0xFFFF));
    }
    // Stored before sending, so list and view keep the edit even when no answer comes. A false
    // result therefore does not mean that list is unchanged.
    list = edited;
    const bool answered = send(list);
    view->clear();
    // The rows return as typed, not formatted from list: "ab" stays "ab", where ShowCaSystemList
    // would print 00AB.
    for (const CaEntryText& row : rows)
        new QTreeWidgetItem(view, QStringList{row.emmPid, row.caSystemId});
    if (!answered)
        ShowMessage(CatalogText(MsgId::SettingFailure));
    return answered;
}

}  // namespace vek
