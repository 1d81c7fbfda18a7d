#pragma once
// "Modif Ip": reads and changes the network settings of the unit at the
// address typed into it. The "VEK" page holds the management interface
// (47 17 read, 47 16 write), the "Data" page the transport-stream interface
// (47 AB 00 read, 47 AB 01 write). While shown, a lamp tells every 10 s
// whether the unit answers its identity query. Nothing here touches the
// device tree, and no message is shown: a read without a reply shows
// 0.0.0.0.
#include <QDialog>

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

class TfrmModifIp : public QDialog {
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

    QTabWidget* PageControl1;
    QWidget* tabVek;
    QWidget* tabData;
    QWidget* pnlVekOldIp;
    QWidget* pnlVekNewIp;
    QWidget* pnlVekMask;
    QWidget* pnlVekGateway;
    QWidget* pnlDataNewIp;
    QWidget* pnlDataMask;
    QWidget* pnlDataGateway;
    TIPEdit* vekOldIp;
    TIPEdit* vekNewIp;
    TIPEdit* vekMask;
    TIPEdit* vekGateway;
    TIPEdit* dataNewIp;
    TIPEdit* dataMask;
    TIPEdit* dataGateway;
    QLineEdit* edtVekPort;
    QPushButton* btnVekGet;
    QPushButton* btnVekModify;
    QPushButton* btnDataGet;
    QPushButton* btnDataModify;
    TYesNoShape* Shape1;
    QTimer* Timer1;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::string TargetIp() const;
    // The typed port, nullopt (nothing is sent) when it is not a port number.
    std::optional<int> TargetPort() const;

    bool reachable_ = false;
};

}  // namespace vek
