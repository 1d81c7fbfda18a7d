/*
 * Runs the settings page of a four-channel QAM modulator: output settings, a tuner panel and
 * program list per input, a PID filter page and a NIT sender. A read fetches one parameter block,
 * fits the lists to the unit's variant, fetches the program lists and the selection with requests
 * of their own, and then shows the block. A write converts the controls into the block, sends the
 * selection when one was read from this unit, and sends the block after it. The last block read,
 * the variant, the roll-off code and the address the selection came from link the two, so a write
 * needs an earlier read. A separate status poll updates lamps, rates and levels, and rechecks the
 * variant.
 */
#include "devices/modulator/TfmD88.h"

#include "devices/modulator/D88PidFilterPage.h"
#include "editors/TfmQamNIT.h"
#include "frames/BuiltLooks.h"
#include "frames/SetPressCheck.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"

#include "core/ByteCursor.h"
#include "core/DeviceLink.h"
#include "platform/Colors.h"
#include "platform/Convert.h"
#include "platform/Guard.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/RadioGroup.h"
#include "widgets/TYesNoShape.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {

namespace {

// Offsets in the block: the tuner records fill bytes 120 to 183, and the input type bytes that say
// how to read them start at 184.
constexpr std::size_t kD88Records = 120;
constexpr std::size_t kD88Types = 184;
constexpr int kD88ListTimeoutMs = 1000;
constexpr int kD88PollTimeoutMs = 1000;
constexpr int kD88NitTimeoutMs = 9000;
// These are the values behind the J.83 list, not positions in it: the list shows A, B, C, whose
// values are 0, 2, 1. Compare them with ItemValue, never with the current index.
constexpr int kJ83A = 0;
constexpr int kJ83C = 1;
constexpr int kJ83B = 2;

// Get and Set differ in the third header byte only, and both go to the frame's own port.
// RefreshStatus sends the same bytes as Get, so a change to the read request has to be made there
// too.
BlockExchange D88Exchange()
{
    return {.getRequest = {0x47, 0x88, 0x03},
            .setHeader = {0x47, 0x88, 0x04},
            .blockSize = TfmD88::kBlockSize,
            .getPort = BlockExchange::Port::Frame,
            .setPort = BlockExchange::Port::Frame};
}

// Makes a falling list in which entry i stores i * valueStep and shows first - i * textStep. For
// (33, 5, 0, 0.5), entry 1 stores 5 and shows -0.5, and entry 32 stores 160 and shows -16. The sum
// is done in tenths and divided once at the end, so steps of 0.1 don't pick up binary rounding
// such as 0.30000000000000004.
std::vector<ValueText> D88Steps(int count, int valueStep, double first, double textStep)
{
    std::vector<ValueText> out;
    for (int i = 0; i < count; ++i)
        out.push_back({i * valueStep, FloatToText((first * 10 - textStep * 10 * i) / 10.0).toStdString()});
    return out;
}

// Selects by stored value with the combo's signals blocked, so a choice made by code doesn't run
// the handlers meant for the operator's choice. For the J.83 list that handler would refill the
// constellation and bandwidth lists, which AdaptToVariant does itself.
void D88Select(QComboBox* combo, int value)
{
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(IndexOfValue(combo, value));
}

// The channel width in MHz of a bandwidth item, whichever code the list uses.
int D88WidthMhz(int value) { return value == 1 || value == 6000 ? 6 : 8; }

QPixmap D88Picture(const QColor& colour)
{
    QPixmap picture(40, 24);
    picture.fill(colour);
    return picture;
}

// Decodes one tuner record: three little-endian 32-bit numbers and two single bytes, 14 bytes in
// all. D88PutRecord has to write the same fields in the same order, or a plain read followed by a
// write would change the unit's settings.
TunerRecord D88Record(std::span<const std::uint8_t> bytes)
{
    ByteReader in(bytes);
    TunerRecord r;
    r.frequency = in.u32le();
    r.lnbFrequency = in.u32le();
    r.symbolRate = in.u32le();
    r.selector12 = in.u8();
    r.selector13 = in.u8();
    return r;
}

void D88PutRecord(const TunerRecord& r, std::span<std::uint8_t> bytes)
{
    ByteWriter out(bytes);
    out.u32le(r.frequency);
    out.u32le(r.lnbFrequency);
    out.u32le(r.symbolRate);
    out.u8(r.selector12);
    out.u8(r.selector13);
}

}  // namespace

// Derives the roll-off code from the constellation and bandwidth codes. Constellations 5 and 6,
// which belong to J.83 B, decide it alone and give 3 and 0; otherwise 6 MHz, coded as 6000 or 1,
// gives 1 and any other width gives 2. AdaptToVariant turns the result back into an annex, so the
// two mappings must stay in step.
int TfmD88::RollOffOf(int constellation, int bandwidth)
{
    if (constellation == 5)
        return 3;
    if (constellation == 6)
        return 0;
    return bandwidth == 6000 || bandwidth == 1 ? 1 : 2;
}

TfmD88::TfmD88(QWidget* owner) : TfmBlockFrame(owner, kTreeKind, kWireType, D88Exchange())
{
    setObjectName(QStringLiteral("fmD88"));
    BuildContent([this] { BuildControls(); });
}

// The order matters: the block fields, the signal connections and the list of starting looks all
// take the control pointers by value, so every page must be built before them.
void TfmD88::BuildControls()
{
    pgc = NewNamed<QTabWidget>(this, "pgc");
    tabParams = NewNamed<QWidget>(pgc, "tabParams");
    pgc->addTab(tabParams, QStringLiteral("Parameters"));
    PageControl2 = NewNamed<QTabWidget>(tabParams, "PageControl2");
    tabIn = NewNamed<QWidget>(PageControl2, "tabIn");
    PageControl2->addTab(tabIn, QStringLiteral("In"));
    tabOut = BuildOutPage();
    PageControl2->addTab(tabOut, QStringLiteral("Out"));
    BuildInputs();
    tabPidFilter = NewNamed<QWidget>(pgc, "tabPidFilter");
    pgc->addTab(tabPidFilter, QStringLiteral("PID Filter"));
    pidFilter = new D88PidFilterPage(*this, tabPidFilter, [this] { btnGet->click(); });
    BuildNitPage();
    // The lambda copies i, since the loop variable is gone by the time a button is clicked. Every
    // program row of an input opens the parser for that same input.
    for (int i = 0; i < kQamInputs; ++i)
        for (TunerProgramRow* row : tuners[static_cast<std::size_t>(i)].ProgramRows())
            ConnectGuarded(row->btnPsiParser, &QPushButton::clicked, this, [this, i] { pidFilter->PsiParser(i, false); });

    auto* params = new QVBoxLayout(tabParams);
    params->addWidget(PageControl2, 1);
    params->addLayout(ButtonRow({btnGet, btnSet}));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgc);

    // Together with the loop below, these fields cover the block from byte 0 to its end without
    // gap or overlap. Keep marks the stretches no control shows; bytes 48 to 119 hold status that
    // RefreshStatus reads. When adding a field, shrink the Keep it falls in.
    std::vector<BoundField> fields = {
        Scaled(0, 4, edtfrequency, 2),
        ListValue(4, cbbandwith, 4).NoneWrites(-1),
        Scaled(8, 4, edtsymbol_rate, 3),
        ListValue(12, cbOut_attenuation, 2).NoneWrites(-1),
        ListValue(18, cbCons).NoneWrites(-1),
        ListValue(19, cbRf_level_offset).NoneWrites(-1),
        ListValue(20, rgFreqSet).NoneWrites(-1),
        Keep(21, 3),
        Keep(40, 4),
        Keep(48, kD88Records - 48),
        // The records and the input types they are read by; the types go back as read.
        Coded(kD88Records, kD88Types + kQamInputs - kD88Records, [this](auto bytes) { ShowRecords(bytes); },
              [this](auto bytes) { BuildRecords(bytes); })
            .Unknown([this] { ShowNoRecords(); }),
        Keep(kD88Types + kQamInputs, kBlockSize - kD88Types - kQamInputs),
    };
    // Each input adds one gain byte (14 to 17), one output switch byte (44 to 47) and four table
    // flags. The flags are grouped by table first, so the SDT flag (table 2) of port 3 (i = 2) is
    // at 24 + 8 + 2 = 34.
    for (std::size_t i = 0; i < kQamInputs; ++i) {
        fields.push_back(ListValue(14 + i, cbout_gain[i]).NoneWrites(-1));
        fields.push_back(ExactFlag(44 + i, chk_output_switch[i]));
        for (std::size_t table = 0; table < 4; ++table)
            fields.push_back(Flag(24 + 4 * table + i, cbPort[i][table]));
    }
    Block().SetFields(std::move(fields));
    FillStartLists();

    // The handlers are connected after the starting lists are filled, so that first filling can't
    // set them off.
    ConnectGuarded(rgFreqSet, &RadioGroup::clicked, this, &TfmD88::DrawChannelPlan);
    for (QCheckBox* box : chk_output_switch)
        ConnectGuarded(box, &QCheckBox::toggled, this, &TfmD88::DrawChannelPlan);
    ConnectGuarded(edtfrequency, &QLineEdit::editingFinished, this, &TfmD88::ShowFrequencyLabels);
    ConnectGuarded(cbbandwith, &QComboBox::currentIndexChanged, this, &TfmD88::ShowFrequencyLabels);
    ConnectGuarded(cbItu_t_j_83_, &QComboBox::currentIndexChanged, this, &TfmD88::cbItu_t_j_83_Change);
    ConnectGuarded(cbCons, &QComboBox::currentIndexChanged, this, &TfmD88::cbConsChange);

    // The status, the channel plan and the variant's rows, as before any unit reported them.
    BuiltLooks looks{.lamps = {shaOverflow.begin(), shaOverflow.end()},
                     .texts = {lblRate.begin(), lblRate.end()},
                     .layout = {lblsrrc, cbsrrc, lblItu_t_j_83_, cbItu_t_j_83_},
                     .choices = {cbsrrc}};
    looks.lamps.insert(looks.lamps.end(), shaTsLocked.begin(), shaTsLocked.end());
    looks.texts.insert(looks.texts.end(), lblPos.begin(), lblPos.end());
    looks.texts.insert(looks.texts.end(), Image.begin(), Image.end());
    builtLooks_ = ShowAsBuiltForAnotherUnit(Views(), looks);
}

// Returns the page instead of storing it, and the caller assigns tabOut. PageControl2 must already
// exist, as it is the parent.
QWidget* TfmD88::BuildOutPage()
{
    auto* page = NewNamed<QWidget>(PageControl2, "tabOut");
    edtfrequency = NamedEdit(page, "edtfrequency", 0, QStringLiteral("800"));
    edtsymbol_rate = NamedEdit(page, "edtsymbol_rate");
    cbCons = NewNamed<QComboBox>(page, "cbCons");
    cbbandwith = NewNamed<QComboBox>(page, "cbbandwith");
    lblOut_attenuation = NamedLabel(page, "lblOut_attenuation", QStringLiteral("Out gain(dB)"));
    cbOut_attenuation = NewNamed<QComboBox>(page, "cbOut_attenuation");
    cbRf_level_offset = NewNamed<QComboBox>(page, "cbRf_level_offset");
    lblItu_t_j_83_ = NamedLabel(page, "lblItu_t_j_83_", QStringLiteral("J.83"));
    cbItu_t_j_83_ = NewNamed<QComboBox>(page, "cbItu_t_j_83_");
    lblsrrc = NamedLabel(page, "lblsrrc", QStringLiteral("Roll off factor"));
    cbsrrc = NewNamed<QComboBox>(page, "cbsrrc");
    rgFreqSet = Named(new RadioGroup(QStringLiteral("Freq Mode"), page), "rgFreqSet");
    rgFreqSet->setColumns(5);

    auto* grid = new QGridLayout;
    const std::tuple<const char*, const char*, QWidget*, const char*> rows[] = {
        {"lblfrequency", "Start Freq", edtfrequency, "MHz"},
        {"lblsymbol_rate", "Symbol Rate", edtsymbol_rate, "Mbps"},
        {"lblCons", "Constellation", cbCons, nullptr},
        {"lblbandwith", "Bandwith", cbbandwith, nullptr},
        {nullptr, nullptr, cbOut_attenuation, nullptr},
        {"Label12", "Rf Level Offset", cbRf_level_offset, nullptr},
        {nullptr, nullptr, cbItu_t_j_83_, nullptr},
        {nullptr, nullptr, cbsrrc, nullptr},
    };
    // Rows without a name take their label from here in turn, so this order must match the order
    // of the unnamed rows above: output gain, J.83, roll-off. Adding or moving an unnamed row
    // without changing this array puts labels beside the wrong controls.
    QLabel* const ownLabels[] = {lblOut_attenuation, lblItu_t_j_83_, lblsrrc};
    int own = 0;
    int row = 0;
    for (const auto& [name, caption, control, unit] : rows) {
        QLabel* label = name ? NamedLabel(page, name, QString::fromLatin1(caption)) : ownLabels[own++];
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        if (unit)
            grid->addWidget(new QLabel(QString::fromLatin1(unit), page), row, 2);
        ++row;
    }
    // The J.83 and roll-off rows start hidden, and AdaptToVariant shows one of them at most:
    // roll-off for variant 1, J.83 for variant 4.
    for (QWidget* w : {static_cast<QWidget*>(lblItu_t_j_83_), static_cast<QWidget*>(cbItu_t_j_83_),
                       static_cast<QWidget*>(lblsrrc), static_cast<QWidget*>(cbsrrc)})
        w->hide();

    auto* status = NewNamed<QGroupBox>(page, "PnlInStatus");
    auto* statusGrid = new QGridLayout(status);
    const char* const rowNames[] = {"lblValid_stream_rate", "lblOverflow", "lblTs_locked", "Label3", "lblOutSwitch"};
    const char* const rowTexts[] = {"Effective bit rate", "Overflow", "Ts_locked", "Out gain(dB)", ""};
    for (int r = 0; r < 5; ++r)
        statusGrid->addWidget(NamedLabel(status, rowNames[r], QString::fromLatin1(rowTexts[r])), r + 1, 0);
    static constexpr const char* kTitleNames[] = {"lblCh1Title", "lblCh2Title", "lblCh3Title", "lblCh4Title"};
    static constexpr const char* kGainNames[] = {"cbout_gain1", "cbout_gain2", "cbout_gain3", "cbout_gain4"};
    static constexpr const char* kSwitchNames[] = {"chk_output_switch_1", "chk_output_switch_2", "chk_output_switch_3",
                                                   "chk_output_switch_4"};
    for (std::size_t i = 0; i < kQamInputs; ++i) {
        const int column = static_cast<int>(i) + 1;
        statusGrid->addWidget(NamedLabel(status, kTitleNames[i], QStringLiteral("Ch%1").arg(column)), 0, column);
        lblRate[i] = NamedLabel(status, "lblRate", QStringLiteral("0"));
        lblRate[i]->setObjectName(QStringLiteral("lblRate%1").arg(column));
        shaOverflow[i] = new TYesNoShape(status);
        shaOverflow[i]->setObjectName(QStringLiteral("shaOverflow%1").arg(column));
        shaTsLocked[i] = new TYesNoShape(status);
        shaTsLocked[i]->setObjectName(QStringLiteral("shaTs_locked%1").arg(column));
        cbout_gain[i] = NewNamed<QComboBox>(status, kGainNames[i]);
        chk_output_switch[i] = NewNamed<QCheckBox>(status, kSwitchNames[i]);
        chk_output_switch[i]->setChecked(true);
        statusGrid->addWidget(lblRate[i], 1, column);
        statusGrid->addWidget(shaOverflow[i], 2, column);
        statusGrid->addWidget(shaTsLocked[i], 3, column);
        statusGrid->addWidget(cbout_gain[i], 4, column);
        statusGrid->addWidget(chk_output_switch[i], 5, column);
    }

    auto* plan = NewNamed<QWidget>(page, "pnlChannelPlan");
    auto* planGrid = new QGridLayout(plan);
    // Image7 and Image8 stay hidden and serve as the store of the two pictures, green for an
    // output that is on and silver for one that is off or a gap. DrawChannelPlan copies their
    // pixmaps into the five visible slots.
    Image7 = NamedLabel(plan, "Image7");
    Image7->setPixmap(D88Picture(BgrColor(bgr::Green)));
    Image8 = NamedLabel(plan, "Image8");
    Image8->setPixmap(D88Picture(BgrColor(bgr::Silver)));
    Image7->hide();
    Image8->hide();
    for (std::size_t k = 0; k < 5; ++k) {
        const int column = static_cast<int>(k);
        Image[k] = NamedLabel(plan, "Image");
        Image[k]->setObjectName(QStringLiteral("Image%1").arg(column + 1));
        lblPos[k] = NamedLabel(plan, "lblPos");
        lblPos[k]->setObjectName(QStringLiteral("lblPos%1").arg(column + 1));
        lblFreq[k] = NamedLabel(plan, "lblFreq", QStringLiteral("%1").arg(800 + 8 * column));
        lblFreq[k]->setObjectName(QStringLiteral("lblFreq%1").arg(column + 1));
        planGrid->addWidget(lblPos[k], 0, column);
        planGrid->addWidget(Image[k], 1, column);
        planGrid->addWidget(lblFreq[k], 2, column);
    }

    auto* table = NewNamed<QGroupBox>(page, "gbTable");
    table->setTitle(QStringLiteral("Table"));
    auto* tableGrid = new QGridLayout(table);
    // The position in this array is the table index used for the flag offsets in BuildControls, so
    // reordering it would tie the boxes to the wrong bytes.
    static constexpr const char* kTables[] = {"PAT", "PMT", "SDT", "NIT"};
    for (std::size_t port = 0; port < kQamInputs; ++port)
        for (std::size_t t = 0; t < 4; ++t) {
            const QString name = QStringLiteral("Port%1%2").arg(port + 1).arg(QLatin1String(kTables[t]));
            cbPort[port][t] = new QCheckBox(QStringLiteral("Port%1 %2").arg(port + 1).arg(QLatin1String(kTables[t])), table);
            cbPort[port][t]->setObjectName(QStringLiteral("cb") + name);
            tableGrid->addWidget(cbPort[port][t], static_cast<int>(t), static_cast<int>(port));
        }

    auto* panel2 = NewNamed<QWidget>(page, "Panel2");
    panel2->setLayout(grid);
    auto* column = new QVBoxLayout(page);
    column->addWidget(panel2);
    column->addWidget(rgFreqSet);
    column->addWidget(plan);
    column->addWidget(status);
    column->addWidget(table);
    column->addStretch(1);
    return page;
}

// All program rows of one input share a single model, so a mark set in one tuner panel shows in
// that input's other panels too. The models belong to the frame, and later reads refill them in
// place without setting them on the rows again.
void TfmD88::BuildInputs()
{
    PageControl1 = NewNamed<QTabWidget>(tabIn, "PageControl1");
    auto* layout = new QVBoxLayout(tabIn);
    layout->addWidget(PageControl1);
    for (std::size_t i = 0; i < kQamInputs; ++i) {
        auto* sheet = new QWidget(PageControl1);
        sheet->setObjectName(QStringLiteral("tabChannel%1").arg(i + 1));
        PageControl1->addTab(sheet, QStringLiteral("Channel %1").arg(i + 1));
        tabChannel[i] = sheet;
        tuners[i] = TunerSlot::Create(sheet, TunerPanelCopy::ProgramSelect);
        programs[i] = new QStandardItemModel(this);
        for (TunerProgramRow* row : tuners[i].ProgramRows())
            row->chkbPrgSel->setModel(programs[i]);
    }
}

void TfmD88::BuildNitPage()
{
    tabNIt = NewNamed<QWidget>(pgc, "tabNIt");
    pgc->addTab(tabNIt, QStringLiteral("Nit"));
    fmQamNIT1 = new TfmQamNIT(tabNIt);
    fmQamNIT1->setObjectName(QStringLiteral("fmQamNIT1"));
    cbNitSendTo = NewNamed<QComboBox>(tabNIt, "cbNitSendTo");
    auto* to = new QHBoxLayout;
    to->addWidget(new QLabel(QStringLiteral("To"), tabNIt));
    to->addWidget(cbNitSendTo);
    to->addStretch(1);
    auto* page = new QVBoxLayout(tabNIt);
    page->addWidget(fmQamNIT1, 1);
    page->addLayout(to);
    // With a null slot, disconnect removes every connection from this button's click to the editor
    // itself. Without it one click would run the editor's own handler as well as the one here.
    QObject::disconnect(fmQamNIT1->btnSend, &QPushButton::clicked, fmQamNIT1, nullptr);
    ConnectGuarded(fmQamNIT1->btnSend, &QPushButton::clicked, this, &TfmD88::fmQamNIT1btnSendClick);
}

// Sends the edited NIT to the chosen channel and reports the outcome. The request is three header
// bytes, the packets and seven zero bytes, so 188 bytes of packets make a datagram of 198. If the
// editor builds nothing, the method ends without sending or reporting.
void TfmD88::fmQamNIT1btnSendClick()
{
    std::vector<u8> request(65536 + 10, 0);
    // The editor writes from byte 3 and is given 65536 bytes, which leaves the last seven of the
    // buffer for the zero tail.
    const int length = fmQamNIT1->BuildNitPackets(std::span(request).subspan(3, request.size() - 10));
    if (length <= 0)
        return;
    request[0] = 0x47;
    request[1] = 0x04;
    request[2] = static_cast<u8>(ItemValue(cbNitSendTo));
    request.resize(static_cast<std::size_t>(length) + 10);  // the packets and 7 zero bytes
    std::array<u8, 64> reply{};
    const int n = UdpRequestBuf(GetIp(), GetPort(), request.data(), static_cast<int>(request.size()), reply.data(),
                                static_cast<int>(reply.size()), kD88NitTimeoutMs);
    // Success means the reply repeats the first two request bytes. A timeout, a short reply and a
    // different answer all count as failure.
    const bool took = n >= 2 && reply[0] == 0x47 && reply[1] == 0x04;
    ShowMessageBox({.text = CatalogText(took ? MsgId::NitTableSendSuccess : MsgId::NitTableSendFailure),
                    .icon = QMessageBox::Information},
                   this);
}

// Fills the lists for the time before the variant is known. The gain and level lists are left with
// nothing chosen, so the page shows no value that could be taken for the unit's.
void TfmD88::FillStartLists()
{
    FillCombo(cbCons, {{0, "16QAM"}, {1, "32QAM"}, {2, "64QAM"}, {3, "128QAM"}, {4, "256QAM"}});
    FillCombo(cbbandwith, {{1, "6MHz"}, {0, "8MHz"}});
    FillLevelList(false);
    const auto gains = D88Steps(33, 5, 0, 0.5);
    for (QComboBox* gain : cbout_gain) {
        FillCombo(gain, gains);
        gain->setCurrentIndex(-1);
    }
    FillCombo(cbRf_level_offset, D88Steps(41, 1, 2, 0.1));
    cbRf_level_offset->setCurrentIndex(-1);
    FillRadioGroup(rgFreqSet, {{0, "MODE 1"}, {1, "MODE 2"}, {2, "MODE 3"}, {3, "MODE 4"}, {4, "MODE 5"}});
    FillCombo(cbItu_t_j_83_, {{kJ83A, "J.83 A (DVB-C)"}, {kJ83B, "J.83 B"}, {kJ83C, "J.83 C"}});
    FillCombo(cbsrrc, {{0, "0.12"}, {1, "0.13"}, {2, "0.15"}, {3, "0.18"}});
    FillCombo(cbNitSendTo, {{1, "CH 1"}, {2, "CH 2"}, {3, "CH 3"}, {4, "CH 4"}});
}

// The level list has two scales with different codes. In dBm there are 221 entries from 6 down to
// -16 with codes rising by 1; in dB there are 64 from 0 down to -31.5 with codes rising by 5. The
// old choice is dropped, since a code from one scale means another level on the other, so the
// caller has to show the block's value again.
void TfmD88::FillLevelList(bool dbm)
{
    lblOut_attenuation->setText(dbm ? QStringLiteral("Out gain(dBm)") : QStringLiteral("Out gain(dB)"));
    FillCombo(cbOut_attenuation, dbm ? D88Steps(221, 1, 6, 0.1) : D88Steps(64, 5, 0, 0.5));
    cbOut_attenuation->setCurrentIndex(-1);
}

// Offers just the constellations and the one bandwidth each annex allows. The same names carry
// different codes: 64QAM is 2 under A and C but 5 under B, and 256QAM is 4 or 6. This lets
// RollOffOf recognise annex B from the constellation byte alone.
void TfmD88::FillAnnexLists(int annex)
{
    if (annex == kJ83C) {
        FillCombo(cbCons, {{2, "64QAM"}, {4, "256QAM"}});
        FillCombo(cbbandwith, {{6000, "6MHz"}});
    } else if (annex == kJ83B) {
        FillCombo(cbCons, {{5, "64QAM"}, {6, "256QAM"}});
        FillCombo(cbbandwith, {{6000, "6MHz"}});
    } else {
        FillCombo(cbCons, {{0, "16QAM"}, {1, "32QAM"}, {2, "64QAM"}, {3, "128QAM"}, {4, "256QAM"}});
        FillCombo(cbbandwith, {{8000, "8MHz"}});
    }
}

// Fits the lists and the visible rows to the unit's variant: 1 has a roll-off row and levels in
// dB, 2 and 3 have levels in dBm, and 4 has the J.83 row. Any other value, including an unknown
// version, leaves the page as it is. Variants 1 and 4 use rollOff_, so it should come from the
// current block first. Refilled lists lose their choice, and callers must show the block again.
void TfmD88::AdaptToVariant(int variant)
{
    if (variant == 1) {
        FillLevelList(false);
        FillCombo(cbCons, {{0, "16QAM"}, {1, "32QAM"}, {2, "64QAM"}, {3, "128QAM"}, {4, "256QAM"}});
        FillCombo(cbbandwith, {{6000, "6MHz"}, {8000, "8MHz"}});
        D88Select(cbsrrc, rollOff_);
    } else if (variant == 2 || variant == 3) {
        FillLevelList(true);
    } else if (variant == 4) {
        // Reverses RollOffOf: 1 is annex C, 2 is annex A, and both 0 and 3 are annex B. Within B,
        // 0 stands for 256QAM with symbol rate 5.361 and 3 for 64QAM with 5.057, the same pairs as
        // in cbConsChange.
        const int annex = rollOff_ == 1 ? kJ83C : rollOff_ == 2 ? kJ83A : kJ83B;
        D88Select(cbItu_t_j_83_, annex);
        FillAnnexLists(annex);
        if (annex == kJ83B)
            edtsymbol_rate->setText(rollOff_ == 0 ? QStringLiteral("5.361") : QStringLiteral("5.057"));
    } else {
        return;
    }
    lblsrrc->setVisible(variant == 1);
    cbsrrc->setVisible(variant == 1);
    lblItu_t_j_83_->setVisible(variant == 4);
    cbItu_t_j_83_->setVisible(variant == 4);
}

// The three controls named here are the block-bound lists that AdaptToVariant can refill. The
// roll-off and J.83 lists have no block field and are set from rollOff_ instead.
void TfmD88::ReselectKept()
{
    // A kept value the refilled list no longer offers shows unknown and goes
    // back as read, never as a preset or "nothing chosen".
    if (Block().HasLastRead())
        Block().ShowAgain({cbbandwith, cbOut_attenuation, cbCons});
}

// Does nothing unless Refresh returns true, so the regular poll doesn't refill lists under the
// operator's hands each time it runs.
void TfmD88::CheckVariant()
{
    if (!versions_.Refresh(GetIp(), GetPort()))
        return;
    AdaptToVariant(versions_.Version());
    ReselectKept();
}

void TfmD88::LoadCaptions()
{
    // Everything below uses the controls without checking for null, so the method hands over a
    // call to itself and stops if AfterContent returns true.
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    PageControl1->setCurrentIndex(0);
    PageControl2->setCurrentIndex(0);
    for (const TunerSlot& slot : tuners)
        for (TunerProgramRow* row : slot.ProgramRows())
            row->lblPrgSel->setText(QStringLiteral("Program Select"));
    // Puts the labels back to the starting plan of 800, 808 and so on up to 832, until
    // ShowFrequencyLabels next runs.
    for (std::size_t k = 0; k < 5; ++k)
        lblFreq[k]->setText(QString::number(800 + 8 * static_cast<int>(k)));
    fmQamNIT1->LoadCaptions();
    pgc->setCurrentIndex(0);
    LoadButtonCaptions();
}

void TfmD88::SetActive(bool active)
{
    // The version is forgotten both on entering and on leaving the page, so a variant learned
    // during an earlier visit isn't relied on in the next one.
    versions_.Forget();
    if (active && ContentBuilt() && IsDeviceOnline())
        CheckVariant();
    TfmBlockFrame::SetActive(active);
}

void TfmD88::OnOnline()
{
    if (ContentBuilt())
        btnGetClick();
}

// The selection is dropped whatever the value of changed, so marks read from one address aren't
// sent to another. Until the next read, WriteUnit then treats the selection as not read.
void TfmD88::OnAddressChanged(bool changed)
{
    TfmBlockFrame::OnAddressChanged(changed);
    programsFrom_.reset();
    unselectedRead_.reset();
    listsRead_ = {};
}

// Reads the block, works out the variant and roll-off, refills the lists, fetches the programs and
// shows the values last. The values must follow the refilling, because filling a list loses its
// choice. If the block doesn't arrive, the method returns before changing the selection or the
// variant.
bool TfmD88::ReadUnit()
{
    if (!Block().Reread())
        return false;
    if (versions_.Version() == UnitVersionCache::kUnknown)
        CheckVariant();
    const std::span<std::uint8_t> block = Block().LastRead();
    ByteReader at(block);
    at.seek(4);
    // The two codes are taken from the raw block, not from the lists, which still show the
    // previous state at this point.
    const std::uint32_t bandwidth = at.u32le();
    at.seek(18);
    rollOff_ = RollOffOf(at.u8(), static_cast<int>(bandwidth));
    const int variant = versions_.Version();
    // CheckVariant may have adapted the page just above, but with the roll-off code of the block
    // before. Variants 1 and 4 depend on that code, so they are adapted again with the new one.
    if (variant == 1 || variant == 4)
        AdaptToVariant(variant);
    ReadProgramSelection();
    // While the block is being shown, the frequency mode and the output switches may each ask for
    // a redraw. The flag holds those back, and the plan is drawn once afterwards from the complete
    // state.
    decodeDone_ = false;
    Block().ShowLastRead();
    decodeDone_ = true;
    DrawChannelPlan();
    ShowFrequencyLabels();
    return true;
}

// The span starts at the first record, not at the block's start, so the type of input i is at 184
// - 120 + i, which is 64 + i. The type tells ShowOutputParams how to read the record.
void TfmD88::ShowRecords(std::span<const std::uint8_t> bytes)
{
    for (std::size_t i = 0; i < kQamInputs; ++i)
        ShowOutputParams(bytes[kD88Types - kD88Records + i], tuners[i],
                         D88Record(bytes.subspan(TunerRecord::kSize * i, TunerRecord::kSize)));
}

void TfmD88::BuildRecords(std::span<std::uint8_t> bytes)
{
    for (std::size_t i = 0; i < kQamInputs; ++i) {
        const std::span<std::uint8_t> at = bytes.subspan(TunerRecord::kSize * i, TunerRecord::kSize);
        // Starts from the record already in the block instead of an empty one, so values the
        // input's panel doesn't set go back as they were.
        TunerRecord record = D88Record(at);
        ReadOutputParams(bytes[kD88Types - kD88Records + i], tuners[i], record);
        D88PutRecord(record, at);
    }
}

void TfmD88::ShowNoRecords()
{
    for (const TunerSlot& slot : tuners)
        slot.ShowUnknown();
    // Another unit's programs are unknown until its lists are read.
    programsFrom_.reset();
    unselectedRead_.reset();
    listsRead_ = {};
    for (QStandardItemModel* model : programs)
        model->clear();
    for (QLabel* label : lblFreq)
        label->clear();
}

// True only if the selection came from the address and port the frame uses now. WriteUnit relies
// on this to keep one unit's marks from reaching another.
bool TfmD88::HasProgramSelection() const
{
    return programsFrom_ && *programsFrom_ == UnitKey{GetIp(), GetPort()};
}

// Asks for the held-back programs of all inputs at once, then for each input's program list. The
// old state is cleared first, so a failure at any point can't leave an earlier selection in force.
// The address is taken once, so all requests and the final record of the source name the same
// unit.
void TfmD88::ReadProgramSelection()
{
    const UnitKey unit{GetIp(), GetPort()};
    programsFrom_.reset();
    unselectedRead_.reset();
    listsRead_ = {};
    std::array<u8, kQamProgramListReply> reply{};
    const u8 unselectedRequest[3] = {0x47, 0x88, 0x16};
    const int n = UdpRequestBuf(unit.ip, unit.port, unselectedRequest, 3, reply.data(), static_cast<int>(reply.size()),
                                kD88ListTimeoutMs);
    const ReplyBytes got = Received(reply.data(), n);
    // Decoded into its own storage before the loop, because the list requests below reuse the
    // reply buffer.
    std::optional<QamUnselected> unselected;
    if (got.size() >= 3 && std::equal(got.begin(), got.begin() + 3, unselectedRequest))
        unselected = DecodeQamUnselected(got.subspan(3));
    for (int input = 0; input < kQamInputs; ++input) {
        const auto i = static_cast<std::size_t>(input);
        // Inputs are numbered from 1 on the wire. The reply must repeat all four bytes, so a late
        // answer for another input isn't taken for this one.
        const u8 request[4] = {0x47, 0x88, 0x18, static_cast<u8>(input + 1)};
        const int m = UdpRequestBuf(unit.ip, unit.port, request, 4, reply.data(), static_cast<int>(reply.size()),
                                    kD88ListTimeoutMs);
        const ReplyBytes list = Received(reply.data(), m);
        std::optional<std::vector<std::string>> names;
        if (list.size() >= 4 && std::equal(list.begin(), list.begin() + 4, request))
            names = DecodeQamProgramList(list);
        // A list that did not come shows no programs: none of an earlier read
        // is there to be checked; its input's selection goes back as the unit gave it.
        if (!names) {
            programs[i]->clear();
            continue;
        }
        FillPrograms(input, *names, unselected ? &(*unselected)[i] : nullptr);
        listsRead_[i] = true;
    }
    // The source is recorded last and only when the selection itself came. Lists alone are shown,
    // but they don't make HasProgramSelection true.
    if (unselected) {
        unselectedRead_ = std::move(unselected);
        programsFrom_ = unit;
    }
}

// Builds one checkable row per program, numbered from 0 by its place in the list. The unit reports
// the programs it holds back, so the marks are the reverse: with three programs and an entry of
// {1}, rows 0 and 2 are checked and row 1 is not. A null entry means the selection is not known.
void TfmD88::FillPrograms(int input, const std::vector<std::string>& names, const std::vector<std::uint8_t>* unselected)
{
    QStandardItemModel* model = programs[static_cast<std::size_t>(input)];
    model->clear();
    for (std::size_t p = 0; p < names.size(); ++p) {
        auto* item = new QStandardItem(QStringLiteral("%1 %2").arg(p).arg(QString::fromLatin1(names[p].c_str())));
        item->setData(static_cast<int>(p), Qt::UserRole);
        item->setCheckable(true);
        // Without the unit's selection every mark is unknown until the operator
        // sets it. An index past the list (a program the input does not carry
        // now) and a repeated one show nowhere: Set keeps them.
        const bool heldBack = unselected && std::find(unselected->begin(), unselected->end(), p) != unselected->end();
        item->setCheckState(!unselected ? Qt::PartiallyChecked : heldBack ? Qt::Unchecked : Qt::Checked);
        model->appendRow(item);
    }
}

// Turns the marks back into the held-back programs of each input. It is meant to run after
// HasProgramSelection has returned true, when every row was filled as checked or unchecked; a
// partly checked row would count as held back.
QamUnselected TfmD88::CollectUnselected()
{
    QamUnselected out;
    ByteReader types(Block().LastRead());
    types.seek(kD88Types);
    for (std::size_t i = 0; i < kQamInputs; ++i) {
        // Read before any continue, so the cursor moves on one type byte per input even when that
        // input is skipped.
        const int type = types.u8();
        // An input whose list did not come, or of a type no panel shows (an IP
        // input, whose marks the operator can neither see nor set), keeps the
        // unit's entry: it comes back into force with the input's next type.
        if (!listsRead_[i] || !tuners[i].ProgramRowOf(type)) {
            if (unselectedRead_)
                out[i] = (*unselectedRead_)[i];
            continue;
        }
        const QStandardItemModel* model = programs[i];
        std::vector<bool> passes;
        for (int row = 0; row < model->rowCount(); ++row)
            passes.push_back(model->item(row)->checkState() == Qt::Checked);
        // The entry the unit gave goes in with the marks, as it can hold indexes that have no row
        // to be marked.
        out[i] = QamEntryFromMarks(unselectedRead_ ? (*unselectedRead_)[i] : std::vector<std::uint8_t>{}, passes);
    }
    return out;
}

// Tells whether the operator touched any mark when the selection was not read: the rows are then
// filled as partly checked, so any other state was set by hand. After a successful read this says
// nothing, since no row starts partly checked.
bool TfmD88::SelectionEdited() const
{
    for (const QStandardItemModel* model : programs)
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->item(row)->checkState() != Qt::PartiallyChecked)
                return true;
    return false;
}

// Returns NotRead without an earlier read, and NoReply if the unit doesn't confirm the selection,
// in which case the block isn't sent. The selection goes first, so a failure there leaves the
// block's settings in the unit untouched.
BlockBinding::SetResult TfmD88::WriteUnit()
{
    if (!Block().HasLastRead())
        return BlockBinding::SetResult::NotRead;
    // Only variant 4 lets the operator change the annex, so the roll-off code is brought in line
    // with the choice. A later AdaptToVariant then selects the same annex again: B with 64QAM
    // gives 3, which maps back to B and 5.057. If B has no valid constellation chosen, the old
    // code stays.
    if (versions_.Version() == 4) {
        const int annex = ItemValue(cbItu_t_j_83_);
        const int constellation = ItemValue(cbCons);
        if (annex == kJ83A)
            rollOff_ = 2;
        else if (annex == kJ83C)
            rollOff_ = 1;
        else if (annex == kJ83B && (constellation == 5 || constellation == 6))
            rollOff_ = constellation == 5 ? 3 : 0;
    }
    // Every control converts before the first datagram leaves.
    Block().Build(Block().LastRead());
    // Without a read of the selection an empty entry would pass every program:
    // the four go out together or not at all, and a mark the operator set says so.
    if (HasProgramSelection()) {
        const QamUnselected entries = CollectUnselected();
        // All four entries are checked before the request is built, so one that is too long stops
        // the whole write before anything is sent. The message counts inputs from 1, as the tabs
        // do.
        for (std::size_t i = 0; i < kQamInputs; ++i)
            if (entries[i].size() > kQamMostUnselected)
                throw ConvertError(CatalogFormat(MsgId::FmtQamInputHoldsBackTooMany, static_cast<int>(i + 1)));
        std::vector<u8> request = {0x47, 0x88, 0x17};
        const std::vector<u8> lists = *EncodeQamUnselected(entries);
        request.insert(request.end(), lists.begin(), lists.end());
        std::array<u8, 64> reply{};
        const int n = UdpRequestBuf(GetIp(), GetPort(), request.data(), static_cast<int>(request.size()),
                                    reply.data(), static_cast<int>(reply.size()), kD88ListTimeoutMs);
        // Nothing more goes to a unit that did not take the selection.
        if (n < 3 || !std::equal(reply.begin(), reply.begin() + 3, request.begin()))
            return BlockBinding::SetResult::NoReply;
    } else if (SelectionEdited()) {
        TellNotRead(this);
    }
    return Block().Set();
}

// Polls with the same request as a read but keeps the reply in a local array, so neither the last
// block read nor the operator's unsaved edits change. The lamps, rates and levels are updated only
// by a reply of exactly the full block size; otherwise they keep their last state.
void TfmD88::RefreshStatus()
{
    if (!ContentBuilt())
        return;
    const u8 request[3] = {0x47, 0x88, 0x03};
    std::array<u8, kBlockSize> status{};
    if (UdpRequestData(GetIp(), GetPort(), request, 3, status.data(), static_cast<int>(status.size()),
                       kD88PollTimeoutMs) == static_cast<int>(status.size())) {
        ByteReader in(status);
        for (std::size_t i = 0; i < kQamInputs; ++i) {
            in.seek(64 + 4 * i);
            // The rate counter is big-endian, unlike the tuner records, and counts bytes:
            // 4,750,000 times 8 times 0.000001 shows as about 38 Mbps.
            const double bits = static_cast<double>(in.u32be()) * 8;
            lblRate[i]->setText(FloatToText(bits * 0.000001) + QStringLiteral("Mbps"));
            shaOverflow[i]->setBrushColor(BgrColor(status[52 + i] ? bgr::Red : bgr::Silver));
            shaTsLocked[i]->setBrushColor(BgrColor(status[48 + i] ? bgr::Green : bgr::Silver));
            tuners[i].SetLevels(status[192 + 4 * i], status[193 + 4 * i]);
        }
    }
    CheckVariant();
}

// Spreads four outputs over five slots, with the chosen frequency mode naming the empty one. With
// gap 2, slots 0 and 1 are CH1 and CH2, slot 2 is blank, and slots 3 and 4 are CH3 and CH4. With
// no mode chosen the slots run from CH1 to CH5.
void TfmD88::DrawChannelPlan()
{
    if (!decodeDone_)
        return;
    const int gap = rgFreqSet->itemIndex();
    for (int k = 0; k < 5; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        if (k == gap) {
            lblPos[slot]->clear();
            Image[slot]->setPixmap(Image8->pixmap());
            continue;
        }
        const int output = gap >= 0 && k > gap ? k : k + 1;
        lblPos[slot]->setText(QStringLiteral("CH%1").arg(output));
        // The range test must come first: with no gap, the last slot is output 5, which has no
        // switch, and it is drawn as off.
        const bool on = output <= kQamInputs && chk_output_switch[static_cast<std::size_t>(output - 1)]->isChecked();
        Image[slot]->setPixmap(on ? Image7->pixmap() : Image8->pixmap());
    }
}

// Labels the five slots from the start frequency in steps of the channel width. The start loses
// its decimals, so 474.5 with 8 MHz gives 474M, 482M, 490M, 498M and 506M. Text that isn't a
// number leaves the old labels in place.
void TfmD88::ShowFrequencyLabels()
{
    bool ok = false;
    const double start = edtfrequency->text().trimmed().toDouble(&ok);
    if (!ok)
        return;
    const int width = D88WidthMhz(ItemValue(cbbandwith));
    for (int k = 0; k < 5; ++k)
        lblFreq[static_cast<std::size_t>(k)]->setText(
            QStringLiteral("%1M").arg(static_cast<long long>(start) + static_cast<long long>(k) * width));
}

// Runs for the operator's choice of annex, as AdaptToVariant selects with signals blocked. Outside
// variant 4 the row is hidden and the lists belong to other rules, so nothing is refilled.
void TfmD88::cbItu_t_j_83_Change()
{
    if (versions_.Version() == 4)
        FillAnnexLists(ItemValue(cbItu_t_j_83_));
}

// Under annex B the constellation fixes the symbol rate, so choosing one overwrites whatever was
// typed. For the other annexes and variants the typed rate stays.
void TfmD88::cbConsChange()
{
    if (versions_.Version() != 4 || ItemValue(cbItu_t_j_83_) != kJ83B)
        return;
    const int constellation = ItemValue(cbCons);
    if (constellation == 5)
        edtsymbol_rate->setText(QStringLiteral("5.057"));
    else if (constellation == 6)
        edtsymbol_rate->setText(QStringLiteral("5.361"));
}

TfmDev* CreateD88Frame(QWidget* owner) { return new TfmD88(owner); }

}  // namespace vek
