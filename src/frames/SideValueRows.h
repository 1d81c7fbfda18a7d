#pragma once
// Values a frame reads and writes with requests of their own beside its
// block (a gain, a profile table, a program number), declared once as rows
// and run by the frame's Get and Set (TfmBlockFrame::Side):
//
//   Side().SetRows({
//       SideWords({0x47, 0x71, 0x60}, {0x47, 0x71, 0x61},    // one table of 32-bit words,
//                 {cbProfile1, cbLevel1, cbProfile2, ...}),  // a control per word
//       SideWords({0x47, 0x71, 0x08, 1}, {0x47, 0x71, 0x09, 1}, {scbGain1})
//           .Through(BlockExchange::Port::SelectedUnit)
//           .AfterBlock(),                                   // Set writes it after the block
//       SideBytes({0x47, 0x73, 0x04}, {0x47, 0x73, 0x05}, {cbAsiNumber}),
//       SideBytes({0x47, 0x66, 0x08}, {0x47, 0x66, 0x09}, {CsedtTTL}).Unsigned(),
//       SideWords({0x47, 0x56, 0x05, 1, 0}, {0x47, 0x56, 0x06, 1, 0, 1, 0, 4, 0}, {scbAudio_gain})
//           .ValuesAfter(4)                                  // 47 56 05 01 00 | 01 00 04 00 | gain
//           .Wait(200),
//   });
//
// Get reads the rows in their order after a good read of the block; a row
// whose reply does not echo its request or stops short shows "unknown" in
// every control (frames/SideValues.h), as does a value beyond the range of
// its bar or spin edit. Set converts every control first (a
// ConvertError stops it before the first datagram), then writes the rows
// before the block in their order, the block, then the rows after it, and
// stops at the first write whose reply does not echo its header (a unit
// that did not take it); a row with a control still unknown is left out, so the unit keeps what it has,
// and when the operator gave some of that row's values the press says so
// (TellNotRead): they travel only with the rest of their row.
// Values travel least significant byte first and read as signed unless the
// row says Unsigned(). Controls: combo box (the item's value), check box (any
// non-zero checks; writes 1 or 0), TExtrScrollBar, QSpinBox, decimal QLineEdit.
#include "frames/BlockBinding.h"
#include "frames/UnitAddress.h"

#include <cstdint>
#include <vector>

class QWidget;

namespace vek {

class UnitAddress;

struct SideRow {
    std::vector<std::uint8_t> readRequest;  // sent alone; the reply echoes it, then the values
    std::vector<std::uint8_t> writeHeader;  // sent before the values; the reply echoes it
    std::size_t width = 4;                  // bytes per value, 1 to 4
    bool isSigned = true;
    std::vector<QWidget*> controls;         // one per value, in the wire's order
    BlockExchange::Port port = BlockExchange::Port::Frame;
    int timeoutMs = 0;                      // 0: the rows' common wait
    bool afterBlock = false;                // Set writes it after the block
    std::size_t skip = 0;                   // reply bytes between the echo and the values

    SideRow& Through(BlockExchange::Port by) { port = by; return *this; }
    // The reply carries `bytes` of its own (an item number, a length) before the values.
    SideRow& ValuesAfter(std::size_t bytes) { skip = bytes; return *this; }
    SideRow& Wait(int ms) { timeoutMs = ms; return *this; }
    SideRow& AfterBlock() { afterBlock = true; return *this; }
    SideRow& Unsigned() { isSigned = false; return *this; }
};

// A row of 32-bit values; throws std::invalid_argument for a missing control
// or one of a kind the rows cannot show.
SideRow SideWords(std::vector<std::uint8_t> readRequest, std::vector<std::uint8_t> writeHeader,
                  std::vector<QWidget*> controls);
// A row of one-byte values; throws as above.
SideRow SideBytes(std::vector<std::uint8_t> readRequest, std::vector<std::uint8_t> writeHeader,
                  std::vector<QWidget*> controls);

class SideValueRows {
public:
    // One request on its way: the write of a row whose values are all known.
    struct Write {
        std::vector<std::uint8_t> request;
        std::size_t headerSize;  // the leading request bytes the reply echoes
        BlockExchange::Port port;
        int timeoutMs;
        bool afterBlock;
    };

    // Another unit (UnitAddress::Views) shows every control unknown.
    explicit SideValueRows(const UnitAddress& unit)
        : unit_(unit), unitView_(unit.Views().Add([this] { ShowUnknown(); }))
    {
    }
    SideValueRows(const SideValueRows&) = delete;
    SideValueRows& operator=(const SideValueRows&) = delete;

    void SetRows(std::vector<SideRow> rows) { rows_ = std::move(rows); }
    const std::vector<SideRow>& Rows() const { return rows_; }

    // Asks every row in order and shows what came; a row without a whole
    // reply shows unknown.
    void Read() const;
    // Every control shows unknown, as after a failed read.
    void ShowUnknown() const;
    // The writes of every row whose controls are all known, converted now;
    // throws ConvertError for a control that does not convert. A row only
    // partly known is told of (TellNotRead) as left out.
    std::vector<Write> Prepare() const;
    // Sends the prepared writes of one side of the block, in order; false at
    // the first the unit does not confirm (no reply, or one that does not
    // echo the write's header), and the writes behind it stay unsent.
    [[nodiscard]] bool Send(const std::vector<Write>& writes, bool afterBlock) const;

    // The wait of rows without their own; tests shorten it.
    int timeoutMs = 500;

private:
    std::vector<std::uint8_t> Ask(BlockExchange::Port port, const std::vector<std::uint8_t>& request,
                                  int timeoutMs) const;

    const UnitAddress& unit_;
    std::vector<SideRow> rows_;
    UnitView unitView_;
};

}  // namespace vek
