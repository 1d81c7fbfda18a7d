/*
 * Takes the fields of one descriptor as hexadecimal text and hands them back as numbers and bytes.
 * Fill sets the texts, a key filter on each editable field restricts typing, and btnOkClick
 * completes the private data to whole bytes before it accepts. Conversion happens only in the
 * getters, which read the edits at the moment of the call. A value that is too large therefore
 * throws in the caller, after the dialog has closed, and the getters should be called before the
 * next Fill.
 */
#include "editors/TfrmEditDesc.h"

#include "core/HexText.h"
#include "editors/EditorText.h"
#include "platform/Convert.h"
#include "platform/Guard.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {
namespace {

// Compares code points because QChar::isDigit would also accept the digits of other scripts.
bool IsHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// Hexadecimal digits (lower case typed as upper case) and Backspace; every
// other character key, copy and paste included, is dropped. Keys without a
// character (arrows, Home) still move the caret.
class HexOnlyFilter : public QObject {
public:
    // The edit is the parent of the filter, so the filter lives exactly as long as the edit it
    // points to.
    explicit HexOnlyFilter(QLineEdit* edit) : QObject(edit), edit_(edit)
    {
        edit->installEventFilter(this);
        // A Paste entry in the context menu sends no key press, so the filter would not see it.
        edit->setContextMenuPolicy(Qt::NoContextMenu);
    }

    // Returning true drops the key; returning false lets the edit handle it as usual.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // These keys may carry a control character as their text, which the digit test below would
        // drop, so they are let through first.
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
            return false;
        const QString text = key->text();
        // Tested before the text, since the platform decides what text a key pressed with Ctrl
        // carries.
        if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
            return true;
        if (text.isEmpty())
            return false;
        if (text.size() != 1 || !IsHexDigit(text[0]))
            return true;
        // A typed "a" is inserted as "A" and the original key is dropped. insert() does not emit
        // textEdited, so the signal is sent by hand; the length display depends on it.
        if (text[0].isLower()) {
            edit_->insert(text.toUpper());
            emit edit_->textEdited(edit_->text());
            return true;
        }
        return false;
    }

private:
    QLineEdit* edit_;
};

// The parent owns the edit and the edit owns its filter, so neither has to be deleted by hand.
QLineEdit* HexEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    new HexOnlyFilter(edit);
    return edit;
}

}  // namespace

TfrmEditDesc::TfrmEditDesc(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmEditDesc");
    setWindowTitle("Edit Descriptor");
    edtDescriptor_tag = HexEdit(this, "edtDescriptor_tag");
    edtDescriptor_length = new QLineEdit(this);
    edtDescriptor_length->setObjectName("edtDescriptor_length");
    // The length follows from the private data and is never typed.
    edtDescriptor_length->setEnabled(false);
    edtCA_system_ID = HexEdit(this, "edtCA_system_ID");
    edtCA_PID = HexEdit(this, "edtCA_PID");
    edtPrivateDataByte = HexEdit(this, "edtPrivateDataByte");
    // Two digits make one byte. The limit also cuts a text set through Fill.
    edtPrivateDataByte->setMaxLength(kMaxPrivateDataChars);
    btnOk = new QPushButton("OK", this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");

    auto* form = new QFormLayout;
    form->addRow("descriptor tag(0x)", edtDescriptor_tag);
    form->addRow("descriptor length", edtDescriptor_length);
    form->addRow("CA system ID(0x)", edtCA_system_ID);
    form->addRow("CA PID(0x)", edtCA_PID);
    form->addRow("private data byte(0x)", edtPrivateDataByte);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    ConnectGuarded(btnOk, &QPushButton::clicked, this, &TfrmEditDesc::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited reports typing but not setText, so the length given to Fill stands until the
    // operator changes the private data.
    ConnectGuarded(edtPrivateDataByte, &QLineEdit::textEdited, this, [this](const QString&) {
        ShowLengthOfPrivateData();
    });
}

void TfrmEditDesc::Fill(const Fields& fields)
{
    edtDescriptor_tag->setText(fields.tag);
    edtDescriptor_length->setText(fields.length);
    edtCA_system_ID->setText(fields.caSystemId);
    edtCA_PID->setText(fields.caPid);
    edtPrivateDataByte->setText(fields.privateData);
}

// Rounds an odd digit count up, as btnOkClick will do with the text: 5 digits count as 3 bytes,
// plus 4 fixed bytes, so 7, and the sixth digit leaves it at 7.
void TfrmEditDesc::ShowLengthOfPrivateData()
{
    const auto chars = edtPrivateDataByte->text().size();
    edtDescriptor_length->setText(QString::number((chars + 1) / 2 + 4));
}

// "ABC" becomes "ABC0", the bytes AB and C0. The maximum length is even, so an odd text has room
// for the added digit.
void TfrmEditDesc::btnOkClick()
{
    // Whole bytes only: a lone last digit is the high nibble.
    if (edtPrivateDataByte->text().size() % 2 != 0)
        edtPrivateDataByte->setText(edtPrivateDataByte->text() + "0");
    accept();
}

// The limit is the largest value the return type holds, so the cast loses nothing: "FF" gives 255
// and "100" throws.
std::uint8_t TfrmEditDesc::Tag() const
{
    const QString text = edtDescriptor_tag->text();
    return static_cast<std::uint8_t>(HexFieldValue(text, 0xFF, QStringLiteral("descriptor_tag")));
}

std::uint16_t TfrmEditDesc::CaSystemId() const
{
    const QString text = edtCA_system_ID->text();
    return static_cast<std::uint16_t>(HexFieldValue(text, 0xFFFF, QStringLiteral("CA_system_ID")));
}

// "1FFF" gives 8191; "2000" throws although it would fit the 16-bit return type.
std::uint16_t TfrmEditDesc::CaPid() const
{
    // 13 bits behind three reserved ones.
    const QString text = edtCA_PID->text();
    return static_cast<std::uint16_t>(HexFieldValue(text, 0x1FFF, QStringLiteral("CA_PID")));
}

QString TfrmEditDesc::PrivateDataText() const { return edtPrivateDataByte->text(); }

// Expects the even digit count that btnOkClick provides. Text that HexToBytes refuses is reported
// through ThrowNotInteger and gives no bytes.
std::vector<std::uint8_t> TfrmEditDesc::PrivateData() const
{
    const QString text = PrivateDataText();
    auto bytes = HexToBytes(text.toStdString());
    if (!bytes)
        ThrowNotInteger(text);
    return std::move(*bytes);
}

}  // namespace vek
