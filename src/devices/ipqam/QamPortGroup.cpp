/*
 * Builds and runs the page of one RF port, choosing its controls by the member's port group kind.
 * The constructor makes the widgets; SetWiring must come next, then InitPortGroup, which fills the
 * lists and binds the controls to the port's block. From then on Get and Set move the block
 * between unit and controls. On members with annexes the mode word from the unit's identity
 * decides whether the roll-off or the annex selector shows. The roll-off combo stays the bound
 * control in both modes: Get derives the lists from its code, and Set puts the annex's code into
 * it before writing.
 */
#include "devices/ipqam/QamPortGroup.h"

#include "core/DeviceIdentity.h"
#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "devices/ipqam/IpqamMembers.h"
#include "devices/ipqam/QamPortBlock.h"
#include "frames/BlockBinding.h"
#include "frames/TfmDev.h"
#include "platform/Colors.h"
#include "platform/Convert.h"
#include "platform/Guard.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TYesNoShape.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vek {
namespace {

QString Text(const char* s) { return QString::fromUtf8(s); }

QLabel* Caption(QWidget* parent, const char* name, const char* text)
{
    auto* label = NewNamed<QLabel>(parent, name);
    label->setText(Text(text));
    return label;
}

// Selects the item with the code (the first when none has it), no handler runs.
void SelectCode(QComboBox* combo, int code)
{
    ValueItems(combo).selectQuietly(IndexOfValue(combo, code));
}

// Numbered("lblCh", 2, "Title") gives lblCh2Title; the per-channel widgets get their object names
// this way.
QString Numbered(const char* prefix, int n, const char* suffix = "")
{
    return QStringLiteral("%1%2%3").arg(Text(prefix)).arg(n).arg(Text(suffix));
}

}  // namespace

QamPortGroup::QamPortGroup(const IpqamMember& member, QWidget* parent) : QWidget(parent), member_(member)
{
    BuildControls();
}

// Defined here because the header only forward-declares BlockBinding, and the unique_ptr needs the
// complete type to delete it.
QamPortGroup::~QamPortGroup() = default;

bool QamPortGroup::IsG3() const
{
    return member_.portGroup.kind == PortGroupKind::G3EditsAnnex ||
           member_.portGroup.kind == PortGroupKind::G3EditsNoAnnex;
}

bool QamPortGroup::HasAnnex() const { return member_.portGroup.kind == PortGroupKind::G3EditsAnnex; }

// A true result also guarantees that cbItu_t_j_83_ exists, because BuildControls makes it under
// the same HasAnnex test.
bool QamPortGroup::InAnnexMode() const { return HasAnnex() && modeWord_ == member_.portGroup.annexModeValue; }

void QamPortGroup::BuildControls()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);

    auto* top = new QHBoxLayout;
    column->addLayout(top);
    lblsrrc = Caption(this, "lblsrrc", "Roll off");
    cbsrrc = NewNamed<QComboBox>(this, "cbsrrc");
    top->addWidget(lblsrrc);
    top->addWidget(cbsrrc);
    if (HasAnnex()) {
        // In the roll-off selector's place; only one of the two is shown.
        lblItu_t_j_83_ = Caption(this, "lblItu_t_j_83_", "ITU-T J.83");
        cbItu_t_j_83_ = NewNamed<QComboBox>(this, "cbItu_t_j_83_");
        top->addWidget(lblItu_t_j_83_);
        top->addWidget(cbItu_t_j_83_);
    }
    lblCons = NewNamed<QLabel>(this, "lblCons");
    cbCons = NewNamed<QComboBox>(this, "cbCons");
    lblsymbol_rate = NewNamed<QLabel>(this, "lblsymbol_rate");
    edtsymbol_rate = NewNamed<QLineEdit>(this, "edtsymbol_rate");
    lblbandwith = NewNamed<QLabel>(this, "lblbandwith");
    cbbandwith = NewNamed<QComboBox>(this, "cbbandwith");
    lblfrequency = NewNamed<QLabel>(this, "lblfrequency");
    edtfrequency = NewNamed<QLineEdit>(this, "edtfrequency");
    for (QWidget* w : std::initializer_list<QWidget*>{lblCons, cbCons, lblsymbol_rate, edtsymbol_rate, lblbandwith,
                                                      cbbandwith, lblfrequency, edtfrequency})
        top->addWidget(w);
    top->addStretch(1);

    PnlInStatus = NewNamed<QWidget>(this, "PnlInStatus");
    column->addWidget(PnlInStatus);
    auto* grid = new QGridLayout(PnlInStatus);
    grid->setContentsMargins(0, 0, 0, 0);
    // Grid column 0 is kept for the row titles, so channel 1 stands in column 1. InitPortGroup
    // places the status cells in the same columns.
    for (int c = 0; c < 4; ++c) {
        const auto i = static_cast<std::size_t>(c);
        auto* head = new QHBoxLayout;
        lblChTitle[i] = Named(new QLabel(Numbered("Ch", c + 1), PnlInStatus),
                              Numbered("lblCh", c + 1, "Title").toLatin1().constData());
        chk_output_switch[i] = Named(new QCheckBox(PnlInStatus),
                                     Numbered("chk_output_switch_", c + 1).toLatin1().constData());
        head->addWidget(lblChTitle[i]);
        head->addWidget(chk_output_switch[i]);
        head->addStretch(1);
        grid->addLayout(head, 0, c + 1);
    }

    // G3 fills edtout_gain and the other kinds fill cbout_gain. The array not used stays null, so
    // code that touches the gains has to make the same choice.
    const bool g3 = IsG3();
    lblGainTitle = Caption(PnlInStatus, "lblOut_gain", g3 ? "Out gain (-2db ~ +2db)" : "Out gain(dB)");
    grid->addWidget(lblGainTitle, 1, 0);
    for (int c = 0; c < 4; ++c) {
        const auto i = static_cast<std::size_t>(c);
        if (g3) {
            edtout_gain[i] = Named(new QLineEdit(PnlInStatus), Numbered("edtout_gain", c + 1).toLatin1().constData());
            grid->addWidget(edtout_gain[i], 1, c + 1);
            // The older combo boxes stay on the page, hidden and unread.
            auto* old = Named(new QComboBox(PnlInStatus), Numbered("cbout_gain", c + 1, "_del").toLatin1().constData());
            old->hide();
        } else {
            cbout_gain[i] = Named(new QComboBox(PnlInStatus), Numbered("cbout_gain", c + 1).toLatin1().constData());
            grid->addWidget(cbout_gain[i], 1, c + 1);
        }
    }
    if (g3) {
        lblAllGainTitle = Caption(PnlInStatus, "lblAllGain", "(-16.0db ~ +6.0db)");
        edtAllGain = NewNamed<QLineEdit>(PnlInStatus, "edtAllGain");
        NewNamed<QComboBox>(PnlInStatus, "cbAllGain_del")->hide();
        grid->addWidget(lblAllGainTitle, 2, 0);
        grid->addWidget(edtAllGain, 2, 1);
    } else if (member_.portGroup.kind == PortGroupKind::G2CombosTotal) {
        // A G1 member reaches neither branch: both total gain pointers stay null and BindBlock
        // adds no total gain field.
        lblAllGainTitle = Caption(PnlInStatus, "lblAllGain", "Total gain(dB)");
        cbAllGain = NewNamed<QComboBox>(PnlInStatus, "cbAllGain");
        grid->addWidget(lblAllGainTitle, 2, 0);
        grid->addWidget(cbAllGain, 2, 1);
    }
    lblFrequencyTitle = Caption(PnlInStatus, "lblFrequencyTitle", "Frequency");
    lblOverflow = Caption(PnlInStatus, "lblOverflow", "Overflow");
    lblValid_stream_rate = Caption(PnlInStatus, "lblValid_stream_rate", "Effective bit rate");
    grid->addWidget(lblFrequencyTitle, 3, 0);
    grid->addWidget(lblOverflow, 4, 0);
    grid->addWidget(lblValid_stream_rate, 5, 0);

    if (cbItu_t_j_83_)
        ConnectGuarded(cbItu_t_j_83_, &QComboBox::currentIndexChanged, this, &QamPortGroup::cbItu_t_j_83_Change);
    // Connected last, when the controls the handlers touch exist: cbConsChange reads the annex
    // selector and writes edtsymbol_rate.
    ConnectGuarded(cbCons, &QComboBox::currentIndexChanged, this, &QamPortGroup::cbConsChange);
}

// Must run before InitPortGroup, because BindBlock builds its request headers from the context and
// group stored here. A later call alone does not change the headers of a block already bound.
void QamPortGroup::SetWiring(const CardContext& context, int group)
{
    context_ = context;
    group_ = group;
    // The channels' status is the last unit's until the new one reports.
    TfmDev* frame = context.OwnerFrame();
    statusView_ = frame ? frame->Views().Add([this] { ShowNoChannelStatus(); }) : UnitView();
}

// Meant for one call per group, since each call creates another set of status cells in the grid.
void QamPortGroup::InitPortGroup()
{
    FillStrings(cbCons, kPlainConstellations, FillSelection::First);
    lblCons->setText(QStringLiteral("Constellation"));
    lblsymbol_rate->setText(QString::fromStdString(Msg(MsgId::SymbolRate)));
    lblfrequency->setText(QStringLiteral("Start Freq"));
    lblbandwith->setText(QStringLiteral("Bandwith"));
    FillStrings(cbbandwith, kBandwidths, FillSelection::First);
    FillStrings(cbsrrc, kRollOffs, FillSelection::First);
    if (cbItu_t_j_83_) {
        FillStrings(cbItu_t_j_83_, kAnnexItems, FillSelection::First);
        // The roll-off selector is the one shown until ApplyAnnexLists finds the group in annex
        // mode.
        cbItu_t_j_83_->hide();
        lblItu_t_j_83_->hide();
    }
    if (!IsG3()) {
        const std::vector<ValueText> gains = ComboGainItems();
        for (QComboBox* combo : cbout_gain)
            FillCombo(combo, gains);
        if (cbAllGain)
            FillCombo(cbAllGain, gains);
    }
    if (member_.portGroup.kind == PortGroupKind::G1Combos)
        lblsrrc->setText(QString::fromStdString(Msg(MsgId::RollOffFactor)));

    // The cast relies on BuildControls having given PnlInStatus a QGridLayout. Rows 3 to 5 are the
    // ones whose titles were placed there.
    auto* grid = static_cast<QGridLayout*>(PnlInStatus->layout());
    for (int c = 0; c < 4; ++c) {
        const auto i = static_cast<std::size_t>(c);
        frequencyCell[i] = Named(new QLabel(PnlInStatus), Numbered("lblFrequency", c + 1).toLatin1().constData());
        rateCell[i] = Named(new QLabel(PnlInStatus), Numbered("lblValid_rate", c + 1).toLatin1().constData());
        overflowLamp[i] = Named(new TYesNoShape(PnlInStatus), Numbered("shpOverflow", c + 1).toLatin1().constData());
        const int side = lblOverflow->sizeHint().height();
        overflowLamp[i]->setFixedSize(side, side);
        grid->addWidget(frequencyCell[i], 3, c + 1);
        grid->addWidget(overflowLamp[i], 4, c + 1);
        grid->addWidget(rateCell[i], 5, c + 1);
    }
    ShowNoChannelStatus();
    // The tables have to be filled before BindBlock, which hands them to the Snapped fields of the
    // gain edits.
    if (IsG3()) {
        channelGains_ = ChannelGainTable();
        totalGains_ = TotalGainTable();
    }
    BindBlock();
}

// The block table, row for row as the unit lays it out.
void QamPortGroup::BindBlock()
{
    // Without an owner frame block_ stays null, and btnGetClick and btnSetClick then return
    // without sending anything.
    TfmDev* frame = context_.OwnerFrame();
    if (!frame)
        return;
    const auto type = static_cast<std::uint8_t>(context_.TypeCode());
    const auto card = static_cast<std::uint8_t>(context_.card);
    const auto group = static_cast<std::uint8_t>(group_);
    block_ = std::make_unique<BlockBinding>(
        *frame, BlockExchange{.getRequest = {0x47, type, kReadPortCommand, card, group},
                              .setHeader = {0x47, type, kWritePortCommand, card, group},
                              .blockSize = static_cast<std::size_t>(member_.portGroup.blockSize),
                              .order = ByteOrder::BigEndian,
                              .getPort = BlockExchange::Port::Frame,
                              .setPort = BlockExchange::Port::Frame});
    using namespace qam_port;
    // The scale of 3 decimals puts the edits in thousands of the block's units: 6875 ksymbol/s
    // stands for 6.875, and a frequency in kHz is edited in MHz.
    std::vector<BoundField> fields = {
        ListValue(kConstellation, cbCons, 4),
        Scaled(kSymbolRate, 4, edtsymbol_rate, 3),
        Scaled(kFrequency, 4, edtfrequency, 3),
        ListValue(kBandwidth, cbbandwith, 4).NoneWrites(-1),
        ListValue(kRollOff, cbsrrc, 4).NoneWrites(-1),
    };
    for (std::size_t c = 0; c < kChannels; ++c) {
        // Switches and gains are two runs of four words. Channel 3 (c = 2) has its switch at 20 +
        // 8 = 28 and its gain at 36 + 8 = 44.
        fields.push_back(ExactFlag(kSwitches + 4 * c, chk_output_switch[c], 4));
        if (IsG3())
            fields.push_back(Snapped(kGains + 4 * c, 4, edtout_gain[c], channelGains_));
        else
            fields.push_back(ListValue(kGains + 4 * c, cbout_gain[c], 4).NoneWrites(-1));
    }
    // The total gain word takes bytes 52 to 55, so the member's blockSize must reach 56 wherever a
    // total gain control exists.
    if (IsG3())
        fields.push_back(Snapped(kTotalGain, 4, edtAllGain, totalGains_));
    else if (cbAllGain)
        fields.push_back(ListValue(kTotalGain, cbAllGain, 4).NoneWrites(-1));
    block_->SetFields(std::move(fields));
}

bool QamPortGroup::btnGetClick()
{
    if (!block_)
        return false;
    block_->Exchange().getTimeoutMs = context_.Timeout(kPortTimeoutMs);
    if (!block_->Get())
        return false;
    if (HasAnnex()) {
        // The lists follow the roll-off code; the block is shown again into them.
        ApplyAnnexLists();
        // Get has already put the roll-off code into cbsrrc, which ApplyAnnexLists switches on in
        // annex mode. With code 3 the constellations become 64QAM (5) and 256QAM (6), and only
        // then can a constellation word of 5 find its item. Showing the block again also puts the
        // symbol rate read in place of the annex's preset.
        block_->ShowLastRead();
        SelectAnnexOfRollOff();
    }
    return true;
}

// Selects the annex quietly. If cbItu_t_j_83_Change ran here, it would refill the constellation
// and bandwidth lists and lose the values just shown.
void QamPortGroup::SelectAnnexOfRollOff()
{
    const std::span<std::uint8_t> block = block_->LastRead();
    const std::optional<std::int64_t> code = ReadField(
        block, FieldLayout{.offset = qam_port::kRollOff, .width = 4, .order = ByteOrder::BigEndian});
    // The range is tested at 64 bits, before the cast to int, so a large word cannot wrap into a
    // valid code. Codes above 3 leave the selector as it was.
    if (!code || *code > 3)
        return;
    if (const std::optional<J83Annex> annex = AnnexOfRollOff(static_cast<int>(*code)))
        SelectCode(cbItu_t_j_83_, static_cast<int>(*annex));
}

void QamPortGroup::btnSetClick()
{
    if (!block_)
        return;
    // In annex mode cbsrrc is hidden but still supplies the roll-off word, so the annex has to be
    // turned into its code before Set. J.83 B with 256QAM (6) selects code 0, with 64QAM (5) code
    // 3. When no code fits, cbsrrc keeps its item.
    if (InAnnexMode() && cbItu_t_j_83_->currentIndex() >= 0) {
        const auto annex = static_cast<J83Annex>(ItemValue(cbItu_t_j_83_));
        if (const std::optional<int> rollOff = RollOffOfAnnex(annex, ItemValue(cbCons)))
            SelectCode(cbsrrc, *rollOff);
    }
    block_->Exchange().setTimeoutMs = context_.Timeout(kPortTimeoutMs);
    // Without a reading of this unit nothing was sent, so nothing is read back.
    if (block_->Set() == BlockBinding::SetResult::NotRead)
        return;
    if (member_.portGroup.getAfterSet)
        btnGetClick();
}

void QamPortGroup::CheckAnnexMode()
{
    if (!member_.portGroup.annexProbe)
        return;
    // The identity's version word. A query left unanswered tells no mode:
    // the group keeps the one it has.
    std::array<u8, 64> buf{0x47, 0x0F};
    // One buffer serves both ways: its first two bytes go out as the query, and up to 64 bytes of
    // reply come back into it.
    const int n = UdpRequest(context_.GetDeviceIp(), context_.GetDevicePort(), buf.data(), static_cast<int>(buf.size()),
                             2, context_.Timeout(IdentityTimeoutMs()));
    const std::optional<DeviceIdentity> identity = DecodeIdentityReply(Received(buf.data(), n));
    if (!identity)
        return;
    ApplyIdentityVersion(identity->version);
}

void QamPortGroup::ApplyIdentityVersion(std::uint16_t version)
{
    if (!member_.portGroup.annexProbe)
        return;
    auto word = version;
    // Swaps the two bytes: 0x0100 becomes 0x0001, the word for the plain lists. The cast drops
    // what the left shift pushes above 16 bits.
    if (member_.portGroup.modeWordOrder == WordOrder::Big)
        word = static_cast<std::uint16_t>(word << 8 | word >> 8);
    // An unchanged word must not refill the lists, or each poll would reset what the user has
    // selected on the page.
    if (word == modeWord_)
        return;
    // Stored before the lists are applied, because ApplyAnnexLists and InAnnexMode read it.
    modeWord_ = word;
    ApplyAnnexLists();
    // The refilled lists stand at their first items and the symbol rate at
    // the annex's: this unit's port as last read goes back in their place,
    // or "unknown" without one, so Set never sends a preset for its value.
    if (block_ && (modeWord_ == 1 || InAnnexMode()))
        block_->ShowAgain({cbCons, cbbandwith, edtsymbol_rate});
}

// Runs after a change of mode and after each good Get. Mode word 1 brings the plain lists and the
// roll-off selector, the member's annex value brings the annex selector with lists that follow the
// roll-off code, and another word leaves the page as it is.
void QamPortGroup::ApplyAnnexLists()
{
    if (!HasAnnex())
        return;
    if (modeWord_ == 1) {
        FillStrings(cbCons, kPlainConstellations, FillSelection::First);
        FillStrings(cbbandwith, kBandwidths, FillSelection::First);
        cbItu_t_j_83_->hide();
        lblItu_t_j_83_->hide();
        cbsrrc->show();
        lblsrrc->show();
        return;
    }
    if (!InAnnexMode())
        return;
    cbItu_t_j_83_->show();
    lblItu_t_j_83_->show();
    cbsrrc->hide();
    lblsrrc->hide();
    // The cases match AnnexOfRollOff: 0 and 3 are annex B, 1 is C and 2 is A.
    switch (ItemValue(cbsrrc)) {
    case 0:
        FillStrings(cbCons, kAnnexBConstellations, FillSelection::First);
        FillStrings(cbbandwith, kBandwidth6, FillSelection::First);
        // Set after the fill, which stands at 64QAM, the first item. Code 0 is annex B at 256QAM,
        // so the rate is 5361 / 1000 = 5.361.
        edtsymbol_rate->setText(FloatToText(kAnnexBSymbolRate256 / 1000.0));
        break;
    case 1:
        FillStrings(cbCons, kAnnexCConstellations, FillSelection::First);
        FillStrings(cbbandwith, kBandwidth6, FillSelection::First);
        break;
    case 2:
        FillStrings(cbCons, kPlainConstellations, FillSelection::First);
        FillStrings(cbbandwith, kBandwidth8, FillSelection::First);
        break;
    case 3:
        FillStrings(cbCons, kAnnexBConstellations, FillSelection::First);
        FillStrings(cbbandwith, kBandwidth6, FillSelection::First);
        edtsymbol_rate->setText(FloatToText(kAnnexBSymbolRate64 / 1000.0));
        break;
    default: break;
    }
}

// Offers the constellations and bandwidth of the annex picked. The roll-off code is not touched
// here; btnSetClick derives it from the annex and constellation when the port is written.
void QamPortGroup::cbItu_t_j_83_Change()
{
    // A combo box without a current item has index -1, and there is then no annex to list for.
    if (cbItu_t_j_83_->currentIndex() < 0)
        return;
    switch (static_cast<J83Annex>(ItemValue(cbItu_t_j_83_))) {
    case J83Annex::A:
        FillStrings(cbCons, kPlainConstellations, FillSelection::First);
        FillStrings(cbbandwith, kBandwidth8, FillSelection::First);
        break;
    case J83Annex::C:
        FillStrings(cbCons, kAnnexCConstellations, FillSelection::First);
        FillStrings(cbbandwith, kBandwidth6, FillSelection::First);
        break;
    case J83Annex::B:
        FillStrings(cbCons, kAnnexBConstellations, FillSelection::First);
        FillStrings(cbbandwith, kBandwidth6, FillSelection::First);
        break;
    }
}

// Annex B ties the symbol rate to the constellation: code 5 sets 5.057 and code 6 sets 5.361.
// InAnnexMode is tested first, because members without annexes have no cbItu_t_j_83_ to read.
void QamPortGroup::cbConsChange()
{
    if (!InAnnexMode() || ItemValue(cbItu_t_j_83_) != static_cast<int>(J83Annex::B))
        return;
    const int code = ItemValue(cbCons);
    if (code == 5)
        edtsymbol_rate->setText(FloatToText(kAnnexBSymbolRate64 / 1000.0));
    else if (code == 6)
        edtsymbol_rate->setText(FloatToText(kAnnexBSymbolRate256 / 1000.0));
}

void QamPortGroup::ShowNoChannelStatus()
{
    for (std::size_t i = 0; i < frequencyCell.size(); ++i) {
        // The view set up in SetWiring can exist before InitPortGroup has made the cells, so a
        // missing cell ends the loop.
        if (!frequencyCell[i])
            return;
        frequencyCell[i]->setText(QStringLiteral("0"));
        // White tells "no report" apart from the silver that ShowChannelStatus uses for "no
        // overflow".
        overflowLamp[i]->setBrushColor(Qt::white);
        rateCell[i]->setText(QStringLiteral("0"));
    }
}

void QamPortGroup::ShowChannelStatus(int channel, const QamChannelStatus& status)
{
    // InitPortGroup makes the cells of the four channels together, so the first one stands for the
    // rest.
    if (channel < 1 || channel > 4 || !frequencyCell[0])
        return;
    const auto i = static_cast<std::size_t>(channel - 1);
    // Three decimals turn kHz into MHz, and below kbps into Mbps.
    frequencyCell[i]->setText(QString::fromStdString(FormatScaled(status.frequencyKhz, 3)) + QStringLiteral("MHz"));
    SetLampColor(overflowLamp[i], status.overflow != 0, bgr::Red, bgr::Silver);
    rateCell[i]->setText(QString::fromStdString(FormatScaled(status.effectiveRateKbps, 3)) + QStringLiteral("Mbps"));
}

}  // namespace vek
