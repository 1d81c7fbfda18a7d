#pragma once
// The remux page of the 0x4F card. Its inputs are the output's ip:port list,
// not fixed channels: each list entry is a channel node of the input tree,
// added, changed and deleted from the tree's buttons and menu, with its live
// rates; the output's total rate and overflow lamp sit under the output
// tree. A hidden "Input Select" tab reads and writes which inputs feed the
// output.
#include "devices/ipqam/D4FInputList.h"
#include "devices/ipqam/IpqamRemuxPage.h"

class QAction;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPoint;

namespace vek {

class TYesNoShape;

class TfmD4FMul : public IpqamRemuxPage {
    Q_OBJECT
public:
    explicit TfmD4FMul(QWidget* parent);

    void LoadCaptions() override;
    void BuildSelectedInputTree() override;
    // The input list's entries and the input selection are the output's too.
    void DropOutputViews() override;
    void RefreshStatus() override;
    // The input list takes the place of the fixed channels.
    void RefreshInputChannels() override { RefreshInputList(); }

    void RefreshInputList();
    void RefreshInputListStatus();
    // The level-1 node whose data is index (from 0), or nullptr.
    QTreeWidgetItem* FindInputListNode(int index) const;

    void btnAddIpAndPortClick() { muiAddIpAndPortClick(); }
    void btnModifIpClick() { muiModifIpClick(); }
    void btnDelIpClick() { muiDelClick(); }
    void muiAddIpAndPortClick();
    void muiModifIpClick();
    void muiDelClick();
    void TreeView1Change();
    void TreeView1MouseDown(const QPoint& pos);
    void btnInputSelectGetClick();
    void btnInputSelectSetClick();
    void lstInSelectClickCheck(QListWidgetItem* item);

    // The address dialog; true with the edited values on OK. A port that is
    // not a whole number throws ConvertError.
    static bool EditInputIpAndPort(InputListEntry& entry);

    QPushButton* btnAddIpAndPort;
    QPushButton* btnDelIp;
    QPushButton* btnModifIp;
    QMenu* PopupMenu2;
    QAction* muiAddIpAndPort;
    QAction* muiModifIp;
    QAction* muiDel;
    QLabel* lblOutTotal;
    TYesNoShape* shpOverflow;
    QWidget* tabInputSelect;
    QListWidget* lstInSelect;
    QPushButton* btnInputSelectGet;
    QPushButton* btnInputSelectSet;

private:
    void ShowOutputRate();
    void ShowOverflowLamp();
    int CheckedCount() const;

    bool fillingSelection_ = false;
    // The selection shown was read from this output of the unit.
    OutputReadGate selectGate_;
    // The flags as the unit gave them, one per row of lstInSelect.
    std::vector<std::uint8_t> selectRead_;
};

}  // namespace vek
