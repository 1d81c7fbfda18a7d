// The row table of a block binding: the row kinds a frame writes its table
// with, and the checks SetFields makes of a table.
#include "frames/BlockBinding.h"
#include "frames/BlockRowControls.h"

#include "widgets/TIPEdit.h"

#include <QPointer>
#include <QSignalBlocker>

#include <algorithm>
#include <stdexcept>

namespace vek {

using namespace block_rows;

namespace {

// The common start of the row makers below. It leaves the byte order alone, so a row whose frame
// names none takes the block's order in SetFields.
BoundField Row(std::size_t offset, std::size_t width, FieldCodec codec, QWidget* control)
{
    BoundField f;
    f.at.offset = offset;
    f.at.width = width;
    f.codec = codec;
    f.control = control;
    return f;
}

// Told by exclusion: a codec not listed here counts as a number, and SetFields then holds its row
// to a number layout of 1 to 4 bytes.
bool IsNumberCodec(FieldCodec codec)
{
    return codec != FieldCodec::Keep && codec != FieldCodec::Constant && codec != FieldCodec::Text &&
           codec != FieldCodec::HexBytes && codec != FieldCodec::Coded;
}

// Coded is left out because its maker gives it no control; SetFields checks its two functions on
// their own. ExclusiveBoxes stays in, though ControlFits looks at its boxes and not at the
// control.
bool NeedsControl(FieldCodec codec)
{
    return codec != FieldCodec::Keep && codec != FieldCodec::Constant && codec != FieldCodec::Coded;
}

// Opens each refusal SetFields throws. A row with two fields is named by its first one.
std::string Describe(const BoundField& f)
{
    return "field at offset " + std::to_string(f.at.offset) + " (" + std::to_string(f.at.width) + " bytes)";
}

// Each span runs up to but not including offset + width, so neighbours do not meet: 0 with width 4
// and 4 with width 4 fail on 4 < 4, while 0 with width 4 and 3 with width 2 share byte 3.
bool SpansMeet(const FieldLayout& x, const FieldLayout& y)
{
    return x.offset < y.offset + y.width && y.offset < x.offset + x.width;
}

// Whether two rows claim the same bits. Second fields are compared first, against both fields of
// the other row, because the early return further down looks at the first fields alone.
bool Overlap(const BoundField& a, const BoundField& b)
{
    // The second field of a pair shares no bits with anything.
    if (a.highAt && (SpansMeet(*a.highAt, b.at) || (b.highAt && SpansMeet(*a.highAt, *b.highAt))))
        return true;
    // The crossing the test above leaves out: the first field of a against the second of b, also
    // when a has no second field.
    if (b.highAt && SpansMeet(a.at, *b.highAt))
        return true;
    const std::size_t aEnd = a.at.offset + a.at.width;
    const std::size_t bEnd = b.at.offset + b.at.width;
    if (aEnd <= b.at.offset || bEnd <= a.at.offset)
        return false;
    // Bit fields of one word may share its bytes.
    const bool sameWord = a.at.offset == b.at.offset && a.at.width == b.at.width && a.order == b.order;
    // Sharing needs the same offset, width and order, and a mask on both sides. Masks 0x01 and
    // 0x02 have no bit in common and may share; 0x03 and 0x02 both hold bit 0x02 and overlap. A
    // row with mask 0 claims its whole field.
    return !(sameWord && a.at.mask && b.at.mask && (a.at.mask & b.at.mask) == 0);
}

// The casts give null for a missing control as well as for one of the wrong class, so both are
// refused alike.
bool ControlFits(const BoundField& f)
{
    switch (f.codec) {
    case FieldCodec::ListValue:
    case FieldCodec::ListIndex: return Combo(f.control) || Radios(f.control);
    case FieldCodec::Flag:
    case FieldCodec::InvertedFlag:
    case FieldCodec::ExactFlag:
    case FieldCodec::NonZeroFlag:
    case FieldCodec::TwoValueFlag: return Box(f.control) != nullptr;
    case FieldCodec::ListPair: return Combo(f.control) || Radios(f.control);
    case FieldCodec::SignMagnitude: return Edit(f.control) || ScrollBar(f.control);
    case FieldCodec::HexBytes: return Edit(f.control) != nullptr;
    case FieldCodec::ExclusiveBoxes:
        return !f.boxes.empty() && std::ranges::all_of(f.boxes, [](const BoxChoice& c) { return c.box != nullptr; });
    // A row that only shows may do without a build; the show is needed in either case.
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
    // Reached only by a codec no case names. NeedsControl is true for such a codec, so SetFields
    // refuses the row.
    return false;
}

// Kept as properties on the widgets themselves, so a second SetFields with the same controls does
// not connect them twice.
constexpr char kRowUnknownWatched[] = "vekRowUnknownWatched";
constexpr char kRowExclusiveWired[] = "vekRowExclusiveWired";

// Ends the "shown unknown" state of the row once the box changes. The signal is toggled, so a
// setChecked in code ends it too, unless the box's signals are blocked at that moment. The mark
// sits on owner, which may be another box of the same row.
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
        // A box wired before keeps the others it was given then.
        if (box->property(kRowExclusiveWired).toBool())
            continue;
        box->setProperty(kRowExclusiveWired, true);
        // The connection lives as long as box does, and another box of the row may be destroyed
        // earlier; its pointer then reads null and is skipped.
        std::vector<QPointer<QAbstractButton>> others;
        for (const BoxChoice& other : row)
            if (other.box != box)
                others.emplace_back(other.box);
        // Going off is ignored, so the row can stand with no box checked.
        QObject::connect(box, &QAbstractButton::toggled, box, [others](bool checked) {
            if (!checked)
                return;
            for (const QPointer<QAbstractButton>& other : others) {
                if (!other)
                    continue;
                // Without this the cleared box would send toggled to its own handlers as if the
                // operator had changed it.
                const QSignalBlocker quiet(other.data());
                other->setChecked(false);
            }
        });
    }
}

// Expects a row that passed ControlFits, since the box pointers are used without a test. All boxes
// of an exclusive row report to f.control, its first box, so one mark serves the whole row.
void WireRowControls(const BoundField& f)
{
    if (f.codec == FieldCodec::TwoValueFlag || f.codec == FieldCodec::NonZeroFlag)
        WatchOperatorChange(Box(f.control), f.control);
    if (f.codec == FieldCodec::ExclusiveBoxes) {
        WireExclusiveRow(f.boxes);
        for (const BoxChoice& choice : f.boxes)
            WatchOperatorChange(choice.box, f.control);
    }
}

}  // namespace

// Has no control, but still claims its bytes: Overlap refuses another row laid over them.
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
BoundField NonZeroFlag(std::size_t offset, QAbstractButton* box, std::size_t width)
{
    return Row(offset, width, FieldCodec::NonZeroFlag, box);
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
// The pad byte travels in fill, the member Constant uses for its own byte.
BoundField Text(std::size_t offset, std::size_t width, QWidget* edit, std::uint8_t pad)
{
    BoundField f = Row(offset, width, FieldCodec::Text, edit);
    f.fill = pad;
    return f;
}

// The span does not own its entries, so the array behind table must outlive the row.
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

// Both fields have the same width: offsets 10 and 20 with width 2 take bytes 10 to 11 and 20 to
// 21. The second field gets its byte order in SetFields.
BoundField ListPair(std::size_t lowOffset, std::size_t highOffset, std::size_t width, QWidget* list)
{
    BoundField f = Row(lowOffset, width, FieldCodec::ListPair, list);
    f.highAt = FieldLayout{.offset = highOffset, .width = width};
    return f;
}

BoundField ExclusiveBoxes(std::size_t offset, std::vector<BoxChoice> boxes, std::size_t width)
{
    // The first box stands as the row's control and carries its "shown unknown" mark. It is read
    // here, before the list is moved away; an empty list gives null and is refused by SetFields.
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

// Moves a table to another place in a block: by 16, a field at 4 goes to 20, and a second field
// moves by the same amount. It works on its own copy, so a table passed as an lvalue stays as it
// was.
std::vector<BoundField> Shifted(std::vector<BoundField> fields, std::size_t by)
{
    for (BoundField& f : fields) {
        f.at.offset += by;
        if (f.highAt)
            f.highAt->offset += by;
    }
    return fields;
}

// Throws std::invalid_argument at the first row that breaks a rule. Controls are wired and fields_
// replaced only after the whole table has passed, so a refused table leaves the earlier rows in
// force.
void BlockBinding::SetFields(std::vector<BoundField> fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        BoundField& f = fields[i];
        // Settled before the overlap test, which compares the orders of two rows; the earlier rows
        // already have theirs by then.
        if (!f.order)
            f.order = exchange_.order;
        f.at.order = *f.order;
        if (f.at.width == 0 || !FitsBlock(f.at.offset, f.at.width, exchange_.blockSize))
            throw std::invalid_argument(Describe(f) + " does not fit the block of " +
                                        std::to_string(exchange_.blockSize) + " bytes");
        // Text, byte and coded rows are not held to this limit and may be longer.
        if (IsNumberCodec(f.codec) && !IsNumberLayout(f.at))
            throw std::invalid_argument(Describe(f) + " is no number field of 1 to 4 bytes");
        if (f.codec == FieldCodec::Ipv4 && f.at.width != 4)
            throw std::invalid_argument(Describe(f) + ": an address takes 4 bytes");
        // Overlap compares different rows only, so the two fields of one row are tested against
        // each other here.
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
        // Looking back at earlier rows alone tests each pair once; the message names the later row
        // first.
        for (std::size_t j = 0; j < i; ++j) {
            if (Overlap(fields[j], f))
                throw std::invalid_argument(Describe(f) + " overlaps the " + Describe(fields[j]));
        }
    }
    // A loop of its own, so that no control is connected for a table that a later row gets
    // refused.
    for (const BoundField& f : fields)
        WireRowControls(f);
    fields_ = std::move(fields);
}

}  // namespace vek
