// The ISDB-T output side of the HD decoder's page: the "ISDB", "ISDB Mul"
// and "ISDB Parameters" tabs, the identifiers and switches on "Params", the
// "Biss", "PID Pass", "ISDB NIT" and "Transparent Transmit" tabs.
#include "devices/encoder/TfmD78.h"

#include "devices/encoder/D78BissPage.h"
#include "devices/encoder/D78IsdbPages.h"
#include "devices/encoder/D78PidPassPage.h"
#include "devices/encoder/TfmD78Nit.h"
#include "devices/mux/TfmD78IsdbMul.h"
#include "devices/mux/TfmD89PidPass.h"
#include "editors/TransparentTransmitList.h"
#include "platform/Guard.h"
#include "platform/ToolLibraries.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QTabWidget>

namespace vek {

// Needs PageControl1, tabParams, isdbOut_ and items_ in place, as it uses all four without a
// check. Pages are created first and bound to their blocks last, because the bindings take the
// pages' own controls.
void TfmD78::BuildIsdbTabs()
{
    tabParamOut1 = new D78IsdbOutPage;
    tabIsdbParams = new D78IsdbTablesPage;
    tabBiss = new D78BissPage(*this);
    tbsPidTransparentTransport = new D78PidPassPage(*this);
    tabIsdbMul = new QWidget;
    tabIsdbMul->setObjectName(QStringLiteral("tabIsdbMul"));
    fmD78IsdbMul1 = new TfmD78IsdbMul(tabIsdbMul);
    fmD78IsdbMul1->setObjectName(QStringLiteral("fmD78IsdbMul1"));
    fmD78IsdbMul1->SetOwner(this);
    // Images given before the controls existed were only kept in images_; this hands them on, or
    // null if none have come yet.
    fmD78IsdbMul1->SetImages(images_);
    (new QVBoxLayout(tabIsdbMul))->addWidget(fmD78IsdbMul1);
    // The order of the addTab calls is the order on screen, not the order of creation above: Biss
    // comes first here. Titles stay empty until LoadIsdbCaptions.
    PageControl1->addTab(tabBiss, QString());
    PageControl1->addTab(tbsPidTransparentTransport, QString());
    PageControl1->addTab(tabParamOut1, QString());
    PageControl1->addTab(tabIsdbMul, QString());
    PageControl1->addTab(tabIsdbParams, QString());
    tabIsdbNit = new QWidget;
    tabIsdbNit->setObjectName(QStringLiteral("tabIsdbNit"));
    fmD78Nit1 = new TfmD78Nit(tabIsdbNit);
    fmD78Nit1->SetUnit(this, 0);
    (new QVBoxLayout(tabIsdbNit))->addWidget(fmD78Nit1);
    PageControl1->addTab(tabIsdbNit, QString());
    fmIsdbTransparentTransmit1 = new TfmIsdbTransparentTransmit;
    fmIsdbTransparentTransmit1->setObjectName(QStringLiteral("fmIsdbTransparentTransmit1"));
    // The table is built on the list widget and this frame by reference, so the widget has to
    // exist first. The frame owns the table through isdbPidPass_, while addTab gives the widget to
    // the tab control.
    isdbPidPass_ = std::make_unique<D89PidPassTable>(*this, *fmIsdbTransparentTransmit1, kD78IsdbPidPassCommands);
    PageControl1->addTab(fmIsdbTransparentTransmit1, QString());
    gbIsdbIdentifiers = new D78IdentifierGroup(tabParams);
    // Without a box layout on tabParams the group remains its child but is not placed by any
    // layout.
    if (auto* params = qobject_cast<QBoxLayout*>(tabParams->layout()))
        params->addWidget(gbIsdbIdentifiers);

    // From here the ISDB block reads and fills the controls of tabParamOut1, so that page must
    // outlive the binding's use.
    isdbOut_->SetFields(tabParamOut1->Fields());
    items_->Bind(*tabIsdbParams, *gbIsdbIdentifiers);
    // The address is fetched at each click, so the editor opens for the unit's current address
    // rather than the one known at build time.
    ConnectGuarded(tabParamOut1->btnPsiEditor, &QPushButton::clicked, this,
                   [this] { ShowIsdbPsiEditor(QString::fromStdString(GetIp()), 1); });
}

// Each tab is looked up by its widget, so reordering the tabs cannot mix up the titles. The pages
// are used unchecked: BuildIsdbTabs must have run.
void TfmD78::LoadIsdbCaptions()
{
    PageControl1->setTabText(PageControl1->indexOf(tabParamOut1), QStringLiteral("ISDB"));
    PageControl1->setTabText(PageControl1->indexOf(tabIsdbMul), QStringLiteral("ISDB Mul"));
    fmD78IsdbMul1->LoadCaptions();
    PageControl1->setTabText(PageControl1->indexOf(tabIsdbParams), QStringLiteral("ISDB Parameters"));
    PageControl1->setTabText(PageControl1->indexOf(tabBiss), QStringLiteral("Biss"));
    tabParamOut1->LoadCaptions();
    tabIsdbParams->LoadCaptions();
    gbIsdbIdentifiers->LoadCaptions();
    tabBiss->LoadCaptions();
    PageControl1->setTabText(PageControl1->indexOf(tbsPidTransparentTransport), QStringLiteral("PID Pass"));
    tbsPidTransparentTransport->LoadCaptions();
    PageControl1->setTabText(PageControl1->indexOf(tabIsdbNit), QStringLiteral("ISDB NIT"));
    PageControl1->setTabText(PageControl1->indexOf(fmIsdbTransparentTransmit1), QStringLiteral("Transparent Transmit"));
    fmIsdbTransparentTransmit1->LoadCaptions();
}

void TfmD78::SetImageList(const TImageList* images)
{
    TfmBlockFrame::SetImageList(images);
    images_ = images;
    // Before the controls are built fmD78IsdbMul1 is still null; the kept pointer reaches it in
    // BuildIsdbTabs instead.
    if (ContentBuilt())
        fmD78IsdbMul1->SetImages(images);
}

}  // namespace vek
