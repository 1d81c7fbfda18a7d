#pragma once
// The program-order frame: the unit's program-order table in a list, with the
// new program number and new index of each program editable.
//
// Embedded in the first-generation QAM page it talks to the unit itself
// (47 44 0A, to the frame's IP text and the selected unit's port). Other
// hosts bind btnGet, btnParse and btnSet to their own block exchange and use
//   ShowOrderTable(table)  after a read,
//   BuildOrderTable(table) before a write.
#include "core/ProgramOrderTable.h"

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace vek {

class TfmProgram_order : public QWidget {
    Q_OBJECT
public:
    static constexpr int kReplyBytes = 204;
    static constexpr int kGetTimeoutMs = 500;
    static constexpr int kParseTimeoutMs = 30000;

    explicit TfmProgram_order(QWidget* parent = nullptr);

    void LoadCaptions();
    // Clears the list and adds one row per entry; returns the count.
    int ShowOrderTable(const TProgramOrderTable& table);
    // Writes the row count and each row's new program number and new index
    // into the table; the other bytes keep their values. Every row is read
    // before anything is written: a text that is not a number throws
    // ConvertError and leaves the table as it was. Returns the count.
    int BuildOrderTable(TProgramOrderTable& table) const;

    // The frame's own exchange with the unit. A reply whose table ends
    // before its count, or counts more than 32 entries, says getting failure
    // and leaves the frame without a table.
    void btnGetClick();
    void btnParseClick();
    // Refused (nothing sent) with an empty list or before this frame has
    // received a table of its own.
    void btnSetClick();

    void lvProgramClick();
    void edtNewPrgNumChange();
    void edtOrderChange();

    // Another unit: its table is not this one's, so Set waits for a new read.
    void ForgetTable();
    void SetIpText(const QString& ip) { ip_ = ip.left(15); }
    const QString& IpText() const { return ip_; }
    // Lets tests shorten the waits for a unit that does not answer.
    void SetTimeouts(int getMs, int parseMs);
    // Host frames handle the three buttons; the frame's own handlers are
    // then not run.
    void DetachOwnHandlers();

    QTreeWidget* lvProgram;
    QLabel* lblNewPrgNum;
    QLineEdit* edtNewPrgNum;
    QLabel* lblNewOrder;
    QLineEdit* edtOrder;
    QPushButton* btnGet;
    QPushButton* btnSet;
    QPushButton* btnParse;

private:
    void Request(std::uint8_t subCommand, int timeoutMs);

    QString ip_;
    // This frame's last reply to its own get or parse.
    TProgramOrderTable exchange_;
    bool haveExchange_ = false;
    int getTimeoutMs_ = kGetTimeoutMs;
    int parseTimeoutMs_ = kParseTimeoutMs;
};

}  // namespace vek
