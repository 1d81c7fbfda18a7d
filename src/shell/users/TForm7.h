#pragma once
// "User Sign In": the first form of the program. It reads the user table when
// it is created and signs the operator in with a user of the list and the
// password. It lives until the program ends; the main window and the
// user-setting dialog reach the signed-in user through Session().
#include "shell/users/SignInSession.h"

#include "widgets/DeferredDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vek {

class TForm7 : public TDeferredDialog {
    Q_OBJECT
public:
    // folder holds "Info1.bin" ("" = the current folder, fixed now).
    explicit TForm7(const QString& folder = QString(), QWidget* parent = nullptr);

    SignInSession& Session() { return session_; }
    const SignInSession& Session() const { return session_; }
    bool SignedIn() const { return session_.signedIn(); }

    QLabel* Label1 = nullptr;  // "UserName:    "
    QLabel* Label2 = nullptr;  // "PassWord    "
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* BitBtn1 = nullptr;  // OK
    QPushButton* BitBtn2 = nullptr;  // Cancel

    // Handlers, callable from tests as the controls would call them.
    void FormCreate();
    void ComboBox1Click(int index);
    void CheckBox1Click(bool checked);
    void BitBtn1Click();
    void BitBtn2Click();

    // Escape and the window's close button cancel like BitBtn2.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads the user table; tells of a file that could not be read.
    void LoadSession();
    void BuildControls();
    void FillControls();
    // The entry the operator chose; none when the box holds typed text.
    std::optional<std::string> SelectedEntry() const;

    SignInSession session_;
};

}  // namespace vek
