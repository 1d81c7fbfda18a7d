#pragma once
// The small address questions of the IP input list: an IP address, an IP
// address with port and multicast flag, or a port. The caller fills the
// dialog, shows it and reads it back after OK; the port edits clamp their
// text to 0..65535 when left.
//
//   TfrmModifyIpAndPort dialog;
//   dialog.SetAddress(0xE0010101);  dialog.edtIpPort->setText("1234");
//   if (RunModal(dialog) == QDialog::Accepted) ... dialog.Address() ...
#include <QDialog>

#include <cstdint>

class QCheckBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vek {

class TIPEdit;

// OK (the default button) and Cancel under the content.
class TIpQuestionDialog : public QDialog {
    Q_OBJECT
public:
    explicit TIpQuestionDialog(QWidget* parent = nullptr);

    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    // Adds a row with a label and the widget, above the buttons.
    void AddRow(const QString& label, QWidget* widget);
    QLineEdit* NewPortEdit();

private:
    QFormLayout* rows_;
};

class TfrmModifyOnlyIp : public TIpQuestionDialog {
    Q_OBJECT
public:
    explicit TfrmModifyOnlyIp(QWidget* parent = nullptr);
    std::uint32_t Address() const;
    void SetAddress(std::uint32_t address);

    QWidget* pnlIp01;
    TIPEdit* ipEdit;
};

class TfrmModifyIpAndPort : public TfrmModifyOnlyIp {
    Q_OBJECT
public:
    explicit TfrmModifyIpAndPort(QWidget* parent = nullptr);

    QLineEdit* edtIpPort;
    QCheckBox* chkMulticast;
};

class TfrmSetIpPort : public TIpQuestionDialog {
    Q_OBJECT
public:
    explicit TfrmSetIpPort(QWidget* parent = nullptr);

    QLineEdit* edtIpPort;
};

}  // namespace vek
