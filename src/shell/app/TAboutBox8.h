#pragma once
// "About": the application's name and version. It slides in from the right
// when shown and fades out when closed.
#include <QDialog>

class QLabel;
class QPushButton;

namespace vek {

class TAboutBox8 : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 500;

    explicit TAboutBox8(QWidget* parent = nullptr);

    QLabel* Label2;     // application name
    QLabel* lbVersion;  // "Version:" and the version text
    QPushButton* OKButton;

    void FormShow();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // No window system to animate on (tests, the offscreen platform).
    static bool Animated();
    bool closing_ = false;
};

}  // namespace vek
