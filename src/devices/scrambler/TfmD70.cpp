#include "devices/scrambler/TfmD70.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "devices/scrambler/D70ChannelPage.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/ToolLibraries.h"
#include "widgets/EditHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

constexpr std::uint8_t kD70Family = TfmD70::kType;
constexpr std::size_t kD70BitrateOffset = 3424;
constexpr std::size_t kD70CryptoOffset = 3428;
const QString kD70Root = QStringLiteral("ASI IN (0 Mbps)");

BlockExchange D70Exchange()
{
    return {.getRequest = {0x47, kD70Family, 0x03},
            .setHeader = {0x47, kD70Family, 0x04},
            .blockSize = TfmD70::kBlockSize,
            .order = ByteOrder::LittleEndian,
            .getPort = BlockExchange::Port::Frame,
            .setPort = BlockExchange::Port::SelectedUnit,
            .getTimeoutMs = 500,
            // Fragments carry 47 70, a byte the unit is free in, then index and count.
            .replyHeader = 3,
            .echoSize = 2,
            .transfer = BlockExchange::Transfer::Fragmented,
            .setReply = BlockExchange::SetReply::None};
}

QPushButton* D70Button(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLineEdit* D70Box(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QLabel* D70Label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

}  // namespace

TfmD70::TfmD70(QWidget* owner) : TfmDev(owner), block_(*this, D70Exchange()), versions_(*this)
{
    DevType = kType;
    setObjectName(QStringLiteral("fmD70"));
    BuildControls();
    block_.SetFields(BlockFields());
    block_.SetSetButton(btnConfirm);
    std::vector<QWidget*> versionBoxes;
    for (D70ChannelPage* page : channels_)
        versionBoxes.push_back(page->cbProtocol_version);
    versions_.timeoutMs = 1000;
    versions_.SetRows({SideBytes({0x47, kD70Family, 0x0B, 0x00}, {0x47, kD70Family, 0x0B, 0x01}, versionBoxes)
                           .Unsigned()
                           .AfterBlock()});
}

void TfmD70::BuildControls()
{
    resize(931, 496);
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left);

    TreeView4 = new QTreeWidget(this);
    TreeView4->setObjectName(QStringLiteral("TreeView4"));
    TreeView4->setHeaderHidden(true);
    TreeView4->addTopLevelItem(new QTreeWidgetItem({kD70Root}));
    left->addWidget(TreeView4);

    grpBasic = new QGroupBox(this);
    grpBasic->setObjectName(QStringLiteral("grpBasic"));
    auto* basic = new QGridLayout(grpBasic);
    lblIpAddress = D70Label(grpBasic, "lblIpAddress");
    Edit38 = D70Box(grpBasic, "Edit38");
    Edit38->setReadOnly(true);
    Edit38->setEnabled(false);
    lblCryptoPeriod = D70Label(grpBasic, "lblCryptoPeriod");
    edtCryptoPeriod = D70Box(grpBasic, "edtCryptoPeriod");
    lblSec = D70Label(grpBasic, "lblSec");
    lblOutputBitrate = D70Label(grpBasic, "lblOutputBitrate");
    edtScramblerOutputStream = D70Box(grpBasic, "edtScramblerOutputStream");
    edtScramblerOutputStream->setMaxLength(6);
    edtScramblerOutputStream->setText(QStringLiteral("50.000"));
    lblMbps = D70Label(grpBasic, "lblMbps");
    lblMbps->setText(QStringLiteral("Mbps"));
    basic->addWidget(lblIpAddress, 0, 0);
    basic->addWidget(Edit38, 0, 1);
    basic->addWidget(lblCryptoPeriod, 1, 0);
    basic->addWidget(edtCryptoPeriod, 1, 1);
    basic->addWidget(lblSec, 1, 2);
    basic->addWidget(lblOutputBitrate, 2, 0);
    basic->addWidget(edtScramblerOutputStream, 2, 1);
    basic->addWidget(lblMbps, 2, 2);
    left->addWidget(grpBasic);

    auto* right = new QVBoxLayout;
    top->addLayout(right);
    pgc = new QTabWidget(this);
    pgc->setObjectName(QStringLiteral("pgc"));
    for (std::size_t c = 0; c < kChannels; ++c) {
        channels_[c] = new D70ChannelPage(pgc, static_cast<int>(c + 1));
        pgc->addTab(channels_[c], QString());
    }
    right->addWidget(pgc);

    auto* buttons = new QHBoxLayout;
    btnRefresh = D70Button(this, "btnRefresh", "Refresh");
    btnConfirm = D70Button(this, "btnConfirm", "Confirm");
    btnParsePrg = D70Button(this, "btnParsePrg", "Parse Prg");
    btnTableAC = D70Button(this, "btnTableAC", "AC Table");
    edtScramblerParseTimeout = D70Box(this, "edtScramblerParseTimeout");
    edtScramblerParseTimeout->setText(QStringLiteral("20"));
    lblParseTimeout = D70Label(this, "lblParseTimeout");
    btnPsiEditor = D70Button(this, "btnPsiEditor", "PSI/SI Editor");
    Label49 = D70Label(this, "Label49");
    Label49->setVisible(false);
    for (QWidget* w : std::initializer_list<QWidget*>{Label49, btnRefresh, btnConfirm, btnParsePrg, btnTableAC,
                                                      edtScramblerParseTimeout, lblParseTimeout, btnPsiEditor})
        buttons->addWidget(w);
    right->addLayout(buttons);

    InstallKeyFilter(edtCryptoPeriod, [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c.unicode() == 0x08 || c.unicode() == 0x03 ||
               c.unicode() == 0x16;
    });
    ConnectExit(edtCryptoPeriod, [this] { edtCryptoPeriodExit(); });
    ConnectExit(edtScramblerOutputStream, [this] { edtScramblerOutputStreamExit(); });
    ConnectGuarded(btnConfirm, &QPushButton::clicked, this, &TfmD70::btnConfirmClick);
    ConnectGuarded(btnRefresh, &QPushButton::clicked, this, &TfmD70::btnRefreshClick);
    ConnectGuarded(btnPsiEditor, &QPushButton::clicked, this, &TfmD70::btnPsiEditorClick);
    for (D70ChannelPage* page : channels_) {
        const int channel = page->Channel();
        ConnectGuarded(page->cbEnable, &QCheckBox::clicked, this, [this, channel] { cbEnableClick(channel); });
    }
}

std::vector<BoundField> TfmD70::BlockFields()
{
    std::vector<BoundField> fields;
    for (D70ChannelPage* page : channels_) {
        std::vector<BoundField> record =
            Shifted(page->RecordFields(), D70ChannelPage::kRecordSize * static_cast<std::size_t>(page->Channel() - 1));
        fields.insert(fields.end(), record.begin(), record.end());
    }
    fields.push_back(Scaled(kD70BitrateOffset, 4, edtScramblerOutputStream, 3));
    fields.push_back(Integer(kD70CryptoOffset, 4, edtCryptoPeriod));
    return fields;
}

void TfmD70::LoadCaptions()
{
    grpBasic->setTitle(QStringLiteral("Basic Property"));
    lblIpAddress->setText(QStringLiteral("IP Address"));
    lblCryptoPeriod->setText(QStringLiteral("Crypto Period"));
    lblOutputBitrate->setText(QStringLiteral("Output Bitrate"));
    lblSec->setText(QStringLiteral("Sec"));
    btnRefresh->setText(QStringLiteral("Refresh"));
    btnConfirm->setText(QStringLiteral("Confirm"));
    btnParsePrg->setText(QStringLiteral("Parse Prg"));
    btnTableAC->setText(QStringLiteral("AC Table"));
    lblParseTimeout->setText(QStringLiteral("Timeout(Second)"));
    btnPsiEditor->setText(QString::fromStdString(Msg(MsgId::PsiSiEditor)));
    for (D70ChannelPage* page : channels_) {
        page->LoadCaptions();
        pgc->setTabText(page->Channel() - 1, QStringLiteral("CH%1 Property").arg(page->Channel()));
    }
    pgc->setCurrentIndex(0);
}

void TfmD70::SetActive(bool active)
{
    TfmDev::SetActive(active);
    Edit38->setText(QString::fromStdString(GetIp()));
    if (!active)
        return;
    // Another unit came online: what the operator edits here stays.
    if (IsReactivation() && block_.HasLastRead())
        return;
    if (QTreeWidgetItem* root = TreeView4->topLevelItem(0))
        root->setText(0, kD70Root);
    btnParsePrg->setEnabled(false);
    TYPE8();
    btnParsePrg->setEnabled(true);
}

void TfmD70::ClearBoxes()
{
    for (QLineEdit* e : {edtScramblerOutputStream, edtCryptoPeriod})
        e->clear();
    for (D70ChannelPage* page : channels_)
        page->Reset();
    for (int channel : {1, 2})
        Channel(channel)->cbEnable->setChecked(false);
    pgc->setCurrentIndex(0);
    if (QTreeWidgetItem* root = TreeView4->topLevelItem(0))
        qDeleteAll(root->takeChildren());
}

void TfmD70::TYPE8()
{
    ClearBoxes();
    // The emptied boxes are nothing the unit sent: Confirm waits for a new read.
    block_.DropLastRead();
    ecmIdTables_ = {};
    if (IsDeviceOnline())
        ReadScramblerBlock();
    ReadProtocolVersions();
}

bool TfmD70::ReadScramblerBlock()
{
    if (!block_.Get())
        return false;
    ReadEcmIdTables();
    return true;
}

void TfmD70::ReadEcmIdTables()
{
    const int port = GetPort();
    for (std::size_t c = 0; c < kChannels; ++c) {
        const std::uint8_t request[] = {0x47, kD70Family, 0x0C, 0x00, static_cast<std::uint8_t>(c)};
        std::vector<std::uint8_t> table(kEcmIdTableSize);
        // A table that did not come whole stays unknown and is not written back.
        if (UdpRequestData(GetIp(), port, request, sizeof request, table.data(), static_cast<int>(table.size()),
                           tableTimeoutMs) == static_cast<int>(table.size()))
            ecmIdTables_[c] = std::move(table);
        else
            ecmIdTables_[c].reset();
    }
    tablesIp_ = GetIp();
    tablesPort_ = port;
}

const std::optional<std::vector<std::uint8_t>>& TfmD70::EcmIdTable(int c) const
{
    return ecmIdTables_.at(static_cast<std::size_t>(c));
}

void TfmD70::ReadProtocolVersions() { versions_.Read(); }

void TfmD70::OnAddressChanged(bool changed)
{
    TfmDev::OnAddressChanged(changed);
    block_.DropLastRead();
    ecmIdTables_ = {};
}

int TfmD70::AfterFactorySetting() { return 0; }

void TfmD70::RefreshStatus() {}

void TfmD70::SetImageList(const TImageList*) {}

void TfmD70::btnConfirmClick()
{
    if (!block_.HasLastRead())
        return;
    // Every box converts before the first datagram leaves.
    block_.Build(block_.LastRead());
    const std::vector<SideValueRows::Write> versionWrites = versions_.Prepare();
    const BlockBinding::SetResult sent = block_.Set();
    if (sent == BlockBinding::SetResult::NotRead)
        return;
    if (sent == BlockBinding::SetResult::NoReply) {
        ShowMessage(QString::fromStdString(Msg(MsgId::SettingFailure)), this);
        return;
    }
    versions_.Send(versionWrites, true);
    if (tablesIp_ != GetIp() || tablesPort_ != GetPort())
        return;
    for (std::size_t c = 0; c < kChannels; ++c) {
        const std::optional<std::vector<std::uint8_t>>& table = ecmIdTables_[c];
        if (!table)
            continue;
        const std::uint8_t header[] = {0x47, kD70Family, 0x0C, 0x01, static_cast<std::uint8_t>(c)};
        UdpRequestJoin(GetIp(), GetPort(), header, sizeof header, table->data(), static_cast<int>(table->size()),
                       tableTimeoutMs);
    }
}

void TfmD70::btnRefreshClick()
{
    if (!ReadScramblerBlock())
        ShowMessage(QString::fromStdString(Msg(MsgId::GettingFailure)), this);
    ReadProtocolVersions();
}

void TfmD70::btnPsiEditorClick() { ShowPsiEditor(QString::fromStdString(GetIp()), 2); }

void TfmD70::cbEnableClick(int channel)
{
    if (channel < 3 || Channel(channel)->cbEnable->isChecked())
        return;
    for (D70ChannelPage* page : channels_)
        if (page->Channel() != channel && page->cbEnable->isChecked())
            return;
    ShowMessageBox({.text = QStringLiteral("not less than one channel!"), .icon = QMessageBox::Warning}, this);
    Channel(channel)->cbEnable->setChecked(true);
}

void TfmD70::edtCryptoPeriodExit()
{
    const QString text = edtCryptoPeriod->text();
    if (text.isEmpty()) {
        ShowMessage(QStringLiteral("param not allow empty"), this);
        return;
    }
    if (text.toLongLong() <= 4) {
        ShowMessage(QStringLiteral("input value very small"), this);
        QTimer::singleShot(0, edtCryptoPeriod, [this] { edtCryptoPeriod->setFocus(); });
    }
}

void TfmD70::edtScramblerOutputStreamExit()
{
    const QString text = edtScramblerOutputStream->text();
    if (text.isEmpty()) {
        ShowMessage(QStringLiteral("param not allow empty"), this);
        return;
    }
    const double mbps = text.toDouble();
    if (mbps < 1 || mbps > 64) {
        ShowMessage(QStringLiteral("out bitrate range(1--64)Mbps"), this);
        QTimer::singleShot(0, edtScramblerOutputStream, [this] { edtScramblerOutputStream->setFocus(); });
    }
}

TfmDev* CreateD70Frame(QWidget* owner) { return new TfmD70(owner); }

}  // namespace vek
