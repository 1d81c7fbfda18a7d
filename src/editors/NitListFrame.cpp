/*
 * Turns what an operator types about a DVB network information table into section bytes, transport
 * packets or a settings file, and fills the same controls back from such a file. The widgets are
 * the only store: line edits and tree rows hold text, and each build or save converts that text
 * afresh, with unreadable text ending the work by exception. Rows come in through the modal entry
 * dialog or from a file, in both cases after an estimate of the section size. A derived class
 * supplies the version number, the list that the buttons act on and, if it has one, the satellite
 * list, whose pointer is otherwise null and is tested before its rows are read.
 */
#include "editors/NitListFrame.h"

#include "core/AtomicFile.h"
#include "core/DecimalText.h"
#include "core/HexText.h"
#include "core/TsPackets.h"
#include "editors/EditorText.h"
#include "editors/TfrmNitEditing.h"
#include "frames/CodedRows.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/NameField.h"
#include "widgets/EditHelpers.h"
#include "widgets/ItemData.h"
#include "widgets/NamedWidgets.h"

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPersistentModelIndex>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

// Column order shared by both lists. kDeliveryName holds the modulation in the cable list and the
// polarization in the satellite list. RowCells and FillFromFile build their cells in this order,
// so a change here must be made there too.
enum Column { kTsId, kOriginalNetworkId, kFrequency, kSymbolRate, kDeliveryName, kColumns };

constexpr std::size_t kMaxFileSize = 1 << 20;
const QString kFileFilter = QStringLiteral("数据文件 (*.bin)");

// UTF-8 bytes, so sizes taken from the result count bytes and not characters: a common Chinese
// character counts as three.
std::string Bytes(const QString& text) { return text.toUtf8().toStdString(); }

// Decimal cell text scaled to the last BCD digit, exact from its digits.
std::int64_t RowScaled(const QString& text, int decimals)
{
    const auto scaled = ScaleDecimal(Bytes(text), decimals);
    // ThrowNotFloat must not return, because the dereference below needs a value. With 4 decimals,
    // "6.875" scales to 68750.
    if (!scaled)
        ThrowNotFloat(text);
    return *scaled;
}

// The prefix is joined after the upper-casing, so 26 gives "0x1A" with a small x. EditRow cuts off
// exactly these two characters.
QString IdText(unsigned id) { return QStringLiteral("0x") + QString::number(id, 16).toUpper(); }

// A code that the table does not list gives an empty cell.
QString NameOf(int code, std::span<const TextValue> table)
{
    const char* name = FindNameByValue(code, table);
    return name ? QString::fromUtf8(name) : QString();
}

QTreeWidgetItem* AppendRow(QTreeWidget* list, const QStringList& cells)
{
    // Constructing the item with the list as its parent appends it and hands its ownership to the
    // list.
    auto* row = new QTreeWidgetItem(list, cells);
    return row;
}

// The dialog's id edits hold bare hexadecimal digits. The prefix added here is what makes NitRowId
// read the cell as hexadecimal later.
QStringList RowCells(const TfrmNitEditing& d, bool satellite)
{
    const QComboBox* last = satellite ? d.cbPolarization : d.cbModu;
    return {QStringLiteral("0x") + d.edtTs_Id->text(), QStringLiteral("0x") + d.edtOriginal_Network_Id->text(),
            d.edtFreq->text(), d.edtSymbol_rate->text(), last->currentText()};
}

// Overwrites the row in place, so it keeps its position and its selection.
void WriteRow(QTreeWidgetItem* row, const QStringList& cells)
{
    for (int c = 0; c < cells.size(); ++c)
        row->setText(c, cells[c]);
}

// Cells cannot be edited in place, so row text comes only from the dialog or a file. Single
// selection is what lets the button handlers take the first selected item as the whole selection.
QTreeWidget* MakeList(QWidget* parent, const char* name)
{
    auto* list = Named(new QTreeWidget(parent), name);
    list->setRootIsDecorated(false);
    list->setColumnCount(kColumns);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Starts disabled to match the unchecked replace box; SetListsEnabled turns it on.
    list->setEnabled(false);
    return list;
}

}  // namespace

int NitRowId(const QString& cell)
{
    const QString text = cell.trimmed();
    // The prefix decides the base: "0x10" gives 16 and "10" goes to TextToInt. A bare "0x" leaves
    // no digits, fails the conversion and is refused with the cell's original text.
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        bool ok = false;
        const uint value = text.mid(2).toUInt(&ok, 16);
        if (!ok)
            ThrowNotInteger(cell);
        // The value may still exceed 16 bits, and 0xFFFFFFFF even turns into -1 here. IdsOfRow
        // passes the result on to NitId16 for the narrowing.
        return static_cast<int>(value);
    }
    return TextToInt(text);
}

namespace {

// The network id is read without the "0x" handling of NitRowId, which is why FillFromFile writes
// it back in decimal.
std::uint16_t NetworkIdOf(const QString& text) { return NitId16(TextToInt(text), MsgId::NetworkId, text); }

struct RowIds {
    std::uint16_t tsId;
    std::uint16_t originalNetworkId;
};
// The braces evaluate from left to right, so when both ids are bad the transport stream id is the
// one reported. Each id passes its own message id and cell text along for the refusal.
RowIds IdsOfRow(const QTreeWidgetItem* row)
{
    const QString ts = row->text(kTsId);
    const QString original = row->text(kOriginalNetworkId);
    return {NitId16(NitRowId(ts), MsgId::TsId, ts), NitId16(NitRowId(original), MsgId::OriginalNetworkId, original)};
}

}  // namespace

// Members are initialized in the order the header declares them. The two group boxes must stay
// declared ahead of the widgets that take them as parent, or those would receive an uninitialized
// pointer.
TNitListFrame::TNitListFrame(QWidget* parent, bool withSatellite)
    : QWidget(parent),
      gbNitParameters(Named(new QGroupBox(QStringLiteral("NIT参数"), this), "gbNitParameters")),
      lblNetworkId(Named(new QLabel(QStringLiteral("网络ID"), gbNitParameters), "lblNetworkId")),
      edtNetworkId(Named(new QLineEdit(QStringLiteral("1"), gbNitParameters), "edtNetworkId")),
      lblNetworkName(Named(new QLabel(QStringLiteral("网络名称"), gbNitParameters), "lblNetworkName")),
      edtNetworkName(Named(new QLineEdit(QStringLiteral("DTV"), gbNitParameters), "edtNetworkName")),
      chkDesc(Named(new QCheckBox(QStringLiteral("插入私有描述"), gbNitParameters), "chkDesc")),
      lblDescriptorTag(Named(new QLabel(QStringLiteral("描述符标签(0x)"), gbNitParameters), "lblDescriptorTag")),
      edtDescriptor_tag(Named(new QLineEdit(gbNitParameters), "edtDescriptor_tag")),
      lblDescriptorInfo(Named(new QLabel(QStringLiteral("描述符数据(0x)"), gbNitParameters), "lblDescriptorInfo")),
      edtDescriptor_Content(Named(new QLineEdit(gbNitParameters), "edtDescriptor_Content")),
      cbReplaceNitTable(Named(new QCheckBox(QStringLiteral("替换NIT"), this), "cbReplaceNitTable")),
      gbCable(Named(new QGroupBox(QStringLiteral("QAM"), this), "gbCable")),
      lvCable(MakeList(gbCable, "lvCable")),
      pnlButtons(Named(new QWidget(this), "pnlButtons")),
      btnRead(AddButton("btnRead")),
      btnQam_Add(AddButton("btnQam_Add")),
      btnModify(AddButton("btnModify")),
      btnDel(AddButton("btnDel")),
      btnClear(AddButton("btnClear")),
      btnSend(AddButton("btnSend")),
      withSatellite_(withSatellite)
{
    // The network name fills one descriptor: at most 255 bytes.
    edtNetworkName->setMaxLength(255);
    // Two digits cover a tag up to 0xFF, and 128 digits make 64 data bytes. The limits bind
    // typing; a longer text from a file is put in through ShowWholeText.
    edtDescriptor_tag->setMaxLength(2);
    edtDescriptor_Content->setMaxLength(128);
    // Both edits start disabled because chkDesc starts unchecked; chkDescClick keeps them in step
    // afterwards.
    edtDescriptor_tag->setEnabled(false);
    edtDescriptor_Content->setEnabled(false);
    pnlButtons->setEnabled(false);

    auto* params = new QGridLayout(gbNitParameters);
    params->addWidget(lblNetworkId, 0, 0);
    params->addWidget(edtNetworkId, 0, 1);
    params->addWidget(lblNetworkName, 0, 2);
    params->addWidget(edtNetworkName, 0, 3);
    params->addWidget(chkDesc, 1, 0, 1, 4);
    params->addWidget(lblDescriptorTag, 2, 0);
    params->addWidget(edtDescriptor_tag, 2, 1);
    params->addWidget(lblDescriptorInfo, 2, 2);
    params->addWidget(edtDescriptor_Content, 2, 3);
    auto* cable = new QVBoxLayout(gbCable);
    cable->addWidget(lvCable);
    auto* body = new QVBoxLayout(this);
    body->addWidget(gbNitParameters);
    body->addWidget(cbReplaceNitTable);
    body->addWidget(gbCable, 1);
    body->addWidget(pnlButtons);
    auto* buttons = new QHBoxLayout(pnlButtons);
    // The buttons were created as children of the frame. Adding them to this layout moves them
    // under pnlButtons, so disabling the panel disables them as well.
    for (QPushButton* b : {btnRead, btnQam_Add, btnModify, btnDel, btnClear, btnSend})
        buttons->addWidget(b);
    buttons->addStretch();

    // btnSend gets no handler here, as sending is left to the derived editors.
    ConnectGuarded(btnRead, &QPushButton::clicked, this, &TNitListFrame::btnReadClick);
    ConnectGuarded(btnQam_Add, &QPushButton::clicked, this, &TNitListFrame::btnQam_AddClick);
    ConnectGuarded(btnModify, &QPushButton::clicked, this, &TNitListFrame::btnModifyClick);
    ConnectGuarded(btnDel, &QPushButton::clicked, this, &TNitListFrame::btnDelClick);
    ConnectGuarded(btnClear, &QPushButton::clicked, this, &TNitListFrame::btnClearClick);
    // The clicked signal is not emitted when code calls setChecked, so a caller that sets either
    // box itself must also update the enabled state.
    ConnectGuarded(chkDesc, &QCheckBox::clicked, this, &TNitListFrame::chkDescClick);
    ConnectGuarded(cbReplaceNitTable, &QCheckBox::clicked, this, &TNitListFrame::cbReplaceNitTableClick);
}

QPushButton* TNitListFrame::AddButton(const char* name)
{
    auto* button = Named(new QPushButton(this), name);
    // The lists keep the focus while a button is pressed: Modify, Delete and
    // Clear act on the list the operator was in.
    button->setFocusPolicy(Qt::NoFocus);
    // A widget disabled explicitly stays disabled when its parent is enabled, so enabling
    // pnlButtons alone is not enough and SetListsEnabled goes through the buttons one by one.
    button->setEnabled(false);
    return button;
}

// Fills a local table and throws at the first text that does not convert, so a caller never sees a
// partial one. The version is not set here; BuildNitSection adds it. The one control this may
// change is the descriptor data edit, when its digits are padded.
NitListTable TNitListFrame::TableFromControls()
{
    NitListTable t;
    t.networkId = NetworkIdOf(edtNetworkId->text());
    const auto tag = TypedHexWithin(edtDescriptor_tag, 0xFF);
    // Tag 0 means no private descriptor, and the data text is then not looked at. The tag decides
    // this, not the state of chkDesc.
    if (tag != 0) {
        // Bytes need digit pairs, so an odd text gets a closing zero: "ABC" becomes "ABC0", the
        // bytes AB C0. The edit is updated too, so the operator sees what goes out.
        if (edtDescriptor_Content->text().size() % 2)
            ShowWholeText(edtDescriptor_Content, edtDescriptor_Content->text() + QLatin1Char('0'));
        const auto data = HexToBytes(Bytes(edtDescriptor_Content->text()));
        if (!data)
            ThrowNotInteger(edtDescriptor_Content->text());
        t.privateDescriptor = NitPrivateDescriptor{static_cast<std::uint8_t>(tag), *data};
    }
    // A number with more digits than its BCD field stops the build: cut, a
    // frequency typed in kHz would go out as another one in MHz.
    for (int i = 0; i < lvCable->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = lvCable->topLevelItem(i);
        // A modulation name that the table does not know gives a negative code, which is stored as
        // 0xFF instead of stopping the build.
        const int code = FindValueByName(row->text(kDeliveryName), NitItems(CableModulationTable));
        const RowIds ids = IdsOfRow(row);
        // Both numbers are scaled by four decimals: 443.5 becomes 4435000 and 6.875 becomes 68750.
        // The modulation stands between them here, unlike in the list's column order.
        t.cable.push_back({ids.tsId, ids.originalNetworkId,
                           RowScaled(row->text(kFrequency), 4), static_cast<std::uint8_t>(code < 0 ? 0xFF : code),
                           RowScaled(row->text(kSymbolRate), 4)});
        if (!NitRowFits(t.cable.back()))
            throw ConvertError(CatalogFormat(MsgId::FmtNitRowDoesNotFit, row->text(kTsId)));
    }
    // The pointer is tested first, so a frame without a satellite list skips the loop.
    for (int i = 0; lvSatellite_ && i < lvSatellite_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = lvSatellite_->topLevelItem(i);
        const RowIds ids = IdsOfRow(row);
        // The satellite frequency is scaled by five decimals, not four: 11.75 becomes 1175000. The
        // symbol rate keeps four, as for cable.
        t.satellite.push_back({ids.tsId, ids.originalNetworkId,
                               RowScaled(row->text(kFrequency), 5),
                               FindValueByName(row->text(kDeliveryName), NitItems(PolarizationTable)),
                               RowScaled(row->text(kSymbolRate), 4)});
        if (!NitRowFits(t.satellite.back()))
            throw ConvertError(CatalogFormat(MsgId::FmtNitSatelliteRowDoesNotFit, row->text(kTsId)));
    }
    // One descriptor holds the name: at most 255 bytes, table selector included.
    const std::vector<std::uint8_t> name = DvbNameBytes(edtNetworkName->text(), CatalogText(MsgId::NetworkName), 255);
    // These are the bytes as DvbNameBytes encodes them, while the settings file keeps the name as
    // UTF-8, so the two can differ in length.
    t.name.assign(name.begin(), name.end());
    return t;
}

int TNitListFrame::BuildNitSection(std::span<std::uint8_t> out)
{
    NitListTable table = TableFromControls();
    // Taken only after every text has converted: NextVersion advances the counter, and a refused
    // text should not use up a version.
    table.version = NextVersion();
    const int length = BuildNitListSection(table, out);
    if (length < 0)
        throw ConvertError(CatalogText(MsgId::NitSectionTooLong));
    return length;
}

int TNitListFrame::BuildNitPackets(std::span<std::uint8_t> out)
{
    std::array<std::uint8_t, kSectionRoom> section{};
    // A ConvertError from the build passes straight through to the caller, before anything is
    // written to out.
    const int length = BuildNitSection(section);
    std::uint8_t counter = 0;
    // Only the bytes in use are cut up. A section of 1024 bytes plus its pointer byte makes 1025
    // payload bytes, and at 184 per packet that takes six packets, the size of kPacketRoom.
    return SectionToTsPackets(out, std::span(section).first(std::size_t(length)), kNitPid, counter);
}

// Cable and satellite rows are added together because the size estimate takes a single row count
// for both.
std::size_t TNitListFrame::RowCount() const
{
    return std::size_t(lvCable->topLevelItemCount()) + (lvSatellite_ ? std::size_t(lvSatellite_->topLevelItemCount()) : 0);
}

std::size_t TNitListFrame::NameBytesSent(const QString& name)
{
    // The same call and limit as in TableFromControls, so that the estimate and the build measure
    // the name alike. A refused name counts as the longest possible one, which keeps the estimate
    // on the high side.
    try {
        return DvbNameBytes(name, CatalogText(MsgId::NetworkName), 255).size();
    } catch (const ConvertError&) {
        return 255;  // the build refuses it with its own message
    }
}

bool TNitListFrame::SectionFits(std::size_t rows, const QString& name, std::uint8_t tag, const QString& data)
{
    // Rounds up as the build's padding does: 5 digits give (5 + 1) / 2 = 3 bytes. The -1 for no
    // descriptor differs from 0, which is a descriptor with a tag and no data.
    const int privateLength = tag != 0 ? int(data.size() + 1) / 2 : -1;
    if (NitListSectionSize(NameBytesSent(name), privateLength, rows) <= kNitSectionBuffer)
        return true;
    ShowMessage(CatalogText(MsgId::NitSectionFull), this);
    return false;
}

bool TNitListFrame::RowsFit(std::size_t extra)
{
    // Stays 0 if the tag cannot be read, so the estimate then leaves the private descriptor out.
    std::uint8_t tag = 0;
    try {
        tag = static_cast<std::uint8_t>(TypedHexWithin(edtDescriptor_tag, 0xFF));
    } catch (const ConvertError&) {
        // An unreadable tag stops the build later with its own message.
    }
    return SectionFits(RowCount() + extra, edtNetworkName->text(), tag, edtDescriptor_Content->text());
}

// Asking for a satellite row requires lvSatellite_ to be set, as the new row is attached to that
// list without a test.
void TNitListFrame::AddRow(bool satellite)
{
    // Checked before the dialog opens, so the operator does not fill in a row that would then be
    // refused.
    if (!RowsFit(1))
        return;
    TfrmNitEditing& d = NitEditingDialog();
    // The same dialog serves both kinds of row, so the mode is set on each use and not carried
    // over from the last one.
    if (satellite)
        d.SetSatelliteMode();
    else
        d.SetCableMode();
    d.LoadCaptions();
    if (RunModal(d) != QDialog::Accepted)
        return;
    AppendRow(satellite ? lvSatellite_ : lvCable, RowCells(d, satellite));
}

void TNitListFrame::btnQam_AddClick() { AddRow(false); }

void TNitListFrame::EditRow(QTreeWidget* list, QTreeWidgetItem* row)
{
    TfrmNitEditing& d = NitEditingDialog();
    const bool satellite = list == lvSatellite_;
    if (satellite)
        d.SetSatelliteMode();
    else
        d.SetCableMode();
    // Drops the "0x" that RowCells puts back on acceptance: "0x1A" is edited as "1A". This relies
    // on each id cell carrying the prefix, as RowCells and IdText write it.
    d.edtTs_Id->setText(row->text(kTsId).mid(2));
    d.edtOriginal_Network_Id->setText(row->text(kOriginalNetworkId).mid(2));
    d.edtFreq->setText(row->text(kFrequency));
    d.edtSymbol_rate->setText(row->text(kSymbolRate));
    QComboBox* last = satellite ? d.cbPolarization : d.cbModu;
    // A name the box does not offer gives index -1, which clears the choice instead of leaving the
    // one from an earlier row.
    last->setCurrentIndex(last->findText(row->text(kDeliveryName), Qt::MatchExactly | Qt::MatchCaseSensitive));
    // Only the index survives the dialog: the rows may be cleared meanwhile,
    // and a row that went is not written.
    const QPersistentModelIndex where(list->model()->index(list->indexOfTopLevelItem(row), 0));
    if (RunModal(d) != QDialog::Accepted || !where.isValid())
        return;
    // The row number is read only now, since it follows changes above it: if row 3 was opened and
    // row 0 has gone meanwhile, the cells go to row 2.
    WriteRow(list->topLevelItem(where.row()), RowCells(d, satellite));
}

void TNitListFrame::btnModifyClick()
{
    // EditRow sets the mode and the texts but loads no captions, so that is done here.
    NitEditingDialog().LoadCaptions();
    QTreeWidget* list = TargetList();
    if (!list)
        return;
    const auto selected = list->selectedItems();
    if (!selected.isEmpty())
        EditRow(list, selected.first());
}

void TNitListFrame::btnDelClick()
{
    QTreeWidget* list = TargetList();
    if (!list)
        return;
    const auto selected = list->selectedItems();
    if (!selected.isEmpty())
        DeleteListItem(selected.first());
}

void TNitListFrame::btnClearClick()
{
    // Empties the target list only; the network id, the name and the private descriptor stay.
    if (QTreeWidget* list = TargetList())
        ClearListItems(list);
}

// Counterpart of TableFromControls for the settings file. Numbers are kept as floating point and
// the descriptor data as typed, without padding or a hexadecimal check. Digit counts are not
// checked either; that happens when a section is built.
NitFileData TNitListFrame::FileFromControls()
{
    NitFileData f;
    f.networkId = NetworkIdOf(edtNetworkId->text());
    f.name = Bytes(edtNetworkName->text());
    // The file keeps at most 255 bytes of the name: a longer one is refused
    // rather than cut, perhaps inside a character.
    if (f.name.size() > 255)
        throw ConvertError(CatalogFormat(MsgId::FmtFieldDoesNotFit, CatalogText(MsgId::NetworkName)));
    // Tag 0 is stored like any other, and the data text is stored beside it even then.
    f.descriptorTag = static_cast<std::uint8_t>(TypedHexWithin(edtDescriptor_tag, 0xFF));
    f.descriptorText = Bytes(edtDescriptor_Content->text());
    for (int i = 0; i < lvCable->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = lvCable->topLevelItem(i);
        const int code = FindValueByName(row->text(kDeliveryName), NitItems(CableModulationTable));
        const RowIds ids = IdsOfRow(row);
        f.cable.push_back({ids.tsId, ids.originalNetworkId,
                           TextToFloat(row->text(kFrequency)), static_cast<std::uint8_t>(code < 0 ? 0xFF : code),
                           TextToFloat(row->text(kSymbolRate))});
    }
    for (int i = 0; lvSatellite_ && i < lvSatellite_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = lvSatellite_->topLevelItem(i);
        const int code = FindValueByName(row->text(kDeliveryName), NitItems(PolarizationTable));
        const RowIds ids = IdsOfRow(row);
        // The cast alone turns a code of -1 into 0xFF, the value that the cable loop sets
        // explicitly.
        f.satellite.push_back({ids.tsId, ids.originalNetworkId,
                               TextToFloat(row->text(kFrequency)), static_cast<std::uint8_t>(code),
                               TextToFloat(row->text(kSymbolRate))});
    }
    return f;
}

void TNitListFrame::SaveFile()
{
    const QString path = RunFileDialog({.kind = FileDialogKind::Save, .title = {}, .filter = kFileFilter,
                                        .directory = {}, .fileName = {}, .defaultSuffix = QStringLiteral("bin")},
                                       this);
    // An empty path means that the operator cancelled.
    if (path.isEmpty())
        return;
    // Every cell is converted before the file is touched: a bad cell leaves
    // the old file as it was.
    const std::vector<std::uint8_t> bytes = WriteNitFile(FileFromControls(), withSatellite_);
    if (!WriteFileReplacing(path.toStdString(), bytes.data(), bytes.size()))
        ShowMessage(CatalogText(MsgId::FileSaveFail), this);
}

// The edits are replaced but the rows are appended to those already listed. Nothing is checked
// here, so btnReadClick must have confirmed that the result fits.
void TNitListFrame::FillFromFile(const NitFileData& data)
{
    edtNetworkId->setText(QString::number(data.networkId));
    // The length is passed explicitly, so the text does not end at a zero byte.
    edtNetworkName->setText(QString::fromUtf8(data.name.data(), qsizetype(data.name.size())));
    edtDescriptor_tag->setText(QString::number(data.descriptorTag, 16).toUpper());
    // A file holds more of the text than the operator may type: it shows whole.
    ShowWholeText(edtDescriptor_Content,
                  QString::fromUtf8(data.descriptorText.data(), qsizetype(data.descriptorText.size())));
    auto decimal = [](double v) { return QString::fromStdString(FormatDecimal(v)); };
    for (const NitFileCable& c : data.cable)
        AppendRow(lvCable, {IdText(c.tsId), IdText(c.originalNetworkId), decimal(c.frequency), decimal(c.symbolRate),
                            NameOf(c.modulation, NitItems(CableModulationTable))});
    // Without a satellite list these rows are dropped, and btnReadClick leaves them out of its
    // count accordingly.
    for (const NitFileSatellite& s : data.satellite)
        if (lvSatellite_)
            AppendRow(lvSatellite_, {IdText(s.tsId), IdText(s.originalNetworkId), decimal(s.frequency),
                                     decimal(s.symbolRate), NameOf(s.polarization, NitItems(PolarizationTable))});
}

// Reading, parsing and the size check all come before the first control changes, so a failure at
// any of them leaves the editor as it was.
void TNitListFrame::btnReadClick()
{
    const QString path = RunFileDialog({.kind = FileDialogKind::Open, .title = {}, .filter = kFileFilter,
                                        .directory = {}, .fileName = {}, .defaultSuffix = QStringLiteral("bin")},
                                       this);
    if (path.isEmpty())
        return;
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path.toStdString(), kMaxFileSize, bytes)) {
        ShowMessage(CatalogText(MsgId::FileOpenFail), this);
        return;
    }
    // SaveFile passes the same flag to WriteNitFile, so an editor reads files in the form it
    // writes them.
    const auto data = ReadNitFile(bytes, withSatellite_);
    if (!data) {
        ShowMessage(CatalogFormat(MsgId::FmtNitFileDamaged, QDir::toNativeSeparators(path)), this);
        return;
    }
    // The rows are appended to those listed; all of them must still fit.
    const std::size_t rows = RowCount() + data->cable.size() + (lvSatellite_ ? data->satellite.size() : 0);
    // The name, tag and data come from the file and not from the edits, because loading replaces
    // those. Only the row count includes what is already listed: 10 rows present and 5 in the file
    // are checked as 15.
    if (!SectionFits(rows, QString::fromUtf8(data->name.data(), qsizetype(data->name.size())), data->descriptorTag,
                     QString::fromUtf8(data->descriptorText.c_str())))
        return;
    FillFromFile(*data);
}

void TNitListFrame::chkDescClick()
{
    // Only the editing is switched; the texts stay in place.
    edtDescriptor_tag->setEnabled(chkDesc->isChecked());
    edtDescriptor_Content->setEnabled(chkDesc->isChecked());
}

void TNitListFrame::SetListsEnabled(bool enabled)
{
    lvCable->setEnabled(enabled);
    pnlButtons->setEnabled(enabled);
    // The search covers all descendants, so push buttons that a derived class adds inside the
    // frame are switched too, along with btnSend.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setEnabled(enabled);
}

// The buttons are created without text and have none until this runs. The captions of chkDesc and
// gbCable are not touched here.
void TNitListFrame::LoadSharedCaptions()
{
    btnClear->setText(CatalogText(MsgId::Clear));
    btnDel->setText(CatalogText(MsgId::Delete));
    btnModify->setText(CatalogText(MsgId::Modify));
    btnQam_Add->setText(CatalogText(MsgId::Add));
    btnRead->setText(CatalogText(MsgId::Read));
    btnSend->setText(CatalogText(MsgId::Set));
    cbReplaceNitTable->setText(CatalogText(MsgId::ReplaceNit));
    gbNitParameters->setTitle(CatalogText(MsgId::NitParameters));
    lblDescriptorInfo->setText(CatalogText(MsgId::DescriptorDataHex));
    lblDescriptorTag->setText(CatalogText(MsgId::DescriptorTagHex));
    lblNetworkId->setText(CatalogText(MsgId::NetworkId));
    lblNetworkName->setText(CatalogText(MsgId::NetworkName));
}

QStringList TNitListFrame::CatalogTexts(std::initializer_list<MsgId> ids)
{
    QStringList out;
    for (MsgId id : ids)
        out << CatalogText(id);
    return out;
}

void TNitListFrame::cbReplaceNitTableClick() { SetListsEnabled(cbReplaceNitTable->isChecked()); }

}  // namespace vek
