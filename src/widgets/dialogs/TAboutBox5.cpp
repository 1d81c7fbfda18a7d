/*
 * Asks for a channel and two PIDs and lets OK close the dialog only once all three are well
 * formed. BitBtn1Click does the checking and writes the normalized PIDs back into the edits, from
 * which Ask then reads the result. EditRow wraps Ask for a list row, taking the "0x" prefix off
 * before the dialog and putting it back afterwards.
 */
#include "widgets/dialogs/TAboutBox5.h"

#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "widgets/EditHelpers.h"
#include "widgets/EditKeys.h"
#include "widgets/dialogs/DialogParts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {

namespace {

// The largest value of a 13-bit transport stream PID.
constexpr unsigned kPidPassMaxPid = 0x1FFF;

// Same range, 1 to 8, that BitBtn1Click tests again on the whole text.
bool IsPidPassChannelKey(QChar key) { return (key >= QChar('1') && key <= QChar('8')) || IsEditKey(key); }

// A pasted text can still carry what the key filters drop.
bool IsPidPassHex(const QString& text)
{
    // The empty test is needed because all_of is true for an empty range. The 0x20 bound refuses
    // control characters, such as a backspace (0x08), whatever IsHexKey answers for them.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && IsHexKey(c); });
}

// Above 0x1FFF reads "1fff"; short texts get leading zeros, the typed case stays.
QString LimitedPidPassPid(const QString& text)
{
    // Expects text that passed IsPidPassHex, since toUInt gives 0 for what it cannot parse. "2000"
    // is above the limit and becomes "1fff", while "1A" is kept and padded to "001A".
    const QString limited = text.toUInt(nullptr, 16) > kPidPassMaxPid ? QStringLiteral("1fff") : text;
    return limited.rightJustified(4, QChar('0'));
}

}  // namespace

TAboutBox5::TAboutBox5(QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutBox5");
    setWindowTitle("PID Pass");
    Edit1 = NewNamedEdit(this, "Edit1");
    Edit2 = NewNamedEdit(this, "Edit2");
    Edit3 = NewNamedEdit(this, "Edit3");
    // The limits also cut pasted text and text set by SetTexts. Four hexadecimal digits reach at
    // most ffff, so the later conversion cannot overflow.
    Edit1->setMaxLength(1);
    Edit2->setMaxLength(4);
    Edit3->setMaxLength(4);
    BitBtn1 = NewNamedButton(this, "BitBtn1", QString::fromStdString(Msg(MsgId::Ok)));
    BitBtn2 = NewNamedButton(this, "BitBtn2", QString::fromStdString(Msg(MsgId::Cancel)));
    BitBtn1->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("CH Number", this), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(new QLabel("Old  PID 0x", this), 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(new QLabel("New PID 0x", this), 2, 0);
    grid->addWidget(Edit3, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ButtonRow({BitBtn1, BitBtn2}));

    InstallKeyFilter(Edit1, IsPidPassChannelKey);
    InstallKeyFilter(Edit2, IsHexKey);
    InstallKeyFilter(Edit3, IsHexKey);
    connect(BitBtn1, &QPushButton::clicked, this, &TAboutBox5::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TAboutBox5::SetTexts(const PidPassTexts& texts)
{
    Edit1->setText(texts.channel);
    Edit2->setText(texts.oldPid);
    Edit3->setText(texts.newPid);
}

PidPassTexts TAboutBox5::Texts() const { return {Edit1->text(), Edit2->text(), Edit3->text()}; }

void TAboutBox5::BitBtn1Click()
{
    const PidPassTexts texts = Texts();
    // Gives 0 for an empty or non-numeric text, so the range test below refuses those too.
    const int channel = texts.channel.toInt();
    if (channel < 1 || channel > 8 || !IsPidPassHex(texts.oldPid) || !IsPidPassHex(texts.newPid)) {
        ShowMessage(CatalogText(MsgId::PleaseInputParameters), this);
        return;
    }
    // The edits carry the result: Ask reads them after the dialog has closed, so the limited and
    // padded PIDs have to be stored there.
    Edit2->setText(LimitedPidPassPid(texts.oldPid));
    Edit3->setText(LimitedPidPassPid(texts.newPid));
    accept();
}

std::optional<PidPassTexts> TAboutBox5::Ask(const PidPassTexts& start, QWidget* parent)
{
    TAboutBox5 dialog(parent);
    dialog.SetTexts(start);
    if (RunModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.Texts();
}

void TAboutBox5::EditRow(QTreeWidgetItem* row, QWidget* parent)
{
    // Skips the first two characters without looking at them, so a cell has to carry its prefix:
    // "0x0100" gives "0100". An empty cell gives an empty text.
    const auto digits = [](const QString& text) { return text.mid(2, 4); };
    if (const auto rule = Ask({row->text(0), digits(row->text(1)), digits(row->text(2))}, parent)) {
        row->setText(0, rule->channel);
        row->setText(1, "0x" + rule->oldPid);
        row->setText(2, "0x" + rule->newPid);
    }
}

}  // namespace vek
