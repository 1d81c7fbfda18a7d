/*
 * Talks to the unit in short requests whose replies repeat the request and then carry the data,
 * and moves that data between the wire and the pickers and hidden lists. A read gathers the date
 * and then the zone record of each output in local variables, and touches the widgets and the
 * stored state once all three have decoded. That state is the raw records, the list values shown
 * for them and a mark of the address read. A write needs the mark and lays changed list values
 * over the raw records. A change of unit drops the mark and resets the widgets.
 */
#include "devices/mux/TfmD89DateTime.h"

#include "core/DeviceLink.h"
#include "core/IsdbMuxReplies.h"
#include "core/MessageCatalog.h"
#include "core/RegionTables.h"
#include "editors/CountryRegionEditors.h"
#include "frames/SetPressCheck.h"
#include "frames/SideValues.h"
#include "frames/UnitAddress.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/QtText.h"
#include "widgets/ListFill.h"
#include "widgets/dialogs/DialogParts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace vek {

namespace {

constexpr std::uint8_t kTotDateRead = 0x26;
constexpr std::uint8_t kTotDateWrite = 0x27;
constexpr std::uint8_t kTotZone = 0x28;  // read and write alike
constexpr int kTotReplyBuffer = 256;

// The same six bytes serve both directions: sent alone they ask for the record, and with eight
// record bytes behind them they write it. For the second output, o = 1, they are 47 89 28 01 00
// 00.
std::array<std::uint8_t, 6> TotZoneHead(int o) { return {0x47, 0x89, kTotZone, std::uint8_t(o), 0x00, 0x00}; }

// The bytes behind the echo of the request, or nothing.
std::optional<std::vector<std::uint8_t>> TotAsk(const UnitAddress& unit, const std::uint8_t* request, int length,
                                                int timeoutMs)
{
    std::vector<std::uint8_t> reply(kTotReplyBuffer);
    const int n = UdpRequestBuf(unit.GetIp(), unit.GetPort(), request, length, reply.data(), kTotReplyBuffer, timeoutMs);
    if (!EchoMatches(reply.data(), n, request, length))
        return std::nullopt;
    // The range needs n to be at least length, so the echo test has to stand before it. A reply of
    // 10 bytes to a 3-byte request leaves 7 bytes for the decoder.
    return std::vector<std::uint8_t>(reply.begin() + length, reply.begin() + n);
}

// A form layout keeps the caption as a widget of its own, so hiding the field alone would leave
// its label standing. With a parent that has no form layout, just the field is hidden.
void HideRow(QWidget* field)
{
    field->hide();
    if (auto* form = qobject_cast<QFormLayout*>(field->parentWidget()->layout()))
        if (QWidget* label = form->labelForField(field))
            label->hide();
}

}  // namespace

// Keeps a reference to the unit, so the address object must outlive this widget.
TfmD89DateTime::TfmD89DateTime(const UnitAddress& unit, QWidget* parent) : QWidget(parent), unit_(unit)
{
    setObjectName(QStringLiteral("fmD89DateTime"));
    auto* layout = new QVBoxLayout(this);
    for (int o = 0; o < 2; ++o) {
        region[o] = new TfmRegionAndDateTime(this);
        region[o]->setObjectName(QStringLiteral("fmRegionAndDateTime%1").arg(o + 1));
        // The year travels in one byte behind 2000.
        region[o]->dtpDate->setDateRange(QDate(kIsdbFirstYear, 1, 1), QDate(kIsdbLastYear, 12, 31));
        region[o]->FillLists();
        HideRow(region[o]->cbCountryCode);
        HideRow(region[o]->cbTimeZone);
        layout->addWidget(region[o]);
        // Taken after the date range is set, since the range can move the picker's date.
        // ShowNoUnit can then put back a value that lies inside the range.
        builtPickers_[std::size_t(o)] = QDateTime(region[o]->dtpDate->date(), region[o]->dtpTime->time());
    }
    // The second region stays built because its lists hold the second output's country and zone
    // for ReadUnit and WriteUnit.
    region[1]->hide();
    btnTotGet = NewNamedButton(this, "btnTotGet", QStringLiteral("Get"));
    btnTotSet = NewNamedButton(this, "btnTotSet", QStringLiteral("Set"));
    layout->addLayout(ButtonRow({btnTotGet, btnTotSet}));
    read_.Bind(&unit_);
    read_.SetButton(btnTotSet);
    unitView_ = unit_.Views().Add([this] { ShowNoUnit(); });

    ConnectGuarded(btnTotGet, &QPushButton::clicked, this, [this] { btnTotGetClick(btnTotGet); });
    ConnectGuarded(btnTotSet, &QPushButton::clicked, this, [this] { btnTotGetClick(btnTotSet); });
}

void TfmD89DateTime::DropLastRead() { read_.Drop(); }

// The raw records and the shown values stay in memory here; dropping the mark is what keeps
// WriteUnit from using them for another unit.
void TfmD89DateTime::ShowNoUnit()
{
    read_.Drop();
    for (std::size_t o = 0; o < region.size(); ++o) {
        // The last unit's date and time are none of this one's.
        region[o]->dtpDate->setDate(builtPickers_[o].date());
        region[o]->dtpTime->setTime(builtPickers_[o].time());
        ShowValue(region[o]->cbCountryCode, std::nullopt);
        ShowValue(region[o]->cbTimeZone, std::nullopt);
    }
}

void TfmD89DateTime::btnTotGetClick(const QPushButton* clicked)
{
    if (clicked == btnTotGet)
        ReadUnit();
    else if (clicked == btnTotSet)
        WriteUnit();
}

// Each of the three requests has its own timeoutMs, and the first one that fails or does not
// decode ends the series. The previous read's records and mark then stay as they were.
void TfmD89DateTime::ReadUnit()
{
    const std::uint8_t dateRequest[3] = {0x47, 0x89, kTotDateRead};
    const auto dateReply = TotAsk(unit_, dateRequest, 3, timeoutMs);
    const auto date = dateReply ? DecodeIsdbDateTime(*dateReply) : std::nullopt;
    std::array<IsdbTimeZone, 2> zones;
    std::array<std::array<std::uint8_t, 8>, 2> records{};
    bool whole = date.has_value();
    for (int o = 0; o < 2 && whole; ++o) {
        const auto head = TotZoneHead(o);
        const auto reply = TotAsk(unit_, head.data(), int(head.size()), timeoutMs);
        const auto zone = reply ? DecodeIsdbTimeZone(*reply) : std::nullopt;
        whole = zone.has_value();
        if (whole) {
            zones[std::size_t(o)] = *zone;
            // The raw bytes are kept beside the decoded zone because WriteUnit starts from them
            // and so returns the parts the lists cannot show.
            std::copy_n(reply->begin(), records[std::size_t(o)].size(), records[std::size_t(o)].begin());
        }
    }
    // A reply with no valid date keeps the pickers: zeros are no date.
    if (!whole) {
        ShowMessage(QtText(Msg(MsgId::GettingFailure)), this);
        return;
    }
    region[0]->dtpDate->setDate(QDate(date->year, date->month, date->day));
    region[0]->dtpTime->setTime(QTime(date->hour, date->minute, date->second));
    for (int o = 0; o < 2; ++o) {
        QComboBox* countries = region[o]->cbCountryCode;
        QComboBox* zoneList = region[o]->cbTimeZone;
        // Keeps slots connected to the lists from taking this filling for a choice by the
        // operator.
        const QSignalBlocker quietCountries(countries);
        const QSignalBlocker quietZones(zoneList);
        const char code[3] = {zones[o].country[0], zones[o].country[1], zones[o].country[2]};
        // A country or offset the lists lack shows unknown and goes back as read.
        ShowValue(countries, FindCountryByAlpha3(code));
        ShowValue(zoneList, zones[o].offsetMinutes);
        // Read back from the list and not taken from the reply, so that WriteUnit compares like
        // with like. If the unit's offset is not in the list, both sides are empty and its bytes
        // stay.
        shownCountries_[std::size_t(o)] = KnownValue(countries);
        shownOffsets_[std::size_t(o)] = KnownValue(zoneList);
    }
    readZones_ = records;
    // Marked last, when the records and shown values belong to this address.
    read_.Mark(unit_.GetIp(), unit_.GetPort());
}

void TfmD89DateTime::WriteUnit()
{
    if (!read_.Here()) {
        TellNotRead(this);
        return;
    }
    const QDate day = region[0]->dtpDate->date();
    const QTime time = region[0]->dtpTime->time();
    const auto date = EncodeIsdbDateTime({.year = day.year(), .month = day.month(), .day = day.day(),
                                          .hour = time.hour(), .minute = time.minute(), .second = time.second()});
    std::array<std::array<std::uint8_t, 8>, 2> records = readZones_;
    for (std::size_t o = 0; o < records.size(); ++o) {
        // The record as the unit gave it, with what the operator chose over
        // it: a list left as the read showed it keeps the unit's own bytes
        // (an offset of no whole minutes, a polarity of its own).
        std::array<std::uint8_t, 8>& record = records[o];
        const std::optional<int> country = KnownValue(region[o]->cbCountryCode);
        // An empty shown value differs from any known one, so picking a country where the list
        // showed unknown is written. Picking the one already shown leaves the three bytes alone.
        if (country && country != shownCountries_[o])
            std::copy_n(CountryTableEntry(*country).alpha3, 3, record.begin());
        const std::optional<int> offset = KnownValue(region[o]->cbTimeZone);
        if (offset && offset != shownOffsets_[o]) {
            // The country is left blank because just bytes 3 to 5 are taken from this encoding.
            // Bytes 0 to 2 are handled above, and bytes 6 and 7 stay as read.
            const auto chosen = EncodeIsdbTimeZone({.country = {}, .offsetMinutes = *offset});
            std::copy(chosen.begin() + 3, chosen.begin() + 6, record.begin() + 3);
        }
    }
    // Address and port are taken once, so the date and both zone records go to the same
    // destination.
    const std::string ip = unit_.GetIp();
    const int port = unit_.GetPort();
    const std::uint8_t dateHead[3] = {0x47, 0x89, kTotDateWrite};
    bool sent = SendWithEcho(ip, port, dateHead, 3, date.data(), int(date.size()));
    // The date goes first, then output 0 and output 1. A failed step stops the rest, and what was
    // sent before it is not taken back.
    for (int o = 0; o < 2 && sent; ++o) {
        const auto head = TotZoneHead(o);
        sent = SendWithEcho(ip, port, head.data(), int(head.size()), records[std::size_t(o)].data(), 8);
    }
    if (!sent)
        ShowMessage(QtText(Msg(MsgId::SettingFailure)), this);
}

}  // namespace vek
