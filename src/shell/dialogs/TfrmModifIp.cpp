/*
 * Reads and changes the IP settings of one unit: its management address on the first tab, its data
 * address on the second. Both tabs ask the unit named by Old Ip and Port on the first. A Get fills
 * the edits through marks_, which records the unit asked; a Modify sends only if every field was
 * typed or came from that same unit, then runs the Get again to show what the unit reports. Beside
 * this, a timer queries the unit while the dialog is shown and colours the lamp.
 */
#include "shell/dialogs/TfrmModifIp.h"

#include "core/DeviceIdentity.h"
#include "core/IpSettings.h"
#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/Colors.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/ReplyWait.h"
#include "widgets/TIPEdit.h"
#include "widgets/TYesNoShape.h"
#include "widgets/NamedWidgets.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <initializer_list>

namespace vek {

namespace {

// The minimum size keeps the form layout from squeezing a panel that holds an address edit.
QWidget* NewPanel(QWidget* parent, const char* name)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->setMinimumSize(152, 25);
    return panel;
}

}  // namespace

TfrmModifIp::TfrmModifIp(QWidget* parent) : TDeferredDialog(parent)
{
    setObjectName("frmModifIp");
    setWindowTitle("Modif Ip");
    BuildContent([this] { BuildControls(); });
}

void TfrmModifIp::BuildControls()
{
    const QString mask = QString::fromStdString(Msg(MsgId::Mask));
    const QString gateway = QString::fromStdString(Msg(MsgId::Gateway));

    PageControl1 = new QTabWidget(this);
    tabVek = new QWidget;
    tabVek->setObjectName("tabVek");
    tabData = new QWidget;
    tabData->setObjectName("tabData");
    PageControl1->addTab(tabVek, "VEK");
    PageControl1->addTab(tabData, "Data");

    pnlVekOldIp = NewPanel(tabVek, "pnlVekOldIp");
    pnlVekNewIp = NewPanel(tabVek, "pnlVekNewIp");
    pnlVekMask = NewPanel(tabVek, "pnlVekMask");
    pnlVekGateway = NewPanel(tabVek, "pnlVekGateway");
    vekOldIp = TIPEdit::CreateIn(pnlVekOldIp);
    vekNewIp = TIPEdit::CreateIn(pnlVekNewIp);
    vekMask = TIPEdit::CreateIn(pnlVekMask);
    vekGateway = TIPEdit::CreateIn(pnlVekGateway);
    edtVekPort = new QLineEdit("2007", tabVek);
    edtVekPort->setObjectName("edtVekPort");
    btnVekGet = NamedButton(tabVek, "btnVekGet", "Get");
    btnVekModify = NamedButton(tabVek, "btnVekModify", "Modify");
    auto* vekRows = new QFormLayout;
    vekRows->addRow("Old Ip", pnlVekOldIp);
    vekRows->addRow("Port", edtVekPort);
    vekRows->addRow("New Ip", pnlVekNewIp);
    vekRows->addRow(mask, pnlVekMask);
    vekRows->addRow(gateway, pnlVekGateway);
    auto* vekButtons = new QHBoxLayout;
    vekButtons->addStretch();
    vekButtons->addWidget(btnVekGet);
    vekButtons->addWidget(btnVekModify);
    auto* vekLayout = new QVBoxLayout(tabVek);
    vekLayout->addLayout(vekRows);
    vekLayout->addLayout(vekButtons);

    pnlDataNewIp = NewPanel(tabData, "pnlDataNewIp");
    pnlDataMask = NewPanel(tabData, "pnlDataMask");
    pnlDataGateway = NewPanel(tabData, "pnlDataGateway");
    dataNewIp = TIPEdit::CreateIn(pnlDataNewIp);
    dataMask = TIPEdit::CreateIn(pnlDataMask);
    dataGateway = TIPEdit::CreateIn(pnlDataGateway);
    // vekOldIp is not watched: it says which unit to ask and is never filled from a reply.
    for (TIPEdit* edit : {vekNewIp, vekMask, vekGateway, dataNewIp, dataMask, dataGateway})
        marks_.Watch(edit);
    btnDataGet = NamedButton(tabData, "btnDataGet", "Get");
    btnDataModify = NamedButton(tabData, "btnDataModify", "Modify");
    auto* dataRows = new QFormLayout;
    dataRows->addRow("New Ip", pnlDataNewIp);
    dataRows->addRow(mask, pnlDataMask);
    dataRows->addRow(gateway, pnlDataGateway);
    auto* dataButtons = new QHBoxLayout;
    dataButtons->addStretch();
    dataButtons->addWidget(btnDataGet);
    dataButtons->addWidget(btnDataModify);
    auto* dataLayout = new QVBoxLayout(tabData);
    dataLayout->addLayout(dataRows);
    dataLayout->addLayout(dataButtons);

    Shape1 = new TYesNoShape(this);
    Shape1->setObjectName("Shape1");
    Shape1->setFixedSize(16, 16);
    // Red until a probe has been answered.
    Shape1->setBrushColor(BgrColor(bgr::Red));
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(kProbeIntervalMs);

    auto* lampRow = new QHBoxLayout;
    lampRow->addStretch();
    lampRow->addWidget(Shape1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lampRow);
    layout->addWidget(PageControl1);
    PageControl1->setCurrentWidget(tabVek);

    connect(vekOldIp, &TIPEdit::exited, this, Guarded([this](TIPEdit*) { OldIpExit(); }));
    // The probe asks the unit: a tick inside another request's wait is skipped.
    // The timer belongs to the dialog, so it ticks while the dialog is modal.
    ConnectPollTimer(Timer1, this, [this] { Timer1Timer(); });
    ConnectGuarded(btnVekGet, &QPushButton::clicked, this, &TfrmModifIp::btnVekGetClick);
    ConnectGuarded(btnVekModify, &QPushButton::clicked, this, &TfrmModifIp::btnVekModifyClick);
    ConnectGuarded(btnDataGet, &QPushButton::clicked, this, &TfrmModifIp::btnDataGetClick);
    ConnectGuarded(btnDataModify, &QPushButton::clicked, this, &TfrmModifIp::btnDataModifyClick);
}

void TfrmModifIp::showEvent(QShowEvent* event)
{
    // The first tick comes one full interval after the show; until then the lamp keeps its last
    // colour, unless leaving Old Ip probes sooner.
    Timer1->start();
    QDialog::showEvent(event);
}

void TfrmModifIp::hideEvent(QHideEvent* event)
{
    // If the controls were never built there is no timer to stop.
    if (Timer1)
        Timer1->stop();
    QDialog::hideEvent(event);
}

std::string TfrmModifIp::TargetIp() const { return DottedAddress(vekOldIp->GetIP()); }

// The same address as TargetIp, but as a number with its port, in the form marks_ compares.
UnitEndpoint TfrmModifIp::Target(int port) const { return {vekOldIp->GetIP(), port}; }

// Blank or non-numeric text and numbers outside 0 to 65535 give nullopt: " 2007 " gives 2007,
// 65536 gives none. Without a port, Get and Modify return before asking anything, and the probe
// turns the lamp red.
std::optional<int> TfrmModifIp::TargetPort() const
{
    bool ok = false;
    const int port = edtVekPort->text().trimmed().toInt(&ok);
    if (!ok || port < 0 || port > 65535)
        return std::nullopt;
    return port;
}

void TfrmModifIp::OldIpExit()
{
    // Leaving the edit while the dialog goes away must not start requests to the unit.
    if (!isVisible())
        return;
    // New Ip starts out as the present address, so a Modify meant only for the mask or gateway
    // writes the same address back. Set this way it counts as typed and holds for any unit.
    vekNewIp->SetIP(vekOldIp->GetIP());
    Timer1Timer();
    btnVekGetClick();
}

void TfrmModifIp::Timer1Timer()
{
    if (!isVisible())
        return;
    int type = -1;
    const std::optional<int> port = TargetPort();
    // Without a valid port the query is skipped and reachable_ becomes false. Only whether the
    // unit answered matters here; the type it reports is not used.
    reachable_ = port && QueryDeviceTypeOfIp(TargetIp(), *port, type);
    Shape1->setBrushColor(BgrColor(reachable_ ? bgr::Green : bgr::Red));
}

void TfrmModifIp::btnVekGetClick()
{
    const std::optional<int> port = TargetPort();
    if (!port)
        return;
    // Fixed before the read, because events can run while a reply is awaited: the marks then name
    // the unit that was asked even if Old Ip or Port is edited meanwhile.
    const UnitEndpoint unit = Target(*port);
    const std::optional<ManagementAddress> address = ReadManagementAddress(TargetIp(), *port);
    // With no reply, mask and gateway go blank, and HeldFor refuses a Modify until they are typed
    // or read again. New Ip is left alone, as it holds what the operator wants to set.
    marks_.Show(vekMask, address ? std::optional(address->mask) : std::nullopt, unit);
    marks_.Show(vekGateway, address ? std::optional(address->gateway) : std::nullopt, unit);
    if (!address)
        ShowMessage(CatalogText(MsgId::GettingFailure), this);
}

void TfrmModifIp::btnVekModifyClick()
{
    const std::optional<int> port = TargetPort();
    if (!port)
        return;
    // The port counts as well as the address: a mask read at port 2007 no longer holds once Port
    // says 2008, so one unit's settings are not written to another by mistake.
    if (!marks_.HeldFor({vekNewIp, vekMask, vekGateway}, Target(*port))) {
        ShowMessage(CatalogText(MsgId::ParamsNotReadPressGet), this);
        return;
    }
    // Taken before the request, so the value sent is also the one that becomes the new target,
    // whatever happens to the edit during the wait.
    const std::uint32_t newIp = vekNewIp->GetIP();
    // After a successful write the unit is to be asked at its new address. Old Ip follows at once;
    // otherwise the Get below and later probes would still go to the former one. After a failure
    // it stays.
    if (WriteManagementAddress(TargetIp(), *port, newIp, vekMask->GetIP(), vekGateway->GetIP()))
        vekOldIp->SetIP(newIp);
    else
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
    // Runs after a failure too: mask and gateway then show the unit's own values again instead of
    // the ones that were refused, or go blank if it does not answer.
    btnVekGetClick();
}

void TfrmModifIp::btnDataGetClick()
{
    const std::optional<int> port = TargetPort();
    if (!port)
        return;
    const UnitEndpoint unit = Target(*port);
    const std::optional<DataAddress> address = ReadDataAddress(TargetIp(), *port);
    // Unlike the management Get, this one fills New Ip as well, so without a reply all three edits
    // go blank.
    marks_.Show(dataNewIp, address ? std::optional(address->ip) : std::nullopt, unit);
    marks_.Show(dataGateway, address ? std::optional(address->gateway) : std::nullopt, unit);
    marks_.Show(dataMask, address ? std::optional(address->mask) : std::nullopt, unit);
    if (!address)
        ShowMessage(CatalogText(MsgId::GettingFailure), this);
}

void TfrmModifIp::btnDataModifyClick()
{
    const std::optional<int> port = TargetPort();
    if (!port)
        return;
    if (!marks_.HeldFor({dataNewIp, dataGateway, dataMask}, Target(*port))) {
        ShowMessage(CatalogText(MsgId::ParamsNotReadPressGet), this);
        return;
    }
    // Gateway comes before mask here, while WriteManagementAddress takes the mask first. Both are
    // plain 32-bit numbers, so swapping them would compile without a warning.
    if (!WriteDataAddress(TargetIp(), *port, {dataNewIp->GetIP(), dataGateway->GetIP(), dataMask->GetIP()}))
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
    // Old Ip is not changed by a data address write, so the read-back asks at the same address as
    // before.
    btnDataGetClick();
}

}  // namespace vek
