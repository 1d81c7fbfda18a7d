// The remux page's tabs for the output as a whole: parameters, PID pass
// list, NIT and scrambler.
#include "devices/ipqam/RemuxWidgets.h"
#include "devices/ipqam/IpqamRemuxPage.h"

#include "core/MessageCatalog.h"
#include "devices/ipqam/RemuxScramblerPage.h"
#include "editors/EditorText.h"
#include "editors/TfmNIT.h"
#include "frames/BlockBinding.h"
#include "frames/CodedRows.h"
#include "editors/TransparentTransmitDialogs.h"
#include "editors/TransparentTransmitList.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/EditHelpers.h"
#include "widgets/FieldLabel.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TIPEdit.h"
#include "devices/ipqam/RemuxPassList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>

namespace vek {
namespace {

// Pads to four upper-case digits, so PID 256 reads 0x0100 and PID 8191 reads 0x1FFF.
QString HexPid(std::uint16_t pid) { return QStringLiteral("0x") + QString::asprintf("%04X", pid); }

}  // namespace

// Builds the widgets with neutral values and sends nothing. The IP address editor is not made
// here: pnlOut_ip_addr is only its holder, and LoadCaptions puts edtOut_ip_addr into it later.
void IpqamRemuxPage::BuildParamsTab()
{
    gbTsId = NewNamed<QGroupBox>(tabParams, "gbTsId");
    gbTsId->setTitle(QStringLiteral("TS_ID"));
    lblTS_ID = RemuxLabel(gbTsId, "lblTS_ID", "TS ID");
    edtStreamId = NewNamed<QLineEdit>(gbTsId, "edtStreamId");
    // Qt cuts a text set from code to this length too, so 123456 would become 12345. ShowParams
    // therefore goes through ShowWholeText instead of setText.
    edtStreamId->setMaxLength(5);
    lblTS_ID->setBuddy(edtStreamId);
    edtStreamId->setText(QStringLiteral("0"));
    auto* tsRow = new QHBoxLayout(gbTsId);
    tsRow->addWidget(lblTS_ID);
    tsRow->addWidget(RemuxLabel(gbTsId, "lblTsIdPrefix", "0x"));
    tsRow->addWidget(edtStreamId);

    gbSdt = NewNamed<QGroupBox>(tabParams, "gbSdt");
    gbSdt->setTitle(QStringLiteral("SDT"));
    rbSDT_Send = RemuxRadio(gbSdt, "rbSDT_Send", "Enable");
    rbSDT_Not_Send = RemuxRadio(gbSdt, "rbSDT_Not_Send", "Disable");
    rbSDT_Send->setChecked(true);
    auto* sdtRow = new QHBoxLayout(gbSdt);
    sdtRow->addWidget(rbSDT_Send);
    sdtRow->addWidget(rbSDT_Not_Send);

    rgNitInsert = NewNamed<QGroupBox>(tabParams, "rgNitInsert");
    rbNitInsertEn = RemuxRadio(rgNitInsert, "rbNitInsertEn", "Enable");
    rbNitInsertDi = RemuxRadio(rgNitInsert, "rbNitInsertDi", "Disable");
    rbNitInsertDi->setChecked(true);
    auto* nitRow = new QHBoxLayout(rgNitInsert);
    nitRow->addWidget(rbNitInsertEn);
    nitRow->addWidget(rbNitInsertDi);

    gbOrgNetworkId = NewNamed<QGroupBox>(tabParams, "gbOrgNetworkId");
    lblTeleOrgNetworkId = RemuxLabel(gbOrgNetworkId, "lblTeleOrgNetworkId", "Original Network ID");
    edtOrgNetworkId = NewNamed<QLineEdit>(gbOrgNetworkId, "edtOrgNetworkId");
    lblTeleOrgNetworkId->setBuddy(edtOrgNetworkId);
    edtOrgNetworkId->setText(QStringLiteral("0"));
    auto* onidRow = new QHBoxLayout(gbOrgNetworkId);
    onidRow->addWidget(lblTeleOrgNetworkId);
    onidRow->addWidget(RemuxLabel(gbOrgNetworkId, "lblOnidPrefix", "0x"));
    onidRow->addWidget(edtOrgNetworkId);

    gbIp = NewNamed<QGroupBox>(tabParams, "gbIp");
    gbIp->setTitle(QStringLiteral("IP"));
    pnlOut_ip_addr = NewNamed<QWidget>(gbIp, "pnlOut_ip_addr");
    pnlOut_ip_addr->setMinimumSize(152, 25);
    edtOut_port = NewNamed<QLineEdit>(gbIp, "edtOut_port");
    edtOut_port->setText(QStringLiteral("0"));
    auto* ipGrid = new QGridLayout(gbIp);
    ipGrid->addWidget(RemuxLabel(gbIp, "lblOutIpAddr", "Out Ip Addr"), 0, 0);
    ipGrid->addWidget(pnlOut_ip_addr, 0, 1);
    ipGrid->addWidget(RemuxLabel(gbIp, "lblOutPort", "Out port"), 1, 0);
    ipGrid->addWidget(edtOut_port, 1, 1);
    if (member_.remux.kind == RemuxPageKind::InputList) {
        // The IP copy goes out either plain or scrambled.
        chkout_ip_enable = RemuxRadio(gbIp, "chkout_ip_enable", "Ip enable");
        // Created for the input-list member alone. The methods below test this pointer to decide
        // whether the scrambler flag is read, written or cleared.
        chkIPScrambler = RemuxRadio(gbIp, "chkIPScrambler", "IP Scrambler");
        ipGrid->addWidget(chkIPScrambler, 3, 0, 1, 2);
    } else {
        chkout_ip_enable = NewNamed<QCheckBox>(gbIp, "chkout_ip_enable");
        chkout_ip_enable->setText(QStringLiteral("Ip enable"));
    }
    ipGrid->addWidget(chkout_ip_enable, 2, 0, 1, 2);

    btnGetParams = NamedButton(tabParams, "btnGetParams", "Get");
    btnSetParams = NamedButton(tabParams, "btnSetParams", "Set");
    lblParamsState = NewNamed<QLabel>(tabParams, "lblParamsState");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblParamsState);
    buttons->addStretch(1);
    buttons->addWidget(btnGetParams);
    buttons->addWidget(btnSetParams);

    auto* grid = new QGridLayout(tabParams);
    grid->addWidget(gbTsId, 0, 0);
    grid->addWidget(gbSdt, 0, 1);
    grid->addWidget(gbOrgNetworkId, 1, 0);
    grid->addWidget(rgNitInsert, 1, 1);
    grid->addWidget(gbIp, 2, 0, 1, 2);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);

    ConnectGuarded(btnGetParams, &QPushButton::clicked, this, &IpqamRemuxPage::btnGetParamsClick);
    ConnectGuarded(btnSetParams, &QPushButton::clicked, this, &IpqamRemuxPage::btnSetParamsClick);
}

// Needs fmTransparentTransmit1 to exist already. Disconnecting with null receiver and slot removes
// every listener of clicked, so a click afterwards runs only the page's handler.
void IpqamRemuxPage::BindTransparentList()
{
    TfmTransparentTransmit* list = fmTransparentTransmit1;
    // The page sends each change to the unit, so its handlers take the
    // list's buttons over.
    for (QPushButton* b : {list->btnAdd, list->btnDel, list->btnModify, list->btnClear})
        QObject::disconnect(b, &QPushButton::clicked, nullptr, nullptr);
    ConnectGuarded(list->btnGetTransparentTransmitTable, &QPushButton::clicked, this,
                   &IpqamRemuxPage::fmTransparentTransmit1btnGetTransparentTransmitTableClick);
    ConnectGuarded(list->btnAdd, &QPushButton::clicked, this, &IpqamRemuxPage::fmTransparentTransmit1btnAddClick);
    ConnectGuarded(list->btnDel, &QPushButton::clicked, this, &IpqamRemuxPage::fmTransparentTransmit1btnDelClick);
    ConnectGuarded(list->btnClear, &QPushButton::clicked, this, &IpqamRemuxPage::fmTransparentTransmit1btnClearClick);
    ConnectGuarded(list->btnModify, &QPushButton::clicked, this,
                   &IpqamRemuxPage::fmTransparentTransmit1btnModifyClick);
}

// Compares sheets by pointer rather than by index, so the tab order can change without touching
// this. Index -1, which Qt sends when no tab is left, yields a null sheet and matches neither
// case.
void IpqamRemuxPage::TabChanged(int index)
{
    QWidget* sheet = pgcMul->widget(index);
    if (sheet == tabScrambler)
        tabScramblerShow();
    else if (sheet == tabTransparentTransmit)
        tabTransparentTransmitShow();
}

// --- output parameters ------------------------------------------------------

void IpqamRemuxPage::ShowParams(const OutputParams& p)
{
    // Needs edtOut_ip_addr; btnGetParamsClick returns early while it does not exist.
    edtOut_port->setText(QString::number(p.port));
    ShowExactFlag(chkout_ip_enable, p.ipEnable);
    edtOut_ip_addr->SetIP(p.ip);
    // The box's five digits bound what is typed; the unit's 32-bit id shows whole.
    ShowWholeText(edtStreamId, QString::asprintf("%X", p.tsId));
    ShowWholeText(edtOrgNetworkId, QString::asprintf("%X", p.originalNetworkId));
    SiRadios().Show(p);
    // Kept as the base of the next Set: whatever the controls do not determine goes back to the
    // unit as it was read.
    paramsRead_ = p;
}

SiInsertionRadios IpqamRemuxPage::SiRadios() const
{
    // Showing and building both go through this one grouping, so a flag is read back from the same
    // pair of radios that displayed it.
    return {rbSDT_Send, rbSDT_Not_Send, rbNitInsertEn, rbNitInsertDi};
}

// Puts the controls back to the values they were built with. It leaves paramsRead_ alone, because
// paramsGate_ decides whether a Set may use that copy.
void IpqamRemuxPage::ShowNoParams()
{
    for (QLineEdit* edit : {edtStreamId, edtOrgNetworkId, edtOut_port})
        edit->setText(QStringLiteral("0"));
    rbSDT_Send->setChecked(true);
    rbNitInsertDi->setChecked(true);
    // The cast gives both list elements one type, which the loop needs. The scrambler radio is
    // null for members without it. ClearRadio is used because Qt ignores setChecked(false) on the
    // checked button of an exclusive group.
    for (QAbstractButton* choice : {chkout_ip_enable, static_cast<QAbstractButton*>(chkIPScrambler)})
        if (choice)
            ClearRadio(choice);
    // This can run before LoadCaptions has created the address editor.
    if (edtOut_ip_addr)
        edtOut_ip_addr->Clear();
    lblParamsState->clear();
}

void IpqamRemuxPage::ShowIpScrambler(std::uint8_t flag)
{
    ShowExactFlag(chkIPScrambler, flag);
    // Remembered for Set, which sends this flag again when the control gives no definite choice.
    ipScramblerRead_ = flag;
}

// The two reads are independent and each one is shown as soon as it succeeds, but the gate opens
// only when all that were asked for succeeded. If the parameters arrive and the scrambler flag
// does not, the fields are updated, Set stays locked and the state label reports the failure.
void IpqamRemuxPage::btnGetParamsClick()
{
    if (!edtOut_ip_addr)
        return;
    // Taken before the reads, so the gate records the address that was current when they began.
    const std::string ip = context_.GetDeviceIp();
    const RemuxCommands cmd = Commands();
    // A failed read keeps what is shown: zeros shown as the unit's settings
    // would go back to it with the next Set.
    const std::optional<OutputParams> params = cmd.ReadOutputParams(output_);
    if (params)
        ShowParams(*params);
    std::optional<std::uint8_t> scrambled;
    // For members without the control the flag is not requested, and its absence does not count as
    // a failure below.
    if (chkIPScrambler) {
        scrambled = cmd.ReadIpScrambler(output_);
        if (scrambled)
            ShowIpScrambler(*scrambled);
    }
    // Said on the tab rather than in a box: the card page reads on every
    // output change, and the operator needs to know when he looks.
    const bool failed = !params || (chkIPScrambler && !scrambled);
    // Dropping the gate also withdraws the permission left by an earlier successful read, so Set
    // needs a new complete Get.
    if (failed)
        paramsGate_.Drop();
    else
        paramsGate_.Read(ip, card_, output_);
    lblParamsState->setText(failed ? QString::fromUtf8(Msg(MsgId::GettingFailure)) : QString());
}

void IpqamRemuxPage::btnSetParamsClick()
{
    // Set works only after a complete Get for this same card and output. Without it paramsRead_
    // could hold another output's values, and they would be written here.
    if (!edtOut_ip_addr || !paramsGate_.Held(card_, output_))
        return;
    // Every number first: a bad text stops the Set before anything is sent.
    OutputParams p = paramsRead_;
    // The id may use the full 32 bits, up to FFFFFFFF, although only five digits can be typed; a
    // longer one shown by ShowParams still passes.
    p.tsId = TypedHexWithin(edtStreamId, 0xFFFFFFFFu);
    p.originalNetworkId = TypedHexWithin(edtOrgNetworkId, 0xFFFFFFFFu);
    SiRadios().Build(p);
    // A port beyond its 16 bits is refused, never cut to another port.
    p.port = static_cast<std::uint16_t>(
        FieldValue(EditInt(edtOut_port), 0xFFFF, FieldLabel(edtOut_port), edtOut_port->text()));
    // A control without a definite state yields no value, and the flag last read is then sent back
    // unchanged.
    p.ipEnable = static_cast<std::uint8_t>(GivenExactFlag(chkout_ip_enable).value_or(paramsRead_.ipEnable));
    p.ip = edtOut_ip_addr->GetIP();
    const RemuxCommands cmd = Commands();
    bool answered = cmd.WriteOutputParams(output_, p);
    // The scrambler write stands to the left of && on purpose: it is sent even when the parameter
    // write failed. With the operands swapped, short-circuiting would skip it. One failure in
    // either write is enough for the single message below.
    if (chkIPScrambler)
        answered = cmd.WriteIpScrambler(
                       output_, static_cast<std::uint8_t>(GivenExactFlag(chkIPScrambler).value_or(ipScramblerRead_))) &&
                   answered;
    if (!answered)
        ShowMessage(RemuxCatalog(MsgId::SettingFailure), this);
}

// --- PID pass list ----------------------------------------------------------

int IpqamRemuxPage::TransparentChannelCount() const
{
    // A positive count in the member row is fixed and costs no request. With 0 the unit is asked
    // for the length of its input list, and a failed read counts as 0, so Get then finds no
    // channels and the list stays empty.
    if (member_.remux.transparentChannels > 0)
        return member_.remux.transparentChannels;
    return Commands().ReadInputListCount(output_).value_or(0);
}

void IpqamRemuxPage::ShowMuxTransparentItem(QTreeWidgetItem* row)
{
    // A row without an entry keeps its texts.
    const TTransparentTransmitEntry* e = TransparentTransmitList::EntryOf(row);
    if (!e)
        return;
    row->setText(0, QString::number(e->inputChannel));
    row->setText(1, HexPid(e->oldPid));
    row->setText(2, HexPid(e->newPid));
}

// Serves as the list's EditEntryHook, set in LoadCaptions, and passes the dialog's answer back to
// the list.
bool IpqamRemuxPage::EditMuxTransparentEntry(TTransparentTransmitEntry& entry)
{
    // Created at the first edit and reused afterwards; as a child of this page it is deleted with
    // it.
    if (!entryDialog_)
        entryDialog_ = new TfrmTransparentTransmitTpl(this);
    TfrmTransparentTransmitTpl& d = *entryDialog_;
    // Captions come first, so the page's own texts and disabled fields below are not overwritten
    // by them.
    d.LoadCaptions();
    d.setWindowTitle(QStringLiteral("Transparent Transport Pass"));
    d.lblInput_chunnel->setText(QStringLiteral("Source"));
    d.lblOutput_chunnel->setEnabled(false);
    // The output is the page's; the field only shows it.
    d.edtOutChId->clear();
    // The clear above matters because the dialog is reused: without it the outputs of earlier
    // edits would pile up in the box. The number is stored as item data as well as text.
    d.edtOutChId->addItem(QString::number(entry.outputChoice), entry.outputChoice);
    d.edtOutChId->setEnabled(false);
    d.lblInChIdRange->setText(QStringLiteral("1..12"));
    return d.EditEntry(entry);
}

// Rebuilds the list from the unit, one request per source channel. A count of 4 reads channels 1
// to 4 in turn, and a channel that returns no entries adds no rows.
void IpqamRemuxPage::fmTransparentTransmit1btnGetTransparentTransmitTableClick()
{
    fmTransparentTransmit1->lvTransparentTransmit->clear();
    const RemuxCommands cmd = Commands();
    const int channels = TransparentChannelCount();
    for (int ch = 1; ch <= channels; ++ch)
        for (const TransparentPid& pid : cmd.ReadTransparentEntries(output_, ch)) {
            // The output is always the page's own, and the channel number comes from the loop
            // rather than from the unit's answer.
            const TTransparentTransmitEntry entry{static_cast<std::uint8_t>(ch), 0, output_, pid.oldPid, pid.newPid};
            ShowMuxTransparentItem(fmTransparentTransmit1->AddItem(entry));
        }
}

void IpqamRemuxPage::fmTransparentTransmit1btnAddClick()
{
    AddPassEntry(this, *fmTransparentTransmit1, Commands(), output_);
}

void IpqamRemuxPage::fmTransparentTransmit1btnDelClick()
{
    DeletePassEntry(this, *fmTransparentTransmit1, Commands());
}

// Deletes entry by entry, from the last row up, so that removing a row does not shift those still
// to be visited: three rows go as 2, 1, 0.
void IpqamRemuxPage::fmTransparentTransmit1btnClearClick()
{
    QTreeWidget* list = fmTransparentTransmit1->lvTransparentTransmit;
    // A unit that stops answering is told once: the rest stay.
    for (int i = list->topLevelItemCount() - 1; i >= 0; --i) {
        // DeletePassEntry is given no row, so the one to delete is made current first.
        list->setCurrentItem(list->topLevelItem(i));
        if (!DeletePassEntry(this, *fmTransparentTransmit1, Commands()))
            return;
    }
}

void IpqamRemuxPage::fmTransparentTransmit1btnModifyClick()
{
    ModifyPassEntry(this, *fmTransparentTransmit1, Commands(), ShowTransparentItem);
}

void IpqamRemuxPage::tabTransparentTransmitShow()
{
    // Goes through the button, so opening the tab takes the same guarded path as a click on Get.
    // Qt ignores click() on a disabled button.
    fmTransparentTransmit1->btnGetTransparentTransmitTable->click();
}

// --- NIT and scrambler ------------------------------------------------------

void IpqamRemuxPage::fmNIT1btnSendClick()
{
    // The NIT goes to the output selected at the moment of the click. The constructor removed the
    // editor's own send handler, so this is the one that answers.
    SendRemuxNit(this, *fmNIT1, Commands(), output_);
}

void IpqamRemuxPage::tabScramblerShow()
{
    // The reset happens offline too, so opening the tab never depends on a connection; only the
    // read that follows needs an owner frame and an online unit.
    scrambler->Reset(true);
    if (context_.OwnerFrame() && context_.IsOnline())
        scrambler->btnRefresh->click();
}

}  // namespace vek
