/*
 * Builds the tabs and card pages of a unit from its member row, then shapes them after the layout
 * the unit answers with. The constructor hands BuildCards to BuildContent, LoadCaptions gives the
 * card pages their context, and SetActive asks for the layout, with laidOut_ sparing a
 * re-activated frame a second query. OnAddressChanged clears that flag along with what was read
 * from the previous unit. The service address has its own gate, which btnGetClick opens after a
 * good reading and btnSetClick needs before it writes. Page index, tab index and card number less
 * one agree throughout.
 */
#include "devices/ipqam/IpqamFrame.h"

#include "devices/ipqam/D4DTunerPage.h"
#include "devices/ipqam/IpqamCommands.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/ToolLibraries.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TIPEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <string>

namespace vek {
namespace {

constexpr int kLayoutOutputs = 8;  // outputs of the three-card and one-card layouts

IpqamCardPage* NewCardPage(int typeCode, QWidget* parent)
{
    switch (typeCode) {
    case 0x86: return new TfmD86Param(parent);
    case 0x90: return new TfmD90Param(parent);
    case 0x91: return new TfmD91Param(parent);
    case 0x4A: return new TfmD4AParam(parent);
    case 0x4C: return new TfmD4CParam(parent);
    case 0x4D: return new TfmD4DParam(parent);
    // Takes 0x4F and also any code not listed, so a new member needs its own case here as well as
    // in CreateIpqamFrame.
    default: return new TfmD4FParam(parent);
    }
}

void FillWith(QWidget* sheet, QWidget* content)
{
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

}  // namespace

IpqamFrame::IpqamFrame(const IpqamMember& member, QWidget* owner)
    : TfmDev(owner), member_(member), device_(*this)
{
    DevType = member_.typeCode;
    // Drops the leading T of the class name: TfmD86 becomes fmD86.
    setObjectName(QString::fromLatin1(member_.className).mid(1));
    // Must exist before BuildCards runs, which fetches it back with an unchecked cast.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    BuildContent([this] { BuildCards(); });
}

void IpqamFrame::BuildCards()
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // Card pages are named after the member: fmD4AParam1, ...
    const std::string stem = std::string(member_.className).substr(1) + "Param";
    auto newCard = [&](QWidget* parent, int number) {
        IpqamCardPage* page = NewCardPage(member_.typeCode, parent);
        page->setObjectName(QString::fromStdString(stem + std::to_string(number)));
        return page;
    };

    if (member_.frame.hasTabControl) {
        PageControl1 = NewNamed<QTabWidget>(this, "PageControl1");
        tabCard1 = NewNamed<QWidget>(PageControl1, "tabCard1");
        tabCard2 = NewNamed<QWidget>(PageControl1, "tabCard2");
        tabCard3 = NewNamed<QWidget>(PageControl1, "tabCard3");
        tabParams = NewNamed<QWidget>(PageControl1, "tabParams");
        PageControl1->addTab(tabCard1, QStringLiteral("Card1"));
        PageControl1->addTab(tabCard2, QStringLiteral("Card2"));
        PageControl1->addTab(tabCard3, QStringLiteral("Card3"));
        PageControl1->addTab(tabParams, QStringLiteral("Parameters"));
        if (member_.frame.paramsPage)
            BuildParamsPage();
        ConnectGuarded(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
            if (PageControl1->widget(index) == tabParams && member_.frame.paramsPage)
                tabParamsShow();
        });
    }

    // A member whose first card is not on the frame needs a tab control, since tabCard1 is null
    // without one.
    QWidget* card1Parent = member_.frame.card1OnFrame ? static_cast<QWidget*>(this) : tabCard1;
    cardPages_.push_back(newCard(card1Parent, 1));
    if (member_.frame.card1OnFrame) {
        // The first card covers the frame's own tab control.
        layout->addWidget(cardPages_[0]);
        // With the tab control hidden the operator cannot leave tab 0, so RefreshStatus keeps
        // polling the first card.
        if (PageControl1)
            PageControl1->hide();
    } else {
        FillWith(tabCard1, cardPages_[0]);
        layout->addWidget(PageControl1);
    }
    // Any count above one builds both further cards, and their sheets exist only with a tab
    // control.
    if (member_.cardCount > 1) {
        cardPages_.push_back(newCard(tabCard2, 2));
        cardPages_.push_back(newCard(tabCard3, 3));
        FillWith(tabCard2, cardPages_[1]);
        FillWith(tabCard3, cardPages_[2]);
    }
    ShowUnlaidCardTabs();

    cardPages_[0]->ApplyFrameForm(member_.card1);
    if (member_.card1.systemTab)
        cardPages_[0]->SetParamsShowHandler([this] { CardParamsShow(); });
}

void IpqamFrame::BuildParamsPage()
{
    auto* grid = new QGridLayout(tabParams);
    lblIp = NewNamed<QLabel>(tabParams, "lblIp");
    lblIp->setText(QStringLiteral("IP"));
    lblMask = NewNamed<QLabel>(tabParams, "lblMask");
    lblMask->setText(QStringLiteral("Mask"));
    pnlIp = NewNamed<QWidget>(tabParams, "pnlIp");
    pnlMask = NewNamed<QWidget>(tabParams, "pnlMask");
    pnlIp->setMinimumSize(152, 25);
    pnlMask->setMinimumSize(152, 25);
    btnGet = NamedButton(tabParams, "btnGet", "Get");
    btnSet = NamedButton(tabParams, "btnSet", "Set");
    btnPsiEdit = NamedButton(tabParams, "btnPsiEdit", "PSI/SI Editor");
    grid->addWidget(lblIp, 0, 0);
    grid->addWidget(pnlIp, 0, 1);
    grid->addWidget(lblMask, 1, 0);
    grid->addWidget(pnlMask, 1, 1);
    grid->addWidget(btnGet, 2, 0);
    grid->addWidget(btnSet, 2, 1);
    grid->addWidget(btnPsiEdit, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(2, 1);
    ConnectGuarded(btnGet, &QPushButton::clicked, this, &IpqamFrame::btnGetClick);
    ConnectGuarded(btnSet, &QPushButton::clicked, this, &IpqamFrame::btnSetClick);
    serviceGate_.SetButton(btnSet);
    ConnectGuarded(btnPsiEdit, &QPushButton::clicked, this, &IpqamFrame::btnPsiEditClick);
}

void IpqamFrame::LoadCaptions()
{
    // When AfterContent takes the call over, this pass ends here; the lambda runs the whole method
    // again once cardPages_ is filled.
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    for (std::size_t i = 0; i < cardPages_.size(); ++i) {
        CardContext context;
        context.card = static_cast<int>(i) + 1;
        context.member = &member_;
        context.device = &device_;
        cardPages_[i]->SetCardContext(context);
        cardPages_[i]->InitCardPage();
    }
    if (!PageControl1)
        return;
    PageControl1->setCurrentIndex(0);
    // pnlIp exists only for members with a parameters page. Elsewhere the edits stay null, which
    // is what the null tests in btnGetClick, btnSetClick and OnAddressChanged rely on.
    if (pnlIp) {
        edtIp = Named(TIPEdit::CreateIn(pnlIp), "edtIp");
        edtMask = Named(TIPEdit::CreateIn(pnlMask), "edtMask");
    }
    // Not reached by a frame without a tab control, so CaptionsLoaded stays false there.
    captionsLoaded_ = true;
}

bool IpqamFrame::CheckDeviceType(const std::string& ip, int port)
{
    const ByteOrder order =
        member_.frame.identityTypeOrder == WordOrder::Big ? ByteOrder::BigEndian : ByteOrder::LittleEndian;
    return IdentityNamesType(ip, port, member_.typeCode, order);
}

void IpqamFrame::SetActive(bool active)
{
    // The code below indexes cardPages_[0], so an activated frame needs its pages built first.
    if (active)
        EnsureContent();
    TfmDev::SetActive(active);
    // The monitor re-activates the shown frame whenever any unit comes
    // online: a frame already laid out for this unit keeps what it shows.
    if (IsReactivation() && laidOut_)
        return;
    // Stands before the online test, so the cards of an offline unit are activated too.
    if (member_.frame.activateCards)
        for (IpqamCardPage* page : cardPages_)
            page->ActivateCard();
    if (!active || !IsDeviceOnline())
        return;
    // Set before the unit is asked, so one that stays silent is not queried again on
    // re-activation; its silence has already been taken as the full layout.
    laidOut_ = true;
    // A timeout of 0 in the member row marks a unit whose layout is fixed and not queried.
    if (member_.frame.layoutTimeoutMs == 0) {
        ApplyFixedLayout();
    } else {
        const CardLayout layout = QueryCardLayout(device_, member_.typeCode, member_.frame.layoutTimeoutMs);
        ApplyLayout(layout);
        if (layout == CardLayout::Full && member_.frame.readInputsAfterFullLayout && cardPages_[0]->inputTable)
            cardPages_[0]->inputTable->GetAll();
        if (member_.frame.readTunerAfterLayout && cardPages_[0]->Tuner())
            cardPages_[0]->Tuner()->btnTunerGetClick();
    }
    // A unit selected while a Mux tab is shown is read there as if the tab
    // were shown now; its views were dropped with the last unit.
    for (IpqamCardPage* page : cardPages_)
        page->ReadShownMux();
}

// What was read from the old unit is never written to the new one.
void IpqamFrame::OnAddressChanged(bool changed)
{
    if (!changed)
        return;
    // Makes the next online activation ask for the layout again, even if it counts as a
    // re-activation.
    laidOut_ = false;
    serviceGate_.Drop();
    // The service address shown is the old unit's until this one answers.
    for (TIPEdit* edit : {edtIp, edtMask})
        if (edit)
            edit->Clear();
    ShowUnlaidCardTabs();  // which cards the unit has is read from it
    for (IpqamCardPage* page : cardPages_) {
        page->DropUnitReads();
        page->ShowNoLayout();
        if (page->Tuner())
            page->Tuner()->DropRead();
        if (page->remuxPage)
            page->remuxPage->DropUnitData();
    }
}

// Titles run on across the cards through one counter. In the full layout each channel group takes
// three, so the second card starts at title index 3; otherwise it takes two and the second card
// starts at index 2. Past the end of the title table a box gets an empty title.
void IpqamFrame::ApplyLayout(CardLayout layout)
{
    const bool full = layout == CardLayout::Full;
    std::size_t title = 0;
    auto nextTitle = [&title] {
        const char* text = title < kQamGroupTitles.size() ? kQamGroupTitles[title] : "";
        ++title;
        return QString::fromUtf8(text);
    };
    for (IpqamCardPage* page : cardPages_) {
        if (ChannelGroupPlug* group = page->channelGroup) {
            for (int box = 1; box <= 2; ++box) {
                group->GroupBox(box)->setVisible(true);
                group->GroupBox(box)->setTitle(nextTitle());
            }
            if (full) {
                // The title is taken even if the box then stays hidden, so the numbering of the
                // following cards does not depend on keepThirdGroupHidden.
                group->GroupBox(3)->setTitle(nextTitle());
                if (!member_.frame.keepThirdGroupHidden)
                    group->GroupBox(3)->setVisible(true);
            } else {
                group->GroupBox(3)->setVisible(false);
            }
        }
        page->SetOutputItems("OUT", full ? member_.frame.fullLayoutOutputs : kLayoutOutputs);
    }
    ShowCardTabs(layout != CardLayout::OneCard);
}

// The 0x4A unit is not asked: one group per card, four outputs.
void IpqamFrame::ApplyFixedLayout()
{
    std::size_t title = 0;
    for (IpqamCardPage* page : cardPages_) {
        if (ChannelGroupPlug* group = page->channelGroup) {
            for (int box = 1; box <= 3; ++box) {
                // Only the first box is shown, yet all three consume a title, so the cards'
                // visible boxes carry title indexes 0, 3 and 6, wrapped at the table's length.
                group->GroupBox(box)->setVisible(box == 1);
                group->GroupBox(box)->setTitle(QString::fromUtf8(kQamGroupTitles[title % kQamGroupTitles.size()]));
                ++title;
            }
        } else {
            // A card without a channel group still uses up its three titles, which keeps the next
            // card's numbering in place.
            title += 3;
        }
        page->SetOutputItems("OUT", member_.frame.fullLayoutOutputs);
    }
    ShowCardTabs(true);
    if (cardPages_[0]->inputTable)
        cardPages_[0]->inputTable->GetAll();
}

void IpqamFrame::ShowUnlaidCardTabs()
{
    if (!PageControl1)
        return;
    // Tab 0 and the parameters tab are left as they are; only the second and third card tabs
    // depend on the member.
    PageControl1->setTabVisible(1, !member_.frame.card1OnFrame);
    PageControl1->setTabVisible(2, !member_.frame.card1OnFrame);
}

void IpqamFrame::ShowCardTabs(bool all)
{
    if (!PageControl1)
        return;
    PageControl1->setTabVisible(0, true);
    PageControl1->setTabVisible(1, all);
    PageControl1->setTabVisible(2, all);
    // Returns to the first card, since the tab shown until now may just have been hidden.
    PageControl1->setCurrentIndex(0);
}

void IpqamFrame::RefreshStatus()
{
    if (!ContentBuilt())
        return;
    // The poll asks off the UI thread: a silent unit keeps none of the operator's input.
    if (!PageControl1) {
        cardPages_[0]->PollCardStatus();
        return;
    }
    const int shown = PageControl1->currentIndex();
    // With three cards the parameters tab has index 3 and fails this test, so no card is polled
    // while it is shown; an index of -1 fails it too.
    if (shown >= 0 && shown < CardCount())
        cardPages_[static_cast<std::size_t>(shown)]->PollCardStatus();
}

void IpqamFrame::SetImageList(const TImageList* images)
{
    // The lambda keeps only the pointer, so images must stay alive until the content is built.
    if (AfterContent([this, images] { SetImageList(images); }))
        return;
    for (IpqamCardPage* page : cardPages_)
        page->SetTreeImages(images);
}

void IpqamFrame::tabParamsShow()
{
    if (IsDeviceOnline())
        btnGetClick();
}

void IpqamFrame::btnGetClick()
{
    if (!edtIp)
        return;
    // Fetched before the exchange, so the gate notes the address that was current when the unit
    // was asked.
    const std::string ip = GetIp();
    const auto address = ReadServiceAddress(device_, member_.typeCode);
    if (!address) {
        serviceGate_.Drop();  // the shown address stays, but is no reading of this unit
        return;
    }
    edtIp->SetIP(address->ip);
    edtMask->SetIP(address->mask);
    serviceGate_.Read(ip);
}

void IpqamFrame::btnSetClick()
{
    // Without a held reading nothing is sent, so fields that are empty or left from an unanswered
    // Get are not written.
    if (!edtIp || !serviceGate_.Held())
        return;
    // Only silence counts as failure; an answer of any content leaves the operator without a
    // message.
    if (!WriteServiceAddress(device_, member_.typeCode, {edtIp->GetIP(), edtMask->GetIP()}))
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
}

void IpqamFrame::btnPsiEditClick() { ShowPsiEditor(QString::fromStdString(GetIp()), kPsiEditorKind); }

void IpqamFrame::CardParamsShow()
{
    // The 0x4D frame waits until its own captions are loaded.
    if (member_.typeCode == 0x4D && !captionsLoaded_)
        return;
    cardPages_[0]->btnGetClick();
    cardPages_[0]->btnGetXXClick();
}

// An unknown code gives nullptr, unlike IpqamMemberOf, which throws, so the caller has to test the
// result.
TfmDev* CreateIpqamFrame(int typeCode, QWidget* owner)
{
    switch (typeCode) {
    case 0x86: return new TfmD86(owner);
    case 0x90: return new TfmD90(owner);
    case 0x91: return new TfmD91(owner);
    case 0x4A: return new TfmD4A(owner);
    case 0x4C: return new TfmD4C(owner);
    case 0x4D: return new TfmD4D(owner);
    case 0x4F: return new TfmD4F(owner);
    default: return nullptr;
    }
}

}  // namespace vek
