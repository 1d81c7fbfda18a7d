/*
 * Lays out the descrambling settings of a decoder as a form and ties each control to its bytes in
 * one block. A Get fills the controls, a Set encodes them, sends the block and then reads it back.
 * After either, the key bytes are wiped from the copy the binding keeps, so the edits are the
 * place where the keys remain on the page. The word mode and the burned-key box together decide
 * which controls are enabled, and that is worked out again after a read and on a change of either
 * one.
 */
#include "devices/encoder/D78BissPage.h"

#include "frames/SetPressCheck.h"
#include "frames/SideValues.h"
#include "platform/Convert.h"
#include "platform/Guard.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {

namespace {

constexpr std::size_t kBissKeyAt = 0;
constexpr std::size_t kBissKeyBytes = 8;
constexpr std::size_t kBissSkAt = 8;
constexpr std::size_t kBissSkBytes = 7;

BlockExchange BissExchange()
{
    return {.getRequest = {0x47, 0x78, 0x48},
            .setHeader = {0x47, 0x78, 0x49},
            .blockSize = D78BissPage::kBlockSize,
            .order = ByteOrder::LittleEndian,
            .getPort = BlockExchange::Port::SelectedUnit,
            .setPort = BlockExchange::Port::SelectedUnit,
            .getTimeoutMs = 500,
            .setTimeoutMs = 500,
            .setReply = BlockExchange::SetReply::None};
}

// A key edit: upper-case hex shown; typed text of hex digits only, at most
// two per byte, the last odd digit a high nibble, missing bytes zero.
BoundField BissKeyRow(std::size_t offset, std::size_t bytes, QLineEdit* edit)
{
    // Both functions hold the edit by pointer, so the edit must outlive the field.
    return Coded(
        offset, bytes,
        [edit](std::span<const std::uint8_t> b) {
            QString text;
            for (std::uint8_t byte : b)
                text += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
            edit->setText(text);
        },
        [edit, bytes](std::span<std::uint8_t> b) {
            const QString text = edit->text().trimmed();
            // Checked here as well as by the validator, because a text placed with setText does
            // not pass through a validator.
            const bool hex = std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() || (c.toUpper() >= 'A' && c.toUpper() <= 'F'); });
            if (!hex || static_cast<std::size_t>(text.size()) > 2 * bytes)
                throw ConvertError(QStringLiteral("'%1' is not a key of at most %2 hexadecimal digits")
                                       .arg(text)
                                       .arg(2 * bytes));
            // The loop below ORs nibbles in, so the bytes must start at zero; it also supplies the
            // zeros for digits not typed.
            std::fill(b.begin(), b.end(), std::uint8_t{0});
            for (qsizetype i = 0; i < text.size(); ++i) {
                const int nibble = QString(text[i]).toInt(nullptr, 16);
                // Typed ABC gives i = 0 and 1 for byte 0, which becomes AB, and i = 2 for byte 1,
                // which becomes C0.
                b[static_cast<std::size_t>(i / 2)] |= static_cast<std::uint8_t>(i % 2 == 0 ? nibble << 4 : nibble);
            }
        })
        // Another unit's key is never shown as this one's.
        .Unknown([edit] { ShowValue(edit, std::nullopt); });
}

}  // namespace

D78BissPage::D78BissPage(const UnitAddress& unit, QWidget* parent)
    : QWidget(parent), block_(std::make_unique<BlockBinding>(unit, BissExchange()))
{
    setObjectName(QStringLiteral("tabBiss"));
    lblucDescramblerKey = NamedLabel(this, "lblucDescramblerKey");
    edtucDescramblerKey = NamedEdit(this, "edtucDescramblerKey", kKeyDigits);
    lblucSK = NamedLabel(this, "lblucSK");
    edtucSK = NamedEdit(this, "edtucSK", kSessionKeyDigits);
    const auto* hexOnly = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]*")), this);
    for (QLineEdit* key : {edtucDescramblerKey, edtucSK}) {
        key->setEchoMode(QLineEdit::Password);
        key->setValidator(hexOnly);
    }
    lblucWordMode = NamedLabel(this, "lblucWordMode");
    cbucWordMode = NewNamed<QComboBox>(this, "cbucWordMode");
    chkucUseBurnedKey = NewNamed<QCheckBox>(this, "chkucUseBurnedKey");
    btnBissGet = NamedButton(this, "btnBissGet", "Get");
    btnBissSet = NamedButton(this, "btnBissSet", "Set");

    auto* grid = new QGridLayout;
    grid->addWidget(lblucDescramblerKey, 0, 0);
    grid->addWidget(edtucDescramblerKey, 0, 1);
    grid->addWidget(lblucSK, 1, 0);
    grid->addWidget(edtucSK, 1, 1);
    grid->addWidget(lblucWordMode, 2, 0);
    grid->addWidget(cbucWordMode, 2, 1);
    grid->addWidget(chkucUseBurnedKey, 3, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(ButtonRow({btnBissGet, btnBissSet}));

    // The rows cover the block without a gap: 8 key bytes, 7 SK bytes, 1 constant, the mode at 16,
    // the flag at 17 and 2 constants make 20. A new row has to keep that sum equal to kBlockSize.
    block_->SetFields({
        BissKeyRow(kBissKeyAt, kBissKeyBytes, edtucDescramblerKey),
        BissKeyRow(kBissSkAt, kBissSkBytes, edtucSK),
        Constant(15, 1, 0),
        ListValue(16, cbucWordMode).NoneWrites(-1),
        TwoValueFlag(17, chkucUseBurnedKey, 1, 2),
        Constant(18, 2, 0),
    });
    block_->SetSetButton(btnBissSet);
    // No word mode of the last unit's shapes the page.
    modeView_ = unit.Views().Add([this] {
        // Enabled by hand because cbucWordModeChange leaves the three as they were for a mode
        // other than 1 or 2.
        for (QWidget* w : std::initializer_list<QWidget*>{chkucUseBurnedKey, lblucSK, edtucSK})
            w->setEnabled(true);
    });
    ConnectGuarded(btnBissGet, &QPushButton::clicked, this, &D78BissPage::btnBissGetClick);
    ConnectGuarded(btnBissSet, &QPushButton::clicked, this, &D78BissPage::btnBissSetClick);
    ConnectGuarded(cbucWordMode, &QComboBox::currentIndexChanged, this, &D78BissPage::cbucWordModeChange);
    ConnectGuarded(chkucUseBurnedKey, &QCheckBox::toggled, this, &D78BissPage::cbucWordModeChange);
}

D78BissPage::~D78BissPage() = default;

void D78BissPage::LoadCaptions()
{
    lblucDescramblerKey->setText(QStringLiteral("Descrambler Key(0x)"));
    lblucSK->setText(QStringLiteral("SK(0x)"));
    lblucWordMode->setText(QStringLiteral("Word Mode(0x)"));
    chkucUseBurnedKey->setText(QStringLiteral("Burned Key(0x)"));
    FillCombo(cbucWordMode, {{1, "Mode 1"}, {2, "Mode E"}});
}

void D78BissPage::ForgetKeys()
{
    // The span gives access to the binding's own kept bytes, so filling it wipes them in place.
    // Bytes 0 to 14 go; byte 15 onward, with the mode and the flag, stays. A span shorter than 15
    // bytes, as before a first read, is left alone.
    const std::span<std::uint8_t> kept = block_->LastRead();
    if (kept.size() >= kBissSkAt + kBissSkBytes)
        std::fill(kept.begin(), kept.begin() + kBissSkAt + kBissSkBytes, std::uint8_t{0});
}

void D78BissPage::btnBissGetClick()
{
    if (!block_->Get())
        return;
    // Comes after Get has shown the block, so the edits still hold the keys while the kept copy
    // loses them.
    ForgetKeys();
    cbucWordModeChange();
}

void D78BissPage::btnBissSetClick()
{
    TellSetResult(block_->Set(), this);
    // Wiped before the read back, since that read may fail and return without reaching its own
    // ForgetKeys.
    ForgetKeys();
    btnBissGetClick();
}

void D78BissPage::cbucWordModeChange()
{
    // Changes only which controls are enabled; texts, the check and the selected mode stay as they
    // are.
    const int mode = ItemValue(cbucWordMode);
    if (mode == 1) {
        for (QWidget* w : std::initializer_list<QWidget*>{chkucUseBurnedKey, lblucSK, edtucSK})
            w->setEnabled(false);
    } else if (mode == 2) {
        chkucUseBurnedKey->setEnabled(true);
        // In mode 2 a ticked burned-key box turns the SK label and edit off, and clearing it turns
        // them on again.
        const bool skUsed = !chkucUseBurnedKey->isChecked();
        lblucSK->setEnabled(skUsed);
        edtucSK->setEnabled(skUsed);
    }
}

}  // namespace vek
