#pragma once
// What the NIT sheets of the multiplexer pages (single-output and teletext)
// share: the list of transport streams the operator keeps in a report list
// (caption TS id; network id, MHz, Msymbol/s and constellation), edited
// through "NIT Operate"; the section of that list as these units take it;
// and its send, the packets of the section behind a command in one datagram.
//
//   rows_ = std::make_unique<NitRowList>(ListView8, BitBtn68, NitRowMessages{...});
//   rows_->Add(Edit119->text(), this);
//   if (auto table = rows_->Table(Edit119->text(), Edit120->text(), this))
//       SendMuxNit(*table, {0x47, 0x43, 0x04}, unit_(), sendMs_, this);
#include "core/NitListRecords.h"
#include "core/NitSection.h"
#include "core/Selection.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

class QPushButton;
class QTreeWidget;
class QWidget;

namespace vek {

// What 1024 bytes of packets carry whole: five packets.
inline constexpr std::size_t kMuxNitMaxSection = 5 * 184 - 1;
inline constexpr int kMuxNitDatagramSize = 2048;

// The section of the list as these units take it: byte 1 0xD0 + the
// length's high bits, FEC outer 0xF1 in every entry. nullopt when it needs
// more than five packets.
std::optional<std::vector<std::uint8_t>> BuildMuxNitSection(NitListTable table);
// The command, the packets of the section (at most 1024 bytes), 0xFF to 2048 bytes.
std::vector<std::uint8_t> MuxNitDatagram(const std::vector<std::uint8_t>& section,
                                         std::initializer_list<std::uint8_t> command = {0x47, 0x04});

// Takes the next version of the process's counter only for a section that
// goes out (a list too long for five packets is refused with a message),
// sends it to unit and tells the operator whether the reply repeats the command.
void SendMuxNit(NitListTable table, std::initializer_list<std::uint8_t> command, const SelectedNode& unit, int waitMs,
                QWidget* parent);

// The sheets' messages that differ.
struct NitRowMessages {
    QString incompleteAdd;  // Add confirmed with an empty edit
    QString deleteNoRow;    // Delete without a selected row
};

// The rows of a NIT list view; Add, Edit and a read list turn Send on, a
// list emptied turns it off.
class NitRowList {
public:
    static constexpr int kItems = 4;

    NitRowList(QTreeWidget* list, QPushButton* send, NitRowMessages messages);

    void Add(const QString& networkId, QWidget* parent);
    void Edit(QWidget* parent);
    void Delete(QWidget* parent);
    void Clear();

    std::vector<NitListRecord> Records() const;
    void Append(const std::vector<NitListRecord>& rows);

    // The list as a section table (version 0) with the network id in every
    // entry; a text that is no number throws the conversion error, a row
    // this NIT cannot carry gives a message and nullopt.
    std::optional<NitListTable> Table(const QString& networkId, const QString& name, QWidget* parent) const;

private:
    QTreeWidget* list_;
    QPushButton* send_;
    NitRowMessages messages_;
};

}  // namespace vek
