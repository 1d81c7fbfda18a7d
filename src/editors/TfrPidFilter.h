#pragma once
// The PID filter frame: the PIDs present on an input as check boxes, a
// checked PID being one the unit blocks. The host page reads and writes the
// table with its own commands:
//
//   refresh:  frPidFilter1->ShowTable(replyBytesBehindRequest);
//   write:    n = PackTable(std::span(buf).subspan(headerLen), length); send(header + length bytes)
//
// Each frame keeps its own table, so one page never packs another page's PIDs.
#include "core/PidFilterTable.h"

#include <QWidget>

#include <span>

class QLabel;
class QListWidget;
class QPushButton;

namespace vek {

class TfrPidFilter : public QWidget {
    Q_OBJECT
public:
    explicit TfrPidFilter(QWidget* parent = nullptr);

    // Replaces the table and the list with the descriptors of the bytes that
    // came; Truncated when the table was not read whole (see Whole()).
    ParseResult ShowTable(ReplyBytes bytes);
    // The list shows the unit's whole table: only then may a host write it.
    bool Whole() const { return whole_; }
    // Marks each descriptor as its line is checked, then writes the table
    // bytes to out and their length (2 + 3n) to outLength. Returns n, or -1
    // (nothing written) when out is too small.
    int PackTable(std::span<std::uint8_t> out, int& outLength);
    // No table and no line: what the frame shows before any unit is read.
    void Clear();
    void btnUnselectallClick();

    const CPidFilterTable& Table() const { return table_; }

    QLabel* lblTitle;
    QListWidget* cklbPidFilter;
    QPushButton* btnGetPidFilterTable;    // handled by the host
    QPushButton* btnWritePidFilterTable;  // handled by the host
    QPushButton* btnUnselectall;

private:
    CPidFilterTable table_;
    bool whole_ = false;
};

}  // namespace vek
