/*
 * Builds the controls for an ISDB output and its tables, and maps them to the bytes exchanged with
 * the unit. The output page hands its byte mapping to its owner through Fields, while the table
 * page and the identifier group are bound by D78Items to four small blocks of their own. Those
 * four are read one after another, and an item without a last read is passed over when building
 * and sending. Encoders turn the typed texts into bytes and refuse what does not fit. In the
 * output page the transmission mode picks the interleave texts, and the three segment counts feed
 * a coloured total.
 */
#include "devices/encoder/D78IsdbPages.h"

#include "editors/EditorText.h"
#include "frames/CodedRows.h"
#include "frames/SideValues.h"
#include "platform/Colors.h"
#include "platform/Convert.h"
#include "platform/Guard.h"
#include "widgets/FieldLabel.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/RadioGroup.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vek {

namespace {

constexpr std::uint8_t kD78IsdbType = 0x78;
constexpr int kD78FullSegments = 13;
// ShowNoMode uses this row of interleave texts and leaves the mode list itself untouched.
constexpr int kD78FirstMode = 1;  // the mode a fresh page shows

const std::initializer_list<ValueText> kD78CodeRates = {{0, "1/2"}, {1, "2/3"}, {2, "3/4"}, {3, "5/6"}, {4, "7/8"}};
const std::initializer_list<ValueText> kD78Modulations = {{0, "DQPSK"}, {1, "QPSK"}, {2, "16QAM"}, {3, "64QAM"}};
const std::initializer_list<ValueText> kD78Modes = {{1, "2k(mode 1)"}, {2, "4k(mode 2)"}, {3, "8k(mode 3)"}};
const std::initializer_list<ValueText> kD78Guards = {{0, "1/32"}, {1, "1/16"}, {2, "1/8"}, {3, "1/4"}};
const std::initializer_list<ValueText> kD78Bandwidths = {{0, "6M"}, {1, "7M"}, {2, "8M"}};
const std::initializer_list<ValueText> kD78PatLayers = {{0, "Auto"}, {1, "Layer A"}, {2, "Layer B"}, {3, "Layer C"}};
const std::initializer_list<ValueText> kD78TableLayers = {
    {0, "Auto"}, {1, "Layer A"}, {2, "Layer B"}, {3, "Layer C"}, {255, "Off"}};

// The interleave texts of codes 0 to 3 in modes 1, 2 and 3.
constexpr std::array<std::array<const char*, 4>, 3> kD78InterleaveTexts = {{
    {"0", "4", "8", "16"},
    {"0", "2", "4", "8"},
    {"0", "1", "2", "4"},
}};

// Both ends are included: 0 and 12 give thirteen items. A last below first gives an empty list.
std::vector<ValueText> D78SegmentItems(int first, int last)
{
    std::vector<ValueText> items;
    for (int i = first; i <= last; ++i)
        items.emplace_back(i, QString::number(i));
    return items;
}

BlockExchange D78ItemExchange(std::vector<std::uint8_t> get, std::vector<std::uint8_t> set, std::size_t size,
                              int getMs, BlockExchange::SetReply reply, int setMs)
{
    // The items differ only in requests, size, waiting times and reply kind; byte order and port
    // are the same for reading and writing.
    return {.getRequest = std::move(get),
            .setHeader = std::move(set),
            .blockSize = size,
            .order = ByteOrder::LittleEndian,
            .getPort = BlockExchange::Port::Frame,
            .setPort = BlockExchange::Port::Frame,
            .getTimeoutMs = getMs,
            .setTimeoutMs = setMs,
            .setReply = reply};
}

// A send interval in units of 200 ms: 1 to 255, nothing else fits the byte.
BoundField D78IntervalRow(std::size_t offset, QLineEdit* edit)
{
    // The field keeps the edit by pointer, so the edit must outlive it. The byte counts steps of
    // 200 ms: 5 stands for one second and 255 for 51 seconds.
    return Coded(
        offset, 1, [edit](std::span<const std::uint8_t> b) { edit->setText(QString::number(b[0])); },
        [edit](std::span<std::uint8_t> b) {
            bool ok = false;
            // toInt also fails for an empty text and for a number too big for int, so those become
            // -1 below and meet the same range check as a typed 0 or 300.
            const int typed = edit->text().trimmed().toInt(&ok);
            // A text that is no number is refused as one outside the range.
            const long long value = ok ? typed : -1;
            b[0] = static_cast<std::uint8_t>(FieldValueWithin(value, 1, 255, FieldLabel(edit), edit->text()));
        })
        .Unknown([edit] { ShowValue(edit, std::nullopt); });
}

// A 16-bit identifier, little-endian, as upper-case hexadecimal; more bits are refused.
BoundField D78IdentifierRow(std::size_t offset, QLineEdit* edit)
{
    // Bytes 2B 1A are shown as 1A2B. Leading zeros are not kept: 0F 00 shows as F, and typing F
    // writes 0F 00 again.
    return Coded(
        offset, 2,
        [edit](std::span<const std::uint8_t> b) { edit->setText(QString::number(b[0] | b[1] << 8, 16).toUpper()); },
        [edit](std::span<std::uint8_t> b) {
            const std::uint64_t value = TypedHexNumber(edit);
            // The check must come before the casts, which would cut 12345 down to 2345 without a
            // word.
            if (value > 0xFFFF)
                throw ConvertError(CatalogFormat(MsgId::FmtNitIdDoesNotFit, FieldLabel(edit), edit->text()));
            b[0] = static_cast<std::uint8_t>(value);
            b[1] = static_cast<std::uint8_t>(value >> 8);
        })
        .Unknown([edit] { ShowValue(edit, std::nullopt); });
}

QComboBox* D78List(QWidget* parent, const QString& name)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    return list;
}

}  // namespace

D78IsdbOutPage::D78IsdbOutPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tabParamOut1"));
    chkPartialReception_out1 = NewNamed<QCheckBox>(this, "chkPartialReception_out1");
    lblCurrent_guard_interval_out1 = NamedLabel(this, "lblCurrent_guard_interval_out1");
    cbCurrent_guard_interval_out1 = NewNamed<QComboBox>(this, "cbCurrent_guard_interval_out1");
    lblchTransMode_out1 = NamedLabel(this, "lblchTransMode_out1");
    cbchTransMode_out1 = NewNamed<QComboBox>(this, "cbchTransMode_out1");
    lblCh00_bandwidth = NamedLabel(this, "lblCh00_bandwidth");
    cbCh00_bandwidth = NewNamed<QComboBox>(this, "cbCh00_bandwidth");
    chkRS_encode = NewNamed<QCheckBox>(this, "chkRS_encode");
    lblSegNumberTotal_out1 = NamedLabel(this, "lblSegNumberTotal_out1");
    editSegNumberTotal_out1 = NamedEdit(this, "editSegNumberTotal_out1");
    // The total is worked out from the three layer lists and is not part of Fields, so it is for
    // display only.
    editSegNumberTotal_out1->setEnabled(false);
    editSegNumberTotal_out1->setAutoFillBackground(true);
    btnPsiEditor = NamedButton(this, "btnPsiEditor", "PSI/SI Editor");

    auto* top = new QGridLayout;
    const std::pair<QLabel*, QWidget*> rows[] = {{lblCh00_bandwidth, cbCh00_bandwidth},
                                                 {lblchTransMode_out1, cbchTransMode_out1},
                                                 {lblCurrent_guard_interval_out1, cbCurrent_guard_interval_out1},
                                                 {lblSegNumberTotal_out1, editSegNumberTotal_out1}};
    int row = 0;
    for (const auto& [label, control] : rows) {
        top->addWidget(label, row, 0);
        top->addWidget(control, row++, 1);
    }
    // The loop leaves row at 4, so the two check boxes share the line below the four labelled
    // controls.
    top->addWidget(chkPartialReception_out1, row, 0);
    top->addWidget(chkRS_encode, row, 1);
    auto* grid = new QGridLayout;
    BuildLayers(grid);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(ButtonRow({btnPsiEditor}));

    // The mode picks the interleave texts; a Show applies it afterwards.
    ConnectGuarded(cbchTransMode_out1, &QComboBox::currentIndexChanged, this, [this] { ApplyTransMode(); });
}

void D78IsdbOutPage::BuildLayers(QGridLayout* grid)
{
    static constexpr const char* kColumns[] = {"lblchSegNumber_out1", "lblchConCodRate_out1", "lblchCarriMod_out1",
                                               "lblInterLen_out1"};
    static constexpr const char* kColumnTexts[] = {"Segments", "Code Rate", "Modulation", "Time Interleave"};
    for (int c = 0; c < 4; ++c)
        grid->addWidget(NamedLabel(this, kColumns[c], QString::fromLatin1(kColumnTexts[c])), 0, c + 1);
    static constexpr char kNames[] = {'A', 'B', 'C'};
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const QString n = QString(QLatin1Char(kNames[i]));
        Layer& layer = layers[i];
        layer.label = NamedLabel(this, ("lblLayer" + std::string(1, kNames[i]) + "_out1").c_str(),
                                 QStringLiteral("Layer ") + n);
        layer.segments = D78List(this, QStringLiteral("cbSegments") + n);
        layer.codeRate = D78List(this, QStringLiteral("cbCodeRate") + n);
        layer.modulation = D78List(this, QStringLiteral("cbModulation") + n);
        layer.interleave = D78List(this, QStringLiteral("cbInterleave") + n);
        const int r = static_cast<int>(i) + 1;
        grid->addWidget(layer.label, r, 0);
        grid->addWidget(layer.segments, r, 1);
        grid->addWidget(layer.codeRate, r, 2);
        grid->addWidget(layer.modulation, r, 3);
        grid->addWidget(layer.interleave, r, 4);
        // Only the operator's own changes recount: a Get shows what the unit has.
        ConnectGuarded(layer.segments, &QComboBox::activated, this, [this] { UpdateSegmentTotal(); });
    }
}

void D78IsdbOutPage::LoadCaptions()
{
    chkPartialReception_out1->setText(QStringLiteral("Partial reception"));
    chkRS_encode->setText(QStringLiteral("RS Encode"));
    lblCh00_bandwidth->setText(QStringLiteral("Bandwidth"));
    lblchTransMode_out1->setText(QStringLiteral("transmission mode"));
    lblCurrent_guard_interval_out1->setText(QStringLiteral("Guard Interval"));
    lblSegNumberTotal_out1->setText(QStringLiteral("Total"));
    // Layer A offers 1 to 13 segments, B 0 to 12 and C 0 to 11. Only A has no 0, so it cannot be
    // switched off here.
    const int lastSegment[] = {13, 12, 11};
    const int firstSegment[] = {1, 0, 0};
    for (std::size_t i = 0; i < layers.size(); ++i) {
        FillCombo(layers[i].segments, D78SegmentItems(firstSegment[i], lastSegment[i]));
        FillCombo(layers[i].codeRate, kD78CodeRates);
        FillCombo(layers[i].modulation, kD78Modulations);
        // An emptied list has index -1, which FillInterleaves then keeps, so no interleave is
        // selected after the captions are loaded.
        layers[i].interleave->clear();
    }
    FillCombo(cbCurrent_guard_interval_out1, kD78Guards);
    FillCombo(cbCh00_bandwidth, kD78Bandwidths);
    {
        // Filling the list moves its index, and each move would run ApplyTransMode. With the
        // signals held back, the one call after this block does the work once, when the list is
        // complete.
        const QSignalBlocker quiet(cbchTransMode_out1);
        FillCombo(cbchTransMode_out1, kD78Modes);
    }
    ApplyTransMode();
}

// Runs when the mode index changes and once from LoadCaptions. The range check also guards the
// table lookup, as FillInterleaves indexes with mode - 1.
void D78IsdbOutPage::ApplyTransMode()
{
    const int mode = ItemValue(cbchTransMode_out1);
    // Any other mode keeps the texts.
    if (mode >= 1 && mode <= 3)
        FillInterleaves(mode);
}

// Gives the interleave lists readable texts when there is no mode to go by, so a selection made by
// code still has items to choose from.
void D78IsdbOutPage::ShowNoMode() { FillInterleaves(kD78FirstMode); }

// Expects a mode from 1 to 3. The items are added in code order, so the index equals the code, and
// keeping the index keeps the unit's value while the text changes: code 2 reads 8 in mode 1, 4 in
// mode 2 and 2 in mode 3.
void D78IsdbOutPage::FillInterleaves(int mode)
{
    for (Layer& layer : layers) {
        const int kept = layer.interleave->currentIndex();
        const QSignalBlocker quiet(layer.interleave);
        layer.interleave->clear();
        for (int code = 0; code < 4; ++code)
            AddItemValue(layer.interleave, QString::fromLatin1(kD78InterleaveTexts[mode - 1][code]), code);
        // A combo box selects its first item when an empty list gets one, so this is also needed
        // to bring back -1, where nothing was selected.
        layer.interleave->setCurrentIndex(kept);
    }
}

// Adds up the three lists and marks the result: 1 + 6 + 6 = 13 gets the normal background, 1 + 6 +
// 5 = 12 turns the total and the three lists red. A list with nothing selected has an empty text
// and counts as 0.
void D78IsdbOutPage::UpdateSegmentTotal()
{
    int total = 0;
    for (const Layer& layer : layers)
        total += layer.segments->currentText().toInt();
    editSegNumberTotal_out1->setText(QString::number(total));
    // The normal colour comes from the page's palette, because the four widgets' own palettes may
    // still hold the red of an earlier call.
    const QColor colour = total == kD78FullSegments ? palette().color(QPalette::Base) : BgrColor(bgr::Red);
    for (QWidget* w : std::initializer_list<QWidget*>{editSegNumberTotal_out1, layers[0].segments, layers[1].segments,
                                                      layers[2].segments}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, colour);
        w->setPalette(p);
    }
}

// Describes 17 bytes. Bytes 0 to 3 and 13 belong to the whole output; the layers fill the gap
// between them and the three bytes after it.
std::vector<BoundField> D78IsdbOutPage::Fields()
{
    std::vector<BoundField> fields = {
        NonZeroFlag(0, chkPartialReception_out1),
        ListValue(1, cbCurrent_guard_interval_out1).NoneWrites(-1),
        ListValue(2, cbchTransMode_out1).NoneWrites(-1),
        ListValue(3, cbCh00_bandwidth).NoneWrites(-1),
        NonZeroFlag(13, chkRS_encode),
    };
    // Each layer has three bytes in a row and one further on: A uses 4 to 6 and 14, B 7 to 9 and
    // 15, C 10 to 12 and 16. Within the three the order is code rate, modulation, segments, which
    // differs from the order of the columns on the page.
    for (std::size_t i = 0; i < layers.size(); ++i) {
        fields.push_back(ListValue(4 + 3 * i, layers[i].codeRate).NoneWrites(-1));
        fields.push_back(ListValue(5 + 3 * i, layers[i].modulation).NoneWrites(-1));
        fields.push_back(ListValue(6 + 3 * i, layers[i].segments).NoneWrites(-1));
        fields.push_back(ListValue(14 + i, layers[i].interleave).NoneWrites(-1));
    }
    return fields;
}

D78IsdbTablesPage::D78IsdbTablesPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tabIsdbParams"));
    rgCh00_chPAT = NewNamed<RadioGroup>(this, "rgCh00_chPAT");
    rgCh00_chSDT = NewNamed<RadioGroup>(this, "rgCh00_chSDT");
    rgCh00_chCAT = NewNamed<RadioGroup>(this, "rgCh00_chCAT");
    rgCh00_chNIT = NewNamed<RadioGroup>(this, "rgCh00_chNIT");
    rgCh00_chTOT = NewNamed<RadioGroup>(this, "rgCh00_chTOT");
    rgCh00_chTDT = NewNamed<RadioGroup>(this, "rgCh00_chTDT");
    // These two groups are created and given captions but are neither placed in the layout nor
    // bound to a byte in D78Items::Bind.
    rgCh00_chTOT->hide();
    rgCh00_chTDT->hide();
    gbSendSpeed = NewNamed<QGroupBox>(this, "gbSendSpeed");
    static constexpr const char* kNames[] = {"edtPatCh0", "edtPmtCh0", "edtSdtCh0", "edtCatCh0", "edtNitCh0"};
    static constexpr const char* kTexts[] = {"PAT", "PMT", "SDT", "CAT", "NIT"};
    auto* speeds = new QGridLayout(gbSendSpeed);
    // The position in the array is also the byte offset that Bind gives the edit, PAT at 0 up to
    // NIT at 4. Reordering the names would send an interval to another table's byte.
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        intervals[i] = NamedEdit(gbSendSpeed, kNames[i], 3);
        speeds->addWidget(new QLabel(QString::fromLatin1(kTexts[i]), gbSendSpeed), static_cast<int>(i), 0);
        speeds->addWidget(intervals[i], static_cast<int>(i), 1);
    }
    auto* groups = new QHBoxLayout;
    for (RadioGroup* g : {rgCh00_chPAT, rgCh00_chSDT, rgCh00_chCAT, rgCh00_chNIT})
        groups->addWidget(g);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(gbSendSpeed);
    layout->addStretch(1);
}

void D78IsdbTablesPage::LoadCaptions()
{
    const std::pair<RadioGroup*, const char*> groups[] = {{rgCh00_chSDT, "SDT"}, {rgCh00_chCAT, "CAT"},
                                                          {rgCh00_chNIT, "NIT"}, {rgCh00_chTOT, "TOT"},
                                                          {rgCh00_chTDT, "TDT"}};
    // PAT is filled apart from the others because its choices lack Off, value 255.
    rgCh00_chPAT->setTitle(QStringLiteral("PAT"));
    FillRadioGroup(rgCh00_chPAT, kD78PatLayers);
    for (const auto& [group, title] : groups) {
        group->setTitle(QString::fromLatin1(title));
        FillRadioGroup(group, kD78TableLayers);
    }
    gbSendSpeed->setTitle(QStringLiteral("Table Send Speed(Unit 200ms)"));
}

D78IdentifierGroup::D78IdentifierGroup(QWidget* parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("gbIsdbIdentifiers"));
    lblOriginal_network_id = NamedLabel(this, "lblOriginal_network_id");
    edtOriginal_network_id = NamedEdit(this, "edtOriginal_network_id");
    lblTransport_stream_id = NamedLabel(this, "lblTransport_stream_id");
    edtTransport_stream_id = NamedEdit(this, "edtTransport_stream_id");
    chkAsi_descramb_flag = NewNamed<QCheckBox>(this, "chkAsi_descramb_flag");
    chkIp_descramb_flag = NewNamed<QCheckBox>(this, "chkIp_descramb_flag");
    auto* grid = new QGridLayout(this);
    grid->addWidget(lblOriginal_network_id, 0, 0);
    grid->addWidget(edtOriginal_network_id, 0, 1);
    grid->addWidget(lblTransport_stream_id, 1, 0);
    grid->addWidget(edtTransport_stream_id, 1, 1);
    grid->addWidget(chkAsi_descramb_flag, 2, 0);
    grid->addWidget(chkIp_descramb_flag, 2, 1);
}

void D78IdentifierGroup::LoadCaptions()
{
    lblOriginal_network_id->setText(QStringLiteral("Original Network ID(0x)"));
    lblTransport_stream_id->setText(QStringLiteral("Transport Stream ID(0x)"));
    chkAsi_descramb_flag->setText(QStringLiteral("ASI Descramb"));
    chkIp_descramb_flag->setText(QStringLiteral("IP Descramb"));
}

D78Items::D78Items(const UnitAddress& unit)
{
    using Reply = BlockExchange::SetReply;
    // Each item has its own request pair and block size. Only the table layers wait for an echo
    // after a Set, with 3000 ms allowed for it; the other three expect no reply, so a silent unit
    // goes unnoticed there.
    const std::uint8_t t = kD78IsdbType;
    items_[TableLayers] = std::make_unique<BlockBinding>(
        unit, D78ItemExchange({0x47, t, 0x53, 0x01}, {0x47, t, 0x54, 0x01}, 12, 1000, Reply::Echo, 3000));
    items_[Switches] = std::make_unique<BlockBinding>(
        unit, D78ItemExchange({0x47, t, 0x90}, {0x47, t, 0x91}, 4, 500, Reply::None, 500));
    items_[Intervals] = std::make_unique<BlockBinding>(
        unit, D78ItemExchange({0x47, t, 0x55, 0x01}, {0x47, t, 0x56, 0x01}, 8, 500, Reply::None, 500));
    items_[Identifiers] = std::make_unique<BlockBinding>(
        unit, D78ItemExchange({0x47, t, 0x5C}, {0x47, t, 0x5D}, 12, 500, Reply::None, 500));
}

void D78Items::Bind(const D78IsdbTablesPage& tables, const D78IdentifierGroup& ids)
{
    // The rows of each item add up to the block size given in the constructor: 4 + 8 = 12 here, 2
    // + 2 = 4 for the switches, 5 + 3 = 8 for the intervals and 2 + 2 + 8 = 12 for the
    // identifiers.
    At(TableLayers).SetFields({
        ListValue(0, tables.rgCh00_chPAT).NoneWrites(-1),
        ListValue(1, tables.rgCh00_chSDT).NoneWrites(-1),
        ListValue(2, tables.rgCh00_chCAT).NoneWrites(-1),
        ListValue(3, tables.rgCh00_chNIT).NoneWrites(-1),
        Constant(4, 8, 0),
    });
    // Checked means descrambling on: the unit's byte says "off".
    At(Switches).SetFields({
        InvertedFlag(0, ids.chkAsi_descramb_flag),
        InvertedFlag(1, ids.chkIp_descramb_flag),
        Constant(2, 2, 0),
    });
    std::vector<BoundField> intervals;
    for (std::size_t i = 0; i < tables.intervals.size(); ++i)
        intervals.push_back(D78IntervalRow(i, tables.intervals[i]));
    // The fixed offset 5 relies on there being five interval edits; a sixth would need byte 5 and
    // a shorter constant.
    intervals.push_back(Constant(5, 3, 0));
    At(Intervals).SetFields(std::move(intervals));
    At(Identifiers).SetFields({
        D78IdentifierRow(0, ids.edtOriginal_network_id),
        D78IdentifierRow(2, ids.edtTransport_stream_id),
        Constant(4, 8, 0),
    });
}

// The results are not looked at here, so one failed read does not keep the later items from being
// tried. Build and Send ask HasLastRead instead.
void D78Items::Read()
{
    for (auto& item : items_)
        item->Get();
}

// Encodes the controls and drops the bytes, sending nothing. Its use is the refusal: an interval
// of 0 or an identifier above FFFF throws here, so a caller can run this before Send and learn of
// a bad text while no item has gone out yet.
void D78Items::Build() const
{
    for (const auto& item : items_)
        if (item->HasLastRead())
            item->Build(item->LastRead());
}

BlockBinding::SetResult D78Items::Send()
{
    // An item whose read failed stays unsent: the unit keeps its own. An
    // awaited echo that never came is a failed Set.
    BlockBinding::SetResult result = BlockBinding::SetResult::Sent;
    // HasLastRead stands first so that Set is not called for an unread item. A missing reply is
    // remembered but does not end the loop, so the items after it are still sent.
    for (auto& item : items_)
        if (item->HasLastRead() && item->Set() == BlockBinding::SetResult::NoReply)
            result = BlockBinding::SetResult::NoReply;
    return result;
}

// With no last read to go by, Build and Send pass an item over until a later Get brings one.
void D78Items::DropLastRead()
{
    for (auto& item : items_)
        item->DropLastRead();
}

}  // namespace vek
