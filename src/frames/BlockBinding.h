#pragma once
// Binds a fixed-layout parameter block of a unit to a frame's controls. A
// frame writes its block table once, row for row as the unit's block is laid
// out, and the binding reads, shows, converts and writes it:
//
//   BlockBinding block(*this, {.getRequest = {0x47, 0x54, 0x03}, .setHeader = {0x47, 0x54, 0x04},
//                              .blockSize = 23});
//   block.SetFields({
//       Keep(0, 1),                                // the unit's own; goes back as read
//       ListValue(1, cbRunning_State),             // the item whose value is the byte
//       Integer(6, 4, edtFreq).Signed(),
//       Scaled(15, 4, edtIf_electrical_level, 1),  // tenths: "31" <-> 310, exact
//       Flag(19, chkSpec_Inv),                     // 1 checks, 0 clears
//       NonZeroFlag(20, chkOut_Enable),            // 1..255 check (7 goes back as 7), 0 clears
//       Constant(24, 3, 0x00),                     // always sent as 0
//       Constant(196, 4, 0).Mask(0xFFFFFFF0),      // bits 4-31 sent as 0, bits 0-3 left to other rows
//   });
//   block.SetSetButton(btnSet);                    // enabled only after a good Get
//
// More row kinds, each shown and built by the same rules:
//   ListValue(2, rgBitrateCtrl),                   // a flag on two radio buttons: a two-item RadioGroup
//   ListValue(6, cbModuCodeSel).When([](auto b) { return b[0] != 0; }),  // applied only while it holds
//   Scaled(36, 4, edtRf, 1).When([this](auto) { return version_ == 33; }),
//   Coded(56, 32, ShowCards, BuildCards),          // the frame's own codec over bytes 56-87
//   ListValue(50, cbHardwareType).ShowOnly(),      // shown, never built: goes back as read
//   HexBytes(64, 6, edtSWData),                    // "0A1B2C3D4E5F": exactly 12 digits on build
//   TwoValueFlag(17, chkUseBurnedKey, 1, 2),       // 1 checks, 2 clears
//   SignMagnitude(62, scbHue),                     // -1 <-> 0x81, -128 -> 0
//   ListPair(4, 8, 4, cbDisplaySize),              // item value = byte 8 field x 65536 + byte 4 field
//   ExclusiveBoxes(6, {{chkLayerA, 1}, {chkLayerB, 2}, {chkLayerC, 3}}).NoneWrites(0),
//   Scaled(16, 4, edtRF_ATT, 1).FixedDecimals(),   // "31.0", not "31"
//   Scaled(4, 2, Edit86, 3).Rounded(),             // "6.9525" -> 6953: nearest, halves away from zero
//   ListValue(55, cbAudioSelect).Mask(0x0F).NoneFills(0xFF),  // nothing selected: the whole byte 0xFF
//
// A page that shows one record of a larger block (a channel of an encoder)
// writes its rows relative to the record and the frame places them:
//   Shifted(page->RecordFields(), 112 * channel)
//   if (block.Get()) ...                           // shows the block, no handler fires
//   block.Set();                                   // converts every control first
//
// The exchange says how the block travels where a unit departs from one
// echoed request and one echoed Set:
//   {.getRequest = {0x47, 0x40, 0x03, 0x00}, .replyHeader = 3,   // a 3-byte echo of 4 bytes,
//    .replySizes = {523, 283}, ...}                               // 520 or 280 block bytes
//   {..., .replyHeader = 3, .echoSize = 2,                       // fragments echo 2 bytes of 3
//    .transfer = BlockExchange::Transfer::Fragmented}
//   {.setReply = BlockExchange::SetReply::None, ...}              // sent is done: no wait
//   {.getRequest = {0x01}, .setHeader = {0x02}, .replyEchoes = false, ...}  // reply byte 0 is the unit's own
//   {..., .blockSize = 6, .setZeroTail = 2}                       // reads 6 bytes, sets 6 + 2 zeros
//   {.getRequest = {0x05}, .setHeader = {}, .blockSize = 113,       // a reply without echo that a
//    .setReply = BlockExchange::SetReply::None,                     // function places; the block
//    .placeReply = [](auto reply, auto block) { return Place(reply, block); }}  // carries its own command
//   block.AddSetButton(btnSetOutputStream);        // one more Set, gated alike
//   block.SetCopy([](auto copy) { ++copy[51]; });  // the counter goes out plus one, kept as read
//   block.Adopt(fileBlock);                        // the unit's own file, as if just read
//   block.Reread();                                // a poll renews the kept block, shows nothing
//   block.SetAndReadBack();                        // done only when the unit reads back what went out
// Several blocks behind one Get and Set form a BlockGroup (frames/BlockGroup.h).
//
// Multi-byte fields take the exchange's byte order unless a row says .Big()
// or .Little(). Bytes that no row owns go back exactly as the unit sent them.
// A row that does not fit the block, or two rows that claim the same bits,
// make the constructor of the table throw std::invalid_argument.
//
// A row's condition (When) is asked on Show with the block shown and on Build
// with the block after every row without a condition is built; while it does
// not hold the row neither shows nor builds, so its bytes go back as read.
// A check box that showed a value neither of its values (TwoValueFlag,
// ExclusiveBoxes) shows clear and, until the operator changes it, sends the
// field back as read. A list (ListValue, ListPair, ListIndex) whose items
// carry no item for the field's value, a Flag, InvertedFlag or ExactFlag box
// given neither 0 nor 1, and a Snapped edit given a code no entry has, show
// unknown and send the field back as read until the operator picks a value:
// a preset never stands for the unit's setting.
//
// Set sends nothing before a good Get (or Adopt) at the frame's current
// address: the unit never receives bytes the operator did not see, nor
// another unit's. A reply shorter than the block is a failed Get unless its
// length is one the exchange accepts; nothing is filled in. A conversion error
// (ConvertError, shown by Guard) stops Set before anything is sent.
#include "core/BlockLayout.h"
#include "core/BlockReply.h"
#include "frames/UnitAddress.h"
#include "widgets/EditHelpers.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

class QAbstractButton;
class QWidget;

namespace vek {

enum class FieldCodec : std::uint8_t {
    Keep,          // owned by no control: sent back as last read
    ListValue,     // combo box or radio group: the item whose value equals the field
    ListIndex,     // combo box or radio group: the item at the field's index
    Flag,          // check box: 1 checked, 0 clear; any other value shows unknown
    InvertedFlag,  // check box: 0 checked, 1 clear; any other value shows unknown
    ExactFlag,     // check box: 1 checked, 0 clear; any other value shows unknown
    NonZeroFlag,   // check box: any non-zero value checked, 0 clear; built 1 or 0 once changed,
                   // a non-zero value left checked goes back as read
    Integer,       // edit: decimal integer text
    Scaled,        // edit: decimal text x 10^decimals, exact
    HexNumber,     // edit: hexadecimal text, 2 digits per byte
    Ipv4,          // edit or TIPEdit: dotted address
    Constant,      // no control: every byte sent as the fill value
    Text,          // edit: text padded with the fill byte
    Bar,           // TExtrScrollBar: its position; a value out of range shows unknown, goes back as read
    Snapped,       // edit: the value of the table entry whose code is the field;
                   // typed text snaps to the table (a code no entry has shows unknown;
                   // a text that is no number is refused naming the field by its label)
    TwoValueFlag,  // check box: its checked value checks, its clear value clears
    SignMagnitude, // edit or TExtrScrollBar: one byte, 0..128 as is, -1..-127 as 128 + magnitude, -128 as 0
    HexBytes,      // edit: two hexadecimal digits per byte, first byte first; all of them on build
    ListPair,      // combo box or radio group: item value = high field x 65536 + low field,
                   // each field shown by its low 16 bits
    ExclusiveBoxes,// check boxes: a box is checked exactly when the field holds its value;
                   // checking one clears the others
    Coded,         // the frame's own show and build over the bytes
};

struct BoxChoice {
    QAbstractButton* box = nullptr;
    std::int64_t value = 0;
};

// A frame's own codec: show gets the row's bytes, build the row's bytes of
// the block being built (as read until it writes them) and may throw ConvertError.
using ShowBytes = std::function<void(std::span<const std::uint8_t> bytes)>;
using BuildBytes = std::function<void(std::span<std::uint8_t> bytes)>;
using BlockCondition = std::function<bool(std::span<const std::uint8_t> block)>;
// A Coded row's controls showing no value (empty, "unknown", nothing chosen).
using ShowNothing = std::function<void()>;

struct BoundField {
    FieldLayout at;
    std::optional<ByteOrder> order;  // unset: the exchange's order
    FieldCodec codec = FieldCodec::Keep;
    QWidget* control = nullptr;
    int decimals = 0;        // Scaled
    std::uint8_t fill = 0;   // Constant, Text
    std::span<const SnapEntry> table;  // Snapped; the caller keeps it alive
    bool padHex = true;      // HexNumber: shown with 2 digits per byte
    bool terminated = true;  // Text: at least one fill byte ends the text
    std::optional<std::int64_t> noneValue;  // ListValue, ExclusiveBoxes: written when nothing is selected
    std::optional<std::uint8_t> noneFill;   // ListValue: every byte of the field when nothing is selected
    BlockCondition holds;                   // unset: the row always applies
    bool showOnly = false;
    bool fixedDecimals = false;             // Scaled: every decimal shown, "31.0"
    bool rounded = false;                   // Scaled: built to the nearest step, not truncated
    std::int64_t checkedValue = 1;          // TwoValueFlag
    std::int64_t clearValue = 0;            // TwoValueFlag
    std::optional<FieldLayout> highAt;      // ListPair: the field of the value's high half
    std::vector<BoxChoice> boxes;           // ExclusiveBoxes
    ShowBytes showBytes;                    // Coded
    BuildBytes buildBytes;                  // Coded
    ShowNothing showNothing;                // Coded: what ShowUnknown does; unset: nothing

    BoundField& Signed() { at.isSigned = true; return *this; }
    // Hexadecimal shown without leading zeros.
    BoundField& Unpadded() { padHex = false; return *this; }
    // A text as long as the field fills it with no terminator.
    BoundField& FullWidth() { terminated = false; return *this; }
    // A list with nothing selected writes this value (-1: every bit set)
    // instead of keeping the field as read.
    BoundField& NoneWrites(std::int64_t value) { noneValue = value; return *this; }
    BoundField& Big() { order = ByteOrder::BigEndian; return *this; }
    BoundField& Little() { order = ByteOrder::LittleEndian; return *this; }
    BoundField& Mask(std::uint32_t bits) { at.mask = bits; return *this; }
    // A list with nothing selected writes this byte over the whole field,
    // the bits of other rows included.
    BoundField& NoneFills(std::uint8_t byte) { noneFill = byte; return *this; }
    BoundField& When(BlockCondition condition) { holds = std::move(condition); return *this; }
    BoundField& ShowOnly() { showOnly = true; return *this; }
    BoundField& FixedDecimals() { fixedDecimals = true; return *this; }
    BoundField& Rounded() { rounded = true; return *this; }
    // A Coded row's look while no value of the unit is known.
    BoundField& Unknown(ShowNothing show) { showNothing = std::move(show); return *this; }
};

BoundField Keep(std::size_t offset, std::size_t width);
BoundField ListValue(std::size_t offset, QWidget* list, std::size_t width = 1);
BoundField ListIndex(std::size_t offset, QWidget* list, std::size_t width = 1);
BoundField Flag(std::size_t offset, QAbstractButton* box, std::size_t width = 1);
BoundField InvertedFlag(std::size_t offset, QAbstractButton* box, std::size_t width = 1);
BoundField ExactFlag(std::size_t offset, QAbstractButton* box, std::size_t width = 1);
BoundField NonZeroFlag(std::size_t offset, QAbstractButton* box, std::size_t width = 1);
BoundField Integer(std::size_t offset, std::size_t width, QWidget* edit);
BoundField Scaled(std::size_t offset, std::size_t width, QWidget* edit, int decimals);
BoundField HexNumber(std::size_t offset, std::size_t width, QWidget* edit);
BoundField Ipv4(std::size_t offset, QWidget* edit);
BoundField Constant(std::size_t offset, std::size_t width, std::uint8_t fill);
BoundField Text(std::size_t offset, std::size_t width, QWidget* edit, std::uint8_t pad = 0);
BoundField Snapped(std::size_t offset, std::size_t width, QWidget* edit, std::span<const SnapEntry> table);
BoundField Bar(std::size_t offset, std::size_t width, QWidget* bar);
BoundField TwoValueFlag(std::size_t offset, QAbstractButton* box, std::int64_t checkedValue,
                        std::int64_t clearValue, std::size_t width = 1);
BoundField SignMagnitude(std::size_t offset, QWidget* control);
BoundField HexBytes(std::size_t offset, std::size_t count, QWidget* edit);
// Two fields of one width; the list's item values carry the high field in bits 31-16.
BoundField ListPair(std::size_t lowOffset, std::size_t highOffset, std::size_t width, QWidget* list);
BoundField ExclusiveBoxes(std::size_t offset, std::vector<BoxChoice> boxes, std::size_t width = 1);
BoundField Coded(std::size_t offset, std::size_t width, ShowBytes show, BuildBytes build);

// Unchecks a radio button (or any button), its exclusive group and signals
// held back: a choice of buttons showing none.
void ClearRadio(QAbstractButton* button);

// The rows moved by `by` bytes: a record's table placed inside its block.
std::vector<BoundField> Shifted(std::vector<BoundField> fields, std::size_t by);

// How a block travels.
struct BlockExchange {
    enum class Port : std::uint8_t {
        Frame,         // the port the frame was given
        SelectedUnit,  // the port of the unit on screen (GetCurDevPort)
    };
    enum class Transfer : std::uint8_t {
        Datagram,    // one request, one reply
        Fragmented,  // the reply comes in fragments; Set sends fragments and awaits nothing
    };
    enum class SetReply : std::uint8_t {
        Echo,  // the unit echoes the set header; no echo is a failure
        None,  // the unit answers nothing: sent is done
    };

    std::vector<std::uint8_t> getRequest;  // sent alone; the reply echoes it, then the block
    std::vector<std::uint8_t> setHeader;   // sent before the block; the reply echoes it
    std::size_t blockSize = 0;
    ByteOrder order = ByteOrder::LittleEndian;
    Port getPort = Port::SelectedUnit;
    Port setPort = Port::SelectedUnit;
    int getTimeoutMs = 1000;
    int setTimeoutMs = 3000;
    // Reply bytes before the block; 0: as many as the request has.
    std::size_t replyHeader = 0;
    // Leading request bytes the reply repeats; 0: the whole header (at most the request).
    std::size_t echoSize = 0;
    // False: the reply's header need not repeat the request (a unit that
    // answers a one-byte read with a byte of its own before the block).
    bool replyEchoes = true;
    // Reply lengths a Get takes, header included. A shorter one carries the
    // block's first bytes, and Set sends back as many. Empty: the header and
    // at least the whole block.
    std::vector<std::size_t> replySizes{};
    Transfer transfer = Transfer::Datagram;
    SetReply setReply = SetReply::Echo;
    bool rereadAfterSet = false;
    // Zero bytes a Set sends behind the block: spare bytes the unit takes
    // but never reports.
    std::size_t setZeroTail = 0;
    // A reply that repeats nothing of its request and is no copy of the
    // block: the function places it into a zeroed block and says whether it
    // was good (a short reply is not). Set: the set header may then be empty.
    std::function<bool(ReplyBytes reply, std::span<std::uint8_t> block)> placeReply{};
};

class BlockGroup;

// Where a Get reply to the exchange carries its block.
BlockReplyShape ReplyShapeOf(const BlockExchange& exchange);

// The UDP port an exchange of the unit goes to; below 0 without one.
int ExchangePort(const UnitAddress& unit, BlockExchange::Port port);

class BlockBinding {
public:
    enum class [[nodiscard]] SetResult { Sent, NoReply, NotRead };

    // The unit is a frame (TfmDev), or any other address the binding outlives.
    // Throws std::invalid_argument for an exchange without size, request or
    // header, or with reply lengths that carry no part of the block.
    // Another unit (UnitAddress::Views) drops the last read and shows
    // every control unknown.
    BlockBinding(const UnitAddress& unit, BlockExchange exchange);
    BlockBinding(const BlockBinding&) = delete;
    BlockBinding& operator=(const BlockBinding&) = delete;

    // Replaces the table; throws std::invalid_argument for a row that does
    // not fit the block or overlaps another.
    void SetFields(std::vector<BoundField> fields);
    // The button enabled exactly while a good Get at the current address is
    // kept; AddSetButton adds another (every one sends the whole block).
    void SetSetButton(QAbstractButton* button);
    void AddSetButton(QAbstractButton* button);

    // Asks the unit for its block. On a good reply (echo and an accepted
    // length) keeps the block and shows it; otherwise changes nothing.
    bool Get();
    // Get without showing: the kept block is renewed, the controls stay.
    bool Reread();
    // Takes a block the unit's own file gave as the last read at the current
    // address and shows it; false (nothing kept) for a block of a length no
    // reply carries.
    bool Adopt(std::span<const std::uint8_t> block);
    // Converts every control into a copy of the last read block and sends it.
    // Throws ConvertError for a control that does not convert (nothing sent).
    SetResult Set();
    // Set, then the block read back: Sent only when the unit holds what went
    // out, the only word of a unit whose Set awaits no answer. holds judges
    // the block sent against the one read back (unset: byte for byte). Else
    // NoReply (or NotRead, as Set); the kept block is then the one read back,
    // or the one sent when the unit gave none. Nothing is shown.
    using HoldsSent = std::function<bool(std::span<const std::uint8_t> sent, std::span<const std::uint8_t> readBack)>;
    SetResult SetAndReadBack(const HoldsSent& holds = {});
    // Set whose copy is changed once more before it leaves (a counter plus
    // one); the kept block stays as read, so a second press sends the same.
    SetResult SetCopy(const std::function<void(std::span<std::uint8_t>)>& change);

    // Forgets the last read (a new address, for instance): Set sends nothing
    // until the next good Get.
    void DropLastRead();
    bool HasLastRead() const;
    // The last read block; empty when there is none. A frame may change its
    // bytes (a preset, say) and ShowLastRead them.
    std::span<std::uint8_t> LastRead();
    void ShowLastRead();
    // Writes the block into the controls with their signals held back.
    void Show(std::span<const std::uint8_t> block);
    // Every control shows no value: edits empty with "unknown", lists with
    // nothing chosen, check boxes partly checked, bars "unknown"; no handler
    // runs. A Get that fails for another unit than the one shown does it, so
    // one unit's values never stand as another's; a failed Get of the unit
    // shown keeps its values.
    void ShowUnknown();
    // The rows of these controls shown again after the page refilled their
    // lists or preset them: the last read of the unit shown, or unknown when
    // there is none or a list no longer has the value. A refill's first
    // item never stands for the unit's value.
    void ShowAgain(std::initializer_list<const QWidget*> controls);
    // Whether the controls show values read from the current unit (address
    // and port): false before the first Show and after ShowUnknown.
    bool ShowsCurrentUnit() const;
    // The block the controls give, built on base (its length kept; rows past
    // its end left out); throws ConvertError.
    std::vector<std::uint8_t> Build(std::span<const std::uint8_t> base) const;

    const BlockExchange& Exchange() const { return exchange_; }
    BlockExchange& Exchange() { return exchange_; }
    const std::vector<BoundField>& Fields() const { return fields_; }

private:
    friend class BlockGroup;

    // A block as read, with the unit it came from.
    struct ReadBlock {
        std::vector<std::uint8_t> bytes;
        std::string ip;
        int port = 0;
    };

    void UpdateSetButton();
    FieldLayout LayoutOf(const BoundField& field) const;
    void ShowField(const BoundField& field, std::span<const std::uint8_t> block) const;
    void ShowFieldUnknown(const BoundField& field) const;
    bool HoldsShownValue(const BoundField& field, std::span<const std::uint8_t> block) const;
    void BuildField(const BoundField& field, std::span<std::uint8_t> block) const;

    std::optional<ReadBlock> Fetch() const;
    std::optional<std::vector<std::uint8_t>> FetchReply(const std::string& ip, int port) const;
    void Remember(ReadBlock read);
    bool Read(bool show);
    bool IsReplyLength(std::size_t blockLength) const;
    // Sends a built block to the current unit; true when it is done.
    bool Send(std::span<const std::uint8_t> block) const;
    SetResult SetBuilt(const std::function<void(std::span<std::uint8_t>)>& change);

    const UnitAddress& frame_;
    BlockExchange exchange_;
    std::vector<BoundField> fields_;
    // A page may rebuild its buttons while the binding lives on.
    std::vector<QPointer<QAbstractButton>> setButtons_;
    std::function<void()> readChanged_;  // the group's gate, when in one
    std::vector<std::uint8_t> lastRead_;
    bool hasLastRead_ = false;
    std::string readIp_;
    int readPort_ = 0;
    // The unit whose values the controls show; none after ShowUnknown.
    bool shownKnown_ = false;
    std::string shownIp_;
    int shownPort_ = 0;
    bool ShowsAnotherUnit() const;
    UnitView unitView_;
};

}  // namespace vek
