/*
 * Runs the page of a QPSK modulator: it reads and sets a parameter block, sends a NIT and charts
 * the live bitrate, all by UDP to the address held in unit_. Selecting another unit goes through
 * FollowSelectedUnit, which replaces that address and drops the last read block, so Set has to
 * wait for a new Get. Tab changes drive the rest: the parameter tab triggers a Get while the unit
 * is marked online, and the monitor tab runs the poll timer while the page is visible. Hooks from
 * the main window change the address and the online flag and can restart the unit.
 */
#include "pages/TfmQpskPage.h"

#include "core/CommonCommands.h"
#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "editors/TfmNIT.h"
#include "frames/BlockBinding.h"
#include "frames/SetPressCheck.h"
#include "pages/QpskRateMonitor.h"
#include "pages/QpskReplies.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/ReplyWait.h"
#include "platform/ToolLibraries.h"
#include "platform/WaitPainting.h"
#include "widgets/NamedWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <functional>
#include <vector>

namespace vek {

namespace {

// Second byte of the parameter Get and Set requests. The NIT and bitrate requests below go without
// it.
constexpr std::uint8_t kQpskFamily = 0x49;
constexpr int kQpskRfSteps = 21;     // "0.0" to "20.0" dB
constexpr int kQpskIpTextMax = 15;   // the page keeps 16 characters with the terminator
// Zero bytes sent after the NIT packets; they count in the datagram's length.
constexpr std::size_t kQpskNitTail = 7;

// Enter in a watched control runs the handler instead of reaching the control.
class QpskEnterKeys : public QObject {
public:
    QpskEnterKeys(QObject* owner, std::function<void()> handler) : QObject(owner), handler_(std::move(handler)) {}

    void Watch(QWidget* control) { control->installEventFilter(this); }

protected:
    // Key presses other than Return and Enter give false and go on to the control. For those two
    // the handler runs first, then true ends the event, so a combo box or check box never acts on
    // the key itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        RunGuarded(handler_);
        return true;
    }

private:
    std::function<void()> handler_;
};

}  // namespace

TfmQpskPage::TfmQpskPage(QWidget* owner) : TMainPage(owner)
{
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    tsParameters = Named(new QWidget, "tsParameters");
    tsNit = Named(new QWidget, "tsNit");
    tsMonitor = Named(new QWidget, "tsMonitor");
    PageControl1->addTab(tsParameters, QStringLiteral("Parameters"));
    PageControl1->addTab(tsNit, QStringLiteral("NIT Parameters"));
    PageControl1->addTab(tsMonitor, QStringLiteral("Realtime Monitor"));

    edtFreq = NamedEdit(tsParameters, "edtFreq");
    edtSymbol_rate = NamedEdit(tsParameters, "edtSymbol_rate");
    chkNit = Named(new QCheckBox(QStringLiteral("NIT Insertion"), tsParameters), "chkNit");
    cbFreq_Convolute = Named(new QComboBox(tsParameters), "cbFreq_Convolute");
    cbFreq_Convolute->addItems({"1/2", "2/3", "3/4", "5/6", "7/8"});
    cbRf = Named(new QComboBox(tsParameters), "cbRf");
    // Each item shows whole dB and carries tenths of a dB as its data: step 5 reads "5.0" and
    // holds 50. The block's cbRf field is bound to that data, not to the position in the list.
    for (int step = 0; step < kQpskRfSteps; ++step)
        cbRf->addItem(QString::number(step, 'f', 1), step * 10);
    cbRoll_off = Named(new QComboBox(tsParameters), "cbRoll_off");
    // This list and cbFreq_Convolute are bound by ListIndex, so the order of their items, the
    // blank fourth one included, is part of what the unit is told. Do not sort or trim them.
    cbRoll_off->addItems({"0.20", "0.25", "0.35", ""});
    // Nothing is chosen before the unit has been read.
    for (QComboBox* list : {cbFreq_Convolute, cbRf, cbRoll_off})
        list->setCurrentIndex(-1);
    btnGet = NamedButton(tsParameters, "btnGet", "Get");
    btnSet = NamedButton(tsParameters, "btnSet", "Set");
    btnPsiEditor = NamedButton(tsParameters, "btnPsiEditor", "PSI/SI Editor");

    auto* grid = new QGridLayout;
    const auto row = [grid, this](const char* name, const char* caption, QWidget* control, const char* unit) {
        const int r = grid->rowCount();
        grid->addWidget(NamedLabel(tsParameters, name, QString::fromLatin1(caption)), r, 0);
        grid->addWidget(control, r, 1);
        if (unit)
            grid->addWidget(new QLabel(QString::fromLatin1(unit), tsParameters), r, 2);
    };
    row("lblFreq", "Frequency", edtFreq, "MHz");
    row("lblSymbol_rate", "Symbol Rate", edtSymbol_rate, "Msym/s");
    grid->addWidget(chkNit, grid->rowCount(), 1);
    row("lblFreq_Convolute", "Punctured Convolutional Codes", cbFreq_Convolute, nullptr);
    row("lblRf", "RF level attenuate", cbRf, "db");
    row("lblRoll_off", "Roll off factor", cbRoll_off, nullptr);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    buttons->addWidget(btnPsiEditor);
    buttons->addStretch(1);
    auto* parameters = new QVBoxLayout(tsParameters);
    parameters->addLayout(grid);
    parameters->addLayout(buttons);
    parameters->addStretch(1);

    fmNIT1 = new TfmNIT(tsNit);
    (new QVBoxLayout(tsNit))->addWidget(fmNIT1);
    fmMonitor = new QpskRateMonitor(tsMonitor);
    (new QVBoxLayout(tsMonitor))->addWidget(fmMonitor);
    monitorLooks_ = unit_.Views().Add([this] { fmMonitor->ForgetUnit(); });
    (new QVBoxLayout(this))->addWidget(PageControl1);

    // Only created here. RunMonitorTimer starts it, once the monitor tab is current and the page
    // is visible.
    Timer1 = Named(new QTimer(this), "Timer1");
    Timer1->setInterval(kTickMs);

    // The request bytes here match those btnGetClick sends by itself, so a change to one must be
    // made in the other. The fields below cover bytes 0 to 13 without a gap. Scaled values travel
    // as whole numbers: 474.25 MHz with two decimals is 47425, and 6.875 Msym/s with three is
    // 6875.
    params_ = std::make_unique<BlockBinding>(
        unit_, BlockExchange{.getRequest = {0x47, kQpskFamily, 0x03}, .setHeader = {0x47, kQpskFamily, 0x04},
                             .blockSize = kQpskBlockBytes, .getPort = BlockExchange::Port::Frame,
                             .setPort = BlockExchange::Port::Frame, .setReply = BlockExchange::SetReply::None});
    // Offsets within the datagram less its 3-byte header.
    params_->SetFields({
        Scaled(0, 4, edtFreq, 2),         // 10 kHz
        Scaled(4, 4, edtSymbol_rate, 3),  // ksym/s
        Constant(8, 1, 0),
        NonZeroFlag(9, chkNit),
        ListIndex(10, cbFreq_Convolute),
        Constant(11, 1, 0),
        ListValue(12, cbRf),              // 0.1 dB
        ListIndex(13, cbRoll_off),
    });
    params_->SetSetButton(btnSet);

    // Enter in any of the six parameter inputs acts as a press of Set. The filter is a child of
    // the page and lives as long as it does.
    auto* enter = new QpskEnterKeys(this, [this] { btnSetClick(); });
    for (QWidget* control : std::initializer_list<QWidget*>{edtFreq, edtSymbol_rate, chkNit, cbFreq_Convolute, cbRf,
                                                             cbRoll_off})
        enter->Watch(control);

    // The editor's own send speaks another command; this unit takes 47 04.
    QObject::disconnect(fmNIT1->btnSend, &QPushButton::clicked, fmNIT1, nullptr);
    // The disconnect above removes only connections whose receiver is the editor, so this one,
    // with the page as receiver, would survive it. With both in place one click would send two
    // different commands.
    ConnectGuarded(fmNIT1->btnSend, &QPushButton::clicked, this, [this] { fmNIT1btnSendClick(); });
    ConnectGuarded(btnGet, &QPushButton::clicked, this, [this] { btnGetClick(); });
    ConnectGuarded(btnSet, &QPushButton::clicked, this, [this] { btnSetClick(); });
    ConnectGuarded(btnPsiEditor, &QPushButton::clicked, this, [this] { btnPsiEditorClick(); });
    // Connected after the tabs are added: QTabWidget emits currentChanged for its first tab, and
    // the handler uses fmMonitor and Timer1, which did not exist yet at that point.
    ConnectGuarded(PageControl1, &QTabWidget::currentChanged, this, [this](int) { PageControl1Change(); });
    ConnectPollTimer(Timer1, this, [this] { Timer1Timer(); });
}

TfmQpskPage::~TfmQpskPage() = default;

void TfmQpskPage::RunHook(PageHook hook, const QString& /*path*/)
{
    // Online and offline only set the flag. The fields are not read again until the next tab
    // change or Get, while the monitor picks the flag up on its next tick.
    switch (hook) {
    case PageHook::SetQpskAddress: FollowSelectedUnit(); break;
    case PageHook::QpskOnline: online_ = true; break;
    case PageHook::QpskOffline: online_ = false; break;
    case PageHook::QpskRestart: RestartDevice(); break;
    default: break;
    }
}

void TfmQpskPage::LoadCaptions()
{
    PageControl1->setTabText(PageControl1->indexOf(tsParameters), CatalogText(MsgId::Parameters));
    PageControl1->setTabText(PageControl1->indexOf(tsNit), CatalogText(MsgId::NitParameters));
    PageControl1->setTabText(PageControl1->indexOf(tsMonitor), CatalogText(MsgId::RealtimeMonitor));
    btnGet->setText(CatalogText(MsgId::Get));
    btnSet->setText(CatalogText(MsgId::Set));
    btnPsiEditor->setText(CatalogText(MsgId::PsiSiEditor));
    chkNit->setText(CatalogText(MsgId::NitInsertion));
    const std::pair<const char*, MsgId> labels[] = {
        {"lblFreq", MsgId::Frequency},
        {"lblSymbol_rate", MsgId::SymbolRate},
        {"lblFreq_Convolute", MsgId::PuncturedConvolutionalCodes},
        {"lblRf", MsgId::RfLevelAttenuate},
        {"lblRoll_off", MsgId::RollOffFactor},
    };
    // Labels are found by the object names given in the constructor; a name that matches none is
    // skipped silently.
    for (const auto& [name, id] : labels)
        if (auto* label = findChild<QLabel*>(QString::fromLatin1(name)))
            label->setText(CatalogText(id));
    fmMonitor->LoadCaptions();
    fmNIT1->LoadCaptions();
    // Has the effects of a tab change: the chart is reset, and with the parameter tab current and
    // the unit online a Get goes out. Loading captions can therefore wait for the network.
    PageControl1Change();
}

void TfmQpskPage::FollowSelectedUnit()
{
    const SelectedNode unit = Host().SelectedUnit();
    // Cut before the comparison, so that a longer text does not look like a new unit on every
    // call. Fifteen characters hold the longest dotted IPv4 address, such as 255.255.255.255.
    const std::string ip = unit.ip.substr(0, kQpskIpTextMax);
    // Choosing the same unit again keeps the last read block, so Set stays usable without another
    // Get.
    if (ip == unit_.GetIp() && unit.port == unit_.GetPort())
        return;
    unit_.Set(ip, unit.port);
    // What was read from the unit before is not this one's: Set waits for a Get.
    params_->DropLastRead();
    fmNIT1->SetDeviceIp(ip);
}

bool TfmQpskPage::btnGetClick()
{
    // Copies taken before the wait, to be compared with the selection once the reply is in. With
    // no address the method returns false without a message.
    const std::string ip = unit_.GetIp();
    const int port = unit_.GetPort();
    if (ip.empty())
        return false;
    const std::uint8_t request[] = {0x47, kQpskFamily, 0x03};
    std::array<std::uint8_t, 64> reply{};
    const int n = UdpRequestBuf(ip, port, request, 3, reply.data(), int(reply.size()), waits_.getMs);
    const std::optional<QpskBlock> block = ReadQpskParams(reply.data(), n);
    // A reply that came after the selection moved on belongs to another unit.
    if (!block || ip != unit_.GetIp() || port != unit_.GetPort()) {
        ShowMessage(CatalogText(MsgId::GettingFailure), this);
        return false;
    }
    // Hands the block to the binding, which Set relies on; the result tells whether it was
    // accepted.
    return params_->Adopt(*block);
}

void TfmQpskPage::btnSetClick()
{
    switch (params_->Set()) {
    case BlockBinding::SetResult::Sent: break;
    case BlockBinding::SetResult::NotRead:
        TellNotRead(CatalogText(MsgId::ParamsNotReadPressGet), this);
        break;
    case BlockBinding::SetResult::NoReply: ShowMessage(CatalogText(MsgId::SettingFailure), this); break;
    }
}

void TfmQpskPage::btnPsiEditorClick() { ShowPsiEditor(QString::fromStdString(unit_.GetIp()), 2); }

void TfmQpskPage::fmNIT1btnSendClick()
{
    // Layout: two command bytes, the packets, then the zero tail. The buffer is sized for the
    // fullest NIT and cut to length once the packets are built.
    std::vector<std::uint8_t> datagram(2 + TfmNIT::kPacketRoom + kQpskNitTail, 0);
    datagram[0] = 0x47;
    datagram[1] = 0x04;
    // Used as a byte count, not a number of packets: a result of 188 gives a datagram of 2 + 188 +
    // 7 = 197 bytes. Zero or less sends nothing and shows no message here.
    const int packets = fmNIT1->BuildNitPackets(std::span(datagram).subspan(2, TfmNIT::kPacketRoom));
    if (packets <= 0)
        return;
    datagram.resize(2 + std::size_t(packets) + kQpskNitTail);
    // The answer is awaited, not examined.
    std::array<std::uint8_t, 2048> reply{};
    if (UdpRequestBuf(unit_.GetIp(), unit_.GetPort(), datagram.data(), int(datagram.size()), reply.data(),
                      int(reply.size()), waits_.nitMs) <= 0)
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
}

void TfmQpskPage::PageControl1Change()
{
    fmMonitor->ResetChart();
    // Comes before the Get, so the poll timer is already stopped when the page starts to wait for
    // the parameter reply.
    RunMonitorTimer();
    if (PageControl1->currentWidget() == tsParameters && online_)
        btnGetClick();
}

void TfmQpskPage::RunMonitorTimer()
{
    // A hidden page asks no unit for its rate.
    if (PageControl1->currentWidget() == tsMonitor && isVisible())
        Timer1->start();
    else
        Timer1->stop();
}

void TfmQpskPage::showEvent(QShowEvent* event)
{
    TMainPage::showEvent(event);
    // A tab change made while the page was hidden left the timer stopped, so the choice is made
    // again now that isVisible() is true.
    RunMonitorTimer();
}

void TfmQpskPage::hideEvent(QHideEvent* event)
{
    TMainPage::hideEvent(event);
    Timer1->stop();
}

void TfmQpskPage::Timer1Timer()
{
    // Keeps a tick from asking for a rate when another tab is current.
    if (PageControl1->currentWidget() != tsMonitor)
        return;
    if (!online_) {
        // An offline unit is drawn as a rate of 0 without any request, unlike an online unit that
        // fails to answer, which adds no point.
        fmMonitor->AddRate(0);
        return;
    }
    const std::uint8_t request[] = {0x47, 0x96};
    std::array<std::uint8_t, 64> reply{};
    const int n = UdpRequestBuf(unit_.GetIp(), unit_.GetPort(), request, 2, reply.data(), int(reply.size()),
                                waits_.rateMs);
    // No answer is no rate of 0: the chart waits for the next tick.
    if (const std::optional<std::int64_t> kbps = ReadQpskRateKbps(reply.data(), n))
        fmMonitor->AddRate(*kbps);
}

void TfmQpskPage::RestartDevice()
{
    // The restart must reach the unit selected now, so the address is brought up to date before
    // the command is posted.
    FollowSelectedUnit();
    if (!PostCommonCommand(unit_.GetIp(), unit_.GetPort(), kCmdFactorySetting)) {
        ShowMessage(CatalogText(MsgId::OperationFailed), this);
        return;
    }
    // Gives the unit time to come back before it is read again. The Get that follows does not look
    // at the online flag and reports its own failure.
    WaitPainting(kRestartPauseMs);
    btnGetClick();
}

}  // namespace vek
