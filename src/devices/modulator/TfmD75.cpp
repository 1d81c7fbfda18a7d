/*
 * Edits a block of settings and status reports, and saves it to or loads it from a text
 * configuration file. The work centres on the block last read from the unit. Saving builds a new
 * block from the controls on top of it and writes that as text; loading applies a file's text to a
 * copy of it, stores the copy and shows it. Both file buttons therefore need an earlier read.
 * Loading sends nothing to the unit: the values go out only with a later Set, after which
 * WriteUnit reads the unit again.
 */
#include "devices/modulator/TfmD75.h"

#include "core/AtomicFile.h"
#include "core/CommsUnitConfig.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TIPEdit.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace vek {

namespace {

// The limit, 65536 bytes, handed to ReadWholeFile when a configuration is loaded.
constexpr std::size_t kCommsFileLimit = 64 * 1024;

BlockExchange CommsUnitExchange()
{
    return {.getRequest = {0x47, TfmD75::kWireType, 0x01},
            .setHeader = {0x47, TfmD75::kWireType, 0x02},
            .blockSize = kCommsUnitBlockSize,
            .getPort = BlockExchange::Port::Frame,
            .getTimeoutMs = 1000,
            .setTimeoutMs = 3000};
}

QString CommsCfgFilter() { return QStringLiteral("cfg (*.cfg)"); }

// Reads only: the unit's reports, shown and sent back as read.
BoundField CommsShown(std::size_t offset, std::size_t width, QLineEdit* edit)
{
    // Keeps the user from typing into a value that the block would not take from the edit.
    edit->setReadOnly(true);
    return Integer(offset, width, edit).ShowOnly();
}

}  // namespace

TfmD75::TfmD75(QWidget* owner) : TfmBlockFrame(owner, kTreeKind, kWireType, CommsUnitExchange())
{
    setObjectName(QStringLiteral("fmD75"));
    BuildContent([this] { BuildControls(); });
}

void TfmD75::BuildControls()
{
    // The two groups come first because they are the parents of the controls created next.
    gbTx = Named(new QGroupBox(this), "gbTx");
    gbRx = Named(new QGroupBox(this), "gbRx");
    edtPMTPID = NewNamed<QLineEdit>(gbTx, "edtPMTPID");
    cbPowSet = NewNamed<QComboBox>(gbTx, "cbPowSet");
    cbbandRateCtrl = NewNamed<QComboBox>(gbTx, "cbbandRateCtrl");
    cbTxRefch = NewNamed<QComboBox>(gbTx, "cbTxRefch");
    cbRxRefch = NewNamed<QComboBox>(gbTx, "cbRxRefch");
    chkuserServiceCtrl = NewNamed<QCheckBox>(gbTx, "chkuserServiceCtrl");
    chkclearCnt = NewNamed<QCheckBox>(gbTx, "chkclearCnt");
    pnlipaddr = NewNamed<QWidget>(gbTx, "pnlipaddr");
    pnlipmask = NewNamed<QWidget>(gbTx, "pnlipmask");
    pnlipgateaddr = NewNamed<QWidget>(gbTx, "pnlipgateaddr");
    // Each address edit is created inside its panel. The layout below places the panels, while the
    // block's fields are bound to the edits.
    ipAddr = TIPEdit::CreateIn(pnlipaddr);
    ipMask = TIPEdit::CreateIn(pnlipmask);
    ipGateway = TIPEdit::CreateIn(pnlipgateaddr);
    edtTxRefdata = NewNamed<QLineEdit>(gbTx, "edtTxRefdata");
    edtRxRefdata = NewNamed<QLineEdit>(gbTx, "edtRxRefdata");
    edtStreng = NewNamed<QLineEdit>(gbRx, "edtStreng");
    edtQuality = NewNamed<QLineEdit>(gbRx, "edtQuality");
    edtrx_frames = NewNamed<QLineEdit>(gbRx, "edtrx_frames");
    edttx_frames = NewNamed<QLineEdit>(gbRx, "edttx_frames");
    edtrx_octets = NewNamed<QLineEdit>(gbRx, "edtrx_octets");
    edttx_octets = NewNamed<QLineEdit>(gbRx, "edttx_octets");
    edtrx_error_frames = NewNamed<QLineEdit>(gbRx, "edtrx_error_frames");
    edttx_error_frames = NewNamed<QLineEdit>(gbRx, "edttx_error_frames");
    edtrx_error_octets = NewNamed<QLineEdit>(gbRx, "edtrx_error_octets");
    edttx_error_octets = NewNamed<QLineEdit>(gbRx, "edttx_error_octets");
    btnSaveCfg = NamedButton(this, "btnSaveCfg", "Save Cfg");
    btnLoadCfg = NamedButton(this, "btnLoadCfg", "Load Cfg");

    // The 92-byte block; every multi-byte field little-endian. Addresses are
    // a<<24|b<<16|c<<8|d stored little-endian: a.b.c.d travels as d c b a.
    Block().SetFields({
        HexNumber(0, 4, edtPMTPID).Unpadded(),
        ListValue(4, cbPowSet, 4).NoneWrites(-1),
        CommsShown(8, 2, edtStreng),
        CommsShown(10, 2, edtQuality),
        Ipv4(12, ipAddr).Little(),
        Ipv4(16, ipMask).Little(),
        Ipv4(20, ipGateway).Little(),
        NonZeroFlag(24, chkuserServiceCtrl, 4),
        ListValue(28, cbbandRateCtrl, 4).NoneWrites(-1),
        CommsShown(32, 4, edtrx_frames),
        CommsShown(36, 4, edttx_frames),
        CommsShown(40, 4, edtrx_octets),
        CommsShown(44, 4, edttx_octets),
        CommsShown(48, 4, edtrx_error_frames),
        CommsShown(52, 4, edttx_error_frames),
        CommsShown(56, 4, edtrx_error_octets),
        CommsShown(60, 4, edttx_error_octets),
        Flag(64, chkclearCnt, 4),
        ListValue(68, cbTxRefch, 4).NoneWrites(-1),
        CommsShown(72, 4, edtTxRefdata),
        ListValue(76, cbRxRefch, 4).NoneWrites(-1),
        CommsShown(80, 4, edtRxRefdata),
        Keep(84, 8),
    });

    auto* tx = new QGridLayout(gbTx);
    auto* rx = new QGridLayout(gbRx);
    // The row number is taken once, before the label is added, because that addition already
    // raises rowCount and would push the control a row lower. An empty grid reports one row, so
    // the first pair goes into row 1. The label gets only an object name here; its text comes from
    // the table in LoadCaptions, so a new name needs an entry there too.
    const auto addRow = [this](QGridLayout* grid, const char* label, QWidget* control) {
        const int row = grid->rowCount();
        grid->addWidget(NamedLabel(grid->parentWidget(), label), row, 0);
        grid->addWidget(control, row, 1);
    };
    addRow(tx, "lblPID", edtPMTPID);
    addRow(tx, "lblPowSet", cbPowSet);
    addRow(tx, "lblbandRateCtrl", cbbandRateCtrl);
    addRow(tx, "lblTxRefch", cbTxRefch);
    addRow(tx, "lblTxRefdata", edtTxRefdata);
    addRow(tx, "lblRxRefch", cbRxRefch);
    addRow(tx, "lblRxRefdata", edtRxRefdata);
    addRow(tx, "lblipaddr", pnlipaddr);
    addRow(tx, "lblipmask", pnlipmask);
    addRow(tx, "lblipgateaddr", pnlipgateaddr);
    // The check boxes carry their own text, so they take only the control column.
    tx->addWidget(chkuserServiceCtrl, tx->rowCount(), 1);
    tx->addWidget(chkclearCnt, tx->rowCount(), 1);
    addRow(rx, "lblStreng", edtStreng);
    addRow(rx, "lblQuality", edtQuality);
    addRow(rx, "lblrx_frames", edtrx_frames);
    addRow(rx, "lbltx_frames", edttx_frames);
    addRow(rx, "lblrx_octets", edtrx_octets);
    addRow(rx, "lbltx_octets", edttx_octets);
    addRow(rx, "lblrx_error_frames", edtrx_error_frames);
    addRow(rx, "lbltx_error_frames", edttx_error_frames);
    addRow(rx, "lblrx_error_octets", edtrx_error_octets);
    addRow(rx, "lbltx_error_octets", edttx_error_octets);

    auto* groups = new QHBoxLayout;
    groups->addWidget(gbTx);
    groups->addWidget(gbRx);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(ButtonRow({btnGet, btnSet, btnSaveCfg, btnLoadCfg}));
    layout->addStretch(1);

    ConnectGuarded(btnSaveCfg, &QPushButton::clicked, this, &TfmD75::btnSaveCfgClick);
    ConnectGuarded(btnLoadCfg, &QPushButton::clicked, this, &TfmD75::btnLoadCfgClick);
}

void TfmD75::LoadCaptions()
{
    // The boxes and combos below are null until the controls are built, so the method leaves here
    // and hands over a lambda that calls it again.
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    const std::pair<const char*, const char*> captions[] = {
        {"lblPowSet", "pow Set"},
        {"lblTxRefdata", "Tx Refdata"},
        {"lblTxRefch", "Tx Refch   "},
        {"lblRxRefdata", "Rx Refdata"},
        {"lblRxRefch", "Rx Refch   "},
        {"lblStreng", "streng   "},
        {"lblQuality", "quality   "},
        {"lblPID", "PID(Hex)   "},
        {"lblbandRateCtrl", "bandRateCtrl"},
        {"lblrx_frames", "rx_frames"},
        {"lbltx_frames", "tx_frames"},
        {"lblrx_octets", "rx_octets"},
        {"lbltx_octets", "tx_octets"},
        {"lblrx_error_frames", "rx_error_frames"},
        {"lbltx_error_frames", "tx_error_frames"},
        {"lblrx_error_octets", "rx_error_octets"},
        {"lbltx_error_octets", "tx_error_octets"},
        {"lblipmask", "ipmask"},
        {"lblipaddr", "ipaddr"},
        {"lblipgateaddr", "ipgateaddr"},
    };
    // Labels are found by object name, since the class sets their text without keeping pointers to
    // them. A name with no matching label is skipped without notice, so a misspelt one shows up
    // only as a missing caption.
    for (const auto& [name, text] : captions)
        if (auto* label = findChild<QLabel*>(QString::fromLatin1(name)))
            label->setText(QString::fromLatin1(text));
    chkuserServiceCtrl->setText(QStringLiteral("userServiceCtrl"));
    chkclearCnt->setText(QStringLiteral("clearCnt"));
    gbRx->setTitle(QStringLiteral("Status"));
    gbTx->setTitle(QStringLiteral("Parameters"));
    btnSaveCfg->setText(QStringLiteral("Save Cfg"));
    btnLoadCfg->setText(QStringLiteral("Load Cfg"));
    edtRxRefdata->setPlaceholderText(QStringLiteral("khz"));

    FillCombo(cbbandRateCtrl,
              {{256, "  256Kbps"}, {512, "  512Kbps"}, {1024, "1024Kbps"}, {2048, "2048Kbps"}, {4096, "4096Kbps"}});
    std::vector<ValueText> steps;
    for (int v = 1; v <= 8; ++v)
        steps.push_back({v, QString::number(v)});
    FillCombo(cbPowSet, steps);
    // Channel n goes out as the value whose hexadecimal digits read n: "30" is 0x30.
    std::vector<ValueText> channels;
    // The tens digit is moved to the upper four bits: 24 gives 2 * 16 + 4 = 36, which is 0x24, and
    // 36 gives 54, which is 0x36. The values are not consecutive: 29 gives 41 and 30 gives 48, so
    // a channel must be looked up by value and not by counting from the first item.
    for (int n = 24; n <= 36; ++n)
        channels.push_back({(n / 10) * 16 + n % 10, QString::number(n)});
    FillCombo(cbTxRefch, channels);
    FillCombo(cbRxRefch, channels);
    LoadButtonCaptions();
}

BlockBinding::SetResult TfmD75::WriteUnit()
{
    const BlockBinding::SetResult result = TfmBlockFrame::WriteUnit();
    // Any result but NotRead is followed by a read, a failed set included, so the controls and the
    // status values show the unit's present state. The read's own outcome does not change what is
    // returned.
    if (result != BlockBinding::SetResult::NotRead)
        ReadUnit();
    return result;
}

void TfmD75::btnSaveCfgClick()
{
    // Controls over a block never read from this unit are no settings of it:
    // saved, they would replace a good file with zeros.
    const auto unitRead = [this] {
        if (!Block().HasLastRead())
            ShowMessage(CatalogText(MsgId::ParamsNotReadPressGet), this);
        return Block().HasLastRead();
    };
    if (!unitRead())
        return;
    const QString path = RunFileDialog({.kind = FileDialogKind::Save, .title = QStringLiteral("Save Cfg"),
                                        .filter = CommsCfgFilter(), .defaultSuffix = QStringLiteral("cfg")},
                                       this);
    // The unit addressed may have changed while the dialog was open.
    if (path.isEmpty() || !unitRead())
        return;
    // The controls are taken into the block, as Set would send them, then written.
    const std::vector<std::uint8_t> block = Block().Build(Block().LastRead());
    // LastRead gives access to the kept block itself, so this changes it in place. From here on
    // the kept block holds the controls' values, even if writing the file then fails. Nothing has
    // been sent to the unit.
    std::ranges::copy(block, Block().LastRead().begin());
    const std::string text = CommsUnitConfigText(block);
    // A failed write is only reported; there is no retry and the kept block is not put back.
    if (!WriteFileReplacing(path.toStdString(), reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))
        ShowMessage(CatalogFormat(MsgId::FmtFileNotWritten, path), this);
}

void TfmD75::btnLoadCfgClick()
{
    // The file is applied on top of a block read earlier, which supplies the starting bytes.
    // Without one there is nothing to apply it to.
    if (!Block().HasLastRead()) {
        ShowMessage(CatalogText(MsgId::GetParametersFirst), this);
        return;
    }
    const QString path = RunFileDialog(
        {.kind = FileDialogKind::Open, .title = QStringLiteral("Load Cfg"), .filter = CommsCfgFilter()}, this);
    if (!path.isEmpty()) {
        std::vector<std::uint8_t> file;
        // Both error paths, here and after the parsing, return before the kept block is touched
        // and without refreshing the controls, so edits not yet sent stay on screen.
        if (!ReadWholeFile(path.toStdString(), kCommsFileLimit, file)) {
            ShowMessage(CatalogFormat(MsgId::FmtFileNotRead, path), this);
            return;
        }
        // The text is applied to a copy. If ApplyCommsUnitConfig reports an error after changing
        // some bytes, the copy is dropped and the kept block remains whole.
        std::vector<std::uint8_t> block(Block().LastRead().begin(), Block().LastRead().end());
        const std::string text(file.begin(), file.end());
        if (const auto error = ApplyCommsUnitConfig(text, block)) {
            ShowMessage(CatalogFormat(MsgId::FmtFileNotLoaded, *error), this);
            return;
        }
        // Reached only when the whole text was accepted. The kept block now holds the file's
        // values, which ShowLastRead then puts into the controls.
        std::ranges::copy(block, Block().LastRead().begin());
    }
    // Also after a cancelled dialog: the controls show the block.
    Block().ShowLastRead();
}

TfmDev* CreateD75Frame(QWidget* owner) { return new TfmD75(owner); }

}  // namespace vek
