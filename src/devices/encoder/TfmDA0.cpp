/*
 * Edits and watches a transcoder of type 0xA0. The parameter and rate blocks form a pair that is
 * read together; the network block and the PID pass lists have bindings of their own. ReadUnit
 * takes the pair first, rebuilds the resolution, audio and program lists from the unit, and only
 * then shows the values. Set, Reset and Search all go through SendAll, which needs an earlier
 * read, sends up to three blocks and reads the unit again. Polls run apart from this and feed the
 * lamps, labels and chart, which ShowNoStatus blanks.
 */
#include "devices/encoder/TfmDA0.h"

#include "core/DA0Replies.h"
#include "core/DeviceLink.h"
#include "core/PidPassTable.h"
#include "core/TranscoderReplies.h"
#include "devices/encoder/DA0MuxPage.h"
#include "devices/encoder/TranscoderSearch.h"
#include "editors/TransparentTransmitBinding.h"
#include "editors/TransparentTransmitDialogs.h"
#include "editors/TransparentTransmitList.h"
#include "frames/PollExchange.h"
#include "frames/CodedRows.h"
#include "frames/ItemListBinding.h"
#include "frames/SideValues.h"
#include "frames/StatusLamps.h"
#include "platform/CatalogText.h"
#include "platform/Colors.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/EditHelpers.h"
#include "widgets/FieldLabel.h"
#include "widgets/LineChart.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TIPEdit.h"
#include "widgets/TYesNoShape.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {

// The PID pass list of the four inputs: channel, output choice, both PIDs.
class DA0PidPassList : public TransparentTransmitList {
public:
    explicit DA0PidPassList(QWidget* parent);
};

namespace {

constexpr std::uint8_t kDA0HardwareSd = 17;
constexpr std::uint8_t kDA0HardwareHd = 97;
constexpr std::size_t kDA0ProgramAt = 14;
constexpr std::uint16_t kDA0NoProgram = 0xFFFF;
constexpr int kDA0ChartTop = 220;
constexpr std::uint32_t kDA0ChartColour = 0x00FFFF;
constexpr int kDA0PidPassInputs = 4;

BlockExchange DA0ParamExchange()
{
    return {.getRequest = {0x47, 0xA0, 0x11},
            .setHeader = {0x47, 0xA0, 0x12},
            .blockSize = TfmDA0::kParamSize,
            .getPort = BlockExchange::Port::Frame,
            .setPort = BlockExchange::Port::SelectedUnit,
            .getTimeoutMs = 1000,
            .setTimeoutMs = 3000};
}

BlockExchange DA0RateExchange()
{
    return {.getRequest = {0x47, 0xA0, 0x4D},
            .setHeader = {0x47, 0xA0, 0x4C},
            .blockSize = TfmDA0::kRateSize,
            .getPort = BlockExchange::Port::Frame,
            .setPort = BlockExchange::Port::SelectedUnit,
            .getTimeoutMs = 1000,
            .setTimeoutMs = 3000};
}

// Declared with no reply to a Set, unlike the two blocks above, so the reread at the end of
// SendAll is what shows whether the unit took the new network values.
BlockExchange DA0NetExchange()
{
    return {.getRequest = {0x47, 0xA0, 0x1A},
            .setHeader = {0x47, 0xA0, 0x1B},
            .blockSize = TfmDA0::kNetSize,
            .getPort = BlockExchange::Port::Frame,
            .setPort = BlockExchange::Port::Frame,
            .getTimeoutMs = 1000,
            .setTimeoutMs = 1000,
            .setReply = BlockExchange::SetReply::None};
}

// One list per input channel, 1 to 4. A list is a count byte followed by five-byte items, so item
// k, counted from 0, starts at 1 + 5k: two items fill 11 bytes and a third would start at offset
// 11.
ListExchange DA0PidPassExchange()
{
    return {.getRequest = {0x47, 0xA0, 0x4B},
            .setHeader = {0x47, 0xA0, 0x4A},
            .layout = {.count = {.offset = 0, .width = 1}, .firstItem = 1, .stride = 5, .maxItems = kMaxPidPassItems},
            .firstChannel = 1,
            .lastChannel = 4,
            .port = BlockExchange::Port::Frame,
            .getTimeoutMs = 1200,
            .setTimeoutMs = 1200,
            .setReply = BlockExchange::SetReply::None};
}

// The mask keeps the text at four digits, and only the digits are raised to capitals: 0x1ff gives
// 0x01FF with a small x.
QString DA0Hex4(unsigned value)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

// The painter DA0PidPassList hands to its base class. A row without an entry is left as it is.
// Choices 1, 2 and 3 read A, B and A,B; for 0 or anything above 3 the cell is empty, and the range
// test also keeps the index inside kOutputs.
void PaintDA0PidPassRow(QTreeWidgetItem* row)
{
    const TTransparentTransmitEntry* e = TransparentTransmitList::EntryOf(row);
    if (!e)
        return;
    static const char* const kOutputs[] = {"", "A", "B", "A,B"};
    row->setText(0, DA0Hex4(e->inputChannel));
    row->setText(1, e->outputChoice >= 1 && e->outputChoice <= 3 ? QString::fromLatin1(kOutputs[e->outputChoice])
                                                                   : QString());
    row->setText(2, DA0Hex4(e->oldPid));
    row->setText(3, DA0Hex4(e->newPid));
}

// Both ends are included and the text equals the value: 1 to 256 gives 256 items. With last below
// first the list is empty.
std::vector<ValueText> DA0Numbers(int first, int last)
{
    std::vector<ValueText> items;
    for (int i = first; i <= last; ++i)
        items.emplace_back(i, QString::number(i));
    return items;
}

// A hexadecimal number typed in the PID pass dialog, up to 0x10000 (beyond
// every field it has): an empty text is no number here, and a text that is
// none is refused naming the field by its label.
int PidPassHex(const QLineEdit* edit)
{
    if (edit->text().trimmed().isEmpty())
        throw ConvertError(CatalogFormat(MsgId::FmtFieldNotInteger, FieldLabel(edit), edit->text()));
    // The cap is applied before narrowing to int. A value of 0x100000001 would otherwise shrink to
    // 1 and pass as a channel; capped to 0x10000 it fails the channel test in EditPidPassEntry.
    return static_cast<int>(std::min<std::uint64_t>(TypedHexNumber(edit), 0x10000));
}

}  // namespace

DA0PidPassList::DA0PidPassList(QWidget* parent)
    : TransparentTransmitList(parent, {"Input Channel", "Output Channel", "Input PID(0x)", "Output PID(0x)"},
                              TTransparentTransmitEntry{1, 0, 1, 0, 0}, &PaintDA0PidPassRow)
{
    setObjectName(QStringLiteral("fmTransparentTransmit"));
    btnDel->setObjectName(QStringLiteral("btnDelete"));
    btnModify->setObjectName(QStringLiteral("btnModify_TT_Table"));
}

// The two exchanges given to the base class become Param() and Rate(). The network and PID pass
// bindings are made before BuildContent because BuildControls gives net_ its fields and hands
// *pidPassLists_ to the PID pass view.
TfmDA0::TfmDA0(QWidget* owner)
    : TfmBlockFrame(owner, kType, kType, std::vector<BlockExchange>{DA0ParamExchange(), DA0RateExchange()})
{
    setObjectName(QStringLiteral("fmDA0"));
    net_ = std::make_unique<BlockBinding>(*this, DA0NetExchange());
    pidPassLists_ = std::make_unique<ItemListBinding>(*this, DA0PidPassExchange());
    BuildContent([this] { BuildControls(); });
}

TfmDA0::~TfmDA0() = default;

void TfmDA0::BuildControls()
{
    // ShowNoStatus touches the lamps, labels, lists and chart made further down, so it may run
    // only after the tab builders are done.
    statusView_ = Views().Add([this] { ShowNoStatus(); });
    pgc = Named(new QTabWidget(this), "pgc");
    tabParams = Named(new QWidget, "tabParams");
    tabMul = Named(new QWidget, "tabMul");
    tbsPidTransparentTransport = Named(new QWidget, "tbsPidTransparentTransport");
    tabMonitor = Named(new QWidget, "tabMonitor");
    btnSave = Named(new QPushButton, "btnSave");
    btnsearch = Named(new QPushButton, "btnsearch");
    btnreset = Named(new QPushButton, "btnreset");
    BuildParamsTab();
    BuildMulTab();
    BuildPidPassTab();
    BuildMonitorTab();

    // The fields come after the tabs since they take the control pointers as they stand: called
    // earlier, they would be bound to controls not yet made.
    Param().SetFields(ParamFields());
    Rate().SetFields(RateFields());
    net_->SetFields(NetFields());

    for (QWidget* tab : {tabParams, tabMul, tbsPidTransparentTransport, tabMonitor})
        pgc->addTab(tab, QString());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgc);

    ConnectGuarded(btnSave, &QPushButton::clicked, this, [this] { RemoteSave(); });
    ConnectGuarded(btnreset, &QPushButton::clicked, this, &TfmDA0::btnresetClick);
    ConnectGuarded(btnsearch, &QPushButton::clicked, this, &TfmDA0::btnsearchClick);
    ConnectGuarded(chkenableIPOutput, &QCheckBox::clicked, this, &TfmDA0::chkenableIPOutputClick);
    ConnectExit(edtsrc_port, [this] { ClampEditFloat(edtsrc_port, 0, 65535, 1); });
    ConnectExit(edtdest_port, [this] { ClampEditFloat(edtdest_port, 0, 65535, 1); });
    // Connected after the tabs were added, so adding them does not start the chart. Without a
    // current tab the index is -1, widget() gives null and nothing happens.
    connect(pgc, &QTabWidget::currentChanged, this, Guarded([this](int index) {
                if (pgc->widget(index) == tabMonitor)
                    tabMonitorShow();
            }));
}

void TfmDA0::BuildParamsTab()
{
    const auto addressEdit = [](const char* panelName, TIPEdit*& edit) {
        auto* panel = Named(new QWidget, panelName);
        edit = TIPEdit::CreateIn(panel);
        return panel;
    };
    QWidget* pnlsrc_ip = addressEdit("pnlsrc_ip", edtsrc_ip);
    pnldest_ip = addressEdit("pnldest_ip", edtdest_ip);
    QWidget* pnlservice_ip = addressEdit("pnlservice_ip", edtservice_ip);
    QWidget* pnlMask = addressEdit("pnlMask", edtMask);
    QWidget* pnlGateway = addressEdit("pnlGateway", edtGateway);
    edtdest_ip->setEnabled(false);
    edtsrc_port = Named(new QLineEdit, "edtsrc_port");
    edtdest_port = Named(new QLineEdit, "edtdest_port");
    chkenableIPOutput = Named(new QCheckBox(QStringLiteral("IP Output")), "chkenableIPOutput");
    cbav_seq = Named(new QComboBox, "cbav_seq");
    cbsrc_interface = Named(new QComboBox, "cbsrc_interface");
    cbresolution = Named(new QComboBox, "cbresolution");
    cbaudioSelect = Named(new QComboBox, "cbaudioSelect");
    cbAudioESMode = Named(new QComboBox, "cbAudioESMode");
    auto* pnlvolume = Named(new QWidget, "pnlvolume");
    scbvolume = Named(new TExtrScrollBar(pnlvolume), "scbvolume");
    scbvolume->SetMin(0);
    scbvolume->SetMax(25);
    rgBitrateCtrlMode = Named(new RadioGroup, "rgBitrateCtrlMode");
    auto* pnlVideo_stream = Named(new QWidget, "pnlVideo_stream");
    scbVideo_stream = Named(new TExtrScrollBar(pnlVideo_stream), "scbVideo_stream");
    scbVideo_stream->SetMin(0);
    scbVideo_stream->SetMax(20000);
    cbAudioBitRate = Named(new QComboBox, "cbAudioBitRate");
    edtOutputBitrate = Named(new QLineEdit, "edtOutputBitrate");
    edtOriginal_network_id = Named(new QLineEdit, "edtOriginal_network_id");
    edtTransport_stream_id = Named(new QLineEdit, "edtTransport_stream_id");

    auto* grid = new QGridLayout(tabParams);
    // One grid row per entry. The label names are keys as well: LoadCaptions finds the labels by
    // them to set the text, and chkenableIPOutputClick to enable or grey two of them. Entries with
    // nullptr carry their own caption.
    const std::pair<const char*, QWidget*> rows[] = {
        {"lblsrc_ip", pnlsrc_ip},
        {"lblsrc_port", edtsrc_port},
        {nullptr, chkenableIPOutput},
        {"lbldest_ip", pnldest_ip},
        {"lbldest_port", edtdest_port},
        {"lblservice_ip", pnlservice_ip},
        {"lblav_seq", cbav_seq},
        {"lblsrc_interface", cbsrc_interface},
        {"lblresolution", cbresolution},
        {"del_lblaudioSelect", cbaudioSelect},
        {"lblAudioESMode", cbAudioESMode},
        {"del_lblvolume", pnlvolume},
        {nullptr, rgBitrateCtrlMode},
        {"lblVideo_stream", pnlVideo_stream},
        {"lblAudioBitRate", cbAudioBitRate},
        {"lblOutputBitrate", edtOutputBitrate},
        {"lblOriginal_network_id", edtOriginal_network_id},
        {"lblTransport_stream_id", edtTransport_stream_id},
        {"lblMask", pnlMask},
        {"lblGateway", pnlGateway},
    };
    int row = 0;
    for (const auto& [name, control] : rows) {
        if (name)
            grid->addWidget(Named(new QLabel, name), row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    }
    // row is now one past the last control: with the 20 entries above, row 20 takes the spare
    // height and the buttons go into row 21.
    grid->setRowStretch(row, 1);
    QBoxLayout* bottom = ButtonRow({btnGet, btnSet, btnSave, btnsearch, btnreset});
    for (std::size_t i = 0; i < shpSearchState.size(); ++i) {
        shpSearchState[i] = Named(new TYesNoShape, ("shpSearchState" + std::to_string(i + 1)).c_str());
        bottom->addWidget(shpSearchState[i]);
    }
    shpLine = Named(new TYesNoShape, "shpLine");
    bottom->addWidget(shpLine);
    // Search() passes the four shapes, the line and btnsearch by pointer, so this has to follow
    // their creation.
    HideSearchShapes(Search());
    grid->addLayout(bottom, row + 1, 0, 1, 2);
}

void TfmDA0::BuildMulTab()
{
    mux_ = new DA0MuxPage(*this, tabMul);
    auto* lamps = new QHBoxLayout;
    const std::pair<TYesNoShape**, const char*> shapes[] = {
        {&shaASI1, "ASI1"}, {&shaASI2, "ASI2"}, {&shaEncoder, "ENCODER"}, {&shaIpIn, "IP IN"}, {&shaAlarm, "ALARM"}};
    const char* const names[] = {"shaASI1", "shaASI2", "shaEncoder", "shaIpIn", "shaAlarm"};
    for (std::size_t i = 0; i < std::size(shapes); ++i) {
        *shapes[i].first = Named(new TYesNoShape, names[i]);
        lamps->addWidget(*shapes[i].first);
        lamps->addWidget(new QLabel(QString::fromLatin1(shapes[i].second)));
    }
    lblPrg_count = Named(new QLabel, "lblPrg_count");
    lblEffective_bitrate = Named(new QLabel, "lblEffective_bitrate");
    lamps->addWidget(lblPrg_count);
    lamps->addWidget(lblEffective_bitrate);
    lamps->addStretch(1);
    auto* layout = new QVBoxLayout(tabMul);
    layout->addWidget(mux_, 1);
    layout->addLayout(lamps);
}

void TfmDA0::BuildPidPassTab()
{
    fmTransparentTransmit = new DA0PidPassList(tbsPidTransparentTransport);
    (new QVBoxLayout(tbsPidTransparentTransport))->addWidget(fmTransparentTransmit);
    pidPassView_ = std::make_unique<TransparentTransmitBinding>(*fmTransparentTransmit, *pidPassLists_,
                                                                SelectorOldNewPidItems());
    // Add and Modify differ in the dialog they show, so each says which it is.
    for (QPushButton* b : {fmTransparentTransmit->btnAdd, fmTransparentTransmit->btnModify})
        QObject::disconnect(b, &QPushButton::clicked, nullptr, nullptr);
    // Both buttons share one hook, so it is set anew at each click, just before the list's own
    // handler runs. Set once for both, Add and Modify would open the dialog in the same form.
    ConnectGuarded(fmTransparentTransmit->btnAdd, &QPushButton::clicked, this, [this] {
        fmTransparentTransmit->EditEntryHook = [this](TTransparentTransmitEntry& e) { return EditPidPassEntry(e, true); };
        fmTransparentTransmit->btnAddClick();
    });
    ConnectGuarded(fmTransparentTransmit->btnModify, &QPushButton::clicked, this, [this] {
        fmTransparentTransmit->EditEntryHook = [this](TTransparentTransmitEntry& e) { return EditPidPassEntry(e, false); };
        fmTransparentTransmit->btnModifyClick();
    });
    ConnectGuarded(fmTransparentTransmit->btnGetTransparentTransmitTable, &QPushButton::clicked, this,
                   [this] { pidPassView_->Get(this); });
    ConnectGuarded(fmTransparentTransmit->btnSetTransparentTransmitTable, &QPushButton::clicked, this,
                   [this] { pidPassView_->Set(1, kDA0PidPassInputs, this); });
}

void TfmDA0::BuildMonitorTab()
{
    Chart1 = Named(new TChartView, "Chart1");
    Series1 = new ChartSeries;
    Series1->setColor(BgrColor(kDA0ChartColour));
    Chart1->addSeries(Series1);
    // A fixed range in Mbps. tabMonitorShow relies on its lower end of 0 to keep the points it
    // places at -100 out of sight.
    Chart1->leftAxis()->setRange(0, kDA0ChartTop);
    (new QVBoxLayout(tabMonitor))->addWidget(Chart1);
}

// Runs the dialog for one row and returns true only when the row was rewritten. On cancel, on a
// channel outside 1 to 4 or on PIDs that PidsFit refuses, entry keeps its old values; a text that
// is no number leaves by exception, also before entry is touched.
bool TfmDA0::EditPidPassEntry(TTransparentTransmitEntry& entry, bool adding)
{
    TfrmTransparentTransmit dialog(this);
    if (adding) {
        dialog.edtInChId->setText(QStringLiteral("1"));
        dialog.edtOutChId->setCurrentIndex(0);
    } else {
        dialog.edtInChId->setText(QString::number(entry.inputChannel));
        // An output the list does not offer shows unknown and stays as it was.
        ShowValue(dialog.edtOutChId, static_cast<int>(entry.outputChoice));
        dialog.edtOldPid->setText(QStringLiteral("%1").arg(entry.oldPid, 4, 16, QLatin1Char('0')).toUpper());
        dialog.edtNewPid->setText(QStringLiteral("%1").arg(entry.newPid, 4, 16, QLatin1Char('0')).toUpper());
    }
    dialog.LoadCaptions();
    dialog.setWindowTitle(adding ? QStringLiteral("Add") : QStringLiteral("Modify"));
    dialog.edtInChId->setEnabled(true);
    // The output cannot be changed in this dialog. A choice the list does not offer therefore
    // comes back as no value, and the assignment further down keeps the old one.
    dialog.edtOutChId->setEnabled(false);
    dialog.lblInputChRange->setText(adding ? QStringLiteral("1~4") : QStringLiteral("1~3"));
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    // Every text converts before the row changes.
    const int channel = PidPassHex(dialog.edtInChId);
    const int oldPid = PidPassHex(dialog.edtOldPid);
    const int newPid = PidPassHex(dialog.edtNewPid);
    // Set sends the lists of the four inputs only: a row of another channel
    // would be shown and never sent.
    if (channel < 1 || channel > kDA0PidPassInputs) {
        ShowMessage(CatalogFormat(MsgId::FmtInputChannelRange, kDA0PidPassInputs), this);
        return false;
    }
    // Has to come before the casts to 16 bits: the cap value 0x10000 would become PID 0 there.
    if (!PidsFit(oldPid, newPid, this))
        return false;
    entry.inputChannel = static_cast<std::uint8_t>(channel);
    entry.outputChoice = KnownValue(dialog.edtOutChId).value_or(static_cast<int>(entry.outputChoice));
    entry.oldPid = static_cast<std::uint16_t>(oldPid);
    entry.newPid = static_cast<std::uint16_t>(newPid);
    return true;
}

std::vector<BoundField> TfmDA0::ParamFields()
{
    return {
        // The volume's range follows the hardware, so this row comes before it.
        Coded(50, 1,
              [this](std::span<const std::uint8_t> b) {
                  // With hardware 17 a volume of 40 is inside the range only after this has raised
                  // the upper end from 25 to 64. Other hardware values leave the range alone. The
                  // write half is empty: the byte is the unit's, not the operator's.
                  if (b[0] == kDA0HardwareSd)
                      scbvolume->SetMax(64);
                  else if (b[0] == kDA0HardwareHd)
                      scbvolume->SetMax(25);
              },
              [](std::span<std::uint8_t>) {}),
        Ipv4(0, edtsrc_ip).Big(),
        Ipv4(4, edtdest_ip).Big(),
        Integer(8, 2, edtsrc_port),
        Integer(10, 2, edtdest_port),
        ExactFlag(35, chkenableIPOutput),
        ListValue(49, cbsrc_interface).NoneWrites(0xFF),
        ListValue(34, cbresolution).NoneWrites(0xFF),
        ListValue(55, cbaudioSelect).Mask(0x0F).NoneFills(0xFF),
        Bar(54, 1, scbvolume),
        // A program the list lacks (none, or past a shorter list) shows
        // unknown: the unit's stays until the operator picks one.
        Coded(kDA0ProgramAt, 2, [this](std::span<const std::uint8_t> b) { ShowValue(cbav_seq, b[0] | b[1] << 8); },
              [this](std::span<std::uint8_t> b) {
                  const std::optional<int> value = KnownValue(cbav_seq);
                  const auto program = static_cast<std::uint16_t>(value.value_or(kDA0NoProgram));
                  // Low byte first, as the reading half puts it together: program 300 is 0x012C
                  // and becomes 0x2C, 0x01.
                  b[0] = static_cast<std::uint8_t>(program & 0xFF);
                  b[1] = static_cast<std::uint8_t>(program >> 8);
              }),
        ListValue(33, cbAudioESMode).Mask(0xF0).NoneWrites(0xF),
    };
}

std::vector<BoundField> TfmDA0::RateFields()
{
    return {
        ListValue(0, rgBitrateCtrlMode, 4).NoneWrites(-1),
        Bar(4, 4, scbVideo_stream),
        ListValue(8, cbAudioBitRate, 4).NoneWrites(-1),
    };
}

std::vector<BoundField> TfmDA0::NetFields()
{
    // Keep marks bytes 4 to 7, which have no control; their content comes from the last read, so
    // SendAll sends this block only after one. The bitrate is scaled by three decimals: 38500
    // stands for 38.5 Mbps.
    return {
        Scaled(0, 4, edtOutputBitrate, 3),
        Keep(4, 4),
        Ipv4(8, edtservice_ip).Big(),
        HexNumber(12, 2, edtTransport_stream_id).Unpadded(),
        HexNumber(14, 2, edtOriginal_network_id).Unpadded(),
        Ipv4(16, edtMask).Big(),
        Ipv4(20, edtGateway).Big(),
    };
}

void TfmDA0::LoadCaptions()
{
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    LoadButtonCaptions();
    btnSave->setText(QStringLiteral("Save"));
    btnreset->setText(QStringLiteral("Reset"));
    btnsearch->setText(QStringLiteral("Search"));
    const std::pair<QWidget*, const char*> tabs[] = {
        {tabParams, "Params"}, {tabMul, "Mux"}, {tbsPidTransparentTransport, "PID Pass"}, {tabMonitor, "Realtime Monitor"}};
    for (const auto& [tab, text] : tabs)
        pgc->setTabText(pgc->indexOf(tab), QString::fromLatin1(text));
    const std::pair<const char*, const char*> captions[] = {
        {"del_lblvolume", "Volume"},
        {"lblsrc_ip", "Input IP"},
        {"lbldest_ip", "Output IP"},
        {"lblservice_ip", "Service IP"},
        {"lblsrc_port", "Port"},
        {"lbldest_port", "Port"},
        {"lblresolution", "Resolution"},
        {"lblav_seq", "Program Select"},
        {"lblsrc_interface", "Input Interface"},
        {"del_lblaudioSelect", "Audio Select"},
        {"lblAudioESMode", "ES Mode"},
        {"lblOutputBitrate", "Bitrate(Mbps)"},
        {"lblVideo_stream", "Video Bitrate(Kbps) "},
        {"lblAudioBitRate", "Audio Bitrate"},
        {"lblOriginal_network_id", "Original Network ID(0x)"},
        {"lblTransport_stream_id", "Transport Stream ID(0x)"},
        {"lblMask", "Mask"},
        {"lblGateway", "Gateway"},
    };
    // A label that is not found is passed over, so a name changed in BuildParamsTab loses its
    // caption without any error.
    for (const auto& [name, text] : captions)
        if (auto* caption = findChild<QLabel*>(QString::fromUtf8(name)))
            caption->setText(QString::fromUtf8(text));
    rgBitrateCtrlMode->setTitle(QStringLiteral("Bitrate Mode"));
    lblPrg_count->setText(QStringLiteral("Program Count"));
    lblEffective_bitrate->setText(QStringLiteral("Effective Bitrate"));  // no rate before the unit tells one

    // General lists for the time before a read. ReadUnit replaces the program and audio lists with
    // the unit's own; the resolution list is not filled here because it depends on the hardware
    // byte.
    FillCombo(cbav_seq, DA0Numbers(1, 256));
    FillCombo(cbsrc_interface, {{0, "ASI1"}, {1, "ASI2"}, {2, "IP"}});
    FillCombo(cbaudioSelect, DA0Numbers(0, 31));
    FillCombo(cbAudioESMode, {{0, "Stereo"}, {1, "left Channel"}, {2, "right Channel"}});
    FillRadioGroup(rgBitrateCtrlMode, {{0, "CBR"}, {1, "VBR"}});
    FillCombo(cbAudioBitRate, {{0, "32Kbps"}, {1, "64Kbps"}, {2, "96Kbps"}, {3, "128Kbps"}, {4, "160Kbps"},
                               {5, "192Kbps"}, {6, "224Kbps"}, {7, "256Kbps"}, {8, "320Kbps"}, {9, "384Kbps"}});
    fmTransparentTransmit->LoadCaptions();
    mux_->InitDA0Mux();
    chkenableIPOutputClick();
    pgc->setCurrentWidget(tabParams);
}

void TfmDA0::OnAddressChanged(bool changed)
{
    TfmBlockFrame::OnAddressChanged(changed);
    // Dropped even when changed is false. Without this, SendAll would still find a last read and
    // could send one unit's network settings to another.
    net_->DropLastRead();
    pidPassLists_->Clear();
    // mux_ is made with the content, the two bindings above already in the constructor, so only
    // mux_ needs a test.
    if (changed && mux_)
        mux_->Helper().ForgetPrograms();
}

void TfmDA0::SetImageList(const TImageList* images)
{
    if (AfterContent([this, images] { SetImageList(images); }))
        return;
    mux_->Helper().SetImages(images);
}

// Must run before the resolution is shown, because the same number means different things: 5 is
// PAL-BDGHI for hardware 17 and 480i for 97. For other hardware the list stays as it was.
void TfmDA0::FillResolutionList(std::uint8_t hardware)
{
    if (hardware == kDA0HardwareSd)
        FillCombo(cbresolution, {{5, "PAL-BDGHI"}, {6, "NTSC"}, {7, "PAL-N"}, {8, "PAL-NAR"}, {9, "PAL-M"},
                                 {10, "NTSC-M"}, {11, "SECAM"}, {12, "AUTO"}});
    else if (hardware == kDA0HardwareHd)
        FillCombo(cbresolution, {{0, "1080I@50"}, {1, "1080I@60"}, {2, "720P"}, {3, "576P"}, {4, "576I"},
                                 {5, "480i"}, {6, "480p"}});
}

// Fills the audio list from the names the unit sends, with the high four bits of parameter byte 55
// as the track count; the low four bits hold the chosen track, which the parameter fields show
// later. With 0x32 three tracks are listed, with values 0 to 2 and texts numbered from 1, and
// value 2, the third, is the chosen one. A negative port or an unusable reply leaves the list
// empty.
void TfmDA0::FillAudioTracks(std::uint8_t trackByte)
{
    const std::uint8_t request[] = {0x47, 0xA0, 0x47};
    std::optional<DA0AudioNames> names;
    const int port = ExchangePort(*this, BlockExchange::Port::SelectedUnit);
    if (port >= 0) {
        std::vector<std::uint8_t> reply(2048, 0);
        const int n = UdpRequestBuf(GetIp(), port, request, 3, reply.data(), static_cast<int>(reply.size()),
                                    audioNamesTimeoutMs);
        if (const auto payload =
                DecodeDataReply(Received(reply.data(), n), request, static_cast<int>(kDA0AudioNamesSize)))
            names = DecodeDA0AudioNames(*payload);
    }
    cbaudioSelect->clear();
    // Without the names the tracks are not offered: the choice shows unknown
    // and keeps the unit's own track for a Set.
    const int tracks = names ? trackByte >> 4 : 0;
    for (int i = 0; i < tracks; ++i) {
        const QString name = QString::fromLatin1((*names)[static_cast<std::size_t>(i)]).trimmed();
        AddItemValue(cbaudioSelect, QStringLiteral("%1 %2").arg(i + 1).arg(name), i);
    }
    cbaudioSelect->setCurrentIndex(tracks > 0 ? 0 : -1);
}

void TfmDA0::FillProgramSelect()
{
    // A failed read counts as an empty list, so the program shows unknown instead of a choice left
    // from an earlier read.
    const std::vector<TranscoderProgramEntry> entries =
        ReadTranscoderPrograms(GetIp(), GetPort(), kType, listTimeoutMs).value_or(std::vector<TranscoderProgramEntry>{});
    cbav_seq->clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QString name = QString::fromLatin1(entries[i].name.c_str());
        const QString text =
            name.trimmed().isEmpty() ? QString::number(i) : QStringLiteral("%1 %2").arg(i + 1).arg(name).trimmed();
        // Values count from 1, as in the general list from LoadCaptions: the first entry stands
        // for 1 in the parameter block.
        AddItemValue(cbav_seq, text, static_cast<int>(i + 1));
    }
}

bool TfmDA0::ReadUnit()
{
    // Neither block is shown, nor can be set, unless both came from this unit.
    if (!Blocks().Reread())
        return false;
    const std::span<const std::uint8_t> param = Param().LastRead();
    // The lists are rebuilt before the values are shown: refilling a list drops its selection, so
    // in the other order resolution, track and program would be lost.
    FillResolutionList(param[50]);
    FillAudioTracks(param[55]);
    FillProgramSelect();
    Param().ShowLastRead();
    Rate().ShowLastRead();
    // The result is ignored: the pair decides whether the read succeeded, and SendAll checks
    // separately whether there are network bytes to send.
    net_->Get();
    chkenableIPOutputClick();
    return true;
}

// Sends the network block if it was read, then the parameters, then the rate, and reads the unit
// again. raisedCounter is the offset of a parameter byte to raise by one in the outgoing copy,
// which is how Reset and Search are asked for; without it the call is a plain Set. A return before
// the sends, with NotRead, means no datagram left.
BlockBinding::SetResult TfmDA0::SendAll(std::optional<std::size_t> raisedCounter)
{
    if (!Blocks().HasLastRead())
        return BlockBinding::SetResult::NotRead;
    // Every control converts before the first datagram leaves.
    Param().Build(Param().LastRead());
    Rate().Build(Rate().LastRead());
    // A network block never read here stays unsent: it would carry the unit's
    // bytes 4-7 as zeros.
    bool netTaken = true;
    if (net_->HasLastRead()) {
        net_->Build(net_->LastRead());
        netTaken = net_->Set() != BlockBinding::SetResult::NoReply;
    }
    // The counter is raised in the copy only, not in the last read. It is a single byte, so 255
    // goes on to 0.
    BlockBinding::SetResult result =
        raisedCounter ? Param().SetCopy([at = *raisedCounter](std::span<std::uint8_t> copy) { ++copy[at]; })
                      : Param().Set();
    // Rate().Set() stands first in the condition so that the rate block is sent whatever the
    // earlier results were. A network block not taken replaces only Sent; another result of the
    // parameter block is kept.
    if (Rate().Set() == BlockBinding::SetResult::NoReply || (!netTaken && result == BlockBinding::SetResult::Sent))
        result = BlockBinding::SetResult::NoReply;
    // Done after a failed Set too, so that the page goes back to what the unit reports instead of
    // what was typed.
    ReadUnit();
    return result;
}

BlockBinding::SetResult TfmDA0::WriteUnit() { return SendAll(std::nullopt); }

void TfmDA0::btnresetClick()
{
    if (SendAll(kResetCounter) == BlockBinding::SetResult::NoReply)
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
}

// Put together afresh for each call, so address and pauses are those in force at that moment. The
// shapes, line and button are passed by pointer and remain the frame's.
TranscoderSearch TfmDA0::Search()
{
    return {.parent = this, .states = shpSearchState, .line = shpLine, .button = btnsearch, .ip = GetIp(),
            .port = GetPort(), .type = kType, .pauseMs = searchPauseMs, .totalPauseMs = searchTotalPauseMs,
            .windowMs = searchWindowMs, .pollTimeoutMs = searchPollTimeoutMs};
}

void TfmDA0::btnsearchClick()
{
    // A search the unit was not told of would only report an old one's result.
    if (SendAll(kSearchCounter) != BlockBinding::SetResult::Sent)
        return;
    RunTranscoderSearch(Search());
}

// Besides the click, LoadCaptions, ReadUnit and ShowNoStatus call this, since a box set by code
// emits no clicked signal. Labels are looked up by name and skipped if absent.
void TfmDA0::chkenableIPOutputClick()
{
    // A switch shown unknown is not on: its rows wait for the unit's value.
    const bool on = chkenableIPOutput->checkState() == Qt::Checked;
    for (const char* name : {"lbldest_ip", "lbldest_port"})
        if (auto* caption = findChild<QLabel*>(QString::fromUtf8(name)))
            caption->setEnabled(on);
    for (QWidget* control : {static_cast<QWidget*>(edtdest_port), static_cast<QWidget*>(edtdest_ip), pnldest_ip})
        control->setEnabled(on);
}

// Fills the series with kMonitorPoints points below the visible range. Each poll while the tab is
// shown drops one and appends one, so the count stays fixed and real rates push the hidden points
// out one by one.
void TfmDA0::tabMonitorShow()
{
    QList<QPointF> hidden;
    for (int x = 0; x < kMonitorPoints; ++x)
        hidden.append(QPointF(x, -100));
    Series1->replace(hidden);
    Chart1->setTitle(QStringLiteral("Realtime Monitor"));
}

void TfmDA0::RefreshStatus()
{
    if (!ContentBuilt())
        return;
    // static so that it outlives this call: both lambdas use it after RefreshStatus may have
    // returned.
    static constexpr std::uint8_t request[] = {0x47, 0xA0, 0x1C};
    // The unit is asked off the UI thread: a silent one keeps no input.
    PollAsk<std::vector<std::uint8_t>>(
        [ms = statusTimeoutMs](const PollUnit& unit) {
            return PollExchange(unit.ip, unit.port, request, 3 + kDA0StatusSize + 16, ms);
        },
        [this](std::vector<std::uint8_t> reply) { ShowPolledStatus(reply, request); });
}

void TfmDA0::ShowPolledStatus(std::span<const std::uint8_t> reply, std::span<const std::uint8_t> request)
{
    const std::optional<ReplyBytes> payload = DecodeDataReply(reply, request, static_cast<int>(kDA0StatusSize));
    // No answer: no programs, no bitrate, every lamp red.
    const DA0Status status = (payload ? DecodeDA0Status(*payload) : std::nullopt).value_or(DA0Status{});
    const std::array<TYesNoShape*, 5> lamps = {shaASI1, shaASI2, shaEncoder, shaIpIn, shaAlarm};
    for (std::size_t i = 0; i < lamps.size(); ++i)
        SetLampColor(lamps[i], status.lamps[i] == 1 ? 1 : 0, bgr::Green, bgr::Red);
    lblPrg_count->setText(QStringLiteral("Program Count:%1").arg(status.programCount));
    const QString mbps = QString::fromStdString(FormatScaled(status.bitrateKbps, 3));
    lblEffective_bitrate->setText(QStringLiteral("Effective Bitrate:%1Mbps").arg(mbps));
    // Points are added only while the chart's tab is shown; entering the tab starts the line
    // afresh, so no gap has to be filled.
    if (pgc->currentWidget() != tabMonitor)
        return;
    // x goes on from the last point: after a fresh start with n points, 0 to n-1, the first poll
    // removes x = 0 and appends x = n. A rate of 38500 Kbps is drawn at 38.5.
    const double x = Series1->count() ? Series1->at(Series1->count() - 1).x() + 1 : 0;
    Series1->remove(0);
    Series1->append(static_cast<int>(x), status.bitrateKbps * 0.001);
}

void TfmDA0::ShowNoStatus()
{
    for (TYesNoShape* lamp : {shaASI1, shaASI2, shaEncoder, shaIpIn, shaAlarm})
        lamp->setBrushColor(BgrColor(LampColours{}.unknown));
    lblPrg_count->setText(QStringLiteral("Program Count"));
    lblEffective_bitrate->setText(QStringLiteral("Effective Bitrate"));
    chkenableIPOutputClick();  // the output rows follow the blanked switch
    // The lists as before any read: the last unit's resolutions, tracks and programs go.
    cbresolution->clear();
    FillCombo(cbaudioSelect, DA0Numbers(0, 31));
    ShowValue(cbaudioSelect, std::nullopt);
    FillCombo(cbav_seq, DA0Numbers(1, 256));
    ShowValue(cbav_seq, std::nullopt);
    // No rate of the last unit's stays on the chart: it looks as built, or as
    // showing its tab draws it.
    if (pgc->currentWidget() == tabMonitor) {
        // Refills the hidden points, so the next poll on this tab has a first point to remove.
        tabMonitorShow();
    } else {
        Series1->clear();
        Chart1->setTitle(QString());
    }
}

TfmDev* CreateDA0Frame(QWidget* owner) { return new TfmDA0(owner); }

}  // namespace vek
