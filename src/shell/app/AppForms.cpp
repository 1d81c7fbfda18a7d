#include "shell/app/AppForms.h"

#include "core/DeviceTypeNames.h"
#include "core/MessageCatalog.h"
#include "platform/DialogGate.h"
#include "platform/SettingsStore.h"
#include "shell/app/DeviceTypeRegistrations.h"
#include "shell/tree/EquipmentDialogs.h"
#include "shell/users/TAboutBox12.h"
#include "shell/app/TAboutBox8.h"
#include "frames/TDevInfos.h"
#include "shell/mainwindow/TForm1.h"
#include "shell/users/TForm7.h"
#include "shell/app/TfrmOptions.h"
#include "widgets/progress/TfrmProgress.h"
#include "widgets/progress/TfrmProgress_.h"
#include "shell/dialogs/TfrmDevNameManage.h"
#include "shell/dialogs/TfrmModifIp.h"
#include "widgets/AppStyle.h"
#include "widgets/DeferredContent.h"

#include <QApplication>

namespace vek {

namespace {

TAppForms* g_forms = nullptr;  // the forms the frames' shared dialogs belong to

}  // namespace

TAppForms::TAppForms() = default;

TAppForms::~TAppForms()
{
    if (g_forms == this)
        g_forms = nullptr;
}

namespace {

template <class Dialog>
Dialog* MadeOnce(std::unique_ptr<Dialog>& dialog)
{
    if (!dialog)
        dialog = std::make_unique<Dialog>();
    return dialog.get();
}

}  // namespace

TAboutBox12* TAppForms::UsersDialog()
{
    if (!AboutBox12 && Form7)
        AboutBox12 = std::make_unique<TAboutBox12>(Form7->Session());
    return AboutBox12.get();
}

TAboutBox8* TAppForms::AboutDialog() { return MadeOnce(AboutBox8); }
TAboutBox2* TAppForms::EditEquipmentDialog() { return MadeOnce(AboutBox2); }
TAboutBox1XX* TAppForms::AddEquipmentDialog() { return MadeOnce(AboutBox1XX); }
TfrmOptions* TAppForms::OptionsDialog() { return MadeOnce(frmOptions); }
TfrmModifIp* TAppForms::ModifIpDialog() { return MadeOnce(frmModifIp); }
TfrmDevNameManage* TAppForms::DevNameManageDialog() { return MadeOnce(frmDevNameManage); }

TfrmProgress* ProgressForm() { return g_forms ? g_forms->frmProgress.get() : nullptr; }
TfrmProgress_* JobProgressForm() { return g_forms ? g_forms->frmProgress_.get() : nullptr; }

// The forms come up in this order, the main window first; a dialog joins at
// its place once it is part of the program. Those opened from the menus wait
// for their first opening (TAppForms), which keeps them out of the start-up
// time: TForm1, TAboutBox5, TAboutBox12,
// TfrmCA_SectionForm, TfrmEditDesc, TfrmNitEditing, TfrmPrgEditing,
// TfrmTransparentTransmit, TAboutBox8, TfrmTransparentTransmitTpl,
// TfrmTransparentTransmit2, TAboutBox2, TfrmOptions, TAboutBox13, TAboutBox3,
// TfrmPmtSec, TfrmMoodifyCA, TAboutBox7, TAboutBox6, TfrmProgress,
// TfrmDs3QamMulPidPass, TAboutBox4, TAboutBox10, TAboutBox11, TfmSparePrgItem,
// TAboutBox, TfrmModifIp, TfrmD89TransparentTransmitTpl, TfrmDevNameManage,
// TfrmProgress_, TAboutBox1XX, TfrmD89NitAdd, TfrmCountry_region,
// TfrmD78NitAdd, TfrmIsdbTransparentTransmitTpl, TfrmModifyOnlyIp,
// TfrmModifyIpAndPort, TfrmSetIpPort.
void CreateAppForms(TAppForms& forms, const TProgramEnv& env)
{
    TMainWindowEnv mainEnv;
    mainEnv.Session = &forms.Form7->Session();
    mainEnv.Forms = &forms;
    mainEnv.Folder = env.Folder;
    mainEnv.Store = env.Store;
    forms.Form1 = std::make_unique<TForm1>(mainEnv);
    forms.Form1->FormCreate();
    // The dialogs with many controls build them when first opened.
    const DeferContent deferControls;
    forms.frmProgress = std::make_unique<TfrmProgress>();
    forms.AboutBox = std::make_unique<TAboutBox>();
    forms.frmProgress_ = std::make_unique<TfrmProgress_>();
    g_forms = &forms;
}

StartUpSteps ProgramStartUpSteps(TAppForms& forms, const TProgramEnv& env)
{
    StartUpSteps steps;
    steps.SetLanguage = [](int language) { SetLanguage(language); };
    steps.RegisterDeviceTypes = [] { RegisterDeviceTypes(); };
    steps.LoadDevTypeList = [] { LoadDevTypeList(); };
    steps.CreateSignInForm = [&forms, env] {
        // The program's style before its first form.
        QApplication::setStyle(new TAppStyle);
        const DeferContent deferred;
        forms.Form7 = std::make_unique<TForm7>(env.Folder);
        return forms.Form7->SignedIn();
    };
    steps.InitApplication = [env] {
        QApplication::setOrganizationName("pelsk");
        QApplication::setApplicationName("vek");
        if (!env.Store)
            InstallQtSettingsStore();
    };
    steps.ShowSignInForm = [&forms] {
        RunModal(*forms.Form7);
        return forms.Form7->SignedIn();
    };
    steps.SetApplicationTitle = [](const QString& title) { vek::SetApplicationTitle(title); };
    steps.CreateForms = [&forms, env] { CreateAppForms(forms, env); };
    steps.RunMessageLoop = [&forms] {
        forms.Form1->show();
        return QApplication::exec();
    };
    steps.ReleaseDeviceTypes = [] { ReleaseDeviceTypes(); };
    steps.FreeSignInForm = [&forms] { forms.Form7.reset(); };
    steps.ShowException = [](const QString& message) { ShowErrorMessage(message); };
    return steps;
}

}  // namespace vek
