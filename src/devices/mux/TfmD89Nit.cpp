/*
 * Shows one output's NIT in a form, lets the operator edit its transport-stream rows and sends the
 * whole block back. Each row carries its own entry, so the list widget is the only store of
 * streams: Get fills it, the row buttons change it without touching the unit, and Set gathers it
 * again. The enable byte and the raw name field are kept beside the widgets, because a check box
 * and a text cannot hold every byte the unit sent. read_ ties Get to Set: a good Get marks the
 * address it read, and Set goes no further unless that mark still holds.
 */
#include "devices/mux/TfmD89Nit.h"

#include "platform/NameField.h"
#include "core/MessageCatalog.h"
#include "editors/IsdbNitAddDialog.h"
#include "frames/CodedRows.h"
#include "frames/SetPressCheck.h"
#include "frames/SideValues.h"
#include "frames/UnitAddress.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/QtText.h"
#include "widgets/NamedWidgets.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace vek {

namespace {

// A list row and the transport-stream entry it owns.
class NitEntryItem : public QTreeWidgetItem {
public:
    // The XY style is kept with the row so that Refresh after an edit formats the numbers as the
    // first display did.
    NitEntryItem(const IsdbNitTsEntry& e, bool xyUnsigned) : entry(e), xyUnsigned_(xyUnsigned) { Refresh(); }
    void Refresh()
    {
        const QStringList texts = TfmD89Nit::RowTexts(entry, xyUnsigned_);
        for (int c = 0; c < texts.size(); ++c)
            setText(c, texts[c]);
    }
    // Held by value: deleting the row deletes its stream, and no second list has to be kept in
    // step.
    IsdbNitTsEntry entry;

private:
    bool xyUnsigned_;
};

}  // namespace

TfmD89Nit::TfmD89Nit(QWidget* parent, IsdbNitCommands commands, IsdbNitRows rows)
    : QWidget(parent), commands_(commands), rows_(rows)
{
    setObjectName(QStringLiteral("fmD89Nit"));
    lvNit = NewReportList(this, "lvNit", 6);
    lvNit->setHeaderLabels({QStringLiteral("TS ID"), QStringLiteral("Original network id"), QStringLiteral("ts name"),
                            QStringLiteral("remote key id"), QStringLiteral("Trans Type Info"), QStringLiteral("XY")});
    edtNetworkName = NewNamedEdit(this, "edtNetworkName", QStringLiteral("DTV"));
    chkNit_enable = NewNamed<QCheckBox>(this, "chkNit_enable");
    chkNit_enable->setText(QStringLiteral("NIT Use"));
    edtVersion_number = NewNamedEdit(this, "edtVersion_number", QStringLiteral("1"));
    edtNetwork_id = NewNamedEdit(this, "edtNetwork_id");
    btnNit1Get = NewNamedButton(this, "btnNit1Get", QStringLiteral("Get"));
    btnNit1Set = NewNamedButton(this, "btnNit1Set", QStringLiteral("Set"));
    btnQam_Add = NewNamedButton(this, "btnQam_Add", QStringLiteral("Add"));
    btnModify = NewNamedButton(this, "btnModify", QStringLiteral("Modify"));
    btnDel = NewNamedButton(this, "btnDel", QStringLiteral("Del"));
    btnClear = NewNamedButton(this, "btnClear", QStringLiteral("Clear"));
    read_.SetButton(btnNit1Set);

    auto* fields = new QFormLayout;
    fields->addRow(chkNit_enable);
    fields->addRow(QStringLiteral("Version"), edtVersion_number);
    fields->addRow(QStringLiteral("Network ID(0x)"), edtNetwork_id);
    fields->addRow(QStringLiteral("Network name"), edtNetworkName);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(lvNit, 1);
    layout->addLayout(ButtonRow({btnQam_Add, btnModify, btnDel, btnClear, btnNit1Get, btnNit1Set}));

    ConnectGuarded(btnNit1Get, &QPushButton::clicked, this, &TfmD89Nit::btnNit1GetClick);
    ConnectGuarded(btnNit1Set, &QPushButton::clicked, this, &TfmD89Nit::btnNit1SetClick);
    ConnectGuarded(btnQam_Add, &QPushButton::clicked, this, &TfmD89Nit::btnQam_AddClick);
    ConnectGuarded(btnModify, &QPushButton::clicked, this, &TfmD89Nit::btnModifyClick);
    ConnectGuarded(btnDel, &QPushButton::clicked, this, &TfmD89Nit::btnDelClick);
    ConnectGuarded(btnClear, &QPushButton::clicked, this, &TfmD89Nit::btnClearClick);
}

void TfmD89Nit::SetUnit(const UnitAddress* unit, std::uint8_t output)
{
    read_.Bind(unit);
    output_ = output;
    unitView_ = unit ? unit->Views().Add([this] { ShowNoUnit(); }) : UnitView();
}

void TfmD89Nit::ShowNoUnit()
{
    // The mark goes first, then the rows and values. enableRead_ and nameRead_ keep their old
    // bytes, which Set does not reach until a Get has replaced them.
    read_.Drop();
    lvNit->clear();
    ShowValue(edtVersion_number, std::nullopt);
    ShowValue(edtNetwork_id, std::nullopt);
    edtNetworkName->clear();
    edtNetworkName->setPlaceholderText(UnknownText());
    ShowValue(chkNit_enable, std::nullopt);
}

void TfmD89Nit::DropLastRead() { read_.Drop(); }

const IsdbNitTsEntry* TfmD89Nit::EntryOf(const QTreeWidgetItem* item)
{
    // The cast gives null for a null item as well as for one of another class, so callers may pass
    // the result of topLevelItem() unchecked.
    const auto* row = dynamic_cast<const NitEntryItem*>(item);
    return row ? &row->entry : nullptr;
}

QStringList TfmD89Nit::RowTexts(const IsdbNitTsEntry& e, bool xyUnsigned)
{
    QStringList xy;
    // The first value shows also when none is in use.
    const int shown = std::max(1, std::min<int>(e.xyCount, kMaxIsdbXyValues));
    // The count is clamped to 1..kMaxIsdbXyValues, so 0 shows one value and a larger count reads
    // no further than the maximum. With xyUnsigned a stored -1 shows as 65535.
    for (int i = 0; i < shown; ++i)
        xy << (xyUnsigned ? QString::number(static_cast<std::uint16_t>(e.xy[i])) : QString::number(e.xy[i]));
    // strnlen stops at the field's end, so a name that fills tsName without a closing zero is read
    // whole and not beyond.
    return {QStringLiteral("0x") + HexText(e.transportStreamId),
            QStringLiteral("0x") + HexText(e.originalNetworkId),
            QString::fromLatin1(e.tsName, int(strnlen(e.tsName, sizeof e.tsName))),
            QString::number(e.keyId),
            QString::number(e.transmissionTypeInfo),
            xy.join(QLatin1Char(' '))};
}

void TfmD89Nit::AddRow(const IsdbNitTsEntry& entry)
{
    lvNit->addTopLevelItem(new NitEntryItem(entry, rows_.xyUnsigned));
}

bool TfmD89Nit::EditRowEntry(IsdbNitTsEntry& entry)
{
    if (rows_.editEntry)
        return rows_.editEntry(this, entry);
    TfrmD89NitAdd dialog(this);
    return dialog.EditEntry(entry);
}

void TfmD89Nit::btnNit1GetClick()
{
    const UnitAddress* unit = read_.Unit();
    if (!unit)
        return;
    const std::string ip = unit->GetIp();
    const int port = unit->GetPort();
    const std::optional<IsdbNitBlock> block = ReadIsdbNitBlock(ip, port, commands_, output_, timeoutMs);
    if (!block) {
        // An empty, disabled NIT here would be written back by the next Set.
        ShowMessage(QtText(Msg(MsgId::GettingFailure)), this);
        return;
    }
    edtVersion_number->setText(QString::number(block->version));
    edtNetwork_id->setText(HexText(block->networkId));
    enableRead_ = block->enabled;
    ShowValue(chkNit_enable, block->enabled != 0);
    nameRead_.fill(0);
    // A shorter name leaves the zeros of fill behind it and a longer one is cut at the field's
    // size, so no bytes of the previous Get remain.
    std::copy_n(block->networkName.begin(), std::min(block->networkName.size(), nameRead_.size()), nameRead_.begin());
    edtNetworkName->setText(RecordFieldShown(nameRead_.data(), nameRead_.size()));
    lvNit->clear();
    for (const IsdbNitTsEntry& entry : block->entries)
        AddRow(entry);
    // Marked last, when the fields and rows all come from this block: Set may send them from here
    // on.
    read_.Mark(ip, port);
}

void TfmD89Nit::btnNit1SetClick()
{
    if (!read_.Here()) {
        TellNotRead(this);
        return;
    }
    // One byte and two on the wire: 300 would go out as 44, 12345 as 2345.
    const int version = TextToInt(edtVersion_number->text());
    // Both range checks throw before the block is built, so a bad number sends nothing. The
    // version may be 0 to 255 and the network id 0 to FFFF.
    if (version < 0 || version > 0xFF)
        throw ConvertError(QtText(Msg(MsgId::VersionNumberRange)));
    const std::uint64_t networkId = TypedHexNumber(edtNetwork_id);
    if (networkId > 0xFFFF)
        throw ConvertError(QtText(Msg(MsgId::NetworkIdRange)));
    IsdbNitBlock block;
    block.version = static_cast<std::uint8_t>(version);
    block.networkId = static_cast<std::uint16_t>(networkId);
    // The enable byte and the name go back as read while the box and the
    // name show what was read.
    const bool checked = chkNit_enable->isChecked();
    // With 0x03 read, a box still checked sends 0x03 and a cleared one sends 0; with 0 read, a
    // checked box sends 1.
    block.enabled = checked == (enableRead_ != 0) ? enableRead_ : std::uint8_t(checked);
    SetRecordField(nameRead_.data(), nameRead_.size(), edtNetworkName->text(), QtText(Msg(MsgId::NetworkName)),
                   kIsdbNetworkNameSize);
    block.networkName.assign(nameRead_.data(), nameRead_.size());
    // Row order becomes the order in the block; an item that owns no entry is passed over.
    for (int i = 0; i < lvNit->topLevelItemCount(); ++i)
        if (const IsdbNitTsEntry* entry = EntryOf(lvNit->topLevelItem(i)))
            block.entries.push_back(*entry);
    const auto bytes = EncodeIsdbNitBlock(block);
    if (!bytes) {
        ShowMessage(QtText(Msg(MsgId::ListFull)), this);
        return;
    }
    // Unit() is used without a null test, so the Here() check at the top has to stay ahead of
    // this. After a failure the rows and fields remain as typed.
    if (!WriteIsdbNitBlock(read_.Unit()->GetIp(), read_.Unit()->GetPort(), commands_, output_, *bytes, timeoutMs))
        ShowMessage(QtText(Msg(MsgId::SettingFailure)), this);
}

void TfmD89Nit::btnQam_AddClick()
{
    // The block holds 20 transport streams.
    if (lvNit->topLevelItemCount() >= kMaxIsdbNitEntries) {
        ShowMessage(QtText(Msg(MsgId::ListFull)), this);
        return;
    }
    // A new stream starts at the dialog's first guard interval and mode.
    IsdbNitTsEntry entry;
    entry.guardInterval = 0;
    entry.transmissionMode = 0;
    if (EditRowEntry(entry))
        AddRow(entry);
}

void TfmD89Nit::btnModifyClick()
{
    auto* row = dynamic_cast<NitEntryItem*>(lvNit->currentItem());
    if (!row)
        return;
    // The row may go while the dialog is open: its copy is written only to a row still there.
    IsdbNitTsEntry edited = row->entry;
    if (!EditRowEntry(edited))
        return;
    // Until a row with this address is found the pointer is only compared, not followed, as the
    // item may have been deleted.
    for (int i = 0; i < lvNit->topLevelItemCount(); ++i)
        if (lvNit->topLevelItem(i) == row) {
            row->entry = edited;
            row->Refresh();
        }
}

// Deleting an item takes it out of its tree, and with no current row the delete of null does
// nothing. The unit keeps its stream until the next Set.
void TfmD89Nit::btnDelClick() { delete lvNit->currentItem(); }

void TfmD89Nit::btnClearClick() { lvNit->clear(); }

}  // namespace vek
