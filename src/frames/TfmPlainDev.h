#pragma once
// The page of a device type whose own frame is not part of this build yet:
// the type's name, the device's address and state, and the common commands
// of the frame base (version, remote save, restart, factory setting).
#include "frames/TDevInfos.h"
#include "frames/TfmDev.h"
#include "core/MessageCatalog.h"

#include <optional>

class QLabel;
class QPushButton;

namespace vek {

class TfmPlainDev : public TfmDev {
    Q_OBJECT
public:
    TfmPlainDev(QWidget* owner, int devType, const QString& typeName);

    void LoadCaptions() override;
    void OnOnline() override;
    void OnOffline() override;
    void OnAddressChanged(bool changed) override;

    QString TypeName() const { return typeName_; }

    QLabel* lblName = nullptr;
    QLabel* lblAddress = nullptr;
    QLabel* lblState = nullptr;
    QLabel* lblResult = nullptr;
    QPushButton* btnVersion = nullptr;
    QPushButton* btnRemoteSave = nullptr;
    QPushButton* btnRestart = nullptr;
    QPushButton* btnFactorySetting = nullptr;

private:
    void BuildControls();
    void ShowState(MsgId state);
    void btnVersionClick();
    void btnRemoteSaveClick();
    void btnRestartClick();
    void btnFactorySettingClick();
    void ShowCommandResult(const QString& command, int result);

    QString typeName_;
    std::optional<MsgId> waitingState_;
};

DevFrameFactory PlainDevFactory(int devType, const QString& typeName);
// Registers a type whose page is the plain page.
void RegisterPlainDeviceType(int devType, const QString& text, bool deferred);

}  // namespace vek
