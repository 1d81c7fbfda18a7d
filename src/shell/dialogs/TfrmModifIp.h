#pragma once
// "Modif Ip": reads and changes the network settings of the unit at the
// address typed into it. The "VEK" page holds the management interface
// (47 17 read, 47 16 write), the "Data" page the transport-stream interface
// (47 AB 00 read, 47 AB 01 write). While shown, a lamp tells every 10 s
// whether the unit answers its identity query. Nothing here touches the
// device tree. A read without a whole reply leaves its fields blank and is
// told; Modify sends only fields typed whole or read from the unit "Old Ip"
// and the port name now, and a write the unit does not echo is told.
#include "shell/dialogs/AddressReadMarks.h"
#include "widgets/DeferredDialog.h"

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace vek {

class TIPEdit;
class TYesNoShape;

class TfrmModifIp : public TDeferredDialog {
    Q_OBJECT
public:
    static constexpr int kProbeIntervalMs = 10000;

    explicit TfrmModifIp(QWidget* parent = nullptr);

    void OldIpExit();
    void Timer1Timer();
    void btnVekGetClick();
    void btnVekModifyClick();
    void btnDataGetClick();
    void btnDataModifyClick();
    bool Reachable() const { return reachable_; }

    QTabWidget* PageControl1 = nullptr;
    QWidget* tabVek = nullptr;
    QWidget* tabData = nullptr;
    QWidget* pnlVekOldIp = nullptr;
    QWidget* pnlVekNewIp = nullptr;
    QWidget* pnlVekMask = nullptr;
    QWidget* pnlVekGateway = nullptr;
    QWidget* pnlDataNewIp = nullptr;
    QWidget* pnlDataMask = nullptr;
    QWidget* pnlDataGateway = nullptr;
    TIPEdit* vekOldIp = nullptr;
    TIPEdit* vekNewIp = nullptr;
    TIPEdit* vekMask = nullptr;
    TIPEdit* vekGateway = nullptr;
    TIPEdit* dataNewIp = nullptr;
    TIPEdit* dataMask = nullptr;
    TIPEdit* dataGateway = nullptr;
    QLineEdit* edtVekPort = nullptr;
    QPushButton* btnVekGet = nullptr;
    QPushButton* btnVekModify = nullptr;
    QPushButton* btnDataGet = nullptr;
    QPushButton* btnDataModify = nullptr;
    TYesNoShape* Shape1 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildControls();
    std::string TargetIp() const;
    // The typed port, nullopt (nothing is sent) when it is not a port number.
    std::optional<int> TargetPort() const;
    UnitEndpoint Target(int port) const;

    bool reachable_ = false;
    AddressReadMarks marks_;
};

}  // namespace vek
