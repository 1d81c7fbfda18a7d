#include "pages/TfmStandAloneScramblerPage.h"

#include "pages/StandAloneScramblerConfig.h"
#include "platform/Guard.h"
#include "widgets/NamedWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

TfmStandAloneScramblerPage::TfmStandAloneScramblerPage(QWidget* owner)
    : TMainPage(owner),
      Edit38(Named(new QLineEdit, "Edit38")),
      BitBtn21(Named(new QPushButton(QStringLiteral("Confirm")), "BitBtn21")),
      BitBtn24(Named(new QPushButton(QStringLiteral("Refresh")), "BitBtn24")),
      config_(new StandAloneScramblerConfig(unit_, this))
{
    setObjectName(QStringLiteral("StandAloneScramblerPage"));
    Edit38->setReadOnly(true);
    auto* address = new QHBoxLayout;
    address->addWidget(new QLabel(QStringLiteral("Device IP")));
    address->addWidget(Edit38);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn24);
    buttons->addWidget(BitBtn21);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(address);
    layout->addWidget(config_, 1);
    layout->addLayout(buttons);
    ConnectGuarded(BitBtn21, &QPushButton::clicked, this, [this] { config_->BitBtn21Click(); });
    ConnectGuarded(BitBtn24, &QPushButton::clicked, this, [this] { config_->Read(); });
}

void TfmStandAloneScramblerPage::RunHook(PageHook hook, const QString& /*path*/)
{
    switch (hook) {
    case PageHook::ResetScramblerPage: ClearScramblerPage(); break;
    case PageHook::PressScramblerRefresh: BitBtn24->click(); break;
    default: break;  // not this page's
    }
}

void TfmStandAloneScramblerPage::ClearScramblerPage()
{
    const SelectedNode node = Host().SelectedUnit();
    unit_.Set(node.ip, node.port);
    Edit38->setText(QString::fromStdString(node.ip));
    config_->Reset();
    if (Host().SelectedOnline())
        config_->Read();
    else
        config_->Versions().Read();
}

}  // namespace vek
