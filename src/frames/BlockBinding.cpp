#include "frames/BlockBinding.h"

#include "core/BlockReply.h"
#include "core/ByteCursor.h"
#include "core/DeviceLink.h"
#include "core/HexText.h"
#include "core/Transfers.h"
#include "frames/SideValues.h"
#include "platform/Convert.h"
#include "widgets/ListFill.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TIPEdit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace vek {

namespace {

// Spare room behind the block, so a longer reply is still taken whole.
constexpr std::size_t kReplySlack = 1000;

BoundField Row(std::size_t offset, std::size_t width, FieldCodec codec, QWidget* control)
{
    BoundField f;
    f.at.offset = offset;
    f.at.width = width;
    f.codec = codec;
    f.control = control;
    return f;
}

bool IsNumberCodec(FieldCodec codec)
{
    return codec != FieldCodec::Keep && codec != FieldCodec::Constant && codec != FieldCodec::Text &&
           codec != FieldCodec::HexBytes && codec != FieldCodec::Coded;
}

bool NeedsControl(FieldCodec codec)
{
    return codec != FieldCodec::Keep && codec != FieldCodec::Constant && codec != FieldCodec::Coded;
}

std::string Describe(const BoundField& f)
{
    return "field at offset " + std::to_string(f.at.offset) + " (" + std::to_string(f.at.width) + " bytes)";
}

bool SpansMeet(const FieldLayout& x, const FieldLayout& y)
{
    return x.offset < y.offset + y.width && y.offset < x.offset + x.width;
}

bool Overlap(const BoundField& a, const BoundField& b)
{
    // The second field of a pair shares no bits with anything.
    if (a.highAt && (SpansMeet(*a.highAt, b.at) || (b.highAt && SpansMeet(*a.highAt, *b.highAt))))
        return true;
    if (b.highAt && SpansMeet(a.at, *b.highAt))
        return true;
    const std::size_t aEnd = a.at.offset + a.at.width;
    const std::size_t bEnd = b.at.offset + b.at.width;
    if (aEnd <= b.at.offset || bEnd <= a.at.offset)
        return false;
    // Bit fields of one word may share its bytes.
    const bool sameWord = a.at.offset == b.at.offset && a.at.width == b.at.width && a.order == b.order;
    return !(sameWord && a.at.mask && b.at.mask && (a.at.mask & b.at.mask) == 0);
}

QComboBox* Combo(QWidget* w) { return qobject_cast<QComboBox*>(w); }
RadioGroup* Radios(QWidget* w) { return qobject_cast<RadioGroup*>(w); }
QAbstractButton* Box(QWidget* w) { return qobject_cast<QAbstractButton*>(w); }
QLineEdit* Edit(QWidget* w) { return qobject_cast<QLineEdit*>(w); }
TExtrScrollBar* ScrollBar(QWidget* w) { return qobject_cast<TExtrScrollBar*>(w); }

bool ControlFits(const BoundField& f)
{
    switch (f.codec) {
    case FieldCodec::ListValue:
    case FieldCodec::ListIndex: return Combo(f.control) || Radios(f.control);
    case FieldCodec::Flag:
    case FieldCodec::InvertedFlag:
    case FieldCodec::ExactFlag:
    case FieldCodec::TwoValueFlag: return Box(f.control) != nullptr;
    case FieldCodec::ListPair: return Combo(f.control) || Radios(f.control);
    case FieldCodec::SignMagnitude: return Edit(f.control) || ScrollBar(f.control);
    case FieldCodec::HexBytes: return Edit(f.control) != nullptr;
    case FieldCodec::ExclusiveBoxes:
        return !f.boxes.empty() && std::ranges::all_of(f.boxes, [](const BoxChoice& c) { return c.box != nullptr; });
    case FieldCodec::Coded: return f.showBytes && (f.buildBytes || f.showOnly);
    case FieldCodec::Bar: return ScrollBar(f.control) != nullptr;
    case FieldCodec::Ipv4: return Edit(f.control) || qobject_cast<TIPEdit*>(f.control);
    case FieldCodec::Integer:
    case FieldCodec::Scaled:
    case FieldCodec::HexNumber:
    case FieldCodec::Text:
    case FieldCodec::Snapped: return Edit(f.control) != nullptr;
    case FieldCodec::Keep:
    case FieldCodec::Constant: return true;
    }
    return false;
}

[[noreturn]] void ThrowOutOfRange(const QString& text)
{
    throw ConvertError(QStringLiteral("'%1' is out of range").arg(text));
}

QString HexText(std::int64_t value, std::size_t width, bool pad)
{
    const int digits = pad ? static_cast<int>(2 * width) : 0;
    return QStringLiteral("%1").arg(static_cast<qulonglong>(value), digits, 16, QChar('0')).toUpper();
}

// A hue byte: 0..128 stand for themselves, 0x81..0xFF for -1..-127.
std::int64_t DecodeSignMagnitudeByte(std::int64_t byte) { return byte <= 0x80 ? byte : 128 - byte; }
// -128 has no magnitude of its own and goes out as 0.
std::int64_t EncodeSignMagnitudeByte(std::int64_t value)
{
    if (value >= 0)
        return value;
    return value == -128 ? 0 : 128 - value;
}

// value / 10^decimals with every decimal shown: (310, 1) "31.0", (-5, 2) "-0.05".
QString FixedScaledText(std::int64_t value, int decimals)
{
    if (decimals <= 0)
        return QString::number(value);
    const auto bits = static_cast<std::uint64_t>(value);
    const std::uint64_t magnitude = value < 0 ? 0 - bits : bits;
    const qsizetype places = decimals;
    QString text = QString::number(magnitude).rightJustified(places + 1, QLatin1Char('0'));
    text.insert(text.size() - places, QLatin1Char('.'));
    return value < 0 ? QLatin1Char('-') + text : text;
}

// The text is a key the edit masks: the message never repeats it.
void ParseHexBytesInto(const QString& typed, std::span<std::uint8_t> out)
{
    const QByteArray digits = typed.trimmed().toLatin1();
    const std::optional<std::vector<std::uint8_t>> bytes =
        static_cast<std::size_t>(digits.size()) == 2 * out.size()
            ? HexToBytes(std::string_view(digits.constData(), static_cast<std::size_t>(digits.size())))
            : std::nullopt;
    if (!bytes || bytes->size() != out.size())
        throw ConvertError(QStringLiteral("Exactly %1 hexadecimal digits are needed").arg(2 * out.size()));
    std::ranges::copy(*bytes, out.begin());
}

std::optional<int> SelectedListValue(QWidget* list)
{
    if (QComboBox* combo = Combo(list))
        return combo->currentIndex() >= 0 ? std::optional<int>(ItemValue(combo)) : std::nullopt;
    const int index = Radios(list)->itemIndex();
    return index >= 0 ? std::optional<int>(Radios(list)->itemValue(index)) : std::nullopt;
}

void SelectListValue(QWidget* list, int value)
{
    if (QComboBox* combo = Combo(list))
        combo->setCurrentIndex(IndexOfValue(combo, value));
    else
        Radios(list)->setItemIndex(IndexOfValue(Radios(list), value));
}

// A box that showed a value none of its values stands for keeps the field as
// read until the operator changes it.
constexpr char kRowShownUnknown[] = "vekRowShownUnknown";
constexpr char kRowUnknownWatched[] = "vekRowUnknownWatched";
constexpr char kRowExclusiveWired[] = "vekRowExclusiveWired";
constexpr char kRowValueWatched[] = "vekRowValueWatched";

void MarkShownUnknown(QWidget* owner, bool unknown) { owner->setProperty(kRowShownUnknown, unknown); }
bool StillShownUnknown(const QWidget* owner) { return owner->property(kRowShownUnknown).toBool(); }

void WatchOperatorChange(QAbstractButton* box, QWidget* owner)
{
    if (box->property(kRowUnknownWatched).toBool())
        return;
    box->setProperty(kRowUnknownWatched, true);
    QObject::connect(box, &QAbstractButton::toggled, owner, [owner] { MarkShownUnknown(owner, false); });
}

// Checking one box of the row clears the others, their handlers held off.
void WireExclusiveRow(const std::vector<BoxChoice>& row)
{
    for (const BoxChoice& choice : row) {
        QAbstractButton* box = choice.box;
        if (box->property(kRowExclusiveWired).toBool())
            continue;
        box->setProperty(kRowExclusiveWired, true);
        std::vector<QPointer<QAbstractButton>> others;
        for (const BoxChoice& other : row)
            if (other.box != box)
                others.emplace_back(other.box);
        QObject::connect(box, &QAbstractButton::toggled, box, [others](bool checked) {
            if (!checked)
                return;
            for (const QPointer<QAbstractButton>& other : others) {
                if (!other)
                    continue;
                const QSignalBlocker quiet(other.data());
                other->setChecked(false);
            }
        });
    }
}

// A control shown unknown keeps its field as read until it is given a value
// (by the operator, or by code that shows one).
void WatchValueGiven(QWidget* control)
{
    if (control->property(kRowValueWatched).toBool())
        return;
    control->setProperty(kRowValueWatched, true);
    const auto given = [control] { MarkShownUnknown(control, false); };
    // A check box leaves "unknown" (partly checked) without toggling.
    if (auto* check = qobject_cast<QCheckBox*>(control))
        QObject::connect(check, &QCheckBox::stateChanged, control, given);
    else if (QAbstractButton* box = Box(control))
        QObject::connect(box, &QAbstractButton::toggled, control, given);
    else if (QComboBox* combo = Combo(control))
        QObject::connect(combo, &QComboBox::currentIndexChanged, control, given);
    else if (RadioGroup* radios = Radios(control))
        QObject::connect(radios, &RadioGroup::clicked, control, given);
    else if (QLineEdit* edit = Edit(control))
        QObject::connect(edit, &QLineEdit::textChanged, control, given);
    else if (auto* ipEdit = qobject_cast<TIPEdit*>(control))
        QObject::connect(ipEdit, &TIPEdit::fieldChanged, control, given);
}

// The rows whose boxes keep their own unknown state (a value neither of theirs).
bool OwnUnknownState(FieldCodec codec)
{
    return codec == FieldCodec::TwoValueFlag || codec == FieldCodec::ExclusiveBoxes;
}

// Whether the row's control shows no value of the unit's: its bytes then go
// back as read, never a preset or an emptied control.
bool ShowsNoValue(const BoundField& f)
{
    if (!f.control || OwnUnknownState(f.codec) || f.codec == FieldCodec::Coded)
        return false;
    if (TExtrScrollBar* bar = ScrollBar(f.control))
        return bar->IsUnknown();
    return StillShownUnknown(f.control);
}

void WireRowControls(const BoundField& f)
{
    if (f.codec == FieldCodec::TwoValueFlag)
        WatchOperatorChange(Box(f.control), f.control);
    if (f.codec == FieldCodec::ExclusiveBoxes) {
        WireExclusiveRow(f.boxes);
        for (const BoxChoice& choice : f.boxes)
            WatchOperatorChange(choice.box, f.control);
    }
}

}  // namespace

// A checked radio button is cleared only outside its exclusive group.
void ClearRadio(QAbstractButton* button)
{
    const QSignalBlocker quiet(button);
    QButtonGroup* group = button->group();
    const bool groupExclusive = group && group->exclusive();
    const bool autoExclusive = button->autoExclusive();
    if (groupExclusive)
        group->setExclusive(false);
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(autoExclusive);
    if (groupExclusive)
        group->setExclusive(true);
}

namespace {

// A check box that showed "unknown" (partly checked) takes two states again.
void ShowChecked(QAbstractButton* box, bool checked)
{
    if (auto* check = qobject_cast<QCheckBox*>(box))
        check->setTristate(false);
    box->setChecked(checked);
}

// Partly checked where the box can show it, else clear.
void ShowNoCheck(QAbstractButton* box)
{
    const QSignalBlocker quiet(box);
    if (auto* check = qobject_cast<QCheckBox*>(box)) {
        ShowValue(check, std::nullopt);
        return;
    }
    ClearRadio(box);
}

// The field's bits of a value given as a signed number: -1 fills them all.
std::int64_t AsFieldBits(std::int64_t value, const FieldLayout& at)
{
    if (value >= 0 || at.isSigned)
        return value;
    return FieldMax(at) + 1 + value;
}

}  // namespace

BoundField Keep(std::size_t offset, std::size_t width) { return Row(offset, width, FieldCodec::Keep, nullptr); }
BoundField ListValue(std::size_t offset, QWidget* list, std::size_t width)
{
    return Row(offset, width, FieldCodec::ListValue, list);
}
BoundField ListIndex(std::size_t offset, QWidget* list, std::size_t width)
{
    return Row(offset, width, FieldCodec::ListIndex, list);
}
BoundField Flag(std::size_t offset, QAbstractButton* box, std::size_t width)
{
    return Row(offset, width, FieldCodec::Flag, box);
}
BoundField InvertedFlag(std::size_t offset, QAbstractButton* box, std::size_t width)
{
    return Row(offset, width, FieldCodec::InvertedFlag, box);
}
BoundField ExactFlag(std::size_t offset, QAbstractButton* box, std::size_t width)
{
    return Row(offset, width, FieldCodec::ExactFlag, box);
}
BoundField Integer(std::size_t offset, std::size_t width, QWidget* edit)
{
    return Row(offset, width, FieldCodec::Integer, edit);
}
BoundField Scaled(std::size_t offset, std::size_t width, QWidget* edit, int decimals)
{
    BoundField f = Row(offset, width, FieldCodec::Scaled, edit);
    f.decimals = decimals;
    return f;
}
BoundField HexNumber(std::size_t offset, std::size_t width, QWidget* edit)
{
    return Row(offset, width, FieldCodec::HexNumber, edit);
}
BoundField Ipv4(std::size_t offset, QWidget* edit) { return Row(offset, 4, FieldCodec::Ipv4, edit); }
BoundField Constant(std::size_t offset, std::size_t width, std::uint8_t fill)
{
    BoundField f = Row(offset, width, FieldCodec::Constant, nullptr);
    f.fill = fill;
    return f;
}
BoundField Text(std::size_t offset, std::size_t width, QWidget* edit, std::uint8_t pad)
{
    BoundField f = Row(offset, width, FieldCodec::Text, edit);
    f.fill = pad;
    return f;
}

BoundField Snapped(std::size_t offset, std::size_t width, QWidget* edit, std::span<const SnapEntry> table)
{
    BoundField f = Row(offset, width, FieldCodec::Snapped, edit);
    f.table = table;
    return f;
}

BoundField Bar(std::size_t offset, std::size_t width, QWidget* bar)
{
    return Row(offset, width, FieldCodec::Bar, bar);
}

BoundField TwoValueFlag(std::size_t offset, QAbstractButton* box, std::int64_t checkedValue,
                        std::int64_t clearValue, std::size_t width)
{
    BoundField f = Row(offset, width, FieldCodec::TwoValueFlag, box);
    f.checkedValue = checkedValue;
    f.clearValue = clearValue;
    return f;
}

BoundField SignMagnitude(std::size_t offset, QWidget* control)
{
    return Row(offset, 1, FieldCodec::SignMagnitude, control);
}

BoundField HexBytes(std::size_t offset, std::size_t count, QWidget* edit)
{
    return Row(offset, count, FieldCodec::HexBytes, edit);
}

BoundField ListPair(std::size_t lowOffset, std::size_t highOffset, std::size_t width, QWidget* list)
{
    BoundField f = Row(lowOffset, width, FieldCodec::ListPair, list);
    f.highAt = FieldLayout{.offset = highOffset, .width = width};
    return f;
}

BoundField ExclusiveBoxes(std::size_t offset, std::vector<BoxChoice> boxes, std::size_t width)
{
    BoundField f = Row(offset, width, FieldCodec::ExclusiveBoxes, boxes.empty() ? nullptr : boxes.front().box);
    f.boxes = std::move(boxes);
    return f;
}

BoundField Coded(std::size_t offset, std::size_t width, ShowBytes show, BuildBytes build)
{
    BoundField f = Row(offset, width, FieldCodec::Coded, nullptr);
    f.showBytes = std::move(show);
    f.buildBytes = std::move(build);
    return f;
}

std::vector<BoundField> Shifted(std::vector<BoundField> fields, std::size_t by)
{
    for (BoundField& f : fields) {
        f.at.offset += by;
        if (f.highAt)
            f.highAt->offset += by;
    }
    return fields;
}

BlockReplyShape ReplyShapeOf(const BlockExchange& exchange)
{
    const std::size_t header = exchange.replyHeader ? exchange.replyHeader : exchange.getRequest.size();
    const std::size_t echo = !exchange.replyEchoes ? 0
                             : exchange.echoSize  ? exchange.echoSize
                                                  : std::min(header, exchange.getRequest.size());
    return {.header = header, .echo = echo, .blockSize = exchange.blockSize, .replySizes = exchange.replySizes};
}

BlockBinding::BlockBinding(const UnitAddress& frame, BlockExchange exchange)
    : frame_(frame), exchange_(std::move(exchange))
{
    // A block without set header carries its own command byte: only a Set that awaits no echo can send it.
    const bool headerless = exchange_.placeReply && exchange_.setReply == BlockExchange::SetReply::None &&
                            exchange_.transfer == BlockExchange::Transfer::Datagram;
    if (exchange_.blockSize == 0 || exchange_.getRequest.empty() || (exchange_.setHeader.empty() && !headerless))
        throw std::invalid_argument("a block exchange needs a size, a get request and a set header");
    if (!IsSoundShape(ReplyShapeOf(exchange_)) || exchange_.echoSize > exchange_.getRequest.size())
        throw std::invalid_argument("a block exchange's echo and reply lengths must fit its request and block");
    unitView_ = frame_.Views().Add([this] {
        DropLastRead();
        ShowUnknown();
    });
}

void BlockBinding::SetFields(std::vector<BoundField> fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        BoundField& f = fields[i];
        if (!f.order)
            f.order = exchange_.order;
        f.at.order = *f.order;
        if (f.at.width == 0 || !FitsBlock(f.at.offset, f.at.width, exchange_.blockSize))
            throw std::invalid_argument(Describe(f) + " does not fit the block of " +
                                        std::to_string(exchange_.blockSize) + " bytes");
        if (IsNumberCodec(f.codec) && !IsNumberLayout(f.at))
            throw std::invalid_argument(Describe(f) + " is no number field of 1 to 4 bytes");
        if (f.codec == FieldCodec::Ipv4 && f.at.width != 4)
            throw std::invalid_argument(Describe(f) + ": an address takes 4 bytes");
        if (f.highAt) {
            f.highAt->order = *f.order;
            if (!FitsBlock(f.highAt->offset, f.highAt->width, exchange_.blockSize) || !IsNumberLayout(*f.highAt) ||
                SpansMeet(f.at, *f.highAt))
                throw std::invalid_argument(Describe(f) + ": its second field does not fit");
        }
        if (f.codec == FieldCodec::Coded && !ControlFits(f))
            throw std::invalid_argument(Describe(f) + " has no show and build of its own");
        if (NeedsControl(f.codec) && !ControlFits(f))
            throw std::invalid_argument(Describe(f) + " has no control of its kind");
        for (std::size_t j = 0; j < i; ++j) {
            if (Overlap(fields[j], f))
                throw std::invalid_argument(Describe(f) + " overlaps the " + Describe(fields[j]));
        }
    }
    for (const BoundField& f : fields)
        WireRowControls(f);
    fields_ = std::move(fields);
}

void BlockBinding::SetSetButton(QAbstractButton* button)
{
    setButtons_.clear();
    AddSetButton(button);
}

void BlockBinding::AddSetButton(QAbstractButton* button)
{
    if (button)
        setButtons_.push_back(button);
    UpdateSetButton();
}

int ExchangePort(const UnitAddress& unit, BlockExchange::Port port)
{
    return port == BlockExchange::Port::Frame ? unit.GetPort() : SelectedDevicePort();
}

bool BlockBinding::HasLastRead() const
{
    return hasLastRead_ && readIp_ == frame_.GetIp() && readPort_ == frame_.GetPort();
}

void BlockBinding::UpdateSetButton()
{
    for (const QPointer<QAbstractButton>& button : setButtons_)
        if (button)
            button->setEnabled(HasLastRead());
    if (readChanged_)
        readChanged_();
}

void BlockBinding::DropLastRead()
{
    hasLastRead_ = false;
    lastRead_.clear();
    UpdateSetButton();
}

std::span<std::uint8_t> BlockBinding::LastRead()
{
    if (!HasLastRead())
        return {};
    return lastRead_;
}

std::optional<std::vector<std::uint8_t>> BlockBinding::FetchReply(const std::string& ip, int port) const
{
    const std::vector<std::uint8_t>& req = exchange_.getRequest;
    const BlockReplyShape shape = ReplyShapeOf(exchange_);
    if (exchange_.transfer == BlockExchange::Transfer::Fragmented) {
        CUdpSocket socket;
        if (!socket.Open(ip, port))
            return std::nullopt;
        socket.SetTimeout(exchange_.getTimeoutMs);
        if (socket.Send(req.data(), static_cast<int>(req.size())) != static_cast<int>(req.size()))
            return std::nullopt;
        TRecvPkts fragments;
        fragments.Attach(socket);
        const int n = fragments.Receive(req.data(), static_cast<int>(shape.echo), static_cast<int>(shape.header));
        if (n <= 0)
            return std::nullopt;
        return std::vector<std::uint8_t>(fragments.Data(), fragments.Data() + n);
    }
    std::vector<std::uint8_t> reply(shape.header + exchange_.blockSize + kReplySlack, 0);
    const int n = UdpRequestBuf(ip, port, req.data(), static_cast<int>(req.size()), reply.data(),
                                static_cast<int>(reply.size()), exchange_.getTimeoutMs);
    if (n < 0)
        return std::nullopt;
    reply.resize(static_cast<std::size_t>(n));
    return reply;
}

std::optional<BlockBinding::ReadBlock> BlockBinding::Fetch() const
{
    const int port = ExchangePort(frame_, exchange_.getPort);
    if (port < 0)
        return std::nullopt;
    // The unit asked is the one the block belongs to, whatever the operator
    // selects while the reply is awaited.
    ReadBlock read{.bytes = {}, .ip = frame_.GetIp(), .port = frame_.GetPort()};
    const std::optional<std::vector<std::uint8_t>> reply = FetchReply(read.ip, port);
    if (!reply)
        return std::nullopt;
    if (exchange_.placeReply) {
        read.bytes.assign(exchange_.blockSize, 0);
        if (!exchange_.placeReply(*reply, read.bytes))
            return std::nullopt;
        return read;
    }
    const std::optional<ReplyBytes> block = DecodeBlockReply(*reply, exchange_.getRequest, ReplyShapeOf(exchange_));
    if (!block)
        return std::nullopt;
    read.bytes.assign(block->begin(), block->end());
    return read;
}

void BlockBinding::Remember(ReadBlock read)
{
    lastRead_ = std::move(read.bytes);
    readIp_ = std::move(read.ip);
    readPort_ = read.port;
    hasLastRead_ = true;
    UpdateSetButton();
}

bool BlockBinding::ShowsAnotherUnit() const
{
    return shownKnown_ && (shownIp_ != frame_.GetIp() || shownPort_ != frame_.GetPort());
}

bool BlockBinding::ShowsCurrentUnit() const
{
    return shownKnown_ && shownIp_ == frame_.GetIp() && shownPort_ == frame_.GetPort();
}

bool BlockBinding::Read(bool show)
{
    std::optional<ReadBlock> read = Fetch();
    if (!read) {
        if (show && ShowsAnotherUnit())
            ShowUnknown();
        return false;
    }
    Remember(std::move(*read));
    if (show) {
        Show(lastRead_);
        // The unit asked, should the selection have moved during the wait.
        shownIp_ = readIp_;
        shownPort_ = readPort_;
    }
    return true;
}

bool BlockBinding::Get() { return Read(true); }

bool BlockBinding::Reread() { return Read(false); }

bool BlockBinding::IsReplyLength(std::size_t blockLength) const
{
    const BlockReplyShape shape = ReplyShapeOf(exchange_);
    if (shape.replySizes.empty())
        return blockLength == exchange_.blockSize;
    return std::find(shape.replySizes.begin(), shape.replySizes.end(), shape.header + blockLength) !=
           shape.replySizes.end();
}

bool BlockBinding::Adopt(std::span<const std::uint8_t> block)
{
    if (!IsReplyLength(block.size()))
        return false;
    Remember({.bytes = {block.begin(), block.end()}, .ip = frame_.GetIp(), .port = frame_.GetPort()});
    Show(lastRead_);
    return true;
}

bool BlockBinding::Send(std::span<const std::uint8_t> block) const
{
    const int port = ExchangePort(frame_, exchange_.setPort);
    if (port < 0)
        return false;
    std::vector<std::uint8_t> padded;
    if (exchange_.setZeroTail > 0) {
        padded.assign(block.begin(), block.end());
        padded.resize(padded.size() + exchange_.setZeroTail, 0);
        block = padded;
    }
    const std::vector<std::uint8_t>& header = exchange_.setHeader;
    const int headerLen = static_cast<int>(header.size());
    const int blockLen = static_cast<int>(block.size());
    if (exchange_.transfer == BlockExchange::Transfer::Fragmented) {
        CUdpSocket socket;
        return socket.Open(frame_.GetIp(), port) &&
               socket.SendFragmented(header.data(), headerLen, block.data(), blockLen, kFragmentChunk) > 0;
    }
    if (exchange_.setReply == BlockExchange::SetReply::None) {
        std::vector<std::uint8_t> datagram(header);
        datagram.insert(datagram.end(), block.begin(), block.end());
        CUdpSocket socket;
        return socket.Open(frame_.GetIp(), port) &&
               socket.Send(datagram.data(), static_cast<int>(datagram.size())) == static_cast<int>(datagram.size());
    }
    std::vector<std::uint8_t> reply(header.size() + kReplySlack, 0);
    return SendWithEchoReply(frame_.GetIp(), port, header.data(), headerLen, block.data(), blockLen, reply.data(),
                             static_cast<int>(reply.size()), exchange_.setTimeoutMs);
}

BlockBinding::SetResult BlockBinding::SetBuilt(const std::function<void(std::span<std::uint8_t>)>& change)
{
    if (!HasLastRead()) {
        UpdateSetButton();
        return SetResult::NotRead;
    }
    const std::vector<std::uint8_t> block = Build(lastRead_);
    std::vector<std::uint8_t> sent = block;
    if (change)
        change(sent);
    if (!Send(sent))
        return SetResult::NoReply;
    // The unit now holds what the controls gave; a change of the copy alone
    // stays out of the kept block.
    if (HasLastRead())
        lastRead_ = block;
    if (exchange_.rereadAfterSet)
        Get();
    return SetResult::Sent;
}

BlockBinding::SetResult BlockBinding::Set() { return SetBuilt({}); }

BlockBinding::SetResult BlockBinding::SetCopy(const std::function<void(std::span<std::uint8_t>)>& change)
{
    return SetBuilt(change);
}

void BlockBinding::ShowLastRead()
{
    if (HasLastRead())
        Show(lastRead_);
}

FieldLayout BlockBinding::LayoutOf(const BoundField& field) const
{
    FieldLayout at = field.at;
    at.order = field.order.value_or(exchange_.order);
    return at;
}

void BlockBinding::Show(std::span<const std::uint8_t> block)
{
    for (const BoundField& f : fields_)
        ShowField(f, block);
    shownKnown_ = true;
    shownIp_ = frame_.GetIp();
    shownPort_ = frame_.GetPort();
}

void BlockBinding::ShowUnknown()
{
    shownKnown_ = false;
    for (const BoundField& f : fields_) {
        if (f.codec == FieldCodec::Coded) {
            if (f.showNothing)
                f.showNothing();
            continue;
        }
        if (!f.control)
            continue;
        if (!OwnUnknownState(f.codec)) {
            MarkShownUnknown(f.control, true);
            WatchValueGiven(f.control);
        }
        const QSignalBlocker quiet(f.control);
        switch (f.codec) {
        case FieldCodec::ListValue:
        case FieldCodec::ListIndex:
        case FieldCodec::ListPair:
            if (QComboBox* combo = Combo(f.control))
                ShowValue(combo, std::nullopt);
            else
                Radios(f.control)->setItemIndex(-1);
            break;
        case FieldCodec::Flag:
        case FieldCodec::InvertedFlag:
        case FieldCodec::ExactFlag:
        case FieldCodec::TwoValueFlag:
            ShowNoCheck(Box(f.control));
            MarkShownUnknown(f.control, true);
            break;
        case FieldCodec::ExclusiveBoxes:
            for (const BoxChoice& choice : f.boxes)
                ShowNoCheck(choice.box);
            MarkShownUnknown(f.control, true);
            break;
        case FieldCodec::Bar: ShowValue(ScrollBar(f.control), std::nullopt); break;
        case FieldCodec::SignMagnitude:
            if (TExtrScrollBar* bar = ScrollBar(f.control))
                ShowValue(bar, std::nullopt);
            else
                ShowValue(Edit(f.control), std::nullopt);
            break;
        case FieldCodec::Ipv4:
            if (auto* ipEdit = qobject_cast<TIPEdit*>(f.control))
                ipEdit->Clear();
            else
                ShowValue(Edit(f.control), std::nullopt);
            break;
        case FieldCodec::Integer:
        case FieldCodec::Scaled:
        case FieldCodec::HexNumber:
        case FieldCodec::Text:
        case FieldCodec::HexBytes:
        case FieldCodec::Snapped: ShowValue(Edit(f.control), std::nullopt); break;
        case FieldCodec::Keep:
        case FieldCodec::Constant:
        case FieldCodec::Coded: break;
        }
    }
}

void BlockBinding::ShowField(const BoundField& f, std::span<const std::uint8_t> block) const
{
    if (!FitsBlock(f.at.offset, f.at.width, block.size()))
        return;
    // A condition may look anywhere in the block: it is asked only of a whole one.
    if (f.holds && (block.size() < exchange_.blockSize || !f.holds(block)))
        return;
    if (f.codec == FieldCodec::Coded) {
        f.showBytes(block.subspan(f.at.offset, f.at.width));
        return;
    }
    if (!f.control)
        return;
    if (!OwnUnknownState(f.codec))
        MarkShownUnknown(f.control, false);
    const QSignalBlocker quiet(f.control);
    if (f.codec == FieldCodec::HexBytes) {
        Edit(f.control)->setText(QString::fromStdString(BytesToHex(block.subspan(f.at.offset, f.at.width))));
        return;
    }
    if (f.codec == FieldCodec::Text) {
        std::string text = ByteReader(block.subspan(f.at.offset, f.at.width)).fixedText(f.at.width);
        if (f.fill != 0)
            text.erase(text.find_last_not_of(static_cast<char>(f.fill)) + 1);
        Edit(f.control)->setText(QString::fromLatin1(text));
        return;
    }
    const std::optional<std::int64_t> read = ReadField(block, LayoutOf(f));
    if (!read)
        return;
    const std::int64_t value = *read;
    switch (f.codec) {
    case FieldCodec::ListValue: SelectListValue(f.control, static_cast<int>(value)); break;
    case FieldCodec::ListPair: {
        const std::optional<std::int64_t> high = f.highAt ? ReadField(block, *f.highAt) : std::nullopt;
        if (!high)
            return;
        const auto pair = static_cast<std::uint32_t>(((*high & 0xFFFF) << 16) | (value & 0xFFFF));
        SelectListValue(f.control, static_cast<int>(pair));
        break;
    }
    case FieldCodec::TwoValueFlag: {
        const bool checked = value == AsFieldBits(f.checkedValue, LayoutOf(f));
        ShowChecked(Box(f.control), checked);
        MarkShownUnknown(f.control, !checked && value != AsFieldBits(f.clearValue, LayoutOf(f)));
        break;
    }
    case FieldCodec::ExclusiveBoxes: {
        bool known = f.noneValue && AsFieldBits(*f.noneValue, LayoutOf(f)) == value;
        for (const BoxChoice& choice : f.boxes) {
            const QSignalBlocker quietBox(choice.box);
            const bool mine = AsFieldBits(choice.value, LayoutOf(f)) == value;
            ShowChecked(choice.box, mine);
            known = known || mine;
        }
        MarkShownUnknown(f.control, !known);
        break;
    }
    case FieldCodec::SignMagnitude: {
        const std::int64_t signedValue = DecodeSignMagnitudeByte(value);
        if (TExtrScrollBar* bar = ScrollBar(f.control))
            bar->SetPosition(static_cast<int>(signedValue));
        else
            Edit(f.control)->setText(QString::number(signedValue));
        break;
    }
    case FieldCodec::ListIndex: {
        if (QComboBox* combo = Combo(f.control))
            combo->setCurrentIndex(value < combo->count() ? static_cast<int>(value) : -1);
        else
            Radios(f.control)->setItemIndex(static_cast<int>(value));
        break;
    }
    case FieldCodec::Flag: ShowChecked(Box(f.control), value != 0); break;
    case FieldCodec::InvertedFlag: ShowChecked(Box(f.control), value == 0); break;
    case FieldCodec::ExactFlag: ShowChecked(Box(f.control), value == 1); break;
    case FieldCodec::Bar:
        ScrollBar(f.control)->SetPosition(static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX)));
        break;
    case FieldCodec::Integer: Edit(f.control)->setText(QString::number(value)); break;
    case FieldCodec::Scaled:
        Edit(f.control)->setText(f.fixedDecimals ? FixedScaledText(value, f.decimals)
                                                 : QString::fromStdString(FormatScaled(value, f.decimals)));
        break;
    case FieldCodec::HexNumber: Edit(f.control)->setText(HexText(value, f.at.width, f.padHex)); break;
    case FieldCodec::Ipv4:
        if (auto* ipEdit = qobject_cast<TIPEdit*>(f.control))
            ipEdit->SetIP(static_cast<std::uint32_t>(value));
        else
            Edit(f.control)->setText(QString::fromStdString(FormatIpv4(static_cast<std::uint32_t>(value))));
        break;
    case FieldCodec::Snapped:
        for (const SnapEntry& entry : f.table) {
            if (entry.code == value) {
                Edit(f.control)->setText(FloatToText(entry.value));
                break;
            }
        }
        break;
    case FieldCodec::Keep:
    case FieldCodec::Constant:
    case FieldCodec::Text:
    case FieldCodec::HexBytes:
    case FieldCodec::Coded: break;
    }
}

std::vector<std::uint8_t> BlockBinding::Build(std::span<const std::uint8_t> base) const
{
    std::vector<std::uint8_t> block(base.begin(), base.end());
    // A block read shorter (a unit of fewer channels) goes back as short.
    const auto fits = [&block](const BoundField& f) { return FitsBlock(f.at.offset, f.at.width, block.size()); };
    for (const BoundField& f : fields_)
        if (!f.holds && fits(f))
            BuildField(f, block);
    // Conditions see every unconditional row already built, and a whole block.
    const bool whole = block.size() == exchange_.blockSize;
    for (const BoundField& f : fields_)
        if (f.holds && whole && fits(f) && f.holds(block))
            BuildField(f, block);
    return block;
}

void BlockBinding::BuildField(const BoundField& f, std::span<std::uint8_t> block) const
{
    if (f.showOnly || ShowsNoValue(f))
        return;
    const FieldLayout at = LayoutOf(f);
    std::optional<std::int64_t> value;
    QString text;
    switch (f.codec) {
    case FieldCodec::Keep: return;
    case FieldCodec::Coded: f.buildBytes(block.subspan(at.offset, at.width)); return;
    case FieldCodec::HexBytes: ParseHexBytesInto(Edit(f.control)->text(), block.subspan(at.offset, at.width)); return;
    case FieldCodec::Constant:
        // A masked constant clears or sets only its bits of the word.
        if (at.mask && IsNumberLayout(at))
            WriteField(block, at, f.fill);
        else
            std::fill_n(block.begin() + static_cast<std::ptrdiff_t>(at.offset), at.width, f.fill);
        return;
    case FieldCodec::Text: {
        ByteWriter w(block.subspan(at.offset, at.width));
        const QByteArray bytes = Edit(f.control)->text().toLatin1();
        w.fill(f.fill, at.width);
        w.seek(0);
        const std::size_t room = f.terminated ? at.width - 1 : at.width;
        w.bytes(bytes.constData(), std::min<std::size_t>(static_cast<std::size_t>(bytes.size()), room));
        return;
    }
    case FieldCodec::ListValue: {
        const std::optional<int> selected = SelectedListValue(f.control);
        if (!selected && f.noneFill) {
            std::fill_n(block.begin() + static_cast<std::ptrdiff_t>(at.offset), at.width, *f.noneFill);
            return;
        }
        if (!selected && !f.noneValue)
            return;  // nothing chosen: the byte stays as read
        value = selected ? *selected : AsFieldBits(*f.noneValue, at);
        text = QString::number(*value);
        break;
    }
    case FieldCodec::ListPair: {
        const std::optional<int> selected = SelectedListValue(f.control);
        if (!selected)
            return;
        const auto pair = static_cast<std::uint32_t>(*selected);
        if (!WriteField(block, *f.highAt, pair >> 16))
            ThrowOutOfRange(QString::number(pair >> 16));
        value = pair & 0xFFFF;
        break;
    }
    case FieldCodec::TwoValueFlag:
        if (!Box(f.control)->isChecked() && StillShownUnknown(f.control))
            return;
        value = Box(f.control)->isChecked() ? f.checkedValue : f.clearValue;
        value = AsFieldBits(*value, at);
        break;
    case FieldCodec::ExclusiveBoxes: {
        const auto checked = std::ranges::find_if(f.boxes, [](const BoxChoice& c) { return c.box->isChecked(); });
        if (checked != f.boxes.end())
            value = AsFieldBits(checked->value, at);
        else if (f.noneValue && !StillShownUnknown(f.control))
            value = AsFieldBits(*f.noneValue, at);
        else
            return;
        break;
    }
    case FieldCodec::SignMagnitude: {
        std::int64_t signedValue = 0;
        if (TExtrScrollBar* bar = ScrollBar(f.control)) {
            signedValue = bar->GetPosition();
        } else {
            text = Edit(f.control)->text();
            bool ok = false;
            signedValue = text.trimmed().toLongLong(&ok, 10);
            if (!ok)
                ThrowNotInteger(text);
        }
        if (signedValue < -128 || signedValue > 128)
            ThrowOutOfRange(text.isEmpty() ? QString::number(signedValue) : text);
        value = EncodeSignMagnitudeByte(signedValue);
        break;
    }
    case FieldCodec::ListIndex: {
        const int index = Combo(f.control) ? Combo(f.control)->currentIndex() : Radios(f.control)->itemIndex();
        if (index < 0)
            return;
        value = index;
        text = QString::number(index);
        break;
    }
    case FieldCodec::Flag: value = Box(f.control)->isChecked() ? 1 : 0; break;
    case FieldCodec::InvertedFlag: value = Box(f.control)->isChecked() ? 0 : 1; break;
    case FieldCodec::ExactFlag: value = Box(f.control)->isChecked() ? 1 : 0; break;
    case FieldCodec::Bar: value = ScrollBar(f.control)->GetPosition(); break;
    case FieldCodec::Integer: {
        text = Edit(f.control)->text();
        bool ok = false;
        value = text.trimmed().toLongLong(&ok, 10);
        if (!ok)
            ThrowNotInteger(text);
        if (*value < FieldMin(at) || *value > FieldMax(at))
            ThrowNotInteger(text);
        break;
    }
    case FieldCodec::Scaled:
        text = Edit(f.control)->text();
        if (f.rounded) {
            // One digit more, exactly, then half a step away from zero.
            const std::int64_t finer = TextToScaled(text, f.decimals + 1);
            value = (finer + (finer < 0 ? -5 : 5)) / 10;
        } else {
            value = TextToScaled(text, f.decimals);
        }
        break;
    case FieldCodec::HexNumber:
        text = Edit(f.control)->text();
        value = static_cast<std::uint32_t>(HexTextToInt(text));
        break;
    case FieldCodec::Snapped: {
        text = Edit(f.control)->text();
        const std::int32_t code = SnapEditToTable(Edit(f.control), f.table);
        if (code < 0)
            return;  // no table: the field stays as read
        value = code;
        break;
    }
    case FieldCodec::Ipv4:
        if (auto* ipEdit = qobject_cast<TIPEdit*>(f.control)) {
            value = ipEdit->GetIP();
        } else {
            text = Edit(f.control)->text();
            const std::optional<std::uint32_t> address = ParseIpv4(text.toStdString());
            if (!address)
                throw ConvertError(QStringLiteral("'%1' is not a valid IP address").arg(text));
            value = *address;
        }
        break;
    }
    if (!WriteField(block, at, *value))
        ThrowOutOfRange(text.isEmpty() ? QString::number(*value) : text);
}

}  // namespace vek
