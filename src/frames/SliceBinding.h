#pragma once
// Binds a parameter slice of a unit, or one of its single values, to a
// frame's controls with the rows of a block (BlockBinding.h) and the same
// gate: Set sends only a value that a good Get read from the frame's current
// address since the last DropLastRead.
//
//   SliceBinding tsId(*this, TableSlice(0x85, 6, 4));    // 47 85 01 06 00, the i32 from byte 9
//   tsId.SetFields({Integer(0, 4, edtStreamId).Signed()});
//   tsId.SetSetButton(btnSetStreamId);                   // enabled only after a good Get
//
//   SliceBinding sdt(*this, TableSlice(0x85, 5, 1));
//   sdt.SetChoices({{.offset = 0, .when = rbSDT_Send, .value = 1,
//                    .otherwise = rbSDT_Not_Send, .otherValue = 0}});
//
//   SliceBinding mapping(*this, UnitFlag(0x85, 0x0A));   // 47 85 0A 00, the byte at 4; 47 85 0A 01 v
//
//   SliceExchange value = TableSlice(0x47, 13, 4);      // a unit that wants one 00 behind the value
//   value.writeTrailer = {0x00};                        // and answers no Set:
//   value.awaitSetReply = false;                        // sent is done
//
//   if (!tsId.Get()) ...          // a short or missing reply changes nothing
//   tsId.Set();                   // converts first: ConvertError sends nothing
//
// Row offsets count from the value's first byte. A slice's write always
// carries the whole value, rebuilt on the last read.
#include "frames/BlockBinding.h"
#include "frames/ReadGate.h"
#include "frames/UnitAddress.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QAbstractButton;
class QRadioButton;

namespace vek {

// How a slice or single value travels.
struct SliceExchange {
    std::vector<std::uint8_t> readRequest;  // sent alone
    std::size_t replyHeader = 0;            // reply bytes before the value
    std::vector<std::uint8_t> writeHeader;  // sent before the value; any reply acknowledges it
    std::size_t size = 0;                   // bytes of the value
    BlockExchange::Port port = BlockExchange::Port::Frame;
    int timeoutMs = 1000;
    std::vector<std::uint8_t> writeTrailer{};  // sent behind the value, never read
    bool awaitSetReply = true;               // false: a Set is done once sent
};

// Slice id of a unit of the given type: read 47 type 01 id, written
// 47 type 02 id count size, then the value. Throws std::invalid_argument
// for a size beyond 16 bits.
SliceExchange TableSlice(std::uint8_t type, std::uint16_t id, std::size_t size, std::uint16_t count = 1);
// A one-byte switch: read 47 type op 00 (the reply's byte 4), written 47 type op 01 value.
SliceExchange UnitFlag(std::uint8_t type, std::uint8_t op);

// The value carried by a reply to the read; nullopt when it stops short.
std::optional<ReplyBytes> ValueOfReply(ReplyBytes reply, const SliceExchange& exchange);
// Whether a reply answers this read: it repeats the request (within the
// reply's header), its command byte as read or as written; a unit answers
// with either.
bool ReplyEchoesRead(ReplyBytes reply, const SliceExchange& exchange);

// Two radio buttons over one byte: `when` shows value, `otherwise` any other.
struct RadioChoice {
    std::size_t offset = 0;
    QRadioButton* when = nullptr;
    std::uint8_t value = 1;
    QRadioButton* otherwise = nullptr;
    std::uint8_t otherValue = 0;
};

class SliceBinding {
public:
    using SetResult = BlockBinding::SetResult;

    // The unit is a frame (TfmDev), or any other address the binding outlives.
    // Another unit (UnitAddress::Views) drops the last read and shows the
    // controls unknown.
    SliceBinding(const UnitAddress& unit, SliceExchange exchange);
    SliceBinding(const SliceBinding&) = delete;
    SliceBinding& operator=(const SliceBinding&) = delete;

    // Replace the rows; throw std::invalid_argument for a row outside the
    // value, one without its control, or rows that claim the same bits.
    void SetFields(std::vector<BoundField> fields);
    void SetChoices(std::vector<RadioChoice> choices);
    // The button enabled exactly while a good Get at the current address is kept.
    void SetSetButton(QAbstractButton* button);

    // Asks the unit for the value; on a reply that echoes the read and
    // carries the value whole, keeps and shows it. Otherwise changes nothing.
    bool Get();
    // Converts the controls onto the last read value and sends it. Throws
    // ConvertError for a control that does not convert (nothing sent).
    SetResult Set();

    void DropLastRead();
    bool HasLastRead() const;

    const SliceExchange& Exchange() const { return exchange_; }
    SliceExchange& Exchange() { return exchange_; }

private:
    void Show(std::span<const std::uint8_t> value);
    std::vector<std::uint8_t> Build() const;

    const UnitAddress& unit_;
    SliceExchange exchange_;
    // The rows and their codecs are a block's; its own exchange is never used.
    BlockBinding rows_;
    std::vector<RadioChoice> choices_;
    ReadGate gate_;
    std::vector<std::uint8_t> lastRead_;
    UnitView unitView_;
};

}  // namespace vek
