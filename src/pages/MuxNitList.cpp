/*
 * Turns the text rows of a NIT list view into a DVB section and sends it to a unit in one UDP
 * datagram. The tree widget itself stores the rows: NitRowList puts dialog answers and file
 * records into it as plain text, and Table() converts and checks the numbers when a send needs
 * them. The resulting NitListTable is encoded by BuildMuxNitSection(), MuxNitDatagram() places its
 * packets behind the command, and SendMuxNit() drives both and reports the outcome. The methods
 * that change rows also switch the Send button.
 */
#include "pages/MuxNitList.h"

#include "core/DecimalText.h"
#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "core/NitVersionCounter.h"
#include "core/TsPackets.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/NameField.h"
#include "widgets/dialogs/TAboutBox4.h"

#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <array>

namespace vek {

namespace {

// Five packets of 188 bytes take 940 of these bytes; a sixth would end at 1128 and no longer fit.
constexpr int kMuxNitPacketArea = 1024;
constexpr std::uint8_t kMuxNitLengthReserved = 1;  // byte 1 reads 0xD0 + the length's high bits
constexpr std::uint8_t kMuxNitFecOuter = 1;
// Eight digits end at 99999999, which is 9999.9999 MHz; the seven of the symbol rate end at
// 999.9999 Msymbol/s.
constexpr int kMuxNitFrequencyDigits = 8;   // MHz x 10^4
constexpr int kMuxNitSymbolRateDigits = 7;  // Msymbol/s x 10^4

// The order is that of the list's columns, which Edit, Records and Table read back by index, so a
// change here has to be made there too.
QStringList MuxNitRowTexts(const NitEntryTexts& e)
{
    return {e.tsStreamId, e.orgNetId, e.frequencyMHz, e.symbolRate, e.modulation};
}

// 16QAM 1, 32QAM 2, 64QAM 3, 128QAM 4, 256QAM 5; QPSK is no cable constellation.
std::optional<std::uint8_t> MuxNitModulation(const QString& text)
{
    // The code is the position plus one, so the order of the names matters: "64QAM" stands at
    // index 2 and gives 3. The match is exact, case included.
    static const std::array<const char*, 5> names{"16QAM", "32QAM", "64QAM", "128QAM", "256QAM"};
    for (std::size_t i = 0; i < names.size(); ++i)
        if (text == QLatin1String(names[i]))
            return static_cast<std::uint8_t>(i + 1);
    return std::nullopt;
}

// Throws the conversion error for text that is no number and for a number outside 0 to 65535, so
// 70000 is refused instead of wrapping to 4464.
std::uint16_t MuxNitId(const QString& text)
{
    const int value = TextToInt(text);
    if (value < 0 || value > 0xFFFF)
        ThrowNotInteger(text);  // a 16-bit field would carry another id
    return static_cast<std::uint16_t>(value);
}

// Keeps four decimals as an integer, so no binary fraction enters the BCD fields: "6.875" becomes
// 68750. A negative value is refused like text that is no number.
std::int64_t MuxNitScaled(const QString& text)
{
    const auto value = ScaleDecimal(text.toStdString(), 4);
    if (!value || *value < 0)
        ThrowNotFloat(text);
    return *value;
}

void MuxNitInform(const QString& text, QWidget* parent)
{
    ShowMessageBox({.text = text, .icon = QMessageBox::Information}, parent);
}

}  // namespace

// Works on its own copy of the table, so the unit's special field values never reach the caller's
// rows.
std::optional<std::vector<std::uint8_t>> BuildMuxNitSection(NitListTable table)
{
    table.lengthReserved = kMuxNitLengthReserved;
    for (NitCableRow& row : table.cable)
        row.fecOuter = kMuxNitFecOuter;
    std::vector<std::uint8_t> section(kNitSectionBuffer);
    const int size = BuildNitListSection(table, section);
    // A negative size is tested before the cast, which would turn it into a huge unsigned number.
    // The upper limit is 919 bytes: five payloads of 184, less one byte for the pointer field
    // ahead of the section.
    if (size < 0 || std::size_t(size) > kMuxNitMaxSection)
        return std::nullopt;
    section.resize(std::size_t(size));
    return section;
}

// Everything behind the packets stays 0xFF. With a two-byte command a 919-byte section fills bytes
// 2 to 941; a three-byte command shifts the packets by one.
std::vector<std::uint8_t> MuxNitDatagram(const std::vector<std::uint8_t>& section,
                                         std::initializer_list<std::uint8_t> command)
{
    std::vector<std::uint8_t> datagram(kMuxNitDatagramSize, 0xFF);
    std::copy(command.begin(), command.end(), datagram.begin());
    std::vector<std::uint8_t> packets(TsPacketCount(section.size()) * kTsPacketSize);
    // The continuity counter starts at 0 for every datagram; nothing is carried over from an
    // earlier send.
    std::uint8_t counter = 0;
    SectionToTsPackets(packets, section, kNitPid, counter);
    // The limit keeps the copy inside the packet area for a caller that passes a longer section.
    // Sections from BuildMuxNitSection stay below it.
    std::copy_n(packets.begin(), std::min<std::size_t>(packets.size(), kMuxNitPacketArea),
                datagram.begin() + std::ptrdiff_t(command.size()));
    return datagram;
}

void SendMuxNit(NitListTable table, std::initializer_list<std::uint8_t> command, const SelectedNode& unit, int waitMs,
                QWidget* parent)
{
    // A trial build with the version as it came in, so that a list too long uses up no version
    // number.
    if (!BuildMuxNitSection(table)) {
        ShowMessageBox({.text = CatalogText(MsgId::NitNeedsMoreThanFivePackets),
                        .icon = QMessageBox::Warning},
                       parent);
        return;
    }
    table.version = NextNitVersion();
    // The section is built again because the version is part of its bytes and its checksum. The
    // version field has a fixed width, so the size that passed the trial build still holds and the
    // result can be dereferenced.
    const std::vector<std::uint8_t> datagram = MuxNitDatagram(*BuildMuxNitSection(table), command);
    std::vector<std::uint8_t> reply(kMuxNitDatagramSize);
    const int n = UdpRequestBuf(unit.ip, unit.port, datagram.data(), int(datagram.size()), reply.data(),
                                kMuxNitDatagramSize, waitMs);
    // The length is tested first: without that, a missing or short reply would be compared with
    // the zeros the buffer was filled with.
    const bool repeated = n >= int(command.size()) && std::equal(command.begin(), command.end(), reply.begin());
    MuxNitInform(CatalogText(repeated ? MsgId::NitSendOk : MsgId::NitSendFailed), parent);
}

NitRowList::NitRowList(QTreeWidget* list, QPushButton* send, NitRowMessages messages)
    : list_(list), send_(send), messages_(std::move(messages))
{
}

void NitRowList::Add(const QString& networkId, QWidget* parent)
{
    NitEntryTexts start;
    // Proposes the row count plus one, so a list of three rows starts the dialog at 4. The
    // operator can overwrite it.
    start.tsStreamId = QString::number(list_->topLevelItemCount() + 1);
    start.orgNetId = networkId;
    const auto entry = TAboutBox4::Ask(start, parent);
    if (!entry)
        return;
    if (!entry->Complete()) {
        MuxNitInform(messages_.incompleteAdd, parent);
        return;
    }
    new QTreeWidgetItem(list_, MuxNitRowTexts(*entry));
    send_->setEnabled(true);
}

void NitRowList::Edit(QWidget* parent)
{
    QTreeWidgetItem* row = list_->currentItem();
    // A tree can have a current item that is not selected, so both are asked for; otherwise a row
    // the operator does not see marked would be changed.
    if (!row || !row->isSelected()) {
        ShowMessageBox({.text = CatalogText(MsgId::PleaseConfirmProgramNumber), .icon = QMessageBox::Warning}, parent);
        return;
    }
    const auto entry = TAboutBox4::Ask({row->text(0), row->text(1), row->text(2), row->text(3), row->text(4)}, parent);
    if (!entry)
        return;
    if (!entry->Complete()) {
        MuxNitInform(QStringLiteral("Please Input value"), parent);
        return;
    }
    // The row is rewritten in place and keeps its position, which is also its position in the
    // section and in a saved file.
    const QStringList texts = MuxNitRowTexts(*entry);
    for (int c = 0; c < texts.size(); ++c)
        row->setText(c, texts[c]);
    send_->setEnabled(true);
}

void NitRowList::Delete(QWidget* parent)
{
    QTreeWidgetItem* row = list_->currentItem();
    if (!row || !row->isSelected()) {
        MuxNitInform(messages_.deleteNoRow, parent);
        return;
    }
    // Deleting the item takes it out of the tree as well, so the count below is already that of
    // the remaining rows.
    delete row;
    if (list_->topLevelItemCount() == 0)
        send_->setEnabled(false);
}

void NitRowList::Clear()
{
    list_->clear();
    send_->setEnabled(false);
}

// Column 0 becomes the caption and columns 1 to 4 the items, all as text. Nothing is converted, so
// a row that Table() would refuse can still be saved.
std::vector<NitListRecord> NitRowList::Records() const
{
    std::vector<NitListRecord> rows;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list_->topLevelItem(i);
        NitListRecord record{row->text(0).toStdString(), {}};
        for (int c = 1; c <= kItems; ++c)
            record.items.push_back(row->text(c).toStdString());
        rows.push_back(std::move(record));
    }
    return rows;
}

// Adds behind the rows already present; a caller that wants to replace the list empties it first.
void NitRowList::Append(const std::vector<NitListRecord>& rows)
{
    for (const NitListRecord& r : rows) {
        QStringList texts{QString::fromStdString(r.caption)};
        for (const std::string& item : r.items)
            texts << QString::fromStdString(item);
        new QTreeWidgetItem(list_, texts);
    }
    send_->setEnabled(true);
}

// Stops at the first row that cannot be sent, so a returned table holds every row in list order.
// Messages name the row by its TS id.
std::optional<NitListTable> NitRowList::Table(const QString& networkId, const QString& name, QWidget* parent) const
{
    NitListTable table;
    table.networkId = MuxNitId(networkId);
    // DVB text behind the table selector that holds it, at most one
    // descriptor's 255 bytes: a name refused says so and nothing goes out.
    const auto nameBytes = DvbNameOrTell(name, CatalogText(MsgId::NetworkName), 255, {}, parent);
    if (!nameBytes)
        return std::nullopt;
    table.name.assign(nameBytes->begin(), nameBytes->end());
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list_->topLevelItem(i);
        const auto modulation = MuxNitModulation(row->text(4));
        if (!modulation) {
            ShowMessageBox({.text = CatalogFormat(MsgId::FmtNoCableConstellation, row->text(0), row->text(4)),
                            .icon = QMessageBox::Warning},
                           parent);
            return std::nullopt;
        }
        NitCableRow cable;
        cable.tsId = MuxNitId(row->text(0));
        // Every entry carries the network id of the page, not the row's own.
        cable.originalNetworkId = table.networkId;
        cable.frequency = MuxNitScaled(row->text(2));
        cable.symbolRate = MuxNitScaled(row->text(3));
        // The descriptor's BCD digits would drop the leading ones: XXXX.XXXX MHz, XXX.XXXX Msymbol/s.
        if (!FitsBcd(cable.frequency, kMuxNitFrequencyDigits) || !FitsBcd(cable.symbolRate, kMuxNitSymbolRateDigits)) {
            ShowMessageBox({.text = QString::fromStdString(FormatMsg(MsgId::FmtNitRowDoesNotFit,
                                                                     row->text(0).toStdString().c_str())),
                            .icon = QMessageBox::Warning},
                           parent);
            return std::nullopt;
        }
        cable.modulation = *modulation;
        table.cable.push_back(cable);
    }
    return table;
}

}  // namespace vek
