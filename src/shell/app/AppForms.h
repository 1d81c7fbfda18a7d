#pragma once
// The program's forms: the sign-in form first, then, once somebody signed in,
// the main window and the dialogs in their creation order. Each form is
// created once and reused until the program ends.
#include "shell/app/Lifecycle.h"

#include <QString>

#include <memory>

namespace vek {

class RegistryStore;
class TAboutBox;
class TAboutBox1XX;
class TAboutBox12;
class TAboutBox2;
class TAboutBox8;
class TForm1;
class TForm7;
class TfrmDevNameManage;
class TfrmModifIp;
class TfrmOptions;
class TfrmProgress;
class TfrmProgress_;

struct TAppForms {
    TAppForms();
    ~TAppForms();
    TAppForms(const TAppForms&) = delete;
    TAppForms& operator=(const TAppForms&) = delete;

    // Destroyed in reverse order: the dialogs, the main window, the sign-in form.
    std::unique_ptr<TForm7> Form7;
    std::unique_ptr<TForm1> Form1;
    std::unique_ptr<TAboutBox12> AboutBox12;
    std::unique_ptr<TAboutBox8> AboutBox8;
    std::unique_ptr<TAboutBox2> AboutBox2;      // "Edit Equipment"
    std::unique_ptr<TfrmOptions> frmOptions;
    std::unique_ptr<TfrmProgress> frmProgress;  // over a page during a long refresh
    std::unique_ptr<TAboutBox> AboutBox;        // the frequency point's name
    std::unique_ptr<TfrmModifIp> frmModifIp;    // "Modif Ip"
    std::unique_ptr<TfrmDevNameManage> frmDevNameManage;  // "Gen Dev Name File"
    std::unique_ptr<TfrmProgress_> frmProgress_;  // a job running on a unit
    std::unique_ptr<TAboutBox1XX> AboutBox1XX;  // "Add Equipment"

    // The dialogs the operator opens from the menus are made at their first
    // opening, not at start; these make them then (a test may have put its
    // own in place). nullptr only for the user table's dialog without a
    // sign-in form to take the session from.
    TAboutBox12* UsersDialog();
    TAboutBox8* AboutDialog();
    TAboutBox2* EditEquipmentDialog();
    TAboutBox1XX* AddEquipmentDialog();
    TfrmOptions* OptionsDialog();
    TfrmModifIp* ModifIpDialog();
    TfrmDevNameManage* DevNameManageDialog();
};

// The progress dialogs the frames share, created at start with the main window;
// nullptr before that and after the forms are gone.
TfrmProgress* ProgressForm();
TfrmProgress_* JobProgressForm();

// Where the program keeps its files and settings.
struct TProgramEnv {
    QString Folder;                  // "Info.bin", "Info1.bin", "InfoTree.bin"; "" = current folder
    RegistryStore* Store = nullptr;  // nullptr = the user's settings, installed at start
};

// The main window (its creation steps run here) and then the dialogs; needs
// the sign-in form.
void CreateAppForms(TAppForms& forms, const TProgramEnv& env);

// The program's real start-up steps over these forms (see RunStartUp).
StartUpSteps ProgramStartUpSteps(TAppForms& forms, const TProgramEnv& env);

}  // namespace vek
