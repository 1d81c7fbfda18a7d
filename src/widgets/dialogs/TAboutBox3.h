#pragma once
// "Modify Program": edits one output program of the first-generation
// multiplexer page as hexadecimal texts. OK requires a PMT and a PCR PID that
// are neither empty nor zero and shows them as four digits.
//
//   FirstGenProgramTexts program = ...;
//   if (TAboutBox3::Edit(program, this)) ...read program back...
#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vek {

struct FirstGenProgramTexts {
    QString number;
    QString name;
    QString pmtPid;
    QString pcrPid;
    QString videoPid;
    std::array<QString, 7> audioPids{};
    std::array<QString, 2> ecmPids{};
};

class TAboutBox3 : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox3(QWidget* parent = nullptr);

    static bool Edit(FirstGenProgramTexts& program, QWidget* parent = nullptr);

    void SetTexts(const FirstGenProgramTexts& program);
    FirstGenProgramTexts Texts() const;

    void btnDisplayAllClick();
    void btnOKClick();
    void btnCancelClick();
    bool Accepted() const { return accepted_ != 0; }
    bool FullView() const;

    QLineEdit* edtPrgNum;
    QLineEdit* edtPrgName;
    QLineEdit* edtPmt_Pid;
    QLineEdit* edtPcr_Pid;
    QLineEdit* edtVideoPid;
    std::array<QLineEdit*, 7> edtAudioPid{};  // edtAudio1Pid .. edtAudio7Pid
    QLineEdit* edtEcm1Pid;
    QLineEdit* edtEcm2Pid;
    std::array<QLabel*, 7> lblAudioPid{};  // lblAudioPid1 .. lblAudioPid7
    QPushButton* btnDisplayAll;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void SetFullView(bool full);

    std::uint8_t accepted_ = 0;
};

}  // namespace vek
