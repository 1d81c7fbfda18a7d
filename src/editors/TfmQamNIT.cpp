/*
 * Extends the shared NIT list frame with a version-number edit and a Save button, placed into
 * layouts the base class has already built. The version lives only in that edit: each call for the
 * next version reads it and steps it. Saving is handed to the base class.
 */
#include "editors/TfmQamNIT.h"

#include "editors/EditorText.h"
#include "platform/Convert.h"
#include "platform/Guard.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace vek {

// The initialisers already use the base's button helper and parameter group, so they depend on the
// base constructor having run. The casts below likewise rely on the base giving the group a grid
// layout and the button panel a horizontal one.
TfmQamNIT::TfmQamNIT(QWidget* parent)
    : TNitListFrame(parent, false),
      btnSave(AddButton("btnSave")),
      lblD43Version_number(new QLabel(QStringLiteral("Version number"), gbNitParameters)),
      edtD43Version_number(new QLineEdit(QStringLiteral("1"), gbNitParameters))
{
    setObjectName(QStringLiteral("fmQamNIT1"));
    lblD43Version_number->setObjectName(QStringLiteral("lblD43Version_number"));
    edtD43Version_number->setObjectName(QStringLiteral("edtD43Version_number"));
    auto* params = static_cast<QGridLayout*>(gbNitParameters->layout());
    params->addWidget(lblD43Version_number, 3, 0);
    params->addWidget(edtD43Version_number, 3, 1);
    static_cast<QHBoxLayout*>(pnlButtons->layout())->insertWidget(1, btnSave);
    ConnectGuarded(btnSave, &QPushButton::clicked, this, &TfmQamNIT::btnSaveClick);
}

void TfmQamNIT::LoadCaptions()
{
    LoadSharedCaptions();
    btnSave->setText(CatalogText(MsgId::Save));
    chkDesc->setText(CatalogText(MsgId::PrivateDescription));
    lvCable->setHeaderLabels(CatalogTexts({MsgId::TsId, MsgId::OriginalNetworkId, MsgId::FrequencyMhz,
                                           MsgId::SymbolRate, MsgId::Modulation}));
}

// Returns the current version and leaves the next one in the edit. For example, 33 returns 1 and
// leaves 34; 255 returns 31 and leaves 256, which the next call masks to 0, returning 0 and
// leaving 1.
std::uint8_t TfmQamNIT::NextVersion()
{
    // The edit counts on without wrapping; the section carries v mod 32.
    const int v = TextToInt(edtD43Version_number->text()) & 0xFF;
    edtD43Version_number->setText(QString::number(v + 1));
    return static_cast<std::uint8_t>(v & 0x1F);
}

void TfmQamNIT::btnSaveClick() { SaveFile(); }

}  // namespace vek
