/*
 * Assembles the receiver's tabs from shared IP decoder and IPQAM widgets and starts their reads
 * when the frame is shown. The content may be built after the constructor, so calls that can come
 * early either build it, check for it or are put off until it exists. Showing the frame with the
 * unit online leads to ReadOnActivation(), which presses the pages' own read buttons. If the unit
 * is offline, unreadSinceShown_ remembers the missed read for a later reactivation.
 */
#include "devices/mux/TfmD67.h"

#include "devices/ipqam/CardPagePlugs.h"
#include "devices/ipqam/IpInputTable.h"
#include "devices/ipqam/IpqamDevice.h"
#include "devices/ipqam/IpqamMembers.h"
#include "devices/mux/IpDecoderMul.h"
#include "devices/mux/IpInputPages.h"
#include "platform/Guard.h"
#include "widgets/EditHelpers.h"
#include "widgets/NamedWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vek {
namespace {

constexpr int kGatewayRxCard = 1;

// The member starts value-initialised, so whatever is not named here keeps its zero or default.
// Twelve records of 20 bytes make 240 bytes, and twelve status entries of 28 bytes make 336.
IpqamMember MakeGatewayRxInputSpec()
{
    IpqamMember m{};
    m.typeCode = TfmD67::kTypeCode;
    m.className = "TfmD67";
    m.displayText = "IP GateWay Rx";
    m.cardCount = 1;
    m.inputs = IpqamInputSpec{.rows = 12,
                              .recordSize = 20,
                              .statusSize = 28,
                              .statusBufferSize = 1248,
                              .writeBufferSize = 1044,
                              .pllModeItems = false,
                              .reapplyModeOnRead = false,
                              .jitterColumn = true,
                              .writeTwice = false,
                              .statusOnly = false,
                              .listStatusRows = 0};
    return m;
}

// The receiver's column captions where they differ from the table's own.
void RetitleGatewayRxColumns(QWidget* table)
{
    const std::pair<const char*, const char*> titles[] = {{"Label1", "IP Address"},
                                                          {"lblMode", "Anti Jitter"},
                                                          {"Label3", "Input Bitrate"},
                                                          {"lblBuffur_status", "TS Buffer"},
                                                          {"lblinput_jiter", "Input Jitter"}};
    // The labels are found by object name at any depth below the table, so they must exist by now.
    // A name that is not found is skipped and its caption stays as it was.
    for (const auto& [name, text] : titles)
        if (auto* label = table->findChild<QLabel*>(QString::fromLatin1(name)))
            label->setText(QString::fromLatin1(text));
}

}  // namespace

// One object serves the whole run. The input table's CardContext keeps a pointer to it, so it must
// not become a temporary.
const IpqamMember& GatewayRxInputSpec()
{
    static const IpqamMember spec = MakeGatewayRxInputSpec();
    return spec;
}

// device_ is made in the initialiser list, because BuildInputPage() passes its pointer to the
// input table and may run as soon as BuildContent() is called.
TfmD67::TfmD67(QWidget* owner) : TfmDev(owner), device_(std::make_unique<IpqamDevice>(*this))
{
    setObjectName(QStringLiteral("fmD67"));
    DevType = kTypeCode;
    BuildContent([this] { BuildPages(); });
}

// Defined here because destroying the unique_ptr members needs the complete types, which the
// header only declares.
TfmD67::~TfmD67() = default;

// BuildMuxPage() has to run before model_ is made, since the model works on the tree created
// there. The hidden pages are still built in full: the activation reads and the timeout cap use
// them.
void TfmD67::BuildPages()
{
    const IpInputFrameParts parts = BuildIpInputFrame(this);
    pgcIpDecoder = parts.pgcIpDecoder;
    Panel1 = parts.Panel1;
    btnGet = parts.btnGet;
    btnSet = parts.btnSet;
    BuildInputPage();
    tabMul = BuildMuxPage();
    pgcIpDecoder->addTab(tabMul, QStringLiteral("Mux "));
    ipSetting = new IpSettingPage(*this, kGatewayRxInputs, nullptr);
    tabIpSetting = AddTabHolding(pgcIpDecoder, "tabIpSetting", QStringLiteral("IP Setting"), ipSetting);
    monitor = new IpInputMonitor(*this, kGatewayRxInputs, nullptr);
    tabMonitor = AddTabHolding(pgcIpDecoder, "tabMonitor", QStringLiteral("Realtime Monitor"), monitor);
    BuildParamsPage();
    // The operator cannot open the shared pages on this unit.
    for (QWidget* hidden : {tabMul, tabIpSetting, tabMonitor})
        pgcIpDecoder->setTabVisible(pgcIpDecoder->indexOf(hidden), false);

    // The bottom Set has nothing to send: each page writes through its own.
    // Disabled, so a press never looks like a write.
    ConnectGuarded(btnGet, &QPushButton::clicked, this, &TfmD67::btnGetClick);
    btnSet->setEnabled(false);
    // Opening the Input tab reads its rows again. The widget is compared instead of the index, so
    // the order of the tabs does not matter.
    connect(pgcIpDecoder, &QTabWidget::currentChanged, this, Guarded([this](int index) {
                if (pgcIpDecoder->widget(index) == tabIp)
                    tabIpShow();
            }));
    monitor->InitMonitor();
    model_ = std::make_unique<TD67Mul>(*this, tvInputProgram);
    RebuildInputTree();
    pgcIpDecoder->setCurrentWidget(tabIp);
}

void TfmD67::BuildInputPage()
{
    tabIp = Named(new QWidget, "tabIp");
    fmD67Channel_cfg1 = new IpInputTable(GatewayRxInputSpec(), tabIp);
    fmD67Channel_cfg1->setObjectName(QStringLiteral("fmD67Channel_cfg1"));
    // The table only borrows the device; the frame owns it through device_.
    fmD67Channel_cfg1->Bind(CardContext{.card = kGatewayRxCard, .member = &GatewayRxInputSpec(), .device = device_.get()});
    fmD67Channel_cfg1->BuildInputRows();
    RetitleGatewayRxColumns(fmD67Channel_cfg1);
    (new QVBoxLayout(tabIp))->addWidget(fmD67Channel_cfg1);
    pgcIpDecoder->addTab(tabIp, QStringLiteral("Input"));
}

// Returns the page for the caller to add as a tab. The tree made here is the one that model_,
// RebuildInputTree() and the image painting share.
QWidget* TfmD67::BuildMuxPage()
{
    auto* page = Named(new QWidget, "tabMul");
    tvInputProgram = Named(new QTreeWidget(page), "tvInputProgram");
    tvInputProgram->setHeaderHidden(true);
    btnRefreshInput = NamedButton(page, "btnRefreshInput", "Refresh Input");
    const DecoderTimeoutControls timeoutControls = NewDecoderTimeoutControls(page);
    lblInputRefreshTimeOut = timeoutControls.lblInputRefreshTimeOut;
    edtTransMux_Timeout = timeoutControls.edtTransMux_Timeout;
    auto* column = new QVBoxLayout(page);
    column->addWidget(tvInputProgram, 1);
    auto* line = new QHBoxLayout;
    line->addWidget(btnRefreshInput);
    line->addWidget(lblInputRefreshTimeOut);
    line->addWidget(edtTransMux_Timeout);
    line->addStretch(1);
    column->addLayout(line);
    ConnectGuarded(btnRefreshInput, &QPushButton::clicked, this, &TfmD67::btnRefreshInputClick);
    return page;
}

void TfmD67::BuildParamsPage()
{
    TabParams = Named(new QWidget, "TabParams");
    // The group starts with the full wait of 1000 ms; SetTimeoutCap() changes it later through the
    // group's binding.
    GroupBox2 = new ServiceAddressGroup(*this, kTypeCode,
                                        {"GroupBox2", "pnlServiceAddressIp", "pnlServiceAddressMask",
                                         "btnServiceAddressGet", "btnServiceAddressSet"},
                                        kServiceAddressTimeoutMs, TabParams);
    GroupBox2->SetCaptions(QStringLiteral("Service Address"), QStringLiteral("IP"), QStringLiteral("Mask"));
    btnServiceAddressPsiEdit = NamedButton(GroupBox2, "btnServiceAddressPsiEdit", "PSI/SI Editor");
    btnServiceAddressPsiEdit->hide();
    auto* column = new QVBoxLayout(TabParams);
    column->addWidget(GroupBox2);
    column->addStretch(1);
    pgcIpDecoder->addTab(TabParams, QStringLiteral("Params"));
}

// The bottom Get reads the table of the IP Setting page whichever tab is in front, not the rows of
// the Input page, which have a Get of their own.
void TfmD67::btnGetClick() { ipSetting->GetIpTable(); }

// Presses the table's own Get, so a tab change reads the rows the same way as the operator does.
// With the unit offline nothing is sent.
void TfmD67::tabIpShow()
{
    if (IsDeviceOnline())
        fmD67Channel_cfg1->btnGet->click();
}

void TfmD67::btnRefreshInputClick()
{
    model_->RefreshInput(true);
    // The refresh may have added nodes, so the images are painted after it and not before.
    PaintNodeImages(tvInputProgram, images_);
}

void TfmD67::RebuildInputTree()
{
    BuildChannelTree(tvInputProgram, QStringLiteral("Input Program Information"));
    PaintNodeImages(tvInputProgram, images_);
}

// The list is kept even when the tree does not exist yet; RebuildInputTree() paints with it once
// the pages are built.
void TfmD67::SetImageList(const TImageList* images)
{
    images_ = images;
    if (ContentBuilt())
        PaintNodeImages(tvInputProgram, images_);
}

void TfmD67::LoadCaptions()
{
    // When AfterContent() returns true it has taken over the call, to run once the controls exist;
    // going on here would use null pointers.
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    ShowDecoderTimeout(edtTransMux_Timeout);
    pgcIpDecoder->setCurrentWidget(tabIp);
}

// Tells a new showing from a reactivation. Shown while offline, the frame sets unreadSinceShown_
// and reads nothing; when the unit comes online, the reactivation reads once and clears the flag.
// Further reactivations read nothing, so rows being edited are not overwritten.
void TfmD67::SetActive(bool active)
{
    if (active)
        EnsureContent();
    TfmDev::SetActive(active);
    // The monitor re-activates the shown frame whenever a unit comes online:
    // the rows the operator edits stay; a unit that was offline when its page
    // showed is read now that it is online.
    if (IsReactivation()) {
        if (unreadSinceShown_ && IsDeviceOnline()) {
            // Cleared before the read, so that a reactivation arriving in the meantime does not
            // start a second one.
            unreadSinceShown_ = false;
            ReadOnActivation();
        }
        return;
    }
    RebuildInputTree();
    // Set anew on each change that is not a reactivation, so hiding the frame also cancels a read
    // that was still owed.
    unreadSinceShown_ = active && !IsDeviceOnline();
    if (!active || !IsDeviceOnline())
        return;
    ReadOnActivation();
}

// The presses run one after the other: the IP table, the addresses, the unicast setting, and last
// the input rows if their tab is in front.
void TfmD67::ReadOnActivation()
{
    btnGet->click();
    ipSetting->btnGetIps->click();
    ipSetting->gbUnicastSetting->btnGet->click();
    // The Input page shows with the frame: its rows are read as on a tab change.
    if (pgcIpDecoder->currentWidget() == tabIp)
        tabIpShow();
}

// If the content was never built, no control shows old values and there is nothing to read again.
int TfmD67::AfterFactorySetting()
{
    // The main window sent 47 0B already: the frame only reads the unit again.
    if (ContentBuilt())
        btnGet->click();
    return 0;
}

// Polls only the page in front; on any other tab the call ends without asking the unit.
void TfmD67::RefreshStatus()
{
    if (!ContentBuilt())
        return;
    QWidget* shown = pgcIpDecoder->currentWidget();
    if (shown == tabIp)
        fmD67Channel_cfg1->RefreshInputStatus();
    else if (shown == tabMonitor)
        monitor->MonitorTick();
}

void TfmD67::SetTimeoutCap(int ms)
{
    EnsureContent();
    device_->SetTimeoutCap(ms);
    model_->SetTimeoutCap(ms);
    ipSetting->SetTimeoutCap(ms);
    monitor->SetTimeoutCap(ms);
    // The cap can only shorten the wait: 200 gives 200 ms, while 0, 1000 or 5000 all give 1000 ms.
    // The other pages get the raw value and are not limited here.
    GroupBox2->Binding().Exchange().getTimeoutMs = ms > 0 && ms < kServiceAddressTimeoutMs ? ms : kServiceAddressTimeoutMs;
    GroupBox2->Binding().Exchange().setTimeoutMs = GroupBox2->Binding().Exchange().getTimeoutMs;
}

}  // namespace vek
