#pragma once
// "NITParameters" of the single-output multiplexer page: a cable NIT the
// unit puts into its output in place of its own. The operator keeps a list
// of transport streams (TS id, network id, MHz, Msymbol/s, constellation),
// the network id and name; Send builds one section, cuts it into packets on
// PID 0x10 and hands them to the unit in one datagram (47 04). The list goes
// to and comes from a NitListFile.
//
//   nit_ = new MuxNitSheet([this] { return Host().SelectedUnit(); }, PageControl8);
//   PageControl8->addTab(nit_, "NITParameters");               // TabSheet34
#include "core/NitSection.h"
#include "core/Selection.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace vek {

// What 1024 bytes of packets carry whole: five packets.
inline constexpr std::size_t kMuxNitMaxSection = 5 * 184 - 1;

// The section of the list as this unit takes it: byte 1 0xD0 + the length's
// high bits, FEC outer 0xF1 in every entry. nullopt when it needs more than
// five packets.
std::optional<std::vector<std::uint8_t>> BuildMuxNitSection(NitListTable table);
// 47 04, the packets of the section, 0xFF to 2048 bytes.
std::vector<std::uint8_t> MuxNitDatagram(const std::vector<std::uint8_t>& section);

class MuxNitSheet : public QWidget {
public:
    static constexpr int kSendWaitMs = 10000;

    explicit MuxNitSheet(std::function<SelectedNode()> unit, QWidget* parent = nullptr);

    void SetSendWait(int ms) { sendMs_ = ms; }

    void CheckBox1Click();
    void BitBtn10Click();  // Add
    void BitBtn84Click();  // Edit
    void BitBtn85Click();  // Delete
    void BitBtn89Click();  // Clear
    void BitBtn88Click();  // Send
    void BitBtn86Click();  // Save
    void BitBtn87Click();  // Read

    QCheckBox* CheckBox1;  // "Replace NIT"
    QTreeWidget* ListView1;
    QLineEdit* Edit313;  // Net_ID
    QLineEdit* Edit314;  // network name
    QPushButton* BitBtn10;
    QPushButton* BitBtn84;
    QPushButton* BitBtn85;
    QPushButton* BitBtn86;
    QPushButton* BitBtn89;
    QPushButton* BitBtn87;
    QPushButton* BitBtn88;

private:
    // The list as a section table; a text that is no number stops with the
    // conversion message, a row this NIT cannot carry with a message (nullopt).
    std::optional<NitListTable> ListTable();
    void Inform(const QString& text);

    std::function<SelectedNode()> unit_;
    int sendMs_ = kSendWaitMs;
};

}  // namespace vek
