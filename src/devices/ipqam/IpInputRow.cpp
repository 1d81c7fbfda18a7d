/*
 * Builds one line of the IP input table and moves its data both ways. The constructor creates the
 * cells that the member and the kind ask for and leaves the others null, which later methods test.
 * BindRecord ties the editable cells to a block record; Read and Write go through it and return
 * false until it exists. Status arrives separately through ShowStatus and does not touch the
 * record. The multicast box and the mode decide which edits are open.
 */
#include "devices/ipqam/IpInputRow.h"

#include "devices/ipqam/CardPagePlugs.h"
#include "devices/ipqam/IpqamMembers.h"
#include "frames/BlockBinding.h"
#include "frames/StatusLamps.h"
#include "platform/Colors.h"
#include "platform/Guard.h"
#include "widgets/EditHelpers.h"
#include "widgets/ListFill.h"
#include "widgets/TIPEdit.h"
#include "widgets/TYesNoShape.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

namespace vek {
namespace {

constexpr int kBufferScale = 16384;

constexpr TextValue kJitterModes[] = {{"Enable", 0}, {"Disable", 1}};
constexpr TextValue kPllModes[] = {{"pll", 0}, {"bypass", 1}};

// Two digits with a leading zero: row 3 gives "IN03", row 12 gives "IN12".
QString Suffixed(const char* name, int row) { return QString::fromLatin1(name) + QString::asprintf("%2.2d", row); }

// Hands the widget back, so creating, sizing and placing it fit one assignment.
template <class W>
W* Cell(QHBoxLayout* line, W* widget, int width)
{
    widget->setFixedWidth(width);
    line->addWidget(widget);
    return widget;
}

// The holder takes the column width, not the lamp, so hiding a lamp's column means hiding its
// parent widget.
TYesNoShape* Lamp(QHBoxLayout* line, QWidget* parent, int width)
{
    // Square and slightly inset in its column.
    auto* holder = new QWidget(parent);
    holder->setFixedWidth(width);
    auto* inner = new QHBoxLayout(holder);
    inner->setContentsMargins(4, 2, 4, 2);
    auto* lamp = new TYesNoShape(holder);
    lamp->setFixedSize(16, 16);
    inner->addWidget(lamp);
    inner->addStretch(1);
    line->addWidget(holder);
    return lamp;
}

// The plain form pads to five characters: 1500 kbps gives " 1.50", 12500 gives "12.50".
QString RateText(std::uint32_t kbps, bool d86)
{
    if (d86)
        return QString::fromStdString(FormatScaled(kbps, 3)) + QStringLiteral("Mbps");
    return QString::asprintf("%5.2f", kbps * 0.001);
}

}  // namespace

IpInputRow::IpInputRow(const IpqamMember& member, Kind kind, int row, QWidget* parent)
    : QWidget(parent), member_(member), kind_(kind), row_(row)
{
    using namespace input_columns;
    setObjectName(Suffixed("rowIp", row));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(2);
    const bool d86 = member_.inputs.pllModeItems;
    const bool statusOnly = kind_ == Kind::StatusOnly;

    lblIp = Cell(line, new QLabel(Suffixed("IN", row), this), kTitle);
    lblIp->setObjectName(Suffixed("lblIp", row));
    if (kind_ != Kind::ListStatus) {
        pnlIp = Cell(line, new QWidget(this), kIp);
        pnlIp->setObjectName(Suffixed("pnlIp", row));
        ipEdit = TIPEdit::CreateIn(pnlIp);
        ipEdit->SetFieldRange(0, TIPEdit::FieldRange(224, 239));
        ipEdit->setEnabled(false);
        edtPort = Cell(line, new QLineEdit(this), kPort);
        edtPort->setObjectName(Suffixed("edtPort", row));
        GetPortCheckTarget().Attach(edtPort);
        cbMode = Cell(line, new QComboBox(this), kMode);
        cbMode->setObjectName(Suffixed("cbMode", row));
        FillStrings(cbMode, d86 ? std::span<const TextValue>(kPllModes) : std::span<const TextValue>(kJitterModes),
                    FillSelection::First);
        // The bitrate takes bytes 16 to 19 of the record, so a shorter record has no room for it
        // and both pointers stay null.
        if (member_.inputs.recordSize >= 20) {
            edtInputBitrateset = Cell(line, new QLineEdit(this), kBitrate);
            edtInputBitrateset->setObjectName(Suffixed("edtInputBitrateset", row));
            lblInputBitrateset = Cell(line, new QLabel(QStringLiteral("Mbps"), this), kUnit);
            lblInputBitrateset->setObjectName(Suffixed("lblInputBitrateset", row));
        }
        chkMulticast = Cell(line, new QCheckBox(this), kMulticast);
        chkMulticast->setObjectName(Suffixed("chkMulticast", row));
        // toggled also fires when a read changes the box, not just on a user's click.
        connect(chkMulticast, &QCheckBox::toggled, this, [this] { chk_multicast_enasClick(); });
        // Connected after the list was filled, so the fill does not run the rule.
        if (!d86)
            ConnectGuarded(cbMode, &QComboBox::currentIndexChanged, this, &IpInputRow::ApplyJitterMode);
    }
    shpIpLock = Lamp(line, this, kLamp);
    shpTsLock = Lamp(line, this, kLamp);
    shpOverflow = Lamp(line, this, kOverflow);
    pbBuffer = Cell(line, new QProgressBar(this), kGauge);
    pbBuffer->setRange(0, kBufferScale);
    pbBuffer->setValue(0);
    pbBuffer->setTextVisible(false);
    const QString zero = d86 ? QStringLiteral("0Mbps") : QStringLiteral("0");
    lblTotal = Cell(line, new QLabel(zero, this), kRate);
    lblValid = Cell(line, new QLabel(zero, this), kRate);
    if (member_.inputs.jitterColumn)
        lblJitter = Cell(line, new QLabel(QStringLiteral("0"), this), kJitter);
    line->addStretch(1);

    if (statusOnly) {
        // Only the TS lamp and the two rates are shown.
        for (QWidget* w : std::initializer_list<QWidget*>{lblIp, pnlIp, edtPort, cbMode, edtInputBitrateset,
                                                          lblInputBitrateset, chkMulticast, pbBuffer, lblJitter})
            if (w)
                w->hide();
        shpIpLock->parentWidget()->hide();
        shpOverflow->parentWidget()->hide();
    }
}

IpInputRow::~IpInputRow() = default;

// Rows of kind ListStatus have no address edit and so get no record. Type code and card go into
// the commands here; the contexts passed to Read and Write later supply the timeout alone.
void IpInputRow::BindRecord(const CardContext& context)
{
    TfmDev* frame = context.OwnerFrame();
    if (!frame || !ipEdit)
        return;
    const auto type = static_cast<std::uint8_t>(context.TypeCode());
    const auto card = static_cast<std::uint8_t>(context.card);
    const auto row = static_cast<std::uint8_t>(row_);
    // With type 0x90, card 1 and row 2 the read request is 47 90 03 01 02 and the write header 47
    // 90 04 01 02.
    record_ = std::make_unique<BlockBinding>(
        *frame, BlockExchange{.getRequest = {0x47, type, 0x03, card, row},
                              .setHeader = {0x47, type, 0x04, card, row},
                              .blockSize = static_cast<std::size_t>(member_.inputs.recordSize),
                              .order = ByteOrder::BigEndian,
                              .getPort = BlockExchange::Port::Frame,
                              .setPort = BlockExchange::Port::Frame});
    // Four bytes per field without gaps: port at 0, address at 4, multicast flag at 8, mode at 12.
    std::vector<BoundField> fields = {
        Integer(0, 4, edtPort),
        Ipv4(4, ipEdit),
        ExactFlag(8, chkMulticast, 4),
        ListValue(12, cbMode, 4).NoneWrites(-1),
    };
    if (edtInputBitrateset)
        fields.push_back(Scaled(16, 4, edtInputBitrateset, 3));
    record_->SetFields(std::move(fields));
    // After the record's own blanking, whose mode change may have run the rule.
    layoutView_ = frame->Views().Add([this] { ShowNoRecordLayout(); });
}

bool IpInputRow::Read(const CardContext& context)
{
    if (!record_)
        return false;
    record_->Exchange().getTimeoutMs = context.Timeout(kInputRowTimeoutMs);
    if (!record_->Get())
        return false;
    // toggled stays silent when the box already had the value read, yet ShowNoRecordLayout may
    // have closed the address edit meanwhile, so the rule is run outright.
    chk_multicast_enasClick();
    if (member_.inputs.reapplyModeOnRead)
        ApplyJitterMode();
    return true;
}

bool IpInputRow::Write(const CardContext& context)
{
    if (!record_)
        return false;
    record_->Exchange().setTimeoutMs = context.Timeout(kInputRowTimeoutMs);
    return record_->Set() == BlockBinding::SetResult::Sent;
}

void IpInputRow::chk_multicast_enasClick()
{
    if (ipEdit)
        ipEdit->setEnabled(chkMulticast->isChecked());
}

// Value 1 is "Disable" in the anti-jitter list and opens the bitrate edit; with "Enable" the edit
// and its unit are greyed. Rows without a bitrate cell return at once.
void IpInputRow::ApplyJitterMode()
{
    if (!edtInputBitrateset)
        return;
    const bool manual = ItemValue(cbMode) == 1;
    edtInputBitrateset->setEnabled(manual);
    lblInputBitrateset->setEnabled(manual);
}

// Same state as after construction: address closed, bitrate open. It ignores what the box and mode
// show, so the next Read has to run the rules again.
void IpInputRow::ShowNoRecordLayout()
{
    if (ipEdit)
        ipEdit->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{edtInputBitrateset, lblInputBitrateset})
        if (w)
            w->setEnabled(true);
}

void IpInputRow::ShowStatus(const IpInputStatus& status)
{
    const bool d86 = member_.inputs.pllModeItems;
    SetLampColor(shpIpLock, status.ipLock != 0, bgr::Green, bgr::Silver);
    SetLampColor(shpTsLock, status.tsLock != 0, bgr::Green, bgr::Silver);
    SetLampColor(shpOverflow, status.overflow != 0, bgr::Red, bgr::Silver);
    // A level of 20000 shows as a full bar, 16384; QProgressBar ignores values outside its range
    // and would keep the old level. The minimum is taken before the cast, so a huge level cannot
    // turn negative.
    pbBuffer->setValue(static_cast<int>(std::min<std::uint32_t>(status.bufferLevel, kBufferScale)));
    lblTotal->setText(RateText(status.totalRateKbps, d86));
    lblValid->setText(RateText(status.validRateKbps, d86));
    if (lblJitter)
        lblJitter->setText(QString::asprintf("%6.3f", status.jitterUs * 0.001) + QStringLiteral("ms"));
}

// reset() leaves the bar without a value, unlike level 0, and the labels go empty rather than to
// the zero they are built with.
void IpInputRow::ShowNoStatus()
{
    for (TYesNoShape* lamp : {shpIpLock, shpTsLock, shpOverflow})
        lamp->setBrushColor(BgrColor(LampColours{}.unknown));
    pbBuffer->reset();
    for (QLabel* label : {lblTotal, lblValid, lblJitter})
        if (label)
            label->clear();
}

}  // namespace vek
