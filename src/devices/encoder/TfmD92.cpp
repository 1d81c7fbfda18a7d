/*
 * Shows and edits the settings of one encoder unit, which the unit keeps as two binary blocks: a
 * parameter block and a stream block. Each block is tied to its widgets by a table of byte
 * offsets, so reading fills the page from the tables and writing builds the bytes back through
 * them. A read fetches both blocks, then derives lamps, mirrors, enabled rows and the program grid
 * from the parameter block. A write builds both blocks before sending and then reads the unit
 * again. Reset and search send no edits: they raise a counter byte in a freshly read parameter
 * block. Whether the program list came from the current unit decides if the card choices shown may
 * be written.
 */
#include "devices/encoder/TfmD92.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "core/Transfers.h"
#include "core/TranscoderReplies.h"
#include "devices/encoder/ProgramCardGrid.h"
#include "devices/encoder/TranscoderSearch.h"
#include "platform/Colors.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/ReplyWait.h"
#include "frames/SideValues.h"
#include "frames/StatusLamps.h"
#include "frames/ReadGate.h"
#include "widgets/EditHelpers.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TIPEdit.h"
#include "widgets/TYesNoShape.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableWidget>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <map>

namespace vek {

namespace {

// The frame's own block, the status poll in ReadStatus and the write-back in WriteBackRaised all
// take their command bytes from here, so a change reaches all three. A write is given three
// seconds against one second for a read.
BlockExchange D92ParamExchange()
{
    return {.getRequest = {0x47, 0x92, 0x11},
            .setHeader = {0x47, 0x92, 0x12},
            .blockSize = TfmD92::kParamSize,
            .getPort = BlockExchange::Port::Frame,
            .setPort = BlockExchange::Port::SelectedUnit,
            .getTimeoutMs = 1000,
            .setTimeoutMs = 3000};
}

// Differs from the parameter exchange only in the third command byte and the block size.
BlockExchange D92StreamExchange()
{
    return {.getRequest = {0x47, 0x92, 0x18},
            .setHeader = {0x47, 0x92, 0x19},
            .blockSize = TfmD92::kStreamSize,
            .getPort = BlockExchange::Port::Frame,
            .setPort = BlockExchange::Port::SelectedUnit,
            .getTimeoutMs = 1000,
            .setTimeoutMs = 3000};
}

// These are values of byte 50 in the parameter block. ShowHardware picks the volume range by them
// and LoadCaptions offers them in the hardware list, so both places must use the same pair.
constexpr std::uint8_t kD92HardwareSd = 17;
constexpr std::uint8_t kD92HardwareHd = 97;

// Both ends are included: 1 to 256 gives 256 items. The text is the plain number, while valueShift
// moves only the value stored behind it.
std::vector<ValueText> D92Numbers(int first, int last, int valueShift = 0)
{
    std::vector<ValueText> items;
    for (int i = first; i <= last; ++i)
        items.emplace_back(i + valueShift, QString::number(i));
    return items;
}

}  // namespace

TfmD92::TfmD92(QWidget* owner) : TfmBlockFrame(owner, kTreeKind, kWireType, D92ParamExchange())
{
    setObjectName(QStringLiteral("fmD92"));
    // The stream binding has to exist before BuildControls runs, because that method hands it its
    // field table.
    stream_ = std::make_unique<BlockBinding>(*this, D92StreamExchange());
    BuildContent([this] { BuildControls(); });
}

TfmD92::~TfmD92() = default;

// The order matters: first the widgets, then the field tables that hold pointers to them, then the
// layout and signals. ShowNoUnit also reaches into all three tabs, so it is registered only after
// they are built.
void TfmD92::BuildControls()
{
    pgc = Named(new QTabWidget(this), "pgc");
    tabParams = Named(new QWidget, "tabParams");
    TabCard = Named(new QWidget, "TabCard");
    tabTranscoderParameters = Named(new QWidget, "tabTranscoderParameters");
    btnSave = Named(new QPushButton, "btnSave");
    btnsearch = Named(new QPushButton, "btnsearch");
    btnreset = Named(new QPushButton, "btnreset");
    BuildParamsTab();
    BuildTranscoderTab();
    BuildCardTab();

    Block().SetFields(ParamFields());
    stream_->SetFields(StreamFields());
    unitView_ = Views().Add([this] { ShowNoUnit(); });

    pgc->addTab(tabParams, QString());
    // addTab returns the new index, which is used at once to hide the card page. Its grid is still
    // filled by every program list and still feeds the card bytes on a write.
    pgc->setTabVisible(pgc->addTab(TabCard, QString()), false);
    pgc->addTab(tabTranscoderParameters, QString());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgc);
    QBoxLayout* bottom = ButtonRow({btnGet, btnSet, btnSave, btnsearch, btnreset});
    for (std::size_t i = 0; i < shpSearchState.size(); ++i) {
        // Object names count from 1 while the array counts from 0, so element 0 is named
        // shpSearchState1.
        shpSearchState[i] = Named(new TYesNoShape, ("shpSearchState" + std::to_string(i + 1)).c_str());
        bottom->addWidget(shpSearchState[i]);
    }
    shpLine = Named(new TYesNoShape, "shpLine");
    bottom->addWidget(shpLine);
    // Search() gathers the lamps, the line and the button, so this call must stay below their
    // creation.
    HideSearchShapes(Search());
    layout->addLayout(bottom);

    ConnectGuarded(btnSave, &QPushButton::clicked, this, [this] { RemoteSave(); });
    ConnectGuarded(btnreset, &QPushButton::clicked, this, [this] { btnresetClick(); });
    ConnectGuarded(btnsearch, &QPushButton::clicked, this, &TfmD92::btnsearchClick);
    ConnectGuarded(chkenableIPOutput, &QCheckBox::clicked, this, &TfmD92::chkenableIPOutputClick);
    // Limits are applied when the user leaves a field, not while typing, so a half-typed number is
    // not changed under the cursor. The port limits are the full range of the two-byte fields at
    // offsets 8 and 10.
    ConnectExit(edtsrc_port, [this] { ClampEditFloat(edtsrc_port, 0, 65535, 1); });
    ConnectExit(edtdest_port, [this] { ClampEditFloat(edtdest_port, 0, 65535, 1); });
    ConnectExit(edtdvbsSymbolRate, [this] { ClampEditFloat(edtdvbsSymbolRate, 1000, 45000, 1); });
    ConnectExit(edtdvbcFreq, [this] { ClampEditFloat(edtdvbcFreq, 48000, 860000, 1); });
    ConnectExit(edtdvbcSymbolRate, [this] { ClampEditFloat(edtdvbcSymbolRate, 1000, 7000, 1); });
}

void TfmD92::BuildParamsTab()
{
    pnlsrc_ip = Named(new QWidget, "pnlsrc_ip");
    pnldest_ip = Named(new QWidget, "pnldest_ip");
    edtsrc_ip = Named(new TIPEdit(pnlsrc_ip), "edtsrc_ip");
    edtdest_ip = Named(new TIPEdit(pnldest_ip), "edtdest_ip");
    (new QVBoxLayout(pnlsrc_ip))->addWidget(edtsrc_ip);
    (new QVBoxLayout(pnldest_ip))->addWidget(edtdest_ip);
    edtsrc_port = Named(new QLineEdit, "edtsrc_port");
    edtdest_port = Named(new QLineEdit, "edtdest_port");
    chkenableIPOutput = Named(new QCheckBox, "chkenableIPOutput");
    cbav_seq = Named(new QComboBox, "cbav_seq");
    cbresolution = Named(new QComboBox, "cbresolution");
    cbprg_cnt = Named(new QComboBox, "cbprg_cnt");
    edtprg_cnt = Named(new QLineEdit, "edtprg_cnt");
    // The program count is the unit's to tell. This box only mirrors the text of the hidden
    // cbprg_cnt, which carries the actual bytes.
    edtprg_cnt->setReadOnly(true);
    shaTsLock = Named(new TYesNoShape, "shaTsLock");
    auto* pnlvolume = Named(new QWidget, "pnlvolume");
    scbvolume = Named(new TExtrScrollBar(pnlvolume), "scbvolume");
    scbvolume->SetMin(0);
    // This is only the range until a unit is read; ShowHardware then sets the upper end by the
    // hardware type.
    scbvolume->SetMax(25);
    edtdvbsSatFreq = Named(new QLineEdit, "edtdvbsSatFreq");
    edtdvbsLNBFreq = Named(new QLineEdit, "edtdvbsLNBFreq");
    edtdvbsSymbolRate = Named(new QLineEdit, "edtdvbsSymbolRate");
    cbdvbsVolLNB = Named(new QComboBox, "cbdvbsVolLNB");
    cbdvbs22KHz = Named(new QComboBox, "cbdvbs22KHz");
    edtdvbcFreq = Named(new QLineEdit, "edtdvbcFreq");
    edtdvbcSymbolRate = Named(new QLineEdit, "edtdvbcSymbolRate");
    cbdvbcConstellation = Named(new QComboBox, "cbdvbcConstellation");
    edtdvbtFreq = Named(new QLineEdit, "edtdvbtFreq");
    cbdvbtBandwidth = Named(new QComboBox, "cbdvbtBandwidth");
    cbdvbtTransMode = Named(new QComboBox, "cbdvbtTransMode");
    cbtunerType = Named(new QComboBox, "cbtunerType");
    cbsrc_interface = Named(new QComboBox, "cbsrc_interface");
    cbhardwareType = Named(new QComboBox, "cbhardwareType");
    cbaudioSelect = Named(new QComboBox, "cbaudioSelect");
    chksubtitleEnable = Named(new QCheckBox, "chksubtitleEnable");
    edthardwareType = Named(new QLineEdit, "edthardwareType");
    edttunerType = Named(new QLineEdit, "edttunerType");
    ggeSignalStrenth = Named(new QProgressBar, "ggeSignalStrenth");
    ggeSignalQuality = Named(new QProgressBar, "ggeSignalQuality");
    for (QProgressBar* gauge : {ggeSignalStrenth, ggeSignalQuality})
        gauge->setRange(0, 100);

    auto label = [](const char* name, const char* text) { return Named(new QLabel(QString::fromUtf8(text)), name); };
    auto* grid = new QGridLayout(tabParams);
    const std::pair<QLabel*, QWidget*> rows[] = {
        {label("lblvolume", "Volume"), pnlvolume},
        {label("lblav_seq", "Program Select"), cbav_seq},
        {label("lblresolution", "Resolution"), cbresolution},
        {label("lblsrc_ip", "Input IP"), pnlsrc_ip},
        {label("lblsrc_port", "Port"), edtsrc_port},
        {nullptr, chkenableIPOutput},
        {label("lbldest_ip", "Output IP"), pnldest_ip},
        {label("lbldest_port", "Port"), edtdest_port},
        {label("lblprg_cnt", "Program Count"), edtprg_cnt},
        {nullptr, shaTsLock},
        {label("lbldvbsSatFreq", "Downlink Frequency"), edtdvbsSatFreq},
        {label("lbldvbsLNBFreq", "LNB Frequency"), edtdvbsLNBFreq},
        {label("lbldvbsSymbolRate", "Symbol Rate"), edtdvbsSymbolRate},
        {label("lbldvbsVolLNB", "Polarization"), cbdvbsVolLNB},
        {label("lbldvbs22KHz", "22KHz"), cbdvbs22KHz},
        {label("lbldvbcFreq", "Frequency"), edtdvbcFreq},
        {label("lbldvbcSymbolRate", "Symbol Rate"), edtdvbcSymbolRate},
        {label("lbldvbcConstellation", "Constellation"), cbdvbcConstellation},
        {label("lbldvbtFreq", "Frequency"), edtdvbtFreq},
        {label("lbldvbtBandwidth", "Bandwidth"), cbdvbtBandwidth},
        {label("lbldvbtTransMode", "TransmissionMode"), cbdvbtTransMode},
    };
    // Remembers which caption belongs to which control, so the tuner groups below can grey both
    // together. Controls without a caption are stored with a null pointer.
    std::map<QWidget*, QLabel*> captionOf;
    int row = 0;
    for (const auto& [caption, control] : rows) {
        if (caption)
            grid->addWidget(caption, row, 0);
        grid->addWidget(control, row, 1);
        captionOf[control] = caption;
        ++row;
    }
    // In the form but never shown; they still carry their bytes.
    const std::pair<QLabel*, QWidget*> hidden[] = {
        {label("lbltunerType", "Tuner"), cbtunerType},
        {label("lblsrc_interface", "Input Interface"), cbsrc_interface},
        {label("lblhardwareType", "Hardware Type"), cbhardwareType},
        {label("lblaudioSelect", "Audio Select"), cbaudioSelect},
        {label("lblSignalStrenth", "Signal Strength"), ggeSignalStrenth},
        {label("lblSignalQuality", "Signal Quality"), ggeSignalQuality},
        {nullptr, chksubtitleEnable},
        {nullptr, cbprg_cnt},
        {nullptr, edthardwareType},
        {nullptr, edttunerType},
    };
    // Putting these controls into the grid gives them tabParams as parent and owner although they
    // are not to be seen. The explicit hide() keeps them hidden when the page itself is shown.
    for (const auto& [caption, control] : hidden) {
        if (caption)
            grid->addWidget(caption, row, 0);
        grid->addWidget(control, row, 1);
        if (caption)
            caption->hide();
        control->hide();
        ++row;
    }
    // The empty row after the last one takes up spare height, which keeps the real rows together
    // at the top.
    grid->setRowStretch(row, 1);

    // The keys are the item values of cbtunerType: 0 for satellite, 1 for cable, 2 for
    // terrestrial. EnableTunerControls compares them with the type shown.
    const std::pair<int, std::vector<QWidget*>> groups[] = {
        {0, {cbdvbs22KHz, cbdvbsVolLNB, edtdvbsLNBFreq, edtdvbsSatFreq, edtdvbsSymbolRate}},
        {1, {cbdvbcConstellation, edtdvbcSymbolRate, edtdvbcFreq}},
        {2, {cbdvbtBandwidth, edtdvbtFreq}},
    };
    for (const auto& [kind, controls] : groups) {
        std::vector<QWidget*> withCaptions = controls;
        // A control missing from the rows table would add a null caption here; EnableTunerControls
        // skips null entries.
        for (QWidget* control : controls)
            withCaptions.push_back(captionOf[control]);
        tunerGroups_.emplace_back(kind, std::move(withCaptions));
    }
    chkenableIPOutput->setText(QStringLiteral("IP Output"));
    chksubtitleEnable->setText(QStringLiteral("Subtitle Enable"));
}

// The captions are created without text. LoadCaptions finds them later by the object names given
// here, so a name must be changed in both places.
void TfmD92::BuildTranscoderTab()
{
    auto* pnlVideo_stream = Named(new QWidget, "pnlVideo_stream");
    scbVideo_stream = Named(new TExtrScrollBar(pnlVideo_stream), "scbVideo_stream");
    scbVideo_stream->SetMin(0);
    scbVideo_stream->SetMax(20000);
    edtPMTPID = Named(new QLineEdit, "edtPMTPID");
    edtVideoPID = Named(new QLineEdit, "edtVideoPID");
    edtAudioPID = Named(new QLineEdit, "edtAudioPID");
    edtPCRPID = Named(new QLineEdit, "edtPCRPID");
    edtOriginal_network_id = Named(new QLineEdit, "edtOriginal_network_id");
    edtStreamId = Named(new QLineEdit, "edtStreamId");
    edtStreamId->setMaxLength(5);
    edtProgram_Number = Named(new QLineEdit, "edtProgram_Number");
    rgBitrateCtrlMode = Named(new RadioGroup, "rgBitrateCtrlMode");
    cbAudioBitRate = Named(new QComboBox, "cbAudioBitRate");
    cbAudioSamplingFreq = Named(new QComboBox, "cbAudioSamplingFreq");
    edtprovider_name = Named(new QLineEdit, "edtprovider_name");
    edtprogram_name = Named(new QLineEdit, "edtprogram_name");
    // Twenty characters match the 20 bytes each name has in the stream block.
    for (QLineEdit* name : {edtprovider_name, edtprogram_name})
        name->setMaxLength(20);

    auto* grid = new QGridLayout(tabTranscoderParameters);
    const std::pair<const char*, QWidget*> rows[] = {
        {"lblVideo_stream", pnlVideo_stream},
        {"lblPMTPID", edtPMTPID},
        {"lblVideoPID", edtVideoPID},
        {"lblAudioPID", edtAudioPID},
        {"lblPCRPID", edtPCRPID},
        {"lblOriginal_network_id", edtOriginal_network_id},
        {"lblTS_ID", edtStreamId},
        {"lblProgram_Number", edtProgram_Number},
        {nullptr, rgBitrateCtrlMode},
        {"lblAudioBitRate", cbAudioBitRate},
        {"lblAudioSamplingFreq", cbAudioSamplingFreq},
        {"lblprovider_name", edtprovider_name},
        {"lblprogram_name", edtprogram_name},
    };
    int row = 0;
    for (const auto& [name, control] : rows) {
        if (name)
            grid->addWidget(Named(new QLabel, name), row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    }
    grid->setRowStretch(row, 1);
}

// The first argument of each row is its byte offset, and the rows cover bytes 0 to 95 without a
// gap or overlap. Bytes with no control of their own are listed as well, so that they are carried
// along. Keep the rows in this order, since the hardware type has to be shown before the volume.
std::vector<BoundField> TfmD92::ParamFields()
{
    return {
        Ipv4(0, edtsrc_ip).Big(),
        Ipv4(4, edtdest_ip).Big(),
        Integer(8, 2, edtsrc_port),
        Integer(10, 2, edtdest_port),
        ListValue(12, cbprg_cnt, 2).NoneWrites(0xFFFF),
        ListValue(14, cbav_seq, 2).NoneWrites(0xFFFF),
        Integer(16, 4, edtdvbsSatFreq),
        Integer(20, 4, edtdvbsLNBFreq),
        Integer(24, 4, edtdvbsSymbolRate),
        Integer(28, 4, edtdvbcFreq),
        ListValue(32, cbdvbcConstellation).NoneWrites(0xFF),
        Keep(33, 1),
        ListValue(34, cbresolution).NoneWrites(0xFF),
        ExactFlag(35, chkenableIPOutput),
        Integer(36, 4, edtdvbcSymbolRate),
        Scaled(40, 4, edtdvbtFreq, 3),
        ListValue(44, cbdvbsVolLNB).NoneWrites(0xFF),
        ListValue(45, cbdvbs22KHz).NoneWrites(0xFF),
        ListValue(46, cbdvbtBandwidth).NoneWrites(0xFF),
        ListValue(47, cbdvbtTransMode).NoneWrites(0xFF),
        ListValue(48, cbtunerType).NoneWrites(0xFF),
        ListValue(49, cbsrc_interface).NoneWrites(0xFF),
        // The volume's range follows the hardware, so this row comes before it.
        Coded(50, 1, [this](std::span<const std::uint8_t> b) { ShowHardware(b); },
              [this](std::span<std::uint8_t> b) {
                  // A type the list has no item for goes back as the unit gave it.
                  const std::optional<int> value = KnownValue(cbhardwareType);
                  // With no value to give, the byte becomes 0xFF, the same as for the one-byte
                  // lists around it.
                  b[0] = value ? static_cast<std::uint8_t>(*value) : 0xFF;
              }),
        // The reset and search counters go back as read.
        Keep(51, 2),
        ExactFlag(53, chksubtitleEnable),
        Bar(54, 1, scbvolume),
        ListValue(55, cbaudioSelect).NoneWrites(0xFF),
        // Written from the card table only when the program list came.
        Coded(56, 32, [](std::span<const std::uint8_t>) {}, [this](std::span<std::uint8_t> b) { BuildCards(b); }),
        Keep(88, 4),
        // The gauges' bytes: the unit measures them, the page sends none.
        Constant(92, 2, 0),
        Keep(94, 2),
    };
}

// The rows cover bytes 0 to 62 without a gap. The two names lie at 22 to 41 and 43 to 62, and the
// single byte between them is kept, as is byte 21.
std::vector<BoundField> TfmD92::StreamFields()
{
    return {
        Bar(0, 4, scbVideo_stream),
        HexNumber(4, 2, edtPMTPID).Unpadded(),
        HexNumber(6, 2, edtVideoPID).Unpadded(),
        HexNumber(8, 2, edtAudioPID).Unpadded(),
        HexNumber(10, 2, edtPCRPID).Unpadded(),
        HexNumber(12, 2, edtOriginal_network_id).Unpadded(),
        HexNumber(14, 2, edtStreamId).Unpadded(),
        Integer(16, 2, edtProgram_Number),
        ListValue(18, rgBitrateCtrlMode).NoneWrites(0xFF),
        ListValue(19, cbAudioBitRate).NoneWrites(0xFF),
        ListValue(20, cbAudioSamplingFreq).NoneWrites(0xFF),
        Keep(21, 1),
        Text(22, 20, edtprovider_name).FullWidth(),
        Keep(42, 1),
        Text(43, 20, edtprogram_name).FullWidth(),
    };
}

// May be called before the widgets exist. AfterContent is then given this same method to run
// later, and the early return keeps the null widget pointers untouched.
void TfmD92::LoadCaptions()
{
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    LoadButtonCaptions();
    btnSave->setText(QStringLiteral("Save"));
    btnreset->setText(QStringLiteral("Reset"));
    btnsearch->setText(QStringLiteral("Search"));
    pgc->setTabText(pgc->indexOf(tabParams), QStringLiteral("Params"));
    pgc->setTabText(pgc->indexOf(TabCard), QStringLiteral("Card"));
    pgc->setTabText(pgc->indexOf(tabTranscoderParameters), QStringLiteral("Transcoder parameters"));
    const std::pair<const char*, const char*> captions[] = {
        {"lblTS_ID", "TS ID(0x)"},
        {"lblPMTPID", "PMT PID(0x)"},
        {"lblVideoPID", "Video PID(0x)"},
        {"lblAudioPID", "Audio PID(0x)"},
        {"lblPCRPID", "PCR PID(0x)"},
        {"lblprovider_name", "Provider Name"},
        {"lblprogram_name", "Program Name"},
        {"lblAudioSamplingFreq", "Audio Sampling Frequency"},
        {"lblOriginal_network_id", "Original Network ID(0x)"},
        {"lblProgram_Number", "Program Num"},
        {"lblAudioBitRate", "Audio Bitrate"},
    };
    for (const auto& [name, text] : captions)
        if (auto* caption = findChild<QLabel*>(QString::fromUtf8(name)))
            caption->setText(QString::fromUtf8(text));
    rgBitrateCtrlMode->setTitle(QStringLiteral("Bitrate Mode"));

    // The values behind the items are the codes stored in the blocks, not list positions. For
    // example "576I" travels as 4 in byte 34, and "Tuner(ASI)" as 2 in byte 49 with no item for 1.
    // Reordering items is harmless, but changing a value changes what is sent.
    FillCombo(cbprg_cnt, D92Numbers(0, 256));
    FillCombo(cbav_seq, D92Numbers(1, 256));
    FillCombo(cbaudioSelect, D92Numbers(0, 31));
    FillCombo(cbresolution, {{4, "576I"}, {5, "480I"}});
    FillCombo(cbdvbcConstellation, {{0, "16 QAM"}, {1, "32 QAM"}, {2, "64 QAM"}, {3, "128 QAM"}, {4, "256 QAM"}});
    FillCombo(cbdvbsVolLNB, {{0, "Vertical(13V)"}, {1, "Horizontal(18V)"}});
    FillCombo(cbdvbs22KHz, {{0, "OFF"}, {1, "ON"}});
    FillCombo(cbdvbtBandwidth, {{0, "6M"}, {1, "7M"}, {2, "8M"}});
    FillCombo(cbdvbtTransMode, {{0, "2K"}, {1, "8K"}});
    FillCombo(cbtunerType, {{0, "DVB-S/S2"}, {1, "DVB-C"}, {2, "DVB-T"}});
    FillCombo(cbsrc_interface, {{0, "IP"}, {2, "Tuner(ASI)"}});
    FillCombo(cbhardwareType, {{kD92HardwareSd, "SD"}, {kD92HardwareHd, "HD"}});
    FillRadioGroup(rgBitrateCtrlMode, {{0, "CBR"}, {1, "VBR"}});
    FillCombo(cbAudioBitRate, {{0, "64 Kbps"}, {1, "96 Kbps"}, {2, "128 Kbps"}, {3, "192 Kbps"}, {4, "256 Kbps"},
                               {5, "384 Kbps"}});
    FillCombo(cbAudioSamplingFreq, {{0, "48 KHz"}, {1, "44.1 KHz"}, {2, "32 KHz"}});
    // Brings the output address rows in line with the check box, which has not been clicked yet.
    chkenableIPOutputClick();
    pgc->setCurrentWidget(tabParams);
}

// The program list is dropped on every call, whatever the argument says. Until ReadProgramList
// succeeds again, BuildCards leaves the card bytes alone, so choices made for one unit cannot
// reach another.
void TfmD92::OnAddressChanged(bool changed)
{
    // The stream block blanks itself with the unit (UnitAddress::Views).
    TfmBlockFrame::OnAddressChanged(changed);
    // Another unit's program list says nothing of this one's cards.
    listRead_ = false;
}

// The result tells only whether the parameter block came. If the stream reply alone is missing,
// the method still returns true and does not refresh the stream fields.
bool TfmD92::ReadUnit()
{
    // The stream block is kept unshown until the parameter block came too.
    const bool streamCame = stream_->Reread();
    if (!Block().Get()) {
        // Kept unshown, it would let Set build it from controls that show
        // no value of this unit's.
        if (streamCame && !stream_->ShowsCurrentUnit())
            stream_->DropLastRead();
        return false;
    }
    if (streamCame)
        stream_->ShowLastRead();
    // ShowStatus comes first because it sets the hidden tuner list that EnableTunerControls reads.
    // ShowMirrors copies list texts, so it runs after the lists have their values.
    ShowStatus(Block().LastRead());
    EnableTunerControls();
    ReadProgramList(Block().LastRead());
    ShowMirrors();
    chkenableIPOutputClick();
    return true;
}

// A write needs a parameter block read earlier, because the kept bytes and unoffered values are
// taken from it. Without one, nothing is sent and the caller gets NotRead.
BlockBinding::SetResult TfmD92::WriteUnit()
{
    if (!Block().HasLastRead())
        return BlockBinding::SetResult::NotRead;
    // Every control converts before the first datagram leaves.
    Block().Build(Block().LastRead());
    // Building ahead of the first send means a field that fails to convert stops the whole write,
    // rather than leaving the unit with one new block and one old one.
    if (stream_->HasLastRead())
        stream_->Build(stream_->LastRead());
    // The parameter result is the one reported, unless the stream block gets no reply; that then
    // replaces it.
    BlockBinding::SetResult result = Block().Set();
    // A stream block never read here stays unsent: it would carry zeros.
    if (stream_->HasLastRead() && stream_->Set() == BlockBinding::SetResult::NoReply)
        result = BlockBinding::SetResult::NoReply;
    // Shows what the unit now holds, even after a failed write. The outcome of this read is
    // ignored so that the caller still learns how the write went.
    ReadUnit();
    return result;
}

// Serves as the show half of the field at byte 50. A type other than the two known ones leaves the
// volume range as it was.
void TfmD92::ShowHardware(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return;
    // A stored volume of 40, for instance, lies within the range only after the upper end has
    // become 64.
    if (bytes[0] == kD92HardwareSd)
        scbvolume->SetMax(64);
    else if (bytes[0] == kD92HardwareHd)
        scbvolume->SetMax(25);
    ShowValue(cbhardwareType, bytes[0]);
}

// Called after a full read and by the status poll. It touches just the gauges, the lock lamp and
// hidden lists, so a poll does not overwrite what the user is typing in the visible fields.
void TfmD92::ShowStatus(std::span<const std::uint8_t> block)
{
    if (block.size() < kParamSize)
        return;
    // The byte can be as high as 255, but the gauge ends at 100, and QProgressBar ignores a value
    // outside its range.
    ggeSignalStrenth->setValue(std::min<int>(block[92], 100));
    ggeSignalQuality->setValue(std::min<int>(block[93], 100));
    // The lamp looks at the raw quality byte and wants exactly 100: 99 counts as not locked, and
    // so would 120, although the gauge is then full.
    SetLampColor(shaTsLock, block[93] == 100 ? 1 : 0, bgr::Green, bgr::Red);
    ShowValue(cbhardwareType, block[50]);
    ShowValue(cbtunerType, block[48]);
    // The count is stored low byte first: bytes 0x00 and 0x01 give 256, the highest number the
    // list offers.
    ShowValue(cbprg_cnt, block[12] | (block[13] << 8));
}

// Copies the texts of three hidden lists into visible or hidden edits, so it must follow any
// change to those lists. An empty text lets the placeholder through.
void TfmD92::ShowMirrors()
{
    // A list showing no item (a value it does not offer) reads "unknown".
    const std::pair<QLineEdit*, QComboBox*> mirrors[] = {
        {edthardwareType, cbhardwareType}, {edttunerType, cbtunerType}, {edtprg_cnt, cbprg_cnt}};
    for (const auto& [mirror, list] : mirrors) {
        mirror->setPlaceholderText(UnknownText());
        mirror->setText(list->currentText());
    }
}

// Runs when no unit's values are to be shown, and clears what the field tables do not cover:
// gauges, lamp, mirrors and the program grid.
void TfmD92::ShowNoUnit()
{
    for (QProgressBar* gauge : {ggeSignalStrenth, ggeSignalQuality})
        gauge->reset();
    shaTsLock->setBrushColor(BgrColor(LampColours{}.unknown));
    // The lists are emptied before the mirrors and tuner groups are updated, since both take their
    // state from them. With no tuner type known, every group becomes enabled.
    ShowValue(cbhardwareType, std::nullopt);
    ShowValue(cbtunerType, std::nullopt);
    ShowValue(cbprg_cnt, std::nullopt);
    ShowMirrors();
    EnableTunerControls();
    chkenableIPOutputClick();
    // The grid's prepared rows and the plain program numbers, as before any
    // list: none of them shows, since no list told how many programs there are.
    programCount_ = 0;
    // Cleared before the loop, because ShowCardRow draws from this array.
    cards_ = {};
    for (std::size_t p = 0; p < kMaxTranscoderPrograms; ++p) {
        const int row = static_cast<int>(p);
        DrawGrid1->item(row, 0)->setText(QStringLiteral("Prg%1").arg(row + 1));
        DrawGrid1->item(row, 1)->setText(QString());
        DrawGrid1->item(row, 2)->setText(QString());
        DrawGrid1->setRowHidden(row, true);
        ShowCardRow(p);
    }
    // Refills the list only if a unit's program names have replaced the plain numbers. A list of
    // 12 programs fails the count test; one of 256 that starts with "1 News" fails the text test.
    if (cbav_seq->count() != 256 || cbav_seq->itemText(0) != QStringLiteral("1"))
        FillCombo(cbav_seq, D92Numbers(1, 256));
    ShowValue(cbav_seq, std::nullopt);
}

// Enables the controls of the tuner type in use and greys the others. Type 1 leaves the cable
// group enabled and disables groups 0 and 2; an unlisted type such as 3 would be treated as 2.
void TfmD92::EnableTunerControls()
{
    const int tuner = ItemValue(cbtunerType);
    // Any tuner but the satellite and cable ones is the terrestrial one.
    const int shown = tuner == 0 || tuner == 1 ? tuner : 2;
    for (const auto& [kind, controls] : tunerGroups_)
        for (QWidget* control : controls)
            if (control)
                control->setEnabled(tuner < 0 || kind == shown);  // no type known: as built
}

// Besides the click, the code calls this after filling or clearing the page, because QCheckBox
// does not emit clicked when its state is set by the program.
void TfmD92::chkenableIPOutputClick()
{
    // A switch shown unknown is not on: its rows wait for the unit's value.
    const bool on = chkenableIPOutput->checkState() == Qt::Checked;
    for (const char* name : {"lbldest_ip", "lbldest_port"})
        if (auto* caption = findChild<QLabel*>(QString::fromUtf8(name)))
            caption->setEnabled(on);
    // The casts give the list one common element type; the address edit and port edit are of
    // different classes.
    for (QWidget* control : {static_cast<QWidget*>(edtdest_port), static_cast<QWidget*>(edtdest_ip), pnldest_ip})
        control->setEnabled(on);
}

void TfmD92::RefreshStatus()
{
    // A refresh may come before the page is built, when the lamp and gauge pointers are not yet
    // usable.
    if (!ContentBuilt())
        return;
    ReadStatus();
}

// Asks for the parameter block without going through Block(), so the block that a later write
// builds on stays the one from the last full read.
void TfmD92::ReadStatus()
{
    const BlockExchange exchange = D92ParamExchange();
    const int port = ExchangePort(*this, exchange.getPort);
    if (port < 0)
        return;
    // Leaves room for as many bytes as the request has, the block itself and 16 more.
    std::vector<std::uint8_t> reply(exchange.getRequest.size() + kParamSize + 16, 0);
    const int n = UdpRequestBuf(GetIp(), port, exchange.getRequest.data(), static_cast<int>(exchange.getRequest.size()),
                                reply.data(), static_cast<int>(reply.size()), exchange.getTimeoutMs);
    // A lost or short reply changes nothing.
    const std::optional<ReplyBytes> block = PolledBlock(Received(reply.data(), n), exchange);
    if (!block || block->size() < kParamSize)
        return;
    ShowStatus(*block);
    ShowMirrors();
}

// Adds one to a counter byte in the parameter block and sends both blocks back otherwise
// unchanged. Reset and search differ only in the counter they name. The bytes come from the unit
// and not from the controls, so edits on the page that were not yet set are not sent along.
bool TfmD92::WriteBackRaised(std::size_t counter)
{
    // Both blocks fresh from the unit, unshown; nothing goes out unless both came.
    if (!stream_->Reread() || !Block().Reread())
        return false;
    // Works on a copy, so the binding's last read block keeps the counter as the unit reported it.
    std::vector<std::uint8_t> param(Block().LastRead().begin(), Block().LastRead().end());
    const std::vector<std::uint8_t> stream(stream_->LastRead().begin(), stream_->LastRead().end());
    if (param.size() <= counter)
        return false;
    // The cast lets the counter wrap from 255 to 0, so the byte sent differs from the one read in
    // every case.
    param[counter] = static_cast<std::uint8_t>(param[counter] + 1);
    const int port = ExchangePort(*this, BlockExchange::Port::SelectedUnit);
    if (port < 0)
        return false;
    const BlockExchange paramExchange = D92ParamExchange();
    const BlockExchange streamExchange = D92StreamExchange();
    const bool paramSent = SendWithEcho(GetIp(), port, paramExchange.setHeader.data(), 3, param.data(),
                                        static_cast<int>(param.size()));
    // The stream block is sent even if the parameter block failed. Either failure leads to the
    // message below, whereas a failed read or a missing port returned false earlier without it.
    const bool streamSent = SendWithEcho(GetIp(), port, streamExchange.setHeader.data(), 3, stream.data(),
                                         static_cast<int>(stream.size()));
    if (!paramSent || !streamSent) {
        ShowMessage(QString::fromStdString(Msg(MsgId::SettingFailure)), this);
        return false;
    }
    return true;
}

// The bool tells whether both blocks were sent successfully; the button's handler ignores it.
bool TfmD92::btnresetClick() { return WriteBackRaised(kResetCounter); }

// Put together anew for each use, so a search runs with the address and pause settings of that
// moment.
TranscoderSearch TfmD92::Search()
{
    return {.parent = this, .states = shpSearchState, .line = shpLine, .button = btnsearch,
            .ip = GetIp(), .port = GetPort(), .type = kWireType, .pauseMs = searchPauseMs,
            .totalPauseMs = searchTotalPauseMs, .windowMs = searchWindowMs, .pollTimeoutMs = searchPollTimeoutMs};
}

void TfmD92::btnsearchClick()
{
    // A search the unit was not told of would only report an old one's result.
    if (!WriteBackRaised(kSearchCounter))
        return;
    // Without a final status the page keeps its present gauges and count.
    const std::optional<SearchStatusReply> last = RunTranscoderSearch(Search());
    if (!last)
        return;
    ggeSignalStrenth->setValue(std::min<int>(last->strength, 100));
    ggeSignalQuality->setValue(std::min<int>(last->quality, 100));
    // The count goes into a hidden list first, and ShowMirrors then carries it to the visible box.
    // The program names are not fetched here; that happens in ReadUnit.
    ShowValue(cbprg_cnt, last->found);
    ShowMirrors();
}

// Makes every row and cell once, for the longest list possible. Other methods call item() and use
// the result without a null check, so no cell may be left without an item.
void TfmD92::BuildCardTab()
{
    DrawGrid1 = Named(new QTableWidget(static_cast<int>(kMaxTranscoderPrograms), 6), "DrawGrid1");
    DrawGrid1->setHorizontalHeaderLabels({QStringLiteral("Index"), QStringLiteral("Scramble"), QStringLiteral("Prg Name"),
                                          QStringLiteral("UnSelect"), QStringLiteral("CARD A"), QStringLiteral("CARD B")});
    DrawGrid1->verticalHeader()->hide();
    // Cells cannot be typed into; a card is chosen by clicking, which DrawGrid1Click handles.
    DrawGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DrawGrid1->horizontalHeader()->setDefaultSectionSize(48);
    for (std::size_t p = 0; p < kMaxTranscoderPrograms; ++p) {
        const int row = static_cast<int>(p);
        DrawGrid1->setItem(row, 0, new QTableWidgetItem(QStringLiteral("Prg%1").arg(row + 1)));
        for (int c = 1; c < 6; ++c)
            DrawGrid1->setItem(row, c, new QTableWidgetItem);
        ShowCardRow(p);
        // Shown once a program list tells how many there are.
        DrawGrid1->setRowHidden(row, true);
    }
    (new QVBoxLayout(TabCard))->addWidget(DrawGrid1);
    connect(DrawGrid1, &QTableWidget::cellClicked, this, [this](int row, int column) { DrawGrid1Click(row, column); });
}

// Choices 0 to 2 of a program appear in columns 3 to 5. Call it after each change to cards_, as
// the grid does not follow the array by itself.
void TfmD92::ShowCardRow(std::size_t program)
{
    for (int c = 0; c < 3; ++c)
        DrawGrid1->item(static_cast<int>(program), 3 + c)
            ->setText(cards_[program][static_cast<std::size_t>(c)] ? QStringLiteral("(*)") : QStringLiteral("( )"));
}

// Clearing the row first leaves exactly one choice set, and clicking the marked cell again does
// not remove it. A click in column 4 sets choice 1, under the heading CARD A. Only the array and
// the grid change here; the unit learns of it at the next write.
void TfmD92::DrawGrid1Click(int row, int column)
{
    if (row < 0 || row >= static_cast<int>(kMaxTranscoderPrograms) || column < 3 || column > 5)
        return;
    const auto program = static_cast<std::size_t>(row);
    cards_[program] = {};
    cards_[program][static_cast<std::size_t>(column - 3)] = true;
    ShowCardRow(program);
}

// The number returned is also the two-bit code used in the block. An empty result means that no
// column is chosen, as for a program whose code was 3.
std::optional<int> TfmD92::CardOf(std::size_t program) const
{
    if (program >= kMaxTranscoderPrograms)
        return std::nullopt;
    for (int c = 0; c < 3; ++c)
        if (cards_[program][static_cast<std::size_t>(c)])
            return c;
    return std::nullopt;
}

// Expects the parameter block that was just read, since the card codes and the selected program
// are taken from it. It replaces the names, the visible rows and the card choices together, so
// they always describe the same list.
void TfmD92::ReadProgramList(std::span<const std::uint8_t> block)
{
    const std::optional<std::vector<TranscoderProgramEntry>> read =
        ReadTranscoderPrograms(GetIp(), GetPort(), kWireType, Block().Exchange().getTimeoutMs);
    listRead_ = read.has_value();
    // Nothing came: the list, the grid and the selections stay as they are,
    // and Set sends the cards as the unit gave them.
    if (!listRead_)
        return;
    const std::vector<TranscoderProgramEntry>& entries = *read;
    programCount_ = static_cast<int>(entries.size());
    cbav_seq->clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QString name = QString::fromLatin1(entries[i].name.c_str());
        const QString text = name.trimmed().isEmpty() ? QString::number(i) : QStringLiteral("%1 %2").arg(i + 1).arg(name);
        // The value is the position counted from 1, as in the plain number list, so the number at
        // bytes 14 and 15 selects the same program under either list.
        AddItemValue(cbav_seq, text, static_cast<int>(i + 1));
        const int row = static_cast<int>(i);
        DrawGrid1->item(row, 0)->setText(QString::number(i + 1));
        DrawGrid1->item(row, 1)->setText(entries[i].scrambled ? QStringLiteral("Yes") : QStringLiteral("No"));
        DrawGrid1->item(row, 2)->setText(name);
    }
    // The rows stay prepared for the longest list; only this list's show.
    for (int row = 0; row < static_cast<int>(kMaxTranscoderPrograms); ++row)
        DrawGrid1->setRowHidden(row, row >= programCount_);
    DrawGrid1->setColumnWidth(2, 200);
    cards_ = {};
    // The block has 32 card bytes with four programs in each, which makes 128 codes; programs
    // beyond that have none.
    const std::size_t carded = std::min<std::size_t>(entries.size(), 128);
    for (std::size_t p = 0; p < carded && block.size() >= 88; ++p) {
        // Each program takes two bits, the first program of a byte in the highest pair. Program
        // index 5 lies in byte 57 and is shifted right by 4, which yields bits 5 and 4. Code 3 has
        // no column and leaves the row without a choice.
        const int code = (block[56 + p / 4] >> (6 - 2 * (p % 4))) & 3;
        if (code < 3)
            cards_[p][static_cast<std::size_t>(code)] = true;
    }
    for (std::size_t p = 0; p < entries.size(); ++p)
        ShowCardRow(p);
    // A program the new list lacks shows unknown and goes back as the unit gave it.
    if (block.size() >= 16)
        ShowValue(cbav_seq, block[14] | (block[15] << 8));
}

// The reverse of the decoding in ReadProgramList, run when the parameter block is built for a
// write.
void TfmD92::BuildCards(std::span<std::uint8_t> bytes) const
{
    // Without this unit's list the selections shown are not its own.
    if (!listRead_)
        return;
    // A program without a choice (a code no column offers) keeps the code
    // the unit gave, as does every code past the list.
    const std::size_t carded = std::min<std::size_t>(static_cast<std::size_t>(programCount_), bytes.size() * 4);
    // With a list of 10 programs, only codes 0 to 9 can change. The last two sit in the upper half
    // of the third byte, and its lower half stays as it was.
    for (std::size_t p = 0; p < carded; ++p)
        if (const std::optional<int> card = CardOf(p))
            PutCardCode(bytes, p, *card);
}

// Hands the page out as its base type, so a caller can create it without knowing the class.
TfmDev* CreateD92Frame(QWidget* owner) { return new TfmD92(owner); }

}  // namespace vek
