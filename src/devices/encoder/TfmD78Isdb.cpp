// The ISDB-T output side of the HD decoder's page: the "ISDB" and "ISDB
// Parameters" tabs, the identifiers and switches on "Params", the "Biss" and
// "PID Pass" tabs.
#include "devices/encoder/TfmD78.h"

#include "devices/encoder/D78BissPage.h"
#include "devices/encoder/D78IsdbPages.h"
#include "devices/encoder/D78PidPassPage.h"
#include "platform/Guard.h"
#include "platform/ToolLibraries.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QTabWidget>

namespace vek {

void TfmD78::BuildIsdbTabs()
{
    tabParamOut1 = new D78IsdbOutPage;
    tabIsdbParams = new D78IsdbTablesPage;
    tabBiss = new D78BissPage(*this);
    tbsPidTransparentTransport = new D78PidPassPage(*this);
    PageControl1->addTab(tabParamOut1, QString());
    PageControl1->addTab(tabIsdbParams, QString());
    PageControl1->addTab(tabBiss, QString());
    PageControl1->addTab(tbsPidTransparentTransport, QString());
    gbIsdbIdentifiers = new D78IdentifierGroup(tabParams);
    if (auto* params = qobject_cast<QBoxLayout*>(tabParams->layout()))
        params->addWidget(gbIsdbIdentifiers);

    isdbOut_->SetFields(tabParamOut1->Fields());
    items_->Bind(*tabIsdbParams, *gbIsdbIdentifiers);
    ConnectGuarded(tabParamOut1->btnPsiEditor, &QPushButton::clicked, this,
                   [this] { ShowIsdbPsiEditor(QString::fromStdString(GetIp()), 1); });
}

void TfmD78::LoadIsdbCaptions()
{
    PageControl1->setTabText(PageControl1->indexOf(tabParamOut1), QStringLiteral("ISDB"));
    PageControl1->setTabText(PageControl1->indexOf(tabIsdbParams), QStringLiteral("ISDB Parameters"));
    PageControl1->setTabText(PageControl1->indexOf(tabBiss), QStringLiteral("Biss"));
    tabParamOut1->LoadCaptions();
    tabIsdbParams->LoadCaptions();
    gbIsdbIdentifiers->LoadCaptions();
    tabBiss->LoadCaptions();
    PageControl1->setTabText(PageControl1->indexOf(tbsPidTransparentTransport), QStringLiteral("PID Pass"));
    tbsPidTransparentTransport->LoadCaptions();
}

}  // namespace vek
