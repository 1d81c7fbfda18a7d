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
#include "core/Selection.h"
#include "pages/MuxNitList.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace vek {

class MuxNitSheet : public QWidget {
public:
    static constexpr int kSendWaitMs = 10000;

    explicit MuxNitSheet(std::function<SelectedNode()> unit, QWidget* parent = nullptr);
    ~MuxNitSheet() override;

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
    void Inform(const QString& text);

    std::function<SelectedNode()> unit_;
    std::unique_ptr<NitRowList> rows_;
    int sendMs_ = kSendWaitMs;
};

}  // namespace vek
