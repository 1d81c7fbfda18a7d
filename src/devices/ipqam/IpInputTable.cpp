/*
 * Lays out a title strip and one IpInputRow per input, and drives the rows in order for reading
 * and writing. Bind has to come before BuildInputRows, since each row is bound with the context
 * stored at that moment. Get and Set stop at the first row that fails, so a silent unit is not
 * waited for once per row. Live status takes another path: one payload for the card is decoded
 * into records, which go to the rows by position.
 */
#include "devices/ipqam/IpInputTable.h"

#include "core/DeviceLink.h"
#include "devices/ipqam/CardStatus.h"
#include "devices/ipqam/IpInputRow.h"
#include "devices/ipqam/IpqamMembers.h"
#include "frames/TfmDev.h"
#include "platform/Guard.h"
#include "widgets/NamedWidgets.h"
#include "widgets/dialogs/DialogParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <array>

namespace vek {
namespace {

constexpr int kRowReplyBuffer = 1028;

// The defaults serve the members TitlesOf does not single out; it overwrites just the texts that
// differ.
struct ColumnTitles {
    const char* ip = "IP address";
    const char* port = "Port";
    const char* mode = "anti jitter";
    const char* bitrate = "Input bitrate set";
    const char* ipLock = "IP";
    const char* tsLock = "TS";
    const char* buffer = "TS buffer";
    const char* total = "Total";
    const char* valid = "Valid";
    const char* jitter = "Input jitter";
};

// 0x86 keeps the default address, port, bitrate and jitter texts; 0x90 and 0x4C keep "Port", the
// two lock titles, "Total" and "Valid".
ColumnTitles TitlesOf(int typeCode)
{
    ColumnTitles t;
    if (typeCode == 0x86) {
        t.mode = "Mode";
        t.ipLock = "Ip_locked";
        t.tsLock = "Ts_locked";
        t.buffer = "Buffer_status";
        t.total = "Total bit rate";
        t.valid = "Effective bit rate";
    } else if (typeCode == 0x90 || typeCode == 0x4C) {
        t.ip = "IP Address";
        t.mode = "Anti Jitter";
        t.bitrate = "Input Bitrate";
        t.buffer = "TS Buffer";
        t.jitter = "Input Jitter";
    }
    return t;
}

QLabel* Title(QHBoxLayout* line, QWidget* parent, const char* name, const char* text, int width)
{
    auto* label = NewNamed<QLabel>(parent, name);
    label->setText(QString::fromUtf8(text));
    label->setFixedWidth(width);
    line->addWidget(label);
    return label;
}

}  // namespace

IpInputTable::IpInputTable(const IpqamMember& member, QWidget* parent) : QWidget(parent), member_(member)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    ScrollBox1 = NewNamed<QScrollArea>(this, "ScrollBox1");
    ScrollBox1->setWidgetResizable(true);
    rowsPanel_ = new QWidget(ScrollBox1);
    new QVBoxLayout(rowsPanel_);
    rowsPanel_->layout()->setContentsMargins(0, 0, 0, 0);
    rowsPanel_->layout()->setSpacing(1);
    ScrollBox1->setWidget(rowsPanel_);
    column->addWidget(ScrollBox1, 1);

    pnlButtons = NewNamed<QWidget>(this, "pnlButtons");
    btnGet = NamedButton(pnlButtons, "btnGet", "Get");
    btnSet = NamedButton(pnlButtons, "btnSet", "Set");
    pnlButtons->setLayout(ButtonRow({btnGet, btnSet}));
    column->addWidget(pnlButtons);
    // The status-only members have nothing to read or write by row.
    pnlButtons->setVisible(!member_.inputs.statusOnly && member_.inputs.listStatusRows == 0);
    ConnectGuarded(btnGet, &QPushButton::clicked, this, &IpInputTable::btnGetClick);
    ConnectGuarded(btnSet, &QPushButton::clicked, this, &IpInputTable::btnSetClick);
}

// Order, widths and conditions must match the cells made in the IpInputRow constructor, or the
// titles drift off their columns. With statusOnly just the TS lock and the two rates stay visible,
// as in the rows.
void IpInputTable::BuildTitles(QWidget* parent)
{
    using namespace input_columns;
    const ColumnTitles t = TitlesOf(member_.typeCode);
    const bool listStatus = member_.inputs.listStatusRows > 0;
    const bool statusOnly = member_.inputs.statusOnly;
    auto* strip = new QWidget(parent);
    auto* line = new QHBoxLayout(strip);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(2);
    Title(line, strip, "lblTitleIn", "", kTitle)->setVisible(!statusOnly);
    if (!listStatus) {
        Title(line, strip, "Label1", t.ip, kIp)->setVisible(!statusOnly);
        Title(line, strip, "Label2", t.port, kPort)->setVisible(!statusOnly);
        Title(line, strip, "lblMode", t.mode, kMode)->setVisible(!statusOnly);
        // One title spans the edit, its unit label and the 2 pixel gap between them: 60 + 36 + 2 =
        // 98.
        if (member_.inputs.recordSize >= 20)
            Title(line, strip, "Label3", t.bitrate, kBitrate + kUnit + 2)->setVisible(!statusOnly);
        Title(line, strip, "lblMulticast_enas", "Multicast", kMulticast)->setVisible(!statusOnly);
    }
    Title(line, strip, "lblIp_locked", t.ipLock, kLamp)->setVisible(!statusOnly);
    Title(line, strip, "lblTs_locked", t.tsLock, kLamp);
    Title(line, strip, "lblOverflow", "Overflow", kOverflow)->setVisible(!statusOnly);
    Title(line, strip, "lblBuffur_status", t.buffer, kGauge)->setVisible(!statusOnly);
    Title(line, strip, "lblAll_stream_rate", t.total, kRate);
    Title(line, strip, "lblValid_stream_rate", t.valid, kRate);
    if (member_.inputs.jitterColumn)
        Title(line, strip, "lblinput_jiter", t.jitter, kJitter)->setVisible(!statusOnly);
    line->addStretch(1);
    parent->layout()->addWidget(strip);
}

// Takes effect once: with rows present it returns, and they keep the context they were bound with.
void IpInputTable::BuildInputRows()
{
    if (!rows_.empty())
        return;
    const bool listStatus = member_.inputs.listStatusRows > 0;
    const IpInputRow::Kind kind = listStatus                 ? IpInputRow::Kind::ListStatus
                                  : member_.inputs.statusOnly ? IpInputRow::Kind::StatusOnly
                                                              : IpInputRow::Kind::Editable;
    const int count = listStatus ? member_.inputs.listStatusRows : member_.inputs.rows;
    ScrollBox1->verticalScrollBar()->setValue(0);
    // Built hidden and shown at once: one layout pass for all rows.
    rowsPanel_->hide();
    BuildTitles(rowsPanel_);
    rows_.reserve(static_cast<std::size_t>(count));
    for (int r = 1; r <= count; ++r) {
        auto* row = new IpInputRow(member_, kind, r, rowsPanel_);
        row->BindRecord(context_);
        rowsPanel_->layout()->addWidget(row);
        rows_.push_back(row);
    }
    // The stretch takes the spare height, so a few rows stay packed at the top. The cast holds
    // because the constructor made this layout a QVBoxLayout.
    static_cast<QVBoxLayout*>(rowsPanel_->layout())->addStretch(1);
    rowsPanel_->show();
}

// Counts from 1 like the row numbers in the commands; 0 or a number past the end gives nullptr.
IpInputRow* IpInputTable::Row(int row) const
{
    return row >= 1 && row <= RowCount() ? rows_[static_cast<std::size_t>(row - 1)] : nullptr;
}

// Rows after the failing one keep their contents, so the table can then show a mix of fresh and
// older values.
void IpInputTable::btnGetClick()
{
    if (member_.inputs.listStatusRows > 0) {
        ReadListEntries();
        return;
    }
    for (IpInputRow* row : rows_)
        if (!row->Read(context_))
            return;
}

void IpInputTable::ReadListEntries()
{
    // The list entries are asked until the first silence; nothing is shown.
    for (int entry = 1; entry <= member_.inputs.listStatusRows; ++entry) {
        // The same buffer carries the five request bytes out and the reply in, so it is built anew
        // for each entry.
        std::array<u8, kRowReplyBuffer> buf{0x47, static_cast<u8>(context_.TypeCode()), 0x03,
                                            static_cast<u8>(context_.card), static_cast<u8>(entry)};
        const int n = UdpRequest(context_.GetDeviceIp(), context_.GetDevicePort(), buf.data(), kRowReplyBuffer, 5,
                                 context_.Timeout(kInputRowTimeoutMs));
        // Replies under four bytes count as silence too.
        if (n < 4)
            return;
    }
}

// With writeTwice the second pass starts at row 1 again, even when the first stopped early.
void IpInputTable::btnSetClick()
{
    WriteInputRows();
    if (member_.inputs.writeTwice)
        WriteInputRows();
}

// Rows go out one at a time with no undo: if row 3 fails, or its text does not convert, rows 1 and
// 2 have already been sent.
void IpInputTable::WriteInputRows()
{
    for (IpInputRow* row : rows_)
        if (!row->Write(context_))
            return;
}

void IpInputTable::Bind(const CardContext& context)
{
    context_ = context;
    // rows_ is read when the callback runs, so rows built after Bind are blanked as well.
    if (TfmDev* frame = context_.OwnerFrame())
        unitView_ = frame->Views().Add([this] {
            for (IpInputRow* row : rows_)
                row->ShowNoStatus();
        });
}

void IpInputTable::RefreshInputStatus() { ShowInputStatus(ReadCardInputStatus(context_)); }

void IpInputTable::ShowInputStatus(const std::optional<std::vector<std::uint8_t>>& payload)
{
    if (!payload)
        return;
    // The row count goes in as the limit, since the loop indexes rows_ by record number: no more
    // records than rows may come back.
    const std::vector<IpInputStatus> records =
        DecodeInputStatus(*payload, static_cast<std::size_t>(member_.inputs.statusSize), rows_.size());
    // Rows the reply did not carry keep what they showed.
    for (std::size_t r = 0; r < records.size(); ++r)
        rows_[r]->ShowStatus(records[r]);
}

}  // namespace vek
