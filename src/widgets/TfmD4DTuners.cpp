#include "widgets/TfmD4DTuners.h"

#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "widgets/NamedWidgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

namespace vek {

namespace {

constexpr int kRowHeight = 28;
constexpr int kLabelWidth = 120;
constexpr int kFieldLeft = 130;
constexpr int kFieldWidth = 150;

QLabel* LabelAt(QWidget* owner, const char* name, const char* text, int row)
{
    auto* label = NewNamed<QLabel>(owner, name);
    label->setText(QString::fromUtf8(text));
    label->setGeometry(8, 8 + row * kRowHeight, kLabelWidth, 22);
    return label;
}

template <class W>
W* FieldAt(QWidget* owner, const char* name, int row)
{
    auto* field = NewNamed<W>(owner, name);
    field->setGeometry(kFieldLeft, 8 + row * kRowHeight, kFieldWidth, 22);
    return field;
}

}  // namespace

void TunerLevelGauges::Build(QWidget* owner, int row)
{
    lblSignalStrenth = LabelAt(owner, "lblSignalStrenth", "", row);
    ggeSignalStrenth = FieldAt<QProgressBar>(owner, "ggeSignalStrenth", row);
    lblSignalQuality = LabelAt(owner, "lblSignalQuality", "", row + 1);
    ggeSignalQuality = FieldAt<QProgressBar>(owner, "ggeSignalQuality", row + 1);
    for (QProgressBar* gauge : {ggeSignalStrenth, ggeSignalQuality}) {
        gauge->setRange(0, 100);
        gauge->setValue(0);
    }
}

void TunerLevelGauges::SetLevels(int strength, int quality)
{
    ggeSignalStrenth->setValue(strength);
    ggeSignalQuality->setValue(quality);
}

TfmD4DDvbc::TfmD4DDvbc(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("TfmD4DDvbc"));
    lbldvbcFreq = LabelAt(this, "lbldvbcFreq", "Frequency", 0);
    edtdvbcFreq = FieldAt<QLineEdit>(this, "edtdvbcFreq", 0);
    lbldvbcSymbolRate = LabelAt(this, "lbldvbcSymbolRate", "Symbol Rate", 1);
    edtdvbcSymbolRate = FieldAt<QLineEdit>(this, "edtdvbcSymbolRate", 1);
    lbldvbcConstellation = LabelAt(this, "lbldvbcConstellation", "Constellation", 2);
    cbdvbcConstellation = FieldAt<QComboBox>(this, "cbdvbcConstellation", 2);
    Build(this, 3);
    setMinimumSize(kFieldLeft + kFieldWidth + 8, 8 + 5 * kRowHeight);
}

void TfmD4DDvbc::LoadCaptions()
{
    lbldvbcFreq->setText(CatalogText(MsgId::Frequency));
    lbldvbcConstellation->setText(CatalogText(MsgId::Constellation));
}

TfmD4DDvbs::TfmD4DDvbs(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("TfmD4DDvbs"));
    lbldvbsSatFreq = LabelAt(this, "lbldvbsSatFreq", "Frequency", 0);
    edtdvbsSatFreq = FieldAt<QLineEdit>(this, "edtdvbsSatFreq", 0);
    lbldvbsLNBFreq = LabelAt(this, "lbldvbsLNBFreq", "LNB Frequency", 1);
    edtdvbsLNBFreq = FieldAt<QLineEdit>(this, "edtdvbsLNBFreq", 1);
    lbldvbsSymbolRate = LabelAt(this, "lbldvbsSymbolRate", "Symbol Rate", 2);
    edtdvbsSymbolRate = FieldAt<QLineEdit>(this, "edtdvbsSymbolRate", 2);
    lbldvbsVolLNB = LabelAt(this, "lbldvbsVolLNB", "Polarization", 3);
    cbdvbsVolLNB = FieldAt<QComboBox>(this, "cbdvbsVolLNB", 3);
    lbldvbs22KHz = LabelAt(this, "lbldvbs22KHz", "22KHz", 4);
    cbdvbs22KHz = FieldAt<QComboBox>(this, "cbdvbs22KHz", 4);
    Build(this, 5);
    setMinimumSize(kFieldLeft + kFieldWidth + 8, 8 + 7 * kRowHeight);
}

void TfmD4DDvbs::LoadCaptions()
{
    lbldvbsSatFreq->setText(CatalogText(MsgId::Frequency));
    lbldvbs22KHz->setText(QStringLiteral("22KHz"));
    lbldvbsVolLNB->setText(QStringLiteral("Polarization"));
    lbldvbsLNBFreq->setText(QStringLiteral("LNB Frequency"));
}

TfmD4DDvbt::TfmD4DDvbt(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("TfmD4DDvbt"));
    lbldvbtFreq = LabelAt(this, "lbldvbtFreq", "Frequency", 0);
    edtdvbtFreq = FieldAt<QLineEdit>(this, "edtdvbtFreq", 0);
    lbldvbtBandwidth = LabelAt(this, "lbldvbtBandwidth", "Bandwidth", 1);
    cbdvbtBandwidth = FieldAt<QComboBox>(this, "cbdvbtBandwidth", 1);
    lbldvbtTransMode = LabelAt(this, "lbldvbtTransMode", "Transport mode", 2);
    cbdvbtTransMode = FieldAt<QComboBox>(this, "cbdvbtTransMode", 2);
    Build(this, 3);
    setMinimumSize(kFieldLeft + kFieldWidth + 8, 8 + 5 * kRowHeight);
}

void TfmD4DDvbt::LoadCaptions()
{
    lbldvbtFreq->setText(CatalogText(MsgId::Frequency));
    lbldvbtBandwidth->setText(CatalogText(MsgId::Bandwidth));
    lbldvbtTransMode->setText(CatalogText(MsgId::TransportMode));
}

TfmD4DAsi::TfmD4DAsi(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("TfmD4DAsi"));
    lblAsi = LabelAt(this, "lblAsi", "ASI", 0);
    setMinimumSize(kFieldLeft + kFieldWidth + 8, 8 + kRowHeight);
}

}  // namespace vek
