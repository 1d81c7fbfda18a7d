#pragma once
// The page of a device type whose own frame is not part of this build yet:
// the type's name, the device's address and state, and the common commands
// of the frame base (version, remote save, restart, factory setting).
#include "frames/TDevInfos.h"
#include "frames/TfmDev.h"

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

    QLabel* lblName;
    QLabel* lblAddress;
    QLabel* lblState;
    QLabel* lblResult;
    QPushButton* btnVersion;
    QPushButton* btnRemoteSave;
    QPushButton* btnRestart;
    QPushButton* btnFactorySetting;

private:
    void btnVersionClick();
    void btnRemoteSaveClick();
    void btnRestartClick();
    void btnFactorySettingClick();
    void ShowCommandResult(const QString& command, int result);

    QString typeName_;
};

DevFrameFactory PlainDevFactory(int devType, const QString& typeName);
// Registers a type whose page is the plain page.
void RegisterPlainDeviceType(int devType, const QString& text, bool deferred);

}  // namespace vek
