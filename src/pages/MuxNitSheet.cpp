#include "pages/MuxNitSheet.h"

#include "core/AtomicFile.h"
#include "core/DecimalText.h"
#include "core/DeviceLink.h"
#include "core/NitListRecords.h"
#include "core/NitVersionCounter.h"
#include "core/TsPackets.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/EditHelpers.h"
#include "widgets/EditKeys.h"
#include "widgets/NamedWidgets.h"
#include "widgets/dialogs/DialogParts.h"
#include "widgets/dialogs/TAboutBox4.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace vek {

namespace {

constexpr int kMuxNitDatagram = 2048;
constexpr int kMuxNitPacketArea = 1024;
constexpr std::uint8_t kMuxNitLengthReserved = 1;  // byte 1 reads 0xD0 + the length's high bits
constexpr std::uint8_t kMuxNitFecOuter = 1;
constexpr int kMuxNitItems = 4;

bool IsMuxNitDigitKey(QChar key) { return (key >= QChar('0') && key <= QChar('9')) || IsEditKey(key); }

QStringList MuxNitRowTexts(const NitEntryTexts& e)
{
    return {e.tsStreamId, e.orgNetId, e.frequencyMHz, e.symbolRate, e.modulation};
}

// 16QAM 1, 32QAM 2, 64QAM 3, 128QAM 4, 256QAM 5; QPSK is no cable constellation.
std::optional<std::uint8_t> MuxNitModulation(const QString& text)
{
    static const std::array<const char*, 5> names{"16QAM", "32QAM", "64QAM", "128QAM", "256QAM"};
    for (std::size_t i = 0; i < names.size(); ++i)
        if (text == QLatin1String(names[i]))
            return static_cast<std::uint8_t>(i + 1);
    return std::nullopt;
}

std::uint16_t MuxNitId(const QString& text)
{
    const int value = TextToInt(text);
    if (value < 0 || value > 0xFFFF)
        ThrowNotInteger(text);  // a 16-bit field would carry another id
    return static_cast<std::uint16_t>(value);
}

std::int64_t MuxNitScaled(const QString& text)
{
    const auto value = ScaleDecimal(text.toStdString(), 4);
    if (!value || *value < 0)
        ThrowNotFloat(text);
    return *value;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> BuildMuxNitSection(NitListTable table)
{
    table.lengthReserved = kMuxNitLengthReserved;
    for (NitCableRow& row : table.cable)
        row.fecOuter = kMuxNitFecOuter;
    std::vector<std::uint8_t> section(kNitSectionBuffer);
    const int size = BuildNitListSection(table, section);
    if (size < 0 || std::size_t(size) > kMuxNitMaxSection)
        return std::nullopt;
    section.resize(std::size_t(size));
    return section;
}

std::vector<std::uint8_t> MuxNitDatagram(const std::vector<std::uint8_t>& section)
{
    std::vector<std::uint8_t> datagram(kMuxNitDatagram, 0xFF);
    datagram[0] = 0x47;
    datagram[1] = 0x04;
    std::vector<std::uint8_t> packets(TsPacketCount(section.size()) * kTsPacketSize);
    std::uint8_t counter = 0;
    SectionToTsPackets(packets, section, kNitPid, counter);
    std::copy_n(packets.begin(), std::min<std::size_t>(packets.size(), kMuxNitPacketArea), datagram.begin() + 2);
    return datagram;
}

MuxNitSheet::MuxNitSheet(std::function<SelectedNode()> unit, QWidget* parent)
    : QWidget(parent), unit_(std::move(unit))
{
    setObjectName("TabSheet34");
    CheckBox1 = Named(new QCheckBox(QStringLiteral("Replace NIT")), "CheckBox1");
    ListView1 = NewReportList(this, "ListView1", 5);
    ListView1->setHeaderLabels({QStringLiteral("TS_Stream_ID"), QStringLiteral("Org_Net_ID"),
                                QString::fromUtf8("Frequency（MHz）"), QString::fromUtf8("Symbol_Rate（MBound）"),
                                QStringLiteral("QAM Parameters")});
    Edit313 = NamedEdit(nullptr, "Edit313", 0, QStringLiteral("1"));
    Edit314 = NamedEdit(nullptr, "Edit314", 0, QStringLiteral("DTV"));
    BitBtn10 = NamedButton(nullptr, "BitBtn10", "Add");
    BitBtn84 = NamedButton(nullptr, "BitBtn84", "Edit");
    BitBtn85 = NamedButton(nullptr, "BitBtn85", "Delete");
    BitBtn86 = NamedButton(nullptr, "BitBtn86", "Save");
    BitBtn89 = NamedButton(nullptr, "BitBtn89", "Clear");
    BitBtn87 = NamedButton(nullptr, "BitBtn87", "Read");
    BitBtn88 = NamedButton(nullptr, "BitBtn88", "Send");

    auto* operation = new QGroupBox(QStringLiteral("NIT Operation"), this);
    auto* buttons = new QHBoxLayout(operation);
    for (QPushButton* b : {BitBtn10, BitBtn84, BitBtn85, BitBtn86, BitBtn89, BitBtn87})
        buttons->addWidget(b);
    auto* ids = new QHBoxLayout;
    ids->addWidget(new QLabel(QStringLiteral("Net_ID")));
    ids->addWidget(Edit313);
    ids->addWidget(new QLabel(QStringLiteral("Descriptor")));
    ids->addWidget(Edit314);
    ids->addStretch(1);
    ids->addWidget(BitBtn88);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CheckBox1);
    layout->addWidget(ListView1, 1);
    layout->addLayout(ids);
    layout->addWidget(operation);

    InstallKeyFilter(Edit313, IsMuxNitDigitKey);
    CheckBox1Click();
    BitBtn88->setEnabled(false);

    ConnectGuarded(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    ConnectGuarded(BitBtn10, &QPushButton::clicked, this, [this] { BitBtn10Click(); });
    ConnectGuarded(BitBtn84, &QPushButton::clicked, this, [this] { BitBtn84Click(); });
    ConnectGuarded(BitBtn85, &QPushButton::clicked, this, [this] { BitBtn85Click(); });
    ConnectGuarded(BitBtn89, &QPushButton::clicked, this, [this] { BitBtn89Click(); });
    ConnectGuarded(BitBtn88, &QPushButton::clicked, this, [this] { BitBtn88Click(); });
    ConnectGuarded(BitBtn86, &QPushButton::clicked, this, [this] { BitBtn86Click(); });
    ConnectGuarded(BitBtn87, &QPushButton::clicked, this, [this] { BitBtn87Click(); });
}

void MuxNitSheet::Inform(const QString& text)
{
    ShowMessageBox({.text = text, .icon = QMessageBox::Information}, this);
}

void MuxNitSheet::CheckBox1Click()
{
    const bool on = CheckBox1->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn10, BitBtn84, BitBtn85, BitBtn86, BitBtn89, ListView1})
        w->setEnabled(on);
}

void MuxNitSheet::BitBtn10Click()
{
    NitEntryTexts start;
    start.tsStreamId = QString::number(ListView1->topLevelItemCount() + 1);
    start.orgNetId = Edit313->text();
    const auto entry = TAboutBox4::Ask(start, this);
    if (!entry)
        return;
    if (!entry->Complete()) {
        Inform(QStringLiteral("Please Complete the Information"));
        return;
    }
    new QTreeWidgetItem(ListView1, MuxNitRowTexts(*entry));
    BitBtn88->setEnabled(true);
}

void MuxNitSheet::BitBtn84Click()
{
    QTreeWidgetItem* row = ListView1->currentItem();
    if (!row || !row->isSelected()) {
        ShowMessageBox({.text = QStringLiteral("Please Confirm Program Number"), .icon = QMessageBox::Warning}, this);
        return;
    }
    const auto entry = TAboutBox4::Ask({row->text(0), row->text(1), row->text(2), row->text(3), row->text(4)}, this);
    if (!entry)
        return;
    if (!entry->Complete()) {
        Inform(QStringLiteral("Please Input value"));
        return;
    }
    const QStringList texts = MuxNitRowTexts(*entry);
    for (int c = 0; c < texts.size(); ++c)
        row->setText(c, texts[c]);
    BitBtn88->setEnabled(true);
}

void MuxNitSheet::BitBtn85Click()
{
    QTreeWidgetItem* row = ListView1->currentItem();
    if (!row || !row->isSelected()) {
        Inform(QStringLiteral("Please Confirm Program Number."));
        return;
    }
    delete row;
    if (ListView1->topLevelItemCount() == 0)
        BitBtn88->setEnabled(false);
}

void MuxNitSheet::BitBtn89Click()
{
    ListView1->clear();
    BitBtn88->setEnabled(false);
}

std::optional<NitListTable> MuxNitSheet::ListTable()
{
    NitListTable table;
    table.networkId = MuxNitId(Edit313->text());
    table.name = Edit314->text().toStdString();
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = ListView1->topLevelItem(i);
        const auto modulation = MuxNitModulation(row->text(4));
        if (!modulation) {
            ShowMessageBox({.text = QStringLiteral("TS_Stream_ID %1: %2 is no cable constellation.")
                                        .arg(row->text(0), row->text(4)),
                            .icon = QMessageBox::Warning},
                           this);
            return std::nullopt;
        }
        NitCableRow cable;
        cable.tsId = MuxNitId(row->text(0));
        // Every entry carries the network id of the page, not the row's own.
        cable.originalNetworkId = table.networkId;
        cable.frequency = MuxNitScaled(row->text(2));
        cable.symbolRate = MuxNitScaled(row->text(3));
        cable.modulation = *modulation;
        table.cable.push_back(cable);
    }
    return table;
}

void MuxNitSheet::BitBtn88Click()
{
    auto table = ListTable();
    if (!table)
        return;
    // The version advances only for a section that goes out.
    if (!BuildMuxNitSection(*table)) {
        ShowMessageBox({.text = QStringLiteral("The NIT needs more than five packets: please remove rows."),
                        .icon = QMessageBox::Warning},
                       this);
        return;
    }
    table->version = NextNitVersion();
    const std::vector<std::uint8_t> datagram = MuxNitDatagram(*BuildMuxNitSection(*table));
    const SelectedNode unit = unit_();
    std::vector<std::uint8_t> reply(kMuxNitDatagram);
    const int n = UdpRequestBuf(unit.ip, unit.port, datagram.data(), int(datagram.size()), reply.data(),
                                kMuxNitDatagram, sendMs_);
    Inform(n >= 2 && reply[0] == 0x47 && reply[1] == 0x04 ? QStringLiteral("NIT Send OK.")
                                                          : QStringLiteral("NIT Send Failed."));
}

void MuxNitSheet::BitBtn86Click()
{
    if (ListView1->topLevelItemCount() == 0) {
        ShowMessage(QStringLiteral("Data Null"), this);
        return;
    }
    std::vector<NitListRecord> rows;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = ListView1->topLevelItem(i);
        NitListRecord record{row->text(0).toStdString(), {}};
        for (int c = 1; c <= kMuxNitItems; ++c)
            record.items.push_back(row->text(c).toStdString());
        rows.push_back(std::move(record));
    }
    const auto file = EncodeNitListFile(rows);
    if (!file) {
        Inform(QStringLiteral("The list does not fit the file: at most %1 bytes.").arg(kNitListFileCapacity));
        return;
    }
    const QString path = RunFileDialog({.kind = FileDialogKind::Save, .title = QStringLiteral("Save"),
                                        .filter = QStringLiteral("bin (*.bin)"), .defaultSuffix = "bin"},
                                       this);
    if (path.isEmpty())
        return;
    if (!WriteFileReplacing(path.toStdString(), file->data(), file->size()))
        Inform(QStringLiteral("To Save File  Failed."));
}

void MuxNitSheet::BitBtn87Click()
{
    const QString path =
        RunFileDialog({.kind = FileDialogKind::Open, .title = QStringLiteral("Open"), .filter = QStringLiteral("bin (*.bin)")}, this);
    if (path.isEmpty())
        return;
    ListView1->clear();
    std::vector<std::uint8_t> file;
    if (!ReadWholeFile(path.toStdString(), kNitListFileSize, file)) {
        Inform(QStringLiteral("To Open File  Failed."));
        return;
    }
    const auto rows = DecodeNitListFile(file, kMuxNitItems);
    if (!rows) {
        Inform(QStringLiteral("To Open File  Failed."));
        return;
    }
    for (const NitListRecord& r : *rows) {
        QStringList texts{QString::fromStdString(r.caption)};
        for (const std::string& item : r.items)
            texts << QString::fromStdString(item);
        new QTreeWidgetItem(ListView1, texts);
    }
    BitBtn88->setEnabled(true);
}

}  // namespace vek
