/*
 * Gives a unit that has no editor of its own a simple page: type name and code, address, online
 * state, and buttons for the version and three common commands. The controls may be built only at
 * first use, so the methods that fill labels from outside first check that they exist and
 * otherwise leave a call to run after the build. The base class's poll drives the state label, its
 * address change the address label, and each button sends its request through the base and shows
 * the outcome in one result label. The factory functions at the end tie a type code to such a
 * page.
 */
#include "frames/TfmPlainDev.h"

#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace vek {

namespace {

// The toolbar's question before a command that changes the unit.
bool AskConfirmation(QWidget* parent, const QString& caption)
{
    // Any answer but Ok counts as a refusal, so the caller then sends nothing.
    const MessageRequest request{.title = caption,
                                 .text = QStringLiteral("Are you sure?"),
                                 .icon = QMessageBox::Question,
                                 .buttons = QMessageBox::Ok | QMessageBox::Cancel};
    return ShowMessageBox(request, parent) == QMessageBox::Ok;
}

}  // namespace

TfmPlainDev::TfmPlainDev(QWidget* owner, int devType, const QString& typeName)
    : TfmDev(owner), typeName_(typeName)
{
    // The base looks the unit up in the online registry and checks its identity by this code; left
    // at 0, CheckDeviceType would match no unit.
    DevType = devType;
    // Most of these pages are never opened in a session: the main window
    // makes one per family at start.
    BuildContent([this] { BuildControls(); });
}

// The control pointers are usable only once this has run. Label and button texts come from
// LoadCaptions, which can run again without a rebuild.
void TfmPlainDev::BuildControls()
{
    lblName = new QLabel(this);
    lblAddress = new QLabel(this);
    lblState = new QLabel(this);
    lblResult = new QLabel(this);
    btnVersion = new QPushButton(this);
    btnRemoteSave = new QPushButton(this);
    btnRestart = new QPushButton(this);
    btnFactorySetting = new QPushButton(this);
    lblName->setObjectName("lblName");
    lblAddress->setObjectName("lblAddress");
    lblState->setObjectName("lblState");
    lblResult->setObjectName("lblResult");
    btnVersion->setObjectName("btnVersion");
    btnRemoteSave->setObjectName("btnRemoteSave");
    btnRestart->setObjectName("btnRestart");
    btnFactorySetting->setObjectName("btnFactorySetting");

    QFont titleFont = lblName->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    lblName->setFont(titleFont);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {btnVersion, btnRemoteSave, btnRestart, btnFactorySetting})
        buttons->addWidget(button);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblName);
    layout->addWidget(lblAddress);
    layout->addWidget(lblState);
    layout->addLayout(buttons);
    layout->addWidget(lblResult);
    layout->addStretch(1);

    ConnectGuarded(btnVersion, &QPushButton::clicked, this, &TfmPlainDev::btnVersionClick);
    ConnectGuarded(btnRemoteSave, &QPushButton::clicked, this, &TfmPlainDev::btnRemoteSaveClick);
    ConnectGuarded(btnRestart, &QPushButton::clicked, this, &TfmPlainDev::btnRestartClick);
    ConnectGuarded(btnFactorySetting, &QPushButton::clicked, this, &TfmPlainDev::btnFactorySettingClick);
}

void TfmPlainDev::LoadCaptions()
{
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    // Only the digits are upper-cased, so the prefix stays "0x": code 10 gives "(0x0A)".
    lblName->setText(QStringLiteral("%1 (0x%2)")
                         .arg(typeName_, QStringLiteral("%1").arg(DevType, 2, 16, QChar('0')).toUpper()));
    btnVersion->setText(CatalogText(MsgId::Version));
    btnRemoteSave->setText(QStringLiteral("Remote Save"));
    btnRestart->setText(QStringLiteral("Restart"));
    btnFactorySetting->setText(QStringLiteral("Factory Setting"));
    // Fills the address label, whose "IP address" caption comes from the catalog too.
    OnAddressChanged(true);
    lblState->setText(CatalogText(IsOnline() ? MsgId::Online : MsgId::Offline));
    lblResult->clear();
}

void TfmPlainDev::OnOnline() { ShowState(MsgId::Online); }

void TfmPlainDev::OnOffline() { ShowState(MsgId::Offline); }

void TfmPlainDev::ShowState(MsgId state)
{
    if (!ContentBuilt()) {
        // Only the latest state matters to a page not built yet: one call
        // waits for the build, however often the unit comes and goes.
        const bool waiting = waitingState_.has_value();
        // Overwritten while a call waits: Online, Offline, Online before the build leave one call,
        // which shows Online. That call empties the slot as it takes the value.
        waitingState_ = state;
        if (!waiting)
            AfterContent([this] { ShowState(*std::exchange(waitingState_, std::nullopt)); });
        return;
    }
    lblState->setText(CatalogText(state));
}

void TfmPlainDev::OnAddressChanged(bool changed)
{
    // A call that waited reads the address when it runs, so it shows the current one, not the one
    // that queued it.
    if (AfterContent([this, changed] { OnAddressChanged(changed); }))
        return;
    lblAddress->setText(CatalogText(MsgId::IpAddress) + ": " + QString::fromStdString(GetIp()) + ":" +
                        QString::number(GetPort()));
    lblResult->clear();
}

void TfmPlainDev::ShowCommandResult(const QString& command, int result)
{
    // A result is a reply length or -1, so 0 counts as failed too.
    lblResult->setText(command + ": " + CatalogText(result > 0 ? MsgId::Ok : MsgId::OperationFailed));
}

void TfmPlainDev::btnVersionClick()
{
    int hardware = 0;
    int software = 0;
    // Success is the hardware version itself, which may be 0; hence the test for below zero, and
    // no use of ShowCommandResult for a good reply.
    if (ReadVersion(hardware, software) < 0) {
        ShowCommandResult(btnVersion->text(), -1);
        return;
    }
    const auto hex = [](int v) { return "0x" + QStringLiteral("%1").arg(v, 2, 16, QChar('0')).toUpper(); };
    lblResult->setText(QStringLiteral("%1: %2   %3: %4")
                           .arg(CatalogText(MsgId::HardwareVersion), hex(hardware),
                                CatalogText(MsgId::SoftwareVersion), hex(software)));
}

void TfmPlainDev::btnRemoteSaveClick() { ShowCommandResult(btnRemoteSave->text(), RemoteSave()); }

void TfmPlainDev::btnRestartClick()
{
    // On a refusal the result label keeps the previous outcome.
    if (AskConfirmation(this, btnRestart->text()))
        ShowCommandResult(btnRestart->text(), Restart());
}

void TfmPlainDev::btnFactorySettingClick()
{
    if (AskConfirmation(this, btnFactorySetting->text()))
        ShowCommandResult(btnFactorySetting->text(), FactorySetting());
}

DevFrameFactory PlainDevFactory(int devType, const QString& typeName)
{
    // Captured by value: the factory is called after this function has returned, when a reference
    // to typeName could dangle.
    return [devType, typeName](QWidget* owner) -> TfmDev* {
        return new TfmPlainDev(owner, devType, typeName);
    };
}

void RegisterPlainDeviceType(int devType, const QString& text, bool deferred)
{
    // The same text names the type in the registry and heads its page.
    RegisterDeviceType(devType, text, PlainDevFactory(devType, text), deferred);
}

}  // namespace vek
