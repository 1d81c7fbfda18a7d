/*
 * Builds one card's tab widget from the member's tab specs, then routes tab changes, output picks
 * and poll ticks to the sub-pages behind plug interfaces. Construction makes the sheets and most
 * widgets; InitCardPage needs the card context and adds the channel group, address edits, gates
 * and tuner. CurrentTab turns the shown sheet back into a tab kind, on which PageChanged and both
 * status refreshes branch. A poll either gathers its answers on a worker or falls back to direct
 * reads. What a member lacks stays a null pointer, so handlers test before use.
 */
#include "devices/ipqam/IpqamCardPage.h"

#include "core/DeviceIdentity.h"
#include "devices/ipqam/CardStatus.h"
#include "devices/ipqam/D4DTunerPage.h"
#include "devices/ipqam/IpInputTable.h"
#include "devices/ipqam/IpqamCommands.h"
#include "devices/ipqam/QamChannelGroup.h"
#include "frames/ReadGate.h"
#include "frames/TfmDev.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/ToolLibraries.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TIPEdit.h"
#include "widgets/TYesNoShape.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace vek {
namespace {


// The sheet must not have a layout yet, as Qt refuses to install a second one on a widget. Only
// the Monitor tab uses this; tabs that stack several widgets build their own box.
QWidget* Filled(QWidget* sheet, QWidget* content)
{
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return content;
}

// A panel that an IP edit fills.
QWidget* IpPanel(QWidget* parent, const char* name)
{
    auto* panel = NewNamed<QWidget>(parent, name);
    // The minimum keeps room for the edit, which InitCardPage puts in only later; until then the
    // panel is empty.
    panel->setMinimumSize(152, 25);
    return panel;
}

}  // namespace

// The tabs are built before currentChanged is connected. Adding the first tab makes it current and
// emits that signal, which would otherwise run a tab's show handler before the card has its unit.
IpqamCardPage::IpqamCardPage(const IpqamMember& member, QWidget* parent)
    : QWidget(parent), member_(member)
{
    // SetCardContext later replaces the whole context, this pointer included, so the context given
    // there has to carry its own member.
    context_.member = &member_;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = NewNamed<QTabWidget>(this, "PageControl1");
    layout->addWidget(PageControl1);
    BuildTabs();
    ConnectGuarded(PageControl1, &QTabWidget::currentChanged, this, &IpqamCardPage::PageChanged);
}

// Tabs stand in the order of the member's specs, and a spec that is not visible still gets its
// sheet and widgets. The Out and Tuner sheets stay without their real content until InitCardPage,
// because the channel group and the tuner page are made there.
void IpqamCardPage::BuildTabs()
{
    for (const IpqamTabSpec& spec : member_.card.tabs) {
        auto* sheet = NewNamed<QWidget>(PageControl1, spec.objectName);
        const int index = PageControl1->addTab(sheet, QString::fromUtf8(spec.caption));
        PageControl1->setTabVisible(index, spec.visible);
        switch (spec.tab) {
        case CardTab::In: {
            tabIp = sheet;
            auto* box = new QVBoxLayout(sheet);
            box->setContentsMargins(0, 0, 0, 0);
            // The lamp strip goes in before the table so that it sits above it. BuildStatusLamp
            // adds to the sheet's existing layout, so the box has to be set up first.
            if (member_.card.statusLamp)
                BuildStatusLamp(sheet);
            inputTable = CreateInputTable(member_, sheet);
            // Stretch 1 gives the table all the spare height and leaves the lamp strip at its
            // natural size.
            box->addWidget(inputTable->Widget(), 1);
            break;
        }
        case CardTab::Mux: {
            tabMul = sheet;
            auto* box = new QVBoxLayout(sheet);
            box->setContentsMargins(0, 0, 0, 0);
            remuxPage = CreateRemuxPage(member_, sheet);
            box->addWidget(remuxPage->Widget(), 1);
            TabSet1 = NewNamed<QTabBar>(sheet, "TabSet1");
            TabSet1->setShape(QTabBar::RoundedSouth);
            box->addWidget(TabSet1);
            ConnectGuarded(TabSet1, &QTabBar::currentChanged, this, [this](int index) {
                // Removing the last item emits index -1, and SetOutputItems emits changes while it
                // rebuilds the strip; neither is an operator's pick and neither may start reads.
                if (!outputsQuiet_ && index >= 0)
                    TabSet1Change(index);
            });
            break;
        }
        case CardTab::Out:
            tabCh = sheet;
            new QVBoxLayout(sheet);
            sheet->layout()->setContentsMargins(0, 0, 0, 0);
            pgcCh = NewNamed<QTabWidget>(sheet, "pgcCh");
            // One blank page gives the hidden tab widget a valid index 0, which InitCardPage may
            // select. The visible content of this sheet is the channel group added there.
            pgcCh->addTab(new QWidget(pgcCh), QString());
            pgcCh->hide();
            break;
        case CardTab::Monitor:
            tabMonitor = sheet;
            monitor = CreateMonitor(member_, sheet);
            Filled(sheet, monitor->Widget());
            break;
        case CardTab::Params:
            tabParams = sheet;
            BuildParamsTab(sheet);
            break;
        case CardTab::Tuner:
            tabTuner = sheet;
            break;
        }
    }
}

void IpqamCardPage::BuildStatusLamp(QWidget* sheet)
{
    auto* strip = new QWidget(sheet);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 2, 4, 2);
    Panel1 = NewNamed<QWidget>(strip, "Panel1");
    Panel1->setFixedSize(24, 24);
    ShaStatus = NewNamed<TYesNoShape>(Panel1, "ShaStatus");
    ShaStatus->setGeometry(2, 2, 20, 20);
    ShaStatus->setBrushColor(QColor(255, 0, 0));
    Panel2 = NewNamed<QLabel>(strip, "Panel2");
    Panel2->setText(QStringLiteral("dev status"));
    row->addWidget(Panel1);
    row->addWidget(Panel2);
    row->addStretch(1);
    // The cast relies on the caller having given the sheet a QVBoxLayout; the In tab is the one
    // place that calls this.
    static_cast<QVBoxLayout*>(sheet->layout())->addWidget(strip);
}

// Each group is made only when the member has that setting. Otherwise its panels and buttons stay
// null, InitCardPage makes no edits for it, and the Get and Set handlers return at once.
void IpqamCardPage::BuildParamsTab(QWidget* sheet)
{
    auto* column = new QVBoxLayout(sheet);
    if (member_.card.gateway) {
        GroupBox1 = NewNamed<QGroupBox>(sheet, "GroupBox1");
        GroupBox1->setTitle(QStringLiteral("IP Output"));
        auto* grid = new QGridLayout(GroupBox1);
        lblIpXX = NewNamed<QLabel>(GroupBox1, "lblIpXX");
        lblIpXX->setText(QStringLiteral("Gateway"));
        pnlIpXX = IpPanel(GroupBox1, "pnlIpXX");
        btnGetXX = NamedButton(GroupBox1, "btnGetXX", "Get");
        btnSetXX = NamedButton(GroupBox1, "btnSetXX", "Set");
        grid->addWidget(lblIpXX, 0, 0);
        grid->addWidget(pnlIpXX, 0, 1);
        grid->addWidget(btnGetXX, 0, 2);
        grid->addWidget(btnSetXX, 0, 3);
        ConnectGuarded(btnGetXX, &QPushButton::clicked, this, &IpqamCardPage::btnGetXXClick);
        ConnectGuarded(btnSetXX, &QPushButton::clicked, this, &IpqamCardPage::btnSetXXClick);
        column->addWidget(GroupBox1);
    }
    if (member_.card.serviceAddress) {
        GroupBox2 = NewNamed<QGroupBox>(sheet, "GroupBox2");
        GroupBox2->setTitle(QStringLiteral("Service Address"));
        auto* grid = new QGridLayout(GroupBox2);
        lblIp = NewNamed<QLabel>(GroupBox2, "lblIp");
        lblIp->setText(QStringLiteral("IP"));
        lblMask = NewNamed<QLabel>(GroupBox2, "lblMask");
        lblMask->setText(QStringLiteral("Mask"));
        pnlIp = IpPanel(GroupBox2, "pnlIp");
        pnlMask = IpPanel(GroupBox2, "pnlMask");
        btnGet = NamedButton(GroupBox2, "btnGet", "Get");
        btnSet = NamedButton(GroupBox2, "btnSet", "Set");
        btnPsiEdit = NamedButton(GroupBox2, "btnPsiEdit", "PSI/SI Editor");
        // The button is made and connected in either case; the spec decides only whether it shows.
        btnPsiEdit->setVisible(member_.card.psiEditVisible);
        grid->addWidget(lblIp, 0, 0);
        grid->addWidget(pnlIp, 0, 1);
        grid->addWidget(lblMask, 1, 0);
        grid->addWidget(pnlMask, 1, 1);
        grid->addWidget(btnGet, 0, 2);
        grid->addWidget(btnSet, 1, 2);
        grid->addWidget(btnPsiEdit, 2, 2);
        ConnectGuarded(btnGet, &QPushButton::clicked, this, &IpqamCardPage::btnGetClick);
        ConnectGuarded(btnSet, &QPushButton::clicked, this, &IpqamCardPage::btnSetClick);
        ConnectGuarded(btnPsiEdit, &QPushButton::clicked, this, &IpqamCardPage::btnPsiEditClick);
        column->addWidget(GroupBox2);
    }
    column->addStretch(1);
}

// Defined here, where ReadGate is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete the gates.
IpqamCardPage::~IpqamCardPage() = default;

// Must run once, after SetCardContext, since the sub-pages are bound to a context that has to name
// the unit and card by then. Each sub-page is bound before its own build or load call, and none of
// the steps here depends on a tab being shown.
void IpqamCardPage::InitCardPage()
{
    if (TfmDev* frame = context_.OwnerFrame()) {
        // Both gates are made together or not at all, so testing one further down stands for both.
        // Without an owner frame they stay null, and the address Get and Set handlers do nothing.
        serviceGate_ = std::make_unique<ReadGate>(*frame);
        gatewayGate_ = std::make_unique<ReadGate>(*frame);
    }
    if (tabCh) {
        channelGroup = CreateChannelGroup(member_, tabCh);
        channelGroup->Bind(context_);
        channelGroup->InitChannelGroup();
        tabCh->layout()->addWidget(channelGroup->Widget());
        channelGroup->Widget()->show();
    }
    if (inputTable) {
        inputTable->Bind(context_);
        inputTable->BuildInputRows();
    }
    if (monitor) {
        monitor->Bind(context_);
        monitor->InitDirection();
    }
    if (member_.card.selectFirstTabs) {
        // Selecting the first tab would otherwise reach PageChanged and read the unit in the
        // middle of the setup. The sheet still switches, as only the signals of PageControl1
        // itself are held back.
        const QSignalBlocker quiet(PageControl1);
        PageControl1->setCurrentIndex(0);
        if (pgcCh)
            pgcCh->setCurrentIndex(0);
    }
    if (remuxPage) {
        remuxPage->Bind(context_);
        remuxPage->LoadCaptions();
    }
    // The strip is filled without an output change, so no mux is read here; muxUnread_ stays true
    // and the first showing of the Mux tab does the read.
    SetOutputItems(member_.card.outputPrefix, member_.card.initialOutputs);
    if (btnSetXX)
        btnSetXX->setEnabled(false);  // until its Get has read this unit
    if (btnSet)
        btnSet->setEnabled(false);
    if (gatewayGate_) {
        // From here the gates are tied to the Set buttons, which were disabled just above. A
        // button is null when the member has no such group.
        gatewayGate_->SetButton(btnSetXX);
        serviceGate_->SetButton(btnSet);
    }
    // The edits exist from here on, not from construction, which is why the click handlers test
    // them as well as the gates.
    if (pnlIpXX)
        edtGateway = Named(TIPEdit::CreateIn(pnlIpXX), "edtGateway");
    if (pnlIp)
        edtIp = Named(TIPEdit::CreateIn(pnlIp), "edtIp");
    if (pnlMask)
        edtMask = Named(TIPEdit::CreateIn(pnlMask), "edtMask");
    if (tabTuner) {
        tuner_ = new D4DTunerPage(tabTuner);
        // The tuner page gets its context before it builds, like the bound sub-pages above.
        tuner_->SetContext(context_);
        tuner_->Build();
    }
    // The addresses and the status lamp are the last unit's until the new one answers.
    if (TfmDev* frame = context_.OwnerFrame())
        unitView_ = frame->Views().Add([this, lamp = ShaStatus ? ShaStatus->brushColor() : QColor()] {
            // The edits are looked up through the page each time this runs, and those the member
            // does not have are skipped.
            for (TIPEdit* edit : {edtIp, edtMask, edtGateway})
                if (edit)
                    edit->Clear();
            // The colour was captured when InitCardPage ran, normally the red set by
            // BuildStatusLamp, so a new unit does not inherit the old unit's lamp.
            if (ShaStatus)
                ShaStatus->setBrushColor(lamp);
        });
}

void IpqamCardPage::SetOutputItems(const char* prefix, int count)
{
    if (!TabSet1)
        return;
    // Each removal, insertion and selection below can emit currentChanged; without this flag every
    // step could run TabSet1Change and its reads.
    outputsQuiet_ = true;
    while (TabSet1->count() > 0)
        TabSet1->removeTab(0);
    for (int n = 1; n <= count; ++n) {
        char text[16];
        // Pads to two digits: prefix "CH" with n = 7 gives "CH07", and n = 12 gives "CH12". A long
        // prefix is cut at 15 characters.
        std::snprintf(text, sizeof text, "%s%2.2d", prefix, n);
        const int index = TabSet1->addTab(QString::fromLatin1(text));
        // TabSet1Change takes the output number from this data, not from the position: the item at
        // index 0 carries 1. A count of 0 leaves the strip empty, and tabMulShow then does
        // nothing.
        TabSet1->setTabData(index, n);
    }
    if (TabSet1->count() > 0)
        TabSet1->setCurrentIndex(0);
    outputsQuiet_ = false;
}

// Changes only what the form names: a null caption keeps the text from the spec, and the hide
// flags never show a tab again.
void IpqamCardPage::ApplyFrameForm(const IpqamCard1Spec& form)
{
    auto indexOf = [this](QWidget* sheet) { return sheet ? PageControl1->indexOf(sheet) : -1; };
    if (form.inCaption && tabIp)
        PageControl1->setTabText(indexOf(tabIp), QString::fromUtf8(form.inCaption));
    if (form.muxCaption && tabMul)
        PageControl1->setTabText(indexOf(tabMul), QString::fromUtf8(form.muxCaption));
    if (form.hideOut && tabCh)
        PageControl1->setTabVisible(indexOf(tabCh), false);
    if (form.hideMux && tabMul)
        PageControl1->setTabVisible(indexOf(tabMul), false);
    if (form.systemTab && tabParams)
        PageControl1->setTabText(indexOf(tabParams), QStringLiteral("System"));
    // Both panels are made together, so testing one is enough. ShaStatus sits inside Panel1 and
    // stays set, so a hidden lamp still takes new colours.
    if (form.hideLamp && Panel1) {
        Panel1->hide();
        Panel2->hide();
    }
}

QWidget* IpqamCardPage::Sheet(CardTab tab) const
{
    switch (tab) {
    case CardTab::In: return tabIp;
    case CardTab::Mux: return tabMul;
    case CardTab::Out: return tabCh;
    case CardTab::Params: return tabParams;
    case CardTab::Monitor: return tabMonitor;
    case CardTab::Tuner: return tabTuner;
    }
    // The switch covers the tab kinds; a kind the member does not have returns its null sheet
    // pointer from there.
    return nullptr;
}

// When no sheet matches, the returned In is only a filler and any is false, so a caller has to
// check any before it believes In.
CardTab IpqamCardPage::CurrentTab(bool& any) const
{
    QWidget* current = PageControl1->currentWidget();
    for (const IpqamTabSpec& spec : member_.card.tabs)
        if (current && Sheet(spec.tab) == current) {
            any = true;
            return spec.tab;
        }
    any = false;
    return CardTab::In;
}

void IpqamCardPage::PageChanged(int)
{
    bool any = false;
    switch (CurrentTab(any)) {
    // Only In needs the test, because it is also the value CurrentTab returns when nothing
    // matched.
    case CardTab::In: if (any) tabIpShow(); break;
    case CardTab::Out: tabChShow(); break;
    case CardTab::Mux: tabMulShow(); break;
    case CardTab::Monitor: tabMonitorShow(); break;
    case CardTab::Params:
        if (paramsShowHandler_)
            paramsShowHandler_();
        else
            tabParamShow();
        break;
    // Showing the tuner reads nothing; its levels come with the next status refresh.
    case CardTab::Tuner: break;
    }
}

void IpqamCardPage::tabIpShow()
{
    if (context_.IsOnline() && inputTable)
        inputTable->GetAll();
}

void IpqamCardPage::tabChShow()
{
    if (context_.IsOnline() && channelGroup)
        channelGroup->GetAll();
}

// Makes no online test of its own: TabSet1Change has to set the output on the remux page even when
// offline, and stops before the reads there.
void IpqamCardPage::tabMulShow()
{
    if (TabSet1 && TabSet1->currentIndex() >= 0)
        TabSet1Change(TabSet1->currentIndex());
}

void IpqamCardPage::tabMonitorShow()
{
    if (monitor)
        monitor->InitDirection();
}

// Reads the service address alone; the gateway is read only through its own Get button.
void IpqamCardPage::tabParamShow()
{
    if (member_.card.paramsShowReads && context_.IsOnline())
        btnGetClick();
}

void IpqamCardPage::TabSet1Change(int newTab)
{
    if (!TabSet1 || !remuxPage || newTab < 0 || newTab >= TabSet1->count())
        return;
    const int output = TabSet1->tabData(newTab).toInt();
    // Output and card are handed over before the online test, so the remux page follows the strip
    // offline too, and the reads below come after it knows both.
    remuxPage->SetOutput(output);
    remuxPage->SetCard(context_.card);
    if (!context_.IsOnline())
        return;
    // Cleared only once the unit is online, so a visit made offline leaves the tab marked as
    // unread. It is cleared before the reads, whose outcome does not set it again.
    muxUnread_ = false;
    const IpqamCardSpec& c = member_.card;
    if (c.outputChangeBuildsInputList)
        remuxPage->BuildSelectedInputTree();
    if (c.outputChangeLoadsMux)
        remuxPage->LoadMuxState();
    if (c.outputChangeRefreshesScrambler)
        remuxPage->RefreshScrambler();
    if (c.outputChangeGetsParams)
        remuxPage->GetParams();
    if (c.outputChangeGetsTransparent)
        remuxPage->GetTransparentTable();
}

// Asks on the calling thread, which waits for each reply. The lamp and the QAM status at the end
// do not depend on the shown tab, but on the member's every-tick flags.
void IpqamCardPage::RefreshCardStatus()
{
    bool any = false;
    const CardTab shown = CurrentTab(any);
    if (any) {
        switch (shown) {
        case CardTab::In:
            if (inputTable)
                inputTable->RefreshInputStatus();
            break;
        case CardTab::Out:
            if (channelGroup)
                channelGroup->RefreshQamStatus();
            break;
        case CardTab::Monitor:
            if (monitor)
                monitor->AddSample();
            break;
        case CardTab::Mux:
            if (member_.card.muxRefreshes && remuxPage)
                remuxPage->RefreshStatus();
            break;
        case CardTab::Tuner:
            if (tuner_)
                tuner_->ShowTunerLevels();
            break;
        case CardTab::Params:
            break;
        }
    }
    if (member_.card.lampEveryTick)
        RefreshStatusLamp();
    if (member_.card.qamStatusEveryTick && channelGroup)
        channelGroup->RefreshQamStatus();
}

namespace {

// What one poll of a card asks, and what came; the asks run off the UI thread.
struct CardPollAnswer {
    // An empty field can mean that it was not asked or that nothing came, so PollCardStatus looks
    // at its ask to tell these apart for the input and QAM status.
    std::optional<std::uint16_t> identityVersion;
    std::optional<std::vector<std::uint8_t>> qamStatus;
    std::optional<std::vector<std::uint8_t>> inputStatus;
    std::optional<int> lampBits;
};

// Holds plain values taken on the UI thread. Run works from these alone and touches no page or
// widget, which is what lets it run on the worker.
struct CardPollAsk {
    CardLink link;
    bool identityVersion = false;
    bool qamStatus = false;
    bool inputStatus = false;
    bool lampBits = false;

    CardPollAnswer Run() const
    {
        CardPollAnswer answer;
        if (identityVersion)
            answer.identityVersion = QueryIdentityVersion(link);
        if (inputStatus)
            answer.inputStatus = ReadCardInputStatus(link);
        if (qamStatus)
            answer.qamStatus = QueryQamStatus(link);
        if (lampBits)
            answer.lampBits = GetDeviceStatusBits(link.ip, link.port);
        return answer;
    }
};

}  // namespace

// Sorts the tick into one of three ways: direct reads when the shown tab or a sub-page's kind
// needs them, no request when there is nothing to ask, or one worker request whose answer is shown
// in the callback.
void IpqamCardPage::PollCardStatus()
{
    bool any = false;
    const CardTab shown = CurrentTab(any);
    // The cast gives null for another kind of plug as well as for none, so the tests below also
    // look at the plug pointer itself.
    auto* inputs = dynamic_cast<IpInputTable*>(inputTable);
    auto* outputs = dynamic_cast<QamChannelGroup*>(channelGroup);
    const bool showsInputs = any && shown == CardTab::In && inputTable;
    const bool showsOutputs = any && shown == CardTab::Out && channelGroup;
    const bool qamEveryTick = member_.card.qamStatusEveryTick && channelGroup;
    // The other tabs' reads (the monitor's sample, the remux status, the
    // tuner levels), and sub-pages of other kinds, stay as they were.
    const bool othersShown = any && ((shown == CardTab::Monitor && monitor) ||
                                     (shown == CardTab::Mux && member_.card.muxRefreshes && remuxPage) ||
                                     (shown == CardTab::Tuner && tuner_));
    // The fallback covers the whole tick: once one part needs a direct read, the lamp and QAM
    // status go that way too. Past this point inputs is non-null if the input status is asked, and
    // outputs if the QAM status is.
    if (othersShown || (showsInputs && !inputs) || ((showsOutputs || qamEveryTick) && !outputs)) {
        RefreshCardStatus();
        return;
    }
    CardPollAsk ask{.link = CardLinkOf(context_)};
    // One request serves both reasons: with the Out tab shown on a member that also wants the
    // status every tick, the QAM status is still asked once.
    ask.qamStatus = showsOutputs || qamEveryTick;
    ask.identityVersion = ask.qamStatus && member_.portGroup.annexProbe;
    ask.inputStatus = showsInputs;
    ask.lampBits = member_.card.lampEveryTick && ShaStatus;
    // For example, the parameters tab on a member with neither every-tick flag set starts no
    // request.
    if (!ask.qamStatus && !ask.inputStatus && !ask.lampBits)
        return;
    // The port groups apply the mode word first, as a read here does.
    statusPoll_.Ask<CardPollAnswer>(
        this, PollUnit{ask.link.ip, ask.link.port}, [ask] { return ask.Run(); },
        [this, inputs, outputs, ask](CardPollAnswer answer) {
            if (ask.inputStatus)
                inputs->ShowInputStatus(answer.inputStatus);
            if (answer.lampBits)
                ShowStatusLamp(*answer.lampBits);
            if (ask.qamStatus) {
                // The version has to be applied before the status is shown. If it did not come,
                // the status is shown with whatever the group applied before.
                if (answer.identityVersion)
                    outputs->ApplyIdentityVersion(*answer.identityVersion);
                // An empty status is passed on as well, so the group learns that the poll got no
                // reply.
                outputs->ShowQamStatus(answer.qamStatus);
            }
        });
}

void IpqamCardPage::RefreshStatusLamp()
{
    // Also spares the unit a request when the member has no lamp.
    if (!ShaStatus)
        return;
    ShowStatusLamp(GetDeviceStatusBits(context_.GetDeviceIp(), context_.GetDevicePort()));
}

void IpqamCardPage::ShowStatusLamp(std::optional<int> bits)
{
    // No answer is no status: the lamp keeps its colour.
    if (!ShaStatus || !bits)
        return;
    switch (*bits) {
    case 1: ShaStatus->setBrushColor(QColor(0, 128, 0)); break;
    case 3: ShaStatus->setBrushColor(QColor(128, 128, 128)); break;
    case 5: ShaStatus->setBrushColor(QColor(255, 255, 0)); break;
    case 7: ShaStatus->setBrushColor(QColor(255, 0, 0)); break;
    // Any other value, such as 0 or 2, leaves the lamp as it was.
    default: break;
    }
}

void IpqamCardPage::ActivateCard()
{
    if (member_.frame.activateCards && channelGroup)
        channelGroup->ResetChannelGroup();
}

void IpqamCardPage::ReadShownMux()
{
    bool any = false;
    // The order matters: CurrentTab fills any, which is read after it. Offline, muxUnread_
    // survives the call and a later one tries again.
    if (muxUnread_ && isVisible() && CurrentTab(any) == CardTab::Mux && any)
        tabMulShow();
}

// The read is put off to the event loop, and ReadShownMux checks everything again, as the card may
// be hidden or already read by then.
void IpqamCardPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // After the show, as a tab shown by the operator reads.
    if (muxUnread_)
        QTimer::singleShot(0, this, Guarded([this] { ReadShownMux(); }));
}

void IpqamCardPage::SetTreeImages(const TImageList* images)
{
    if (remuxPage)
        remuxPage->SetTreeImages(images);
}

void IpqamCardPage::DropUnitReads()
{
    // A status asked of the old unit is none of the new one's.
    statusPoll_.Drop();
    // Only marks the tab; the read follows when the tab is shown or ReadShownMux is called.
    muxUnread_ = true;
    if (serviceGate_)
        serviceGate_->Drop();
    if (gatewayGate_)
        gatewayGate_->Drop();
}

void IpqamCardPage::ShowNoLayout()
{
    if (channelGroup)
        channelGroup->ShowNoLayout();
    // Goes back to the member's initial outputs and selects the first without reading the mux.
    SetOutputItems(member_.card.outputPrefix, member_.card.initialOutputs);
}

void IpqamCardPage::btnGetClick()
{
    if (!edtIp || !edtMask || !context_.device || !serviceGate_)
        return;
    // Taken before the read, so that the gate is given the address of the unit that was asked.
    const std::string ip = context_.GetDeviceIp();
    const auto address = ReadServiceAddress(*context_.device, member_.typeCode);
    if (!address) {
        serviceGate_->Drop();  // the shown address stays, but is no reading of this unit
        return;
    }
    edtIp->SetIP(address->ip);
    edtMask->SetIP(address->mask);
    // Comes after both edits are filled, so the gate never holds for an address that is not yet on
    // screen.
    serviceGate_->Read(ip);
}

// Held is tested here as well as through the button, so a direct call cannot write addresses that
// were not read from this unit. A failed write only shows the message; the edits keep what was
// typed.
void IpqamCardPage::btnSetClick()
{
    if (!edtIp || !edtMask || !context_.device || !serviceGate_ || !serviceGate_->Held())
        return;
    if (!WriteServiceAddress(*context_.device, member_.typeCode, {edtIp->GetIP(), edtMask->GetIP()}))
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
}

void IpqamCardPage::btnGetXXClick()
{
    if (!edtGateway || !context_.device || !gatewayGate_)
        return;
    const std::string ip = context_.GetDeviceIp();
    // Unlike the service address, the gateway is read and written per card, so the card number
    // goes along.
    const auto gateway = ReadGateway(*context_.device, member_.typeCode, context_.card);
    if (!gateway) {
        // The shown gateway stays in the edit, but can no longer be Set until a Get succeeds.
        gatewayGate_->Drop();
        return;
    }
    edtGateway->SetIP(*gateway);
    gatewayGate_->Read(ip);
}

// Follows btnSetClick, with its own gate: a reading of the service address does not allow the
// gateway to be Set, nor the other way round.
void IpqamCardPage::btnSetXXClick()
{
    if (!edtGateway || !context_.device || !gatewayGate_ || !gatewayGate_->Held())
        return;
    if (!WriteGateway(*context_.device, member_.typeCode, context_.card, edtGateway->GetIP()))
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
}

void IpqamCardPage::btnPsiEditClick()
{
    ShowPsiEditor(QString::fromStdString(context_.GetDeviceIp()), kPsiEditorKind);
}

}  // namespace vek
