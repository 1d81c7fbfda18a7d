#pragma once
// The QPSK-to-QAM adapter's page (kind 6, sheet "tabQpskToQam"): tuner, QAM
// output and input mode in one parameter block, and the programs the unit
// finds in its input as a tree with a check box per program (checked: put
// out). Requests carry the family byte 0x42 and go to the selected node.
//
// Confirm sends the block only after a good read of it from this unit, and
// the 32 selection flags only after a good read of them since the program
// list was last read: a stale or empty set would deselect programs.
#include "frames/BlockBinding.h"
#include "frames/TMainPage.h"
#include "frames/UnitAddress.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vek {

struct Q2qPageTimings {
    int listMs = 300;        // each datagram of 47 42 06
    int parseMs = 10000;     // each datagram of 47 42 05
    int confirmPauseMs = 1000;
};

class TfmQ2qPage : public TMainPage {
public:
    explicit TfmQ2qPage(QWidget* owner = nullptr);
    ~TfmQ2qPage() override;

    QString SheetName() const override { return QStringLiteral("tabQpskToQam"); }
    void RunHook(PageHook hook, const QString& path) override;

    void SetTimings(const Q2qPageTimings& timings) { timings_ = timings; }
    BlockBinding& Params() { return *params_; }
    BlockBinding& Flags() { return *flags_; }

    void RefreshQ2qPage();
    void BitBtn36Click();  // Refresh
    void BitBtn38Click();  // Parse Prg
    void BitBtn40Click();  // Confirm

    QLineEdit* Edit83;  // tuner frequency, MHz
    QLineEdit* Edit84;  // tuner symbol rate
    QLineEdit* Edit85;  // output frequency, MHz
    QLineEdit* Edit86;  // output symbol rate, Msym/s
    QLineEdit* Edit87;  // RF attenuation, dB
    QComboBox* ComboBox13;  // QAM mode
    QRadioButton* RadioButton65;  // frequency reverse "Yes"
    QRadioButton* RadioButton66;  // "No"
    QComboBox* ComboBox14;  // input mode
    QTreeWidget* TreeView5;
    QPushButton* BitBtn36;
    QPushButton* BitBtn38;
    QPushButton* BitBtn40;

private:
    void FollowSelectedUnit();
    // Resets the page and, for an online unit, reads it; a parameter read
    // without reply starts it over once at most.
    void ResetAndRead(bool mayRepeat);
    // The list, the parameters and the selection; false when the list did
    // not come whole.
    bool ReadAll();
    // Refresh run right after the reset and read (a remote load).
    void RefreshAfterReset();
    // The list of 47 42 <command>; false when the run did not come whole.
    // A complete empty run shows no program and is true.
    bool ReadQ2qPrograms(std::uint8_t command, int timeoutMs, bool* empty = nullptr);
    void ClearPrograms();
    QTreeWidgetItem* ProgramNode(int index) const;
    void ShowFlags(std::span<const std::uint8_t> flags);
    void BuildFlags(std::span<std::uint8_t> flags) const;

    std::unique_ptr<BlockBinding> params_;
    std::unique_ptr<BlockBinding> flags_;
    UnitView programsView_;
    Q2qPageTimings timings_;
    int programCount_ = 0;
    bool listFailureTold_ = false;  // the last reset and read told its list failed
};

}  // namespace vek
