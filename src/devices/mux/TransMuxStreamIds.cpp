/*
 * Ties three values of the unit to their controls: each is a SliceBinding that gets its exchange
 * in the constructor and its fields or choices and its Set button in Build. A Get click runs the
 * binding's Get; a Set click goes through SetValue, which reports a missing answer. Until Build
 * has run the widget pointers are null, so it must come before the methods that touch controls.
 * GetAll, Reset and SetTimeout treat the three values alike, while ShowInHex concerns the two
 * numeric ones.
 */
#include "devices/mux/TransMuxStreamIds.h"

#include "core/MessageCatalog.h"
#include "frames/SideValues.h"
#include "frames/TfmDev.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/NamedWidgets.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace vek {

namespace {

// Works on a copy, so the timeout of the exchange passed in is replaced only in what the binding
// receives.
SliceExchange StreamIdExchange(SliceExchange exchange)
{
    exchange.timeoutMs = TransMuxStreamIds::kTimeoutMs;
    return exchange;
}

// A layout constructed with parent is installed on it, and adding a widget makes parent its owner.
// The controls that Build creates without a parent are thus deleted with their group.
void StreamIdLine(QWidget* parent, std::initializer_list<QWidget*> widgets)
{
    auto* line = new QHBoxLayout(parent);
    for (QWidget* w : widgets)
        line->addWidget(w);
    // The stretch takes the spare width, so the controls stay together at the start of the line.
    line->addStretch(1);
}

}  // namespace

TransMuxStreamIds::TransMuxStreamIds(TfmDev& frame, u8 type)
    : QObject(&frame),
      streamId(frame, StreamIdExchange(TableSlice(type, 6, 4))),
      pidMapping(frame, StreamIdExchange(UnitFlag(type, 0x0A))),
      orgNetworkId(frame, StreamIdExchange(TableSlice(type, 7, 4))),
      frame_(frame)
{
}

// The widgets are created first because the bindings and connections below take the pointers as
// they are at that moment. A second call would put new widgets in every pointer while the old
// buttons stay connected.
void TransMuxStreamIds::Build()
{
    gbTS_ID = Named(new QGroupBox, "gbTS_ID");
    lblTS_ID = Named(new QLabel, "lblTS_ID");
    edtStreamId = Named(new QLineEdit(QStringLiteral("0")), "edtStreamId");
    edtStreamId->setMaxLength(5);
    btnGetStreamId = NamedButton(nullptr, "btnGetStreamId", "Get");
    btnSetStreamId = NamedButton(nullptr, "btnSetStreamId", "Set");
    gbPidMapping = Named(new QGroupBox, "gbPidMapping");
    rbPidMap = Named(new QRadioButton, "rbPidMap");
    rbPidNotMap = Named(new QRadioButton, "rbPidNotMap");
    // The pair becomes mutually exclusive once both buttons share gbPidMapping as parent, which
    // StreamIdLine brings about below.
    rbPidMap->setChecked(true);
    btnPidMappingGet = NamedButton(nullptr, "btnPidMappingGet", "Get");
    btnPidMappingSet = NamedButton(nullptr, "btnPidMappingSet", "Set");
    orgPanel = new QWidget;
    lblTeleOrgNetworkId = Named(new QLabel, "lblTeleOrgNetworkId");
    edtOrgNetworkId = Named(new QLineEdit, "edtOrgNetworkId");
    btnOrgNetworkIdGet = NamedButton(nullptr, "btnOrgNetworkIdGet", "Get");
    btnOrgNetworkIdSet = NamedButton(nullptr, "btnOrgNetworkIdSet", "Set");

    StreamIdLine(gbTS_ID, {lblTS_ID, edtStreamId, btnGetStreamId, btnSetStreamId});
    StreamIdLine(gbPidMapping, {rbPidMap, rbPidNotMap, btnPidMappingGet, btnPidMappingSet});
    StreamIdLine(orgPanel, {lblTeleOrgNetworkId, edtOrgNetworkId, btnOrgNetworkIdGet, btnOrgNetworkIdSet});

    streamId.SetFields({Integer(0, 4, edtStreamId).Signed()});
    streamId.SetSetButton(btnSetStreamId);
    // 0 remaps the PIDs.
    pidMapping.SetChoices({{.offset = 0, .when = rbPidMap, .value = 0, .otherwise = rbPidNotMap, .otherValue = 1}});
    pidMapping.SetSetButton(btnPidMappingSet);
    orgNetworkId.SetFields({Integer(0, 4, edtOrgNetworkId).Signed()});
    orgNetworkId.SetSetButton(btnOrgNetworkIdSet);

    // The result of a Get is not looked at here, whereas each Set goes through SetValue for the
    // sake of its message.
    ConnectGuarded(btnGetStreamId, &QPushButton::clicked, this, [this] { streamId.Get(); });
    ConnectGuarded(btnSetStreamId, &QPushButton::clicked, this, [this] { SetValue(streamId); });
    ConnectGuarded(btnPidMappingGet, &QPushButton::clicked, this, [this] { pidMapping.Get(); });
    ConnectGuarded(btnPidMappingSet, &QPushButton::clicked, this, [this] { SetValue(pidMapping); });
    ConnectGuarded(btnOrgNetworkIdGet, &QPushButton::clicked, this, [this] { orgNetworkId.Get(); });
    ConnectGuarded(btnOrgNetworkIdSet, &QPushButton::clicked, this, [this] { SetValue(orgNetworkId); });
}

// The pointers are null before Build; afterwards the three widgets have no parent until the caller
// places them.
std::array<QWidget*, 3> TransMuxStreamIds::Panels() const { return {gbTS_ID, gbPidMapping, orgPanel}; }

// The names of the values are fixed text, while the button texts are looked up in the message
// catalog.
void TransMuxStreamIds::LoadCaptions()
{
    gbTS_ID->setTitle(QStringLiteral("TS_ID"));
    lblTS_ID->setText(QStringLiteral("TS ID"));
    gbPidMapping->setTitle(QStringLiteral("Pid Mapping"));
    rbPidMap->setText(QStringLiteral("Yes"));
    rbPidNotMap->setText(QStringLiteral("No"));
    lblTeleOrgNetworkId->setText(QStringLiteral("Original Network ID"));
    for (QPushButton* b : {btnGetStreamId, btnPidMappingGet, btnOrgNetworkIdGet})
        b->setText(CatalogText(MsgId::Get));
    for (QPushButton* b : {btnSetStreamId, btnPidMappingSet, btnOrgNetworkIdSet})
        b->setText(CatalogText(MsgId::Set));
}

// Each read takes the same path as a press by the operator. QAbstractButton::click does nothing on
// a disabled button, so a value whose Get is disabled is passed over.
void TransMuxStreamIds::GetAll()
{
    btnGetStreamId->click();
    btnPidMappingGet->click();
    btnOrgNetworkIdGet->click();
}

// Clearing the controls alone would leave the former unit's reading in the bindings, so that is
// dropped as well.
void TransMuxStreamIds::Reset()
{
    for (SliceBinding* value : {&streamId, &pidMapping, &orgNetworkId})
        value->DropLastRead();
    // Nothing is read yet: neither a 0 nor a mapping may stand for the unit's.
    for (QLineEdit* edit : {edtStreamId, edtOrgNetworkId})
        ShowValue(edit, std::nullopt);
    // Qt does not let the checked button of an exclusive pair be switched off by a plain
    // setChecked(false), hence the helper for both.
    for (QRadioButton* button : {rbPidMap, rbPidNotMap})
        ClearRadio(button);
}

// Replaces the kTimeoutMs of the constructor in the exchange each binding holds; ms is taken as
// given.
void TransMuxStreamIds::SetTimeout(int ms)
{
    for (SliceBinding* value : {&streamId, &pidMapping, &orgNetworkId})
        value->Exchange().timeoutMs = ms;
}

// Replaces the decimal fields from Build on the same two edits. Build would put the decimal fields
// back if it ran later.
void TransMuxStreamIds::ShowInHex()
{
    streamId.SetFields({HexNumber(0, 4, edtStreamId).Unpadded()});
    orgNetworkId.SetFields({HexNumber(0, 4, edtOrgNetworkId).Unpadded()});
}

// Only NoReply leads to a message; the other results of Set pass without one here.
void TransMuxStreamIds::SetValue(SliceBinding& value)
{
    if (value.Set() == SliceBinding::SetResult::NoReply)
        ShowMessage(CatalogText(MsgId::SettingFailure), &frame_);
}

}  // namespace vek
