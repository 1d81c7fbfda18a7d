#pragma once
// "NITParameters " of the teletext multiplexer page: the cable NIT the unit
// puts into its output. Like the single-output multiplexer's sheet it keeps
// a list of transport streams, the network id and name, and sends one
// section cut into packets (47 43 04); it adds an optional private network
// descriptor (tag and data typed in hexadecimal) and keeps list and texts in
// a 4,368-byte TeleNitListFile. The page's reset puts the sheet back.
//
//   Nit = new TeleMuxNitSheet([this] { return Unit(); }, TabSheet50);
#include "core/Selection.h"
#include "pages/MuxNitList.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace vek {

class TeleMuxNitSheet : public QWidget {
public:
    static constexpr int kSendWaitMs = 10000;

    TeleMuxNitSheet(std::function<SelectedNode()> unit, QWidget* parent);
    ~TeleMuxNitSheet() override;

    void SetSendWait(int ms) { sendMs_ = ms; }
    // The page's reset: default id and name, the list empty and locked.
    void Reset();

    void CheckBox9Click();
    void CheckBox10Click();
    void BitBtn69Click();  // Add
    void BitBtn70Click();  // Edit
    void BitBtn71Click();  // Delete
    void BitBtn74Click();  // Clear
    void BitBtn72Click();  // Save
    void BitBtn73Click();  // Read
    void BitBtn68Click();  // Send

    QLineEdit* Edit119;  // Net_ID
    QLineEdit* Edit120;  // network name
    QCheckBox* CheckBox10;  // "Add private description"
    QGroupBox* GroupBox58;
    QLineEdit* Edit122;  // description_tag
    QLineEdit* Edit121;  // description_data
    QCheckBox* CheckBox9;  // "Replace NIT"
    QTreeWidget* ListView8;
    QPushButton* BitBtn69;
    QPushButton* BitBtn70;
    QPushButton* BitBtn71;
    QPushButton* BitBtn72;
    QPushButton* BitBtn73;
    QPushButton* BitBtn74;
    QPushButton* BitBtn68;

private:
    // Why the private descriptor edit cannot be used, or empty.
    static QString PrivateTextRefusal(const QString& text);
    // The private descriptor when it is on; false (a message shown) when an edit is refused.
    bool AddPrivateDescriptor(NitListTable& table);

    std::function<SelectedNode()> unit_;
    std::unique_ptr<NitRowList> rows_;
    int sendMs_ = kSendWaitMs;
    bool refusingExit_ = false;
};

}  // namespace vek
