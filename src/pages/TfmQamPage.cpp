/*
 * Runs the sheets of a QAM modulator: its parameter block, NIT editing and parsing, the PID
 * filter, the program order, and a timer that polls the bit rate and keeps its peak. Requests go
 * to the address in unit_, which SetAddress sets; a change of address, or word that the unit was
 * replaced or restarted, drops everything read so far. Setting parameters, filtering PIDs and
 * writing the NIT tree each depend on an earlier read being held, so that one unit's data does not
 * go to another. The poll timer runs only while the page is visible with its first sheet in front.
 */
#include "pages/TfmQamPage.h"

#include "core/AtomicFile.h"
#include "core/DecimalText.h"
#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "core/QamModulatorCodecs.h"
#include "editors/TfmNitTree.h"
#include "editors/TfmProgram_order.h"
#include "editors/TfmQamNIT.h"
#include "frames/RadioPairFlag.h"
#include "pages/QamPidListModel.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/ReplyWait.h"
#include "platform/ToolLibraries.h"
#include "widgets/EditHelpers.h"
#include "widgets/EditKeys.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <array>

namespace vek {

namespace {

constexpr std::uint8_t kQamFamily = 0x44;
// Equals the bytes the field rows of params_ cover, offsets 0 to 18; a set request adds three
// bytes in front, 22 in all.
constexpr std::size_t kQamBlockSize = 19;
constexpr int kQamOriginalSiReply = 100;
constexpr int kQamNitBuffer = 2048;
constexpr int kQamNitTail = 7;  // zero bytes the unit expects behind the packets

// One row of the typing checks. A value above limit is told, and with limitIncluded the limit
// itself as well: 16 passes for Edit42, 1000 is told for Edit43.
struct QamEditCheck {
    QLineEdit* edit;
    const char* formatMessage;
    double limit;
    bool limitIncluded;  // the limit itself is out of range
    const char* rangeMessage;
};

// A text the unit's format does not allow: a leading point or two of them.
bool QamBadDecimalFormat(const QString& text) { return text.startsWith('.') || text.count('.') > 1; }

void QamInform(const QString& text, QWidget* parent)
{
    ShowMessageBox({.text = text, .icon = QMessageBox::Information}, parent);
}

}  // namespace

// The sheets are built first because params_ takes their widgets. The buttons of the two embedded
// NIT editors are then taken over, so that their presses run through this page, which knows the
// unit's address and what was read from it.
TfmQam::TfmQam(QWidget* owner) : TMainPage(owner), pidRead_(unit_), nitTreeRead_(unit_)
{
    PageControl = Named(new QTabWidget(this), "PageControl");
    fmQamNIT1 = Named(new TfmQamNIT, "fmQamNIT1");
    fmNitTree1 = Named(new TfmNitTree, "fmNitTree1");
    fmProgram_order1 = Named(new TfmProgram_order, "fmProgram_order1");
    fmNitTree1->InitTree();  // the tree view exists only once made
    PageControl->addTab(BuildParameterSheet(), QStringLiteral("Parameters"));
    PageControl->addTab(fmQamNIT1, QStringLiteral("Nit Parameters"));
    PageControl->addTab(BuildPidFilterSheet(), QStringLiteral("PID Filter"));
    PageControl->addTab(fmNitTree1, QStringLiteral("Nit Parse"));
    PageControl->addTab(fmProgram_order1, QStringLiteral("Program Order"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);

    // The timeouts are copied from waits_ here, so a later change has to go through SetWaits. The
    // field rows fill the block without a gap: "474.00" MHz is stored as 47400 in bytes 0 to 3,
    // "6.875" as 6875 in bytes 4 to 7, and "16.0" dB as 160 in byte 12.
    params_ = std::make_unique<BlockBinding>(
        unit_, BlockExchange{.getRequest = {0x47, kQamFamily, 0x03}, .setHeader = {0x47, kQamFamily, 0x04},
                             .blockSize = kQamBlockSize, .getPort = BlockExchange::Port::Frame,
                             .setPort = BlockExchange::Port::Frame, .getTimeoutMs = waits_.getMs,
                             .setTimeoutMs = waits_.setMs});
    // Offsets within the block, behind the 3-byte echo.
    params_->SetFields({
        Scaled(0, 4, Edit43, 2).FixedDecimals(),  // 10 kHz
        Scaled(4, 4, Edit41, 3).FixedDecimals(),  // ksym/s
        ListIndex(8, ComboBox15),
        RadioPairFlag(9, RadioButton61, RadioButton62),
        RadioPairOneFlag(10, RadioButton63, RadioButton64),  // "Yes" for 1 alone
        ListIndex(11, ComboBox2),
        Scaled(12, 1, Edit42, 1),  // 0.1 dB
        ListIndex(13, ComboBox1),
        ListIndex(14, rgEncodeMode),
        Keep(15, 1),  // the unit's own
        NonZeroFlag(16, cbPatIns),
        NonZeroFlag(17, cbPmtIns),
        NonZeroFlag(18, cbSdtIns),
    });
    // Each button that writes is handed to the read it depends on: Set to the block, the PID
    // filter to the PID list, and the tree's Set to the NIT.
    params_->SetSetButton(BitBtn35);
    pidRead_.SetButton(BitBtn43);
    nitTreeRead_.SetButton(fmNitTree1->btnSet);

    // Only made here; StartMonitor and FollowTab start it once the page is on show.
    Timer1 = new QTimer(this);
    Timer1->setInterval(kStatusPeriodMs);
    ConnectPollTimer(Timer1, this, [this] { Timer1Timer(); });
    // Connected after the tabs are in and Timer1 exists: adding the first tab already changes the
    // current index, and FollowTab would then use a timer not yet made.
    ConnectGuarded(PageControl, &QTabWidget::currentChanged, this, [this](int index) { FollowTab(index); });

    ConnectGuarded(BitBtn34, &QPushButton::clicked, this, [this] { BitBtn34Click(); });
    ConnectGuarded(BitBtn35, &QPushButton::clicked, this, [this] { BitBtn35Click(); });
    ConnectGuarded(btnPsiEdit, &QPushButton::clicked, this, [this] { btnPsiEditClick(); });
    ConnectGuarded(btnGetOrgSdt, &QPushButton::clicked, this, [this] { btnGetOrgSdtClick(); });
    ConnectGuarded(BitBtn42, &QPushButton::clicked, this, [this] { BitBtn42Click(); });
    ConnectGuarded(btnSelectPid, &QPushButton::clicked, this, [this] { btnSelectPidClick(); });
    ConnectGuarded(btnClearPid, &QPushButton::clicked, this, [this] { btnClearPidClick(); });
    ConnectGuarded(BitBtn43, &QPushButton::clicked, this, [this] { BitBtn43Click(); });
    // A click anywhere in a row changes its mark, whatever the column.
    ConnectGuarded(ListView6, &QTreeView::clicked, this, [this](const QModelIndex& at) { pids_->Toggle(at.row()); });
    // The editor builds the packets; this page sends them.
    QObject::disconnect(fmQamNIT1->btnSend, &QPushButton::clicked, fmQamNIT1, nullptr);
    ConnectGuarded(fmQamNIT1->btnSend, &QPushButton::clicked, this, [this] { fmQamNIT1btnSendClick(); });
    // The tree's own handlers are cut off so that a press runs once, through the page's handlers,
    // which note a good read and hold back Set without one.
    for (QPushButton* b : {fmNitTree1->btnGet, fmNitTree1->btnParse, fmNitTree1->btnSet})
        QObject::disconnect(b, &QPushButton::clicked, fmNitTree1, nullptr);
    ConnectGuarded(fmNitTree1->btnGet, &QPushButton::clicked, this, [this] { fmNitTree1btnGetClick(); });
    ConnectGuarded(fmNitTree1->btnParse, &QPushButton::clicked, this, [this] { fmNitTree1btnParseClick(); });
    ConnectGuarded(fmNitTree1->btnSet, &QPushButton::clicked, this, [this] { fmNitTree1btnSetClick(); });
    ConnectEditChecks();
}

TfmQam::~TfmQam() = default;

QWidget* TfmQam::BuildParameterSheet()
{
    auto* sheet = Named(new QWidget, "tabParameters");
    Edit43 = NamedEdit(sheet, "Edit43", 6);
    Edit41 = NamedEdit(sheet, "Edit41", 5);
    Edit42 = NamedEdit(sheet, "Edit42", 4);
    ComboBox15 = NewNamed<QComboBox>(sheet, "ComboBox15");
    ComboBox2 = NewNamed<QComboBox>(sheet, "ComboBox2");
    ComboBox1 = NewNamed<QComboBox>(sheet, "ComboBox1");
    FillCombo(ComboBox15, {{0, "DS3--->ASI"}, {1, "ASI--->ASI"}});
    FillCombo(ComboBox2, {{0, "ASI"}});
    // The item's position, its number in the text and its data agree because "ASI" takes place 0:
    // "DS3-4" is index 4. An item put in between would shift the values of those behind it.
    for (int i = 1; i <= 10; ++i)
        ComboBox2->addItem(QStringLiteral("DS3-%1").arg(i), i);
    FillCombo(ComboBox1, {{0, "16QAM"}, {1, "32QAM"}, {2, "64QAM"}, {3, "128QAM"}, {4, "256QAM"}});
    // Each pair gets a group box of its own, since radio buttons exclude one another within one
    // parent; directly on the sheet the two pairs would act as a single group of four.
    const auto radioPair = [sheet](const char* group, const char* title, QRadioButton*& first, const char* firstName,
                                   const char* firstText, QRadioButton*& second, const char* secondName,
                                   const char* secondText) {
        auto* box = Named(new QGroupBox(QString::fromLatin1(title), sheet), group);
        first = Named(new QRadioButton(QString::fromLatin1(firstText), box), firstName);
        second = Named(new QRadioButton(QString::fromLatin1(secondText), box), secondName);
        auto* row = new QHBoxLayout(box);
        row->addWidget(first);
        row->addWidget(second);
        return box;
    };
    gbNitInsert = radioPair("gbNitInsert", "Nit Insert", RadioButton61, "RadioButton61", "Enable", RadioButton62,
                            "RadioButton62", "Disable");
    gbFreqReverse = radioPair("gbFreqReverse", "Spectrum Invert", RadioButton63, "RadioButton63", "Yes",
                              RadioButton64, "RadioButton64", "No");
    rgEncodeMode = Named(new RadioGroup(QStringLiteral("Encode Mode"), sheet), "rgEncodeMode");
    FillRadioGroup(rgEncodeMode, {{0, "Annex A"}, {1, "Annex B"}});
    cbPatIns = Named(new QCheckBox(QStringLiteral("Pat Insert"), sheet), "cbPatIns");
    cbPmtIns = Named(new QCheckBox(QStringLiteral("Pmt Insert"), sheet), "cbPmtIns");
    cbSdtIns = Named(new QCheckBox(QStringLiteral("Sdt Insert"), sheet), "cbSdtIns");
    Edit92 = NamedEdit(sheet, "Edit92");
    Edit93 = NamedEdit(sheet, "Edit93");
    // Both are displays of the poll, written by Timer1Timer and not part of the parameter block.
    Edit92->setReadOnly(true);
    Edit93->setReadOnly(true);
    BitBtn34 = NamedButton(sheet, "BitBtn34", "Refresh");
    BitBtn35 = NamedButton(sheet, "BitBtn35", "Set");
    btnPsiEdit = NamedButton(sheet, "btnPsiEdit", "SI Edit");
    btnGetOrgSdt = NamedButton(sheet, "btnGetOrgSdt", "Get Original SI");

    auto* grid = new QGridLayout;
    const struct {
        const char* label;
        QWidget* control;
        const char* unit;
    } rows[] = {
        {"Frequency", Edit43, "MHz"},   {"Symbol_Rate", Edit41, "Msym/s"}, {"CircleMode", ComboBox15, ""},
        {"Input Mode", ComboBox2, ""},  {"RF ATT", Edit42, "dB"},          {"Qam Mode", ComboBox1, ""},
        {"BitRate", Edit92, "Mbps"},    {"Max BitRate", Edit93, "Mbps"},
    };
    int r = 0;
    for (const auto& row : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(row.label), sheet), r, 0);
        grid->addWidget(row.control, r, 1);
        grid->addWidget(new QLabel(QString::fromLatin1(row.unit), sheet), r++, 2);
    }
    auto* boxes = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{gbNitInsert, gbFreqReverse, rgEncodeMode, cbPatIns, cbPmtIns,
                                                      cbSdtIns})
        boxes->addWidget(w);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BitBtn34, BitBtn35, btnPsiEdit, btnGetOrgSdt})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(grid);
    columns->addLayout(boxes);
    columns->addStretch(1);
    auto* outer = new QVBoxLayout(sheet);
    outer->addLayout(columns);
    outer->addLayout(buttons);
    outer->addStretch(1);
    return sheet;
}

QWidget* TfmQam::BuildPidFilterSheet()
{
    auto* sheet = Named(new QWidget, "tabPidFilter");
    // The sheet owns the model; setModel does not take it over.
    pids_ = new QamPidListModel(sheet);
    ListView6 = NewNamed<QTreeView>(sheet, "ListView6");
    ListView6->setModel(pids_);
    ListView6->setRootIsDecorated(false);
    // Lets the view measure one row for all, which matters when ShowAllPids fills the list.
    ListView6->setUniformRowHeights(true);
    BitBtn42 = NamedButton(sheet, "BitBtn42", "Get PID");
    btnSelectPid = NamedButton(sheet, "btnSelectPid", "Select PID");
    btnClearPid = NamedButton(sheet, "btnClearPid", "Clear PID");
    BitBtn43 = NamedButton(sheet, "BitBtn43", "PID Filter");
    Label58 = NamedLabel(sheet, "Label58");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BitBtn42, btnSelectPid, btnClearPid, BitBtn43})
        buttons->addWidget(b);
    buttons->addWidget(Label58);
    buttons->addStretch(1);
    auto* outer = new QVBoxLayout(sheet);
    outer->addWidget(ListView6, 1);
    outer->addLayout(buttons);
    return sheet;
}

// Hooks the checks to textEdited, which Qt sends for typing but not for setText, so values shown
// by a read bring no warning.
void TfmQam::ConnectEditChecks()
{
    const auto decimals = [](QChar c) { return c.isDigit() || c == QLatin1Char('.') || IsEditKey(c); };
    // In Edit41 a 7 passes and 7.1 is told. The examples in the texts show the decimals each field
    // is stored with: three, one and two.
    const QamEditCheck checks[] = {
        {Edit41, "Format Error (example:6.875)", 7, false, "input out of Range "},
        {Edit42, "Format Error (example:16.0)", 16, false, "input out of Range "},
        {Edit43, "Format Error (example:870.00)", 1000, true, "Range<1000"},
    };
    for (const QamEditCheck& check : checks) {
        InstallKeyFilter(check.edit, decimals);
        // Typing only warns; the text stays for the operator to mend.
        ConnectGuarded(check.edit, &QLineEdit::textEdited, this, [this, check](const QString& text) {
            // Clearing the field to type anew is no error; FilledIn catches a field left empty.
            if (text.isEmpty())
                return;
            if (QamBadDecimalFormat(text)) {
                ShowMessage(QString::fromLatin1(check.formatMessage), this);
                return;
            }
            // A text that gives no number is passed over without a message here.
            const std::optional<double> value = ParseDecimal(text.toStdString());
            if (value && (*value > check.limit || (check.limitIncluded && *value >= check.limit)))
                ShowMessage(QString::fromLatin1(check.rangeMessage), this);
        });
    }
}

// The block binding holds copies of its two timeouts and needs them written again; the other
// requests look into waits_ each time they are sent.
void TfmQam::SetWaits(const QamPageWaits& waits)
{
    waits_ = waits;
    params_->Exchange().getTimeoutMs = waits.getMs;
    params_->Exchange().setTimeoutMs = waits.setMs;
}

void TfmQam::LoadCaptions()
{
    BitBtn34->setText(CatalogText(MsgId::Refresh));
    BitBtn35->setText(CatalogText(MsgId::Set));
    gbFreqReverse->setTitle(CatalogText(MsgId::SpectrumInvert));
    RadioButton63->setText(CatalogText(MsgId::Yes));
    RadioButton64->setText(CatalogText(MsgId::No));
    RadioButton61->setText(CatalogText(MsgId::Enable));
    RadioButton62->setText(CatalogText(MsgId::Disable));
    fmProgram_order1->LoadCaptions();
    fmQamNIT1->LoadCaptions();
}

void TfmQam::RunHook(PageHook hook, const QString& path)
{
    switch (hook) {
    case PageHook::SetQamAddress: {
        const SelectedNode unit = Host().SelectedUnit();
        SetAddress(unit.ip, unit.port);
        break;
    }
    // Clears only the shown rates. The peak in maxMbps_ stays and is back with the next answered
    // poll.
    case PageHook::ShowQamFirstPage:
        PageControl->setCurrentIndex(0);
        Edit92->clear();
        Edit93->clear();
        break;
    case PageHook::RefreshQam: BitBtn34Click(); break;
    case PageHook::SaveQamParamFile: SaveParamFile(path); break;
    case PageHook::LoadQamParamFile: LoadParamFile(path); break;
    // The address is the same as before, so SetAddress would see no change; what was read no
    // longer stands for the unit and is dropped by hand.
    case PageHook::UnitReplaced:
    case PageHook::UnitRestarted:
        ForgetUnitReads();
        break;
    default: break;
    }
}

// Both parts have to match: the same IP with another port is another unit.
bool TfmQam::SameUnit(const std::string& ip, int port) const
{
    return unit_.GetIp() == ip && unit_.GetPort() == port;
}

void TfmQam::SetAddress(const std::string& ip, int port)
{
    const std::string shortIp = ip.substr(0, 15);
    // Another unit's peak is no peak of this one, and its reads are no reads of this one.
    if (!SameUnit(shortIp, port))
        ForgetUnitReads();
    // Set only after the comparison above, which needs the former address. The two editors that
    // keep an address of their own get the same one.
    unit_.Set(shortIp, port);
    fmProgram_order1->SetIpText(QString::fromStdString(unit_.GetIp()));
    fmNitTree1->SetDeviceIp(unit_.GetIp());
}

// Takes the page back to the state before any read, so that the writes wait for a new one. The
// last filter in filteredPids_ stays, as it carries its own address, which btnSelectPidClick
// compares.
void TfmQam::ForgetUnitReads()
{
    maxMbps_ = 0;
    Edit92->clear();
    Edit93->clear();
    params_->DropLastRead();
    pidRead_.Drop();
    nitTreeRead_.Drop();
    fmProgram_order1->ForgetTable();
    // Its PIDs and its NIT are shown as a fresh page shows them.
    pids_->Clear();
    fmNitTree1->InitTree();
    unit_.Views().Blank();
}

// When the page itself is shown it opens on the first sheet with the poll running; a restored
// window only resumes the poll if that sheet was in front.
void TfmQam::showEvent(QShowEvent* event)
{
    TMainPage::showEvent(event);
    // The window coming back from the task bar keeps the operator's sheet.
    if (event->spontaneous())
        FollowTab(PageControl->currentIndex());
    else
        StartMonitor();
}

void TfmQam::hideEvent(QHideEvent* event)
{
    StopMonitor();
    TMainPage::hideEvent(event);
}

// The timer is started outright because currentChanged is not sent when the first sheet is the
// current one already.
void TfmQam::StartMonitor()
{
    PageControl->setCurrentIndex(0);
    Timer1->start();
}

void TfmQam::StopMonitor() { Timer1->stop(); }

// Visibility is tested too, since the ShowQamFirstPage hook can change the sheet of a hidden page,
// which must not start polling.
void TfmQam::FollowTab(int index)
{
    if (index == 0 && isVisible())
        Timer1->start();
    else
        Timer1->stop();
}

// One poll: 47 96, without a family byte. Before an address is set nothing is sent, and a lost or
// unusable reply leaves the last values on show.
void TfmQam::Timer1Timer()
{
    if (unit_.GetIp().empty())
        return;
    const std::uint8_t request[] = {0x47, 0x96};
    std::array<std::uint8_t, kQamStatusReplySize> reply{};
    const int n = UdpRequestBuf(unit_.GetIp(), unit_.GetPort(), request, 2, reply.data(), int(reply.size()),
                                waits_.statusMs);
    // A result of zero or below becomes an empty span, so a failed request and a reply without a
    // rate end the same way.
    const std::optional<int> kbps = QamStatusKbps(std::span(reply.data(), n > 0 ? std::size_t(n) : 0));
    if (!kbps)
        return;
    // Replies of 38014 and then 36500 kbit/s show "36.500" as the rate and "38.014" as the peak.
    const float mbps = static_cast<float>(*kbps) / 1000.0f;
    if (mbps > maxMbps_)
        maxMbps_ = mbps;
    Edit92->setText(QString::asprintf("%.3f", double(mbps)));
    Edit93->setText(QString::asprintf("%.3f", double(maxMbps_)));
}

void TfmQam::BitBtn34Click() { params_->Get(); }

// Shared by Set and by saving to a file, since both build the block from these widgets. An index
// below 0 is a combo box without a choice.
bool TfmQam::FilledIn()
{
    const bool filled = ComboBox1->currentIndex() >= 0 && ComboBox2->currentIndex() >= 0 &&
                        ComboBox15->currentIndex() >= 0 && !Edit42->text().isEmpty() &&
                        !Edit41->text().isEmpty() && !Edit43->text().isEmpty();
    if (!filled)
        ShowErrorMessage(CatalogText(MsgId::PleaseCompleteFillIn), this);
    return filled;
}

void TfmQam::BitBtn35Click()
{
    if (!FilledIn())
        return;
    if (params_->Set() == BlockBinding::SetResult::NoReply)
        ShowErrorMessage(CatalogText(MsgId::SettingFailure), this);
}

// The file holds what the widgets show, not what the unit last gave: Build lays their values over
// the block read before.
void TfmQam::SaveParamFile(const QString& path)
{
    if (!FilledIn())
        return;
    // Byte 18 is the unit's own: only a read gives it.
    if (!params_->HasLastRead()) {
        // The kept byte is offset 15 of the block; with the three bytes in front it is byte 18 of
        // the request.
        ShowErrorMessage(CatalogText(MsgId::GettingFailure), this);
        return;
    }
    const std::vector<std::uint8_t> block = params_->Build(params_->LastRead());
    // A whole set request is stored, its three leading bytes included, so that LoadParamFile can
    // send it as it stands.
    QamSetRequest request{0x47, kQamFamily, 0x04};
    std::copy(block.begin(), block.begin() + std::ptrdiff_t(kQamBlockSize), request.begin() + 3);
    const std::vector<std::uint8_t> file = QamParamFileBytes(request);
    if (!WriteFileReplacing(path.toStdString(), file.data(), file.size()))
        ShowErrorMessage(CatalogText(MsgId::FileSaveFail), this);
}

// Sends the file's request straight to the unit, past the widgets; they change only through the
// read at the end. That read follows a failed set as well, so the page shows the unit's state
// either way.
void TfmQam::LoadParamFile(const QString& path)
{
    // request stays empty both when the file cannot be read and when its content is refused, and
    // the same message covers the two.
    std::vector<std::uint8_t> bytes;
    std::optional<QamSetRequest> request;
    if (ReadWholeFile(path.toStdString(), kQamParamFileSize, bytes))
        request = ReadQamParamFile(bytes);
    if (!request) {
        ShowErrorMessage(CatalogText(MsgId::FileOpenFail), this);
        return;
    }
    // The unit confirms with an echo of the request's first three bytes; anything shorter or
    // different counts as a failure.
    std::array<std::uint8_t, 3> reply{};
    const int n = UdpRequestBuf(unit_.GetIp(), unit_.GetPort(), request->data(), int(request->size()), reply.data(),
                                int(reply.size()), waits_.fileSetMs);
    if (n < 3 || reply != std::array<std::uint8_t, 3>{0x47, kQamFamily, 0x04})
        ShowErrorMessage(CatalogText(MsgId::SettingFailure), this);
    // The unit may hold the file's block now, answered or not: the block read
    // before is no reading of it, and Set waits for the read that follows.
    params_->DropLastRead();
    BitBtn34Click();
}

// The list and the note of a read go before the request, so that after a failure the filter button
// has nothing old to send.
void TfmQam::BitBtn42Click()
{
    pids_->Clear();
    pidRead_.Drop();
    const std::uint8_t request[] = {0x47, kQamFamily, 0x05};
    std::vector<std::uint8_t> reply(kQamPidReplySize, 0);
    const int n = UdpRequestBuf(unit_.GetIp(), unit_.GetPort(), request, 3, reply.data(), int(reply.size()),
                                waits_.pidReadMs);
    // No value means that no usable reply came; an empty list is a good reply without PIDs. Each
    // has its own message, and neither counts as a read for the filter.
    const auto pids = ReadQamPidFlags(std::span(reply.data(), n > 0 ? std::size_t(n) : 0));
    if (!pids) {
        QamInform(CatalogText(MsgId::GettingFailure), this);
        return;
    }
    if (pids->empty()) {
        QamInform(CatalogText(MsgId::NoFilterPid), this);
        return;
    }
    pids_->ShowPids(*pids, true);
    pidRead_.Read(unit_.GetIp());
}

// Fills the list without asking the unit, with the PIDs of the last accepted filter marked if it
// went to this unit. It does not count as a read, so BitBtn43Click still needs an earlier Get PID.
void TfmQam::btnSelectPidClick()
{
    for (QPushButton* b : {BitBtn42, btnClearPid, btnSelectPid})
        b->setEnabled(false);
    Label58->setText(QStringLiteral("Please Wait ... "));
    // The remembered filter is that of the unit it went to.
    const bool ours = SameUnit(filteredIp_, filteredPort_);
    pids_->ShowAllPids(ours ? std::span<const std::uint16_t>(filteredPids_) : std::span<const std::uint16_t>());
    for (QPushButton* b : {BitBtn42, btnClearPid, btnSelectPid})
        b->setEnabled(true);
    Label58->clear();
}

void TfmQam::btnClearPidClick() { pids_->UnmarkAll(); }

// Sends the marked PIDs as the new filter, and does nothing unless a PID list read from this unit
// is held.
void TfmQam::BitBtn43Click()
{
    if (!pidRead_.Held())
        return;
    const std::vector<std::uint16_t> marked = pids_->MarkedPids();
    const std::vector<std::uint8_t> request = QamPidFilterRequest(marked);
    std::array<std::uint8_t, 16> reply{};
    const int n = UdpRequestBuf(unit_.GetIp(), unit_.GetPort(), request.data(), int(request.size()), reply.data(),
                                int(reply.size()), waits_.pidFilterMs);
    if (!QamFilterTaken(std::span(reply.data(), n > 0 ? std::size_t(n) : 0))) {
        QamInform(CatalogText(MsgId::FilterFailure), this);
        return;
    }
    // Remembered only once the unit has taken the filter, together with its address; after a
    // failure the earlier filter stays the remembered one.
    filteredPids_ = marked;
    filteredIp_ = unit_.GetIp();
    filteredPort_ = unit_.GetPort();
    QamInform(CatalogText(MsgId::FilterSuccess), this);
}

// Only whether something came back matters here: the reply's bytes are not looked at, and success
// is silent.
void TfmQam::btnGetOrgSdtClick()
{
    const std::uint8_t request[] = {0x47, kQamFamily, 0x01};
    std::array<std::uint8_t, kQamOriginalSiReply> reply{};
    if (UdpRequestBuf(unit_.GetIp(), unit_.GetPort(), request, 3, reply.data(), int(reply.size()),
                      waits_.originalSiMs) <= 0)
        QamInform(CatalogText(MsgId::GettingFailure), this);
}

void TfmQam::btnPsiEditClick() { ShowPsiEditor(QString::fromStdString(unit_.GetIp()), 2); }

// Layout of the datagram: 47 04, the packets, then the zero tail. The editor may fill 2048 - 2 - 7
// = 2039 bytes, so the tail always fits behind them; a length of 188 sends 197 bytes.
void TfmQam::fmQamNIT1btnSendClick()
{
    std::array<std::uint8_t, kQamNitBuffer> request{};
    const int length = fmQamNIT1->BuildNitPackets(std::span(request).subspan(2, kQamNitBuffer - 2 - kQamNitTail));
    // Without packets nothing is sent, and this page adds no message.
    if (length <= 0)
        return;
    request[0] = 0x47;
    request[1] = 0x04;
    std::array<std::uint8_t, 64> reply{};
    const int n = UdpRequestBuf(unit_.GetIp(), unit_.GetPort(), request.data(), length + 2 + kQamNitTail,
                                reply.data(), int(reply.size()), waits_.nitMs);
    const bool took = n >= 2 && reply[0] == 0x47 && reply[1] == 0x04;
    QamInform(CatalogText(took ? MsgId::NitTableSendSuccess : MsgId::NitTableSendFailure), this);
}

// Runs one of the tree's own read handlers, passed as a member pointer so that Get and Parse share
// the test of the result.
bool TfmQam::ReadNitTree(void (TfmNitTree::*read)())
{
    // Only a whole read counts; a failed one leaves the tree as it was, and a
    // tree without a section read nothing.
    (fmNitTree1->*read)();
    const TTagTreeNode* root = fmNitTree1->Tree()->Root();
    return fmNitTree1->ReadWhole() && root && root->childCount() > 0;
}

// A failed read does not drop an earlier one: the tree still shows what that one brought, so Set
// may still send it.
void TfmQam::fmNitTree1btnGetClick()
{
    if (ReadNitTree(&TfmNitTree::btnGetClick))
        nitTreeRead_.Read(unit_.GetIp());
}

void TfmQam::fmNitTree1btnParseClick()
{
    if (ReadNitTree(&TfmNitTree::btnParseClick))
        nitTreeRead_.Read(unit_.GetIp());
}

// The tree builds and sends the table itself; the page only adds the condition that the NIT was
// read.
void TfmQam::fmNitTree1btnSetClick()
{
    if (nitTreeRead_.Held())
        fmNitTree1->btnSetClick();
}

}  // namespace vek
