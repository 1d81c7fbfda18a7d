/*
 * Shows the serial settings as fixed labels and returns the name of the port the operator checked.
 * ChoosePort runs a local dialog and asks ChosenPort afterwards. No port is opened or configured
 * here.
 */
#include "widgets/dialogs/TAboutBox6.h"

#include "core/MessageCatalog.h"
#include "platform/DialogGate.h"
#include "widgets/dialogs/DialogParts.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vek {

TAboutBox6::TAboutBox6(QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutBox6");
    setWindowTitle("COM");
    auto* layout = new QVBoxLayout(this);
    // Display texts only; they are neither parsed nor returned.
    const char* settings[] = {"BitRate    9600     ", "CRC         None     ", "Data         8     ",
                              "Begin        1     ", "Stop          1     "};
    int n = 1;
    for (const char* text : settings)
        layout->addWidget(NewNamedLabel(this, QString("Label%1").arg(n++).toLatin1().constData(), text));
    RadioButton1 = new QRadioButton("COM1   ", this);
    RadioButton1->setObjectName("RadioButton1");
    // Checked from the start, so closing the dialog untouched yields COM1. Both buttons share one
    // parent, which makes them exclude each other.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton("COM2   ", this);
    RadioButton2->setObjectName("RadioButton2");
    BitBtn1 = NewNamedButton(this, "BitBtn1", QString::fromStdString(Msg(MsgId::Ok)));
    BitBtn1->setDefault(true);
    layout->addWidget(RadioButton1);
    layout->addWidget(RadioButton2);
    layout->addLayout(ButtonRow({BitBtn1}));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

QString TAboutBox6::ChosenPort() const { return RadioButton2->isChecked() ? "COM2" : "COM1"; }

QString TAboutBox6::ChoosePort(QWidget* parent)
{
    TAboutBox6 dialog(parent);
    // The result is ignored because there is no cancelled answer: Escape with COM2 checked still
    // returns "COM2".
    RunModal(dialog);
    return dialog.ChosenPort();
}

}  // namespace vek
