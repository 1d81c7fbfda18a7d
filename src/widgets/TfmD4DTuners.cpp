/*
 * Builds the input panels on a fixed grid: TunerRowTop turns a row number into a pixel position,
 * and the helpers place a label, a field and a unit there. Each constructor except the ASI one
 * stacks a group box, then the two gauges, then the optional program row, and last sets the
 * panel's minimum size to match. TunerPanelCopy decides whether the program row exists, so its
 * pointers may be null. LoadCaptions replaces label texts later and leaves the fields alone.
 */
#include "widgets/TfmD4DTuners.h"

#include "core/MessageCatalog.h"
#include "platform/CatalogText.h"
#include "widgets/NamedWidgets.h"

#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

namespace {

constexpr int kTunerRowHeight = 28;
constexpr int kTunerLabelWidth = 120;
constexpr int kTunerFieldLeft = 130;
constexpr int kTunerFieldWidth = 150;
constexpr int kTunerUnitLeft = kTunerFieldLeft + kTunerFieldWidth + 4;
constexpr int kTunerPanelWidth = kTunerUnitLeft + 40;
constexpr int kProgramRows = 5;

// Row 0 starts at 20 and row 3 at 20 + 3 * 28 = 104. The group box sits at the panel's origin, so
// the same numbers serve inside the box and below it.
int TunerRowTop(int row) { return 20 + row * kTunerRowHeight; }

QLabel* TunerLabelAt(QWidget* owner, const char* name, const char* text, int row)
{
    auto* label = NewNamed<QLabel>(owner, name);
    label->setText(QString::fromUtf8(text));
    label->setGeometry(8, TunerRowTop(row), kTunerLabelWidth, 22);
    return label;
}

template <class W>
W* TunerFieldAt(QWidget* owner, const char* name, int row)
{
    auto* field = NewNamed<W>(owner, name);
    field->setGeometry(kTunerFieldLeft, TunerRowTop(row), kTunerFieldWidth, 22);
    return field;
}

void TunerUnitAt(QWidget* owner, const char* name, const char* unit, int row)
{
    auto* label = NewNamed<QLabel>(owner, name);
    label->setText(QString::fromLatin1(unit));
    label->setGeometry(kTunerUnitLeft, TunerRowTop(row), 36, 22);
}

// The row count sets only the height: 3 rows give 104 + 4 = 108 pixels. Widgets placed in rows
// beyond that count are clipped by the box.
QGroupBox* TunerGroup(QWidget* owner, const char* name, const char* caption, int rows)
{
    auto* box = NewNamed<QGroupBox>(owner, name);
    box->setTitle(QString::fromLatin1(caption));
    box->setGeometry(0, 0, kTunerPanelWidth, TunerRowTop(rows) + 4);
    return box;
}

// Rows of the panel below the group box: gauges first, then the programs.
int RowsBelow(int groupRows) { return groupRows + 1; }

void SizePanel(QWidget* panel, int rows, TunerPanelCopy copy)
{
    // The list takes kProgramRows rows, and two more leave room below it. DVB-C, with rows = 6,
    // goes from a minimum height of 196 pixels to 392.
    const int extra = copy == TunerPanelCopy::ProgramSelect ? kProgramRows + 2 : 0;
    panel->setMinimumSize(kTunerPanelWidth + 8, TunerRowTop(rows + extra) + 8);
}

}  // namespace

void TunerLevelGauges::Build(QWidget* owner, int row)
{
    lblSignalStrenth = TunerLabelAt(owner, "lblSignalStrenth", "", row);
    ggeSignalStrenth = TunerFieldAt<QProgressBar>(owner, "ggeSignalStrenth", row);
    lblSignalQuality = TunerLabelAt(owner, "lblSignalQuality", "", row + 1);
    ggeSignalQuality = TunerFieldAt<QProgressBar>(owner, "ggeSignalQuality", row + 1);
    // A new QProgressBar is in its reset state, without a value; setting 0 makes it a real reading
    // of 0 %.
    for (QProgressBar* gauge : {ggeSignalStrenth, ggeSignalQuality}) {
        gauge->setRange(0, 100);
        gauge->setValue(0);
    }
}

// QProgressBar ignores a value outside its range, so a reading of 120 leaves the previous level on
// show. Build must have run, as the gauge pointers are null before it.
void TunerLevelGauges::SetLevels(int strength, int quality)
{
    ggeSignalStrenth->setValue(strength);
    ggeSignalQuality->setValue(quality);
}

// In the plain copy this returns with its three pointers still null, so code that uses them has to
// test them or know the copy.
void TunerProgramRow::Build(QWidget* owner, int row, TunerPanelCopy copy)
{
    if (copy != TunerPanelCopy::ProgramSelect)
        return;
    lblPrgSel = TunerLabelAt(owner, "lblPrgSel", "Program Select", row);
    chkbPrgSel = NewNamed<QListView>(owner, "chkbPrgSel");
    // The list is 5 * 28 = 140 pixels tall beside the label; the button goes one row down, in the
    // label column, which the list leaves free.
    chkbPrgSel->setGeometry(kTunerFieldLeft, TunerRowTop(row), kTunerFieldWidth, kProgramRows * kTunerRowHeight);
    btnPsiParser = NamedButton(owner, "btnPsiParser", "Psi Parser");
    btnPsiParser->setGeometry(8, TunerRowTop(row + 1), 100, 24);
}

TfmD4DDvbc::TfmD4DDvbc(QWidget* owner, TunerPanelCopy copy) : QWidget(owner)
{
    setObjectName(QStringLiteral("TfmD4DDvbc"));
    gbDVBC = TunerGroup(this, "gbDVBC", "DVB-C", 3);
    lbldvbcFreq = TunerLabelAt(gbDVBC, "lbldvbcFreq", "Frequency", 0);
    edtdvbcFreq = TunerFieldAt<QLineEdit>(gbDVBC, "edtdvbcFreq", 0);
    TunerUnitAt(gbDVBC, "lbldvbcFreqUnit", "M", 0);
    lbldvbcSymbolRate = TunerLabelAt(gbDVBC, "lbldvbcSymbolRate", "Symbol Rate", 1);
    edtdvbcSymbolRate = TunerFieldAt<QLineEdit>(gbDVBC, "edtdvbcSymbolRate", 1);
    TunerUnitAt(gbDVBC, "lbldvbcSymbolRateUnit", "K", 1);
    lbldvbcConstellation = TunerLabelAt(gbDVBC, "lbldvbcConstellation", "Constellation", 2);
    cbdvbcConstellation = TunerFieldAt<QComboBox>(gbDVBC, "cbdvbcConstellation", 2);
    // Both bases have a Build, so the calls must name the class. RowsBelow(3) is 4: the gauges
    // take rows 4 and 5, and the program row starts at row 6, 188 pixels down.
    TunerLevelGauges::Build(this, RowsBelow(3));
    TunerProgramRow::Build(this, RowsBelow(3) + 2, copy);
    SizePanel(this, RowsBelow(3) + 2, copy);
}

void TfmD4DDvbc::LoadCaptions()
{
    lbldvbcFreq->setText(CatalogText(MsgId::Frequency));
    lbldvbcConstellation->setText(CatalogText(MsgId::Constellation));
}

TfmD4DDvbs::TfmD4DDvbs(QWidget* owner, TunerPanelCopy copy) : QWidget(owner)
{
    setObjectName(QStringLiteral("TfmD4DDvbs"));
    gbDVBS = TunerGroup(this, "gbDVBS", "DVB-S/S2", 5);
    lbldvbsSatFreq = TunerLabelAt(gbDVBS, "lbldvbsSatFreq", "Frequency", 0);
    edtdvbsSatFreq = TunerFieldAt<QLineEdit>(gbDVBS, "edtdvbsSatFreq", 0);
    TunerUnitAt(gbDVBS, "lbldvbsSatFreqUnit", "M", 0);
    // The 22 kHz choice comes before the LNB frequency in this layout.
    lbldvbs22KHz = TunerLabelAt(gbDVBS, "lbldvbs22KHz", "22KHz", 1);
    cbdvbs22KHz = TunerFieldAt<QComboBox>(gbDVBS, "cbdvbs22KHz", 1);
    lbldvbsLNBFreq = TunerLabelAt(gbDVBS, "lbldvbsLNBFreq", "LNB Frequency", 2);
    edtdvbsLNBFreq = TunerFieldAt<QLineEdit>(gbDVBS, "edtdvbsLNBFreq", 2);
    lbldvbsSymbolRate = TunerLabelAt(gbDVBS, "lbldvbsSymbolRate", "Symbol Rate", 3);
    edtdvbsSymbolRate = TunerFieldAt<QLineEdit>(gbDVBS, "edtdvbsSymbolRate", 3);
    TunerUnitAt(gbDVBS, "lbldvbsSymbolRateUnit", "K", 3);
    lbldvbsVolLNB = TunerLabelAt(gbDVBS, "lbldvbsVolLNB", "Polarization", 4);
    cbdvbsVolLNB = TunerFieldAt<QComboBox>(gbDVBS, "cbdvbsVolLNB", 4);
    // With five rows in the box, the gauges take rows 6 and 7 and the program row starts at 8.
    TunerLevelGauges::Build(this, RowsBelow(5));
    TunerProgramRow::Build(this, RowsBelow(5) + 2, copy);
    SizePanel(this, RowsBelow(5) + 2, copy);
}

void TfmD4DDvbs::LoadCaptions()
{
    lbldvbsSatFreq->setText(CatalogText(MsgId::Frequency));
    lbldvbs22KHz->setText(QStringLiteral("22KHz"));
    lbldvbsVolLNB->setText(QStringLiteral("Polarization"));
    lbldvbsLNBFreq->setText(QStringLiteral("LNB Frequency"));
}

TfmD4DDvbt::TfmD4DDvbt(QWidget* owner, TunerPanelCopy copy) : QWidget(owner)
{
    setObjectName(QStringLiteral("TfmD4DDvbt"));
    gbDVBT = TunerGroup(this, "gbDVBT", "DVB-T", 2);
    lbldvbtFreq = TunerLabelAt(gbDVBT, "lbldvbtFreq", "Frequency", 0);
    edtdvbtFreq = TunerFieldAt<QLineEdit>(gbDVBT, "edtdvbtFreq", 0);
    TunerUnitAt(gbDVBT, "lbldvbtFreqUnit", "M", 0);
    lbldvbtBandwidth = TunerLabelAt(gbDVBT, "lbldvbtBandwidth", "Bandwidth", 1);
    cbdvbtBandwidth = TunerFieldAt<QComboBox>(gbDVBT, "cbdvbtBandwidth", 1);
    lbldvbtTransMode = TunerLabelAt(gbDVBT, "lbldvbtTransMode", "Transport mode", 2);
    cbdvbtTransMode = TunerFieldAt<QComboBox>(gbDVBT, "cbdvbtTransMode", 2);
    // The box is sized for two rows, and this third one reaches past its bottom edge. An explicit
    // hide keeps both widgets hidden when the panel itself is shown.
    lbldvbtTransMode->hide();
    cbdvbtTransMode->hide();
    TunerLevelGauges::Build(this, RowsBelow(2));
    TunerProgramRow::Build(this, RowsBelow(2) + 2, copy);
    SizePanel(this, RowsBelow(2) + 2, copy);
}

void TfmD4DDvbt::LoadCaptions()
{
    lbldvbtFreq->setText(CatalogText(MsgId::Frequency));
    lbldvbtBandwidth->setText(CatalogText(MsgId::Bandwidth));
    lbldvbtTransMode->setText(CatalogText(MsgId::TransportMode));
}

TfmD4DAsi::TfmD4DAsi(QWidget* owner, TunerPanelCopy copy) : QWidget(owner)
{
    setObjectName(QStringLiteral("TfmD4DAsi"));
    // This copy has neither group box nor gauges, so the program row starts at row 0. It returns
    // before the layout is made, since its widgets are placed by setGeometry, and lblAsi stays
    // null.
    if (copy == TunerPanelCopy::ProgramSelect) {
        TunerProgramRow::Build(this, 0, copy);
        SizePanel(this, 0, copy);
        return;
    }
    // Centred over the whole panel, whatever its size.
    auto* fill = new QVBoxLayout(this);
    lblAsi = NamedLabel(this, "lblAsi", QStringLiteral("ASI"));
    QFont big = lblAsi->font();
    big.setPixelSize(32);
    lblAsi->setFont(big);
    lblAsi->setAlignment(Qt::AlignCenter);
    fill->addWidget(lblAsi);
    setMinimumSize(kTunerPanelWidth + 8, TunerRowTop(2));
}

}  // namespace vek
