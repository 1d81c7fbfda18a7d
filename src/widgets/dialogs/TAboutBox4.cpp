/*
 * Builds a modal form that collects the parameters of one NIT entry as plain texts. Ask fills a
 * local dialog through SetTexts, runs it and reads it back through Texts after OK. Key filters
 * narrow what can be typed, but no step here parses a number or tests a range, so the caller has
 * to test Complete and convert the texts.
 */
#include "widgets/dialogs/TAboutBox4.h"

#include "core/MessageCatalog.h"
#include "platform/DialogGate.h"
#include "widgets/EditHelpers.h"
#include "widgets/EditKeys.h"
#include "widgets/dialogs/DialogParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

namespace {

// Keys accepted by IsEditKey pass along with the digits, so the filter does not swallow them.
bool IsDigitKey(QChar key) { return (key >= QChar('0') && key <= QChar('9')) || IsEditKey(key); }
// Adds the decimal point for frequency and symbol rate, as in 6.875; the two ids take digits only.
bool IsNumberKey(QChar key) { return IsDigitKey(key) || key == QChar('.'); }

}  // namespace

TAboutBox4::TAboutBox4(QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutBox4");
    setWindowTitle("NIT Operate");
    Edit1 = NewNamedEdit(this, "Edit1");
    Edit2 = NewNamedEdit(this, "Edit2");
    // These start values repeat the defaults of NitEntryTexts. Ask overwrites them through
    // SetTexts, so they show only in a dialog that is built directly.
    Edit3 = NewNamedEdit(this, "Edit3", "100");
    Edit4 = NewNamedEdit(this, "Edit4", "6.875");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->addItems({"QPSK", "16QAM", "32QAM", "64QAM", "128QAM", "256QAM"});
    ComboBox1->setCurrentText("64QAM");
    BitBtn1 = NewNamedButton(this, "BitBtn1", QString::fromStdString(Msg(MsgId::Ok)));
    BitBtn2 = NewNamedButton(this, "BitBtn2", QString::fromStdString(Msg(MsgId::Cancel)));
    BitBtn1->setDefault(true);

    auto* group = new QGroupBox(this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel("TS_Stream_ID    ", group), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(new QLabel("Org_Net_ID   ", group), 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(new QLabel("RF Frequency    ", group), 2, 0);
    grid->addWidget(Edit3, 2, 1);
    grid->addWidget(new QLabel("MHz", group), 2, 2);
    grid->addWidget(new QLabel("Symbol_Rate    ", group), 3, 0);
    grid->addWidget(Edit4, 3, 1);
    grid->addWidget(new QLabel("MBound", group), 3, 2);
    grid->addWidget(new QLabel("Parameters    ", group), 4, 0);
    grid->addWidget(ComboBox1, 4, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(ButtonRow({BitBtn1, BitBtn2}));

    InstallKeyFilter(Edit1, IsDigitKey);
    InstallKeyFilter(Edit2, IsDigitKey);
    InstallKeyFilter(Edit3, IsNumberKey);
    InstallKeyFilter(Edit4, IsNumberKey);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TAboutBox4::SetTexts(const NitEntryTexts& texts)
{
    Edit1->setText(texts.tsStreamId);
    Edit2->setText(texts.orgNetId);
    Edit3->setText(texts.frequencyMHz);
    Edit4->setText(texts.symbolRate);
    // The box is not editable, so a text that matches no item leaves the selection as it was,
    // 64QAM in a fresh dialog.
    ComboBox1->setCurrentText(texts.modulation);
}

NitEntryTexts TAboutBox4::Texts() const
{
    // The values must follow the declaration order of NitEntryTexts; all five are strings, so the
    // compiler would not notice a swap.
    return {Edit1->text(), Edit2->text(), Edit3->text(), Edit4->text(), ComboBox1->currentText()};
}

std::optional<NitEntryTexts> TAboutBox4::Ask(const NitEntryTexts& start, QWidget* parent)
{
    TAboutBox4 dialog(parent);
    dialog.SetTexts(start);
    if (RunModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.Texts();
}

}  // namespace vek
