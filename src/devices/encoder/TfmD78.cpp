/*
 * Runs the page of a decoder with tuners, card slots, a program list and ISDB output pages. A read
 * fetches the 0x11 parameter block, fills the lists whose items depend on it, and then shows the
 * kept bytes. A write converts the controls into the kept blocks, sends them in a fixed order and
 * reads the unit again. Reset and search use the same write with one counter raised in the sent
 * copy. A search then polls the unit on a single-shot timer until a final state, a lost reply or
 * the end of its time window, and ends with a fresh read.
 */
#include "devices/encoder/TfmD78.h"

#include "devices/encoder/TfmD78Nit.h"
#include "devices/mux/TfmD78IsdbMul.h"
#include "devices/mux/TfmD89PidPass.h"

#include "core/DeviceLink.h"
#include "core/MessageCatalog.h"
#include "devices/encoder/D78BissPage.h"
#include "devices/encoder/D78IsdbPages.h"
#include "devices/encoder/D78PidPassPage.h"
#include "devices/encoder/ProgramCardGrid.h"
#include "frames/SideValues.h"
#include "frames/StatusLamps.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/ReplyWait.h"
#include "widgets/EditHelpers.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TIPEdit.h"
#include "widgets/TYesNoShape.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace vek {

namespace {

// Every block is read on the frame's port; the set port and wait differ.
BlockExchange D78Exchange(std::uint8_t get, std::uint8_t set, std::size_t size, BlockExchange::Port setPort,
                          int setTimeoutMs)
{
    // Reading and writing differ in the third byte alone: the parameter block is read with 0x47,
    // 0x78, 0x11 and set with 0x47, 0x78, 0x12.
    return {.getRequest = {0x47, 0x78, get},
            .setHeader = {0x47, 0x78, set},
            .blockSize = size,
            .getPort = BlockExchange::Port::Frame,
            .setPort = setPort,
            .getTimeoutMs = 1000,
            .setTimeoutMs = setTimeoutMs};
}

BlockExchange D78ParamExchange()
{
    // A free function, because its result goes to the base class constructor, before the members
    // of TfmD78 exist. Setting waits up to 3 seconds, against the 1 second of a read.
    return D78Exchange(0x11, 0x12, TfmD78::kParamSize, BlockExchange::Port::SelectedUnit, 3000);
}

std::vector<ValueText> D78Numbers(int first, int last)
{
    // Both ends are included: 1 to 256 gives 256 items, each with its number as value and as text.
    // A first above last gives an empty list.
    std::vector<ValueText> items;
    for (int i = first; i <= last; ++i)
        items.emplace_back(i, QString::number(i));
    return items;
}

// The two bits of a card's state in byte 33.
QString D78CardStateText(unsigned state)
{
    static const char* const texts[] = {"Empty", "Init ...", "Unknown", "Init Ok"};
    // The mask keeps the index within the four texts, so a caller may pass the whole byte, shifted
    // or not, without clearing the other bits.
    return QString::fromUtf8(texts[state & 3]);
}

}  // namespace

TfmD78::TfmD78(QWidget* owner) : TfmBlockFrame(owner, kTreeKind, kWireType, D78ParamExchange())
{
    setObjectName(QStringLiteral("fmD78"));
    // The bindings are made before BuildContent because BuildControls sets fields on output_. They
    // start without a kept block, and WriteRoad leaves such a block unsent.
    isdbOut_ = std::make_unique<BlockBinding>(
        *this, D78Exchange(0x4C, 0x4D, kIsdbOutSize, BlockExchange::Port::SelectedUnit, 3000));
    output_ = std::make_unique<BlockBinding>(*this, D78Exchange(0x1A, 0x1B, kOutputSize, BlockExchange::Port::Frame, 1000));
    items_ = std::make_unique<D78Items>(*this);
    // The steady clock counts on evenly when the system time is changed, so such a change neither
    // cuts the search window short nor stretches it.
    searchClock = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    BuildContent([this] { BuildControls(); });
}

TfmD78::~TfmD78() = default;

void TfmD78::BuildControls()
{
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    tabParams = Named(new QWidget, "tabParams");
    TabCard = Named(new QWidget, "TabCard");
    tabPrgSel = Named(new QWidget, "tabPrgSel");
    btnSave = Named(new QPushButton, "btnSave");
    btnsearch = Named(new QPushButton, "btnsearch");
    btnreset = Named(new QPushButton, "btnreset");
    BuildParamsTab();
    BuildCardTab();
    BuildPrgSelTab();

    // The fields are bound to the controls made by the tab builders above, so this has to come
    // after them.
    Block().SetFields(ParamFields());
    output_->SetFields(OutputFields());

    PageControl1->addTab(tabParams, QString());
    PageControl1->addTab(TabCard, QString());
    PageControl1->addTab(tabPrgSel, QString());
    BuildIsdbTabs();
    // ShowNoUnit clears controls on several tabs, so it is registered once the tabs have been
    // built.
    unitView_ = Views().Add([this] { ShowNoUnit(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);
    QBoxLayout* bottom = ButtonRow({btnGet, btnSet, btnsearch, btnreset, btnSave});
    bottom->setObjectName(QStringLiteral("Panel1"));
    // The shapes are named from shpSearchState1 upward and stay hidden until a search state lights
    // them.
    for (std::size_t i = 0; i < shpSearchState.size(); ++i) {
        shpSearchState[i] = Named(new TYesNoShape, ("shpSearchState" + std::to_string(i + 1)).c_str());
        bottom->addWidget(shpSearchState[i]);
        shpSearchState[i]->hide();
    }
    shpLine = Named(new TYesNoShape, "shpLine");
    bottom->addWidget(shpLine);
    shpLine->hide();
    layout->addLayout(bottom);

    searchTimer_ = new QTimer(this);
    // One start gives one poll. SearchShowState starts the timer again while the search goes on,
    // so a slow reply cannot pile up further polls.
    searchTimer_->setSingleShot(true);
    // A poll never starts inside another request's wait nor under a modal
    // dialog: it runs once both are over, and the search goes on from there.
    searchTimer_->setProperty(kPollTimerProperty, true);
    ConnectGuarded(searchTimer_, &QTimer::timeout, this, [this] {
        // The poll may be put off until after the frame has been deleted. QPointer turns null in
        // that case, and the poll is then dropped.
        RunWhenNothingHolds(Guarded([frame = QPointer<TfmD78>(this)] {
            const PollTickScope poll;
            if (frame)
                frame->SearchPoll();
        }));
    });

    ConnectGuarded(btnSave, &QPushButton::clicked, this, [this] { RemoteSave(); });
    ConnectGuarded(btnreset, &QPushButton::clicked, this, &TfmD78::btnresetClick);
    ConnectGuarded(btnsearch, &QPushButton::clicked, this, &TfmD78::btnsearchClick);
    ConnectGuarded(chkenableIPOutput, &QCheckBox::clicked, this, &TfmD78::chkenableIPOutputClick);
    // The limits are applied when the edit is left and not at each key, so a number still being
    // typed, such as the 4 of 45000, is left alone.
    ConnectExit(edtsrc_port, [this] { ClampEditFloat(edtsrc_port, 0, 65535, 1); });
    ConnectExit(edtdest_port, [this] { ClampEditFloat(edtdest_port, 0, 65535, 1); });
    ConnectExit(edtdvbsSymbolRate, [this] { ClampEditFloat(edtdvbsSymbolRate, 1000, 45000, 1); });
    ConnectExit(edtdvbcFreq, [this] { ClampEditFloat(edtdvbcFreq, 48000, 860000, 1); });
    ConnectExit(edtdvbcSymbolRate, [this] { ClampEditFloat(edtdvbcSymbolRate, 1000, 7000, 1); });
}

// Makes the controls first and places them afterwards from a table, so the order of rows on the
// page is the order of that table and not of creation.
void TfmD78::BuildParamsTab()
{
    // The tuners and the cards beside the decoder's settings.
    auto* outer = new QHBoxLayout(tabParams);
    auto* side = new QVBoxLayout;
    outer->addLayout(side);
    BuildTunerGroups(side);
    GroupBox1 = Named(new QGroupBox, "GroupBox1");
    outer->addWidget(GroupBox1, 1);

    pnlsrc_ip = Named(new QWidget, "pnlsrc_ip");
    pnldest_ip = Named(new QWidget, "pnldest_ip");
    pnlservice_ip = Named(new QWidget, "pnlservice_ip");
    edtsrc_ip = TIPEdit::CreateIn(pnlsrc_ip);
    edtdest_ip = TIPEdit::CreateIn(pnldest_ip);
    edtservice_ip = TIPEdit::CreateIn(pnlservice_ip);
    edtsrc_port = Named(new QLineEdit, "edtsrc_port");
    edtdest_port = Named(new QLineEdit, "edtdest_port");
    cbaudioSelect = Named(new QComboBox, "cbaudioSelect");
    cbAudioESMode = Named(new QComboBox, "cbAudioESMode");
    cbav_seq = Named(new QComboBox, "cbav_seq");
    cbresolution = Named(new QComboBox, "cbresolution");
    cbtv_standard = Named(new QComboBox, "cbtv_standard");
    cbsrc_interface = Named(new QComboBox, "cbsrc_interface");
    chksubtitleEnable = Named(new QCheckBox, "chksubtitleEnable");
    chkenableIPOutput = Named(new QCheckBox, "chkenableIPOutput");
    auto* pnlvolume = Named(new QWidget, "pnlvolume");
    // The range of 0 to 25 is a start value: ReadUnit raises the top to 64 for SD hardware and
    // puts it back to 25 for HD.
    scbvolume = Named(new TExtrScrollBar(pnlvolume), "scbvolume");
    scbvolume->SetMin(0);
    scbvolume->SetMax(25);
    edthardwareType = Named(new QLineEdit, "edthardwareType");
    edttunerType = Named(new QLineEdit, "edttunerType");
    edtprg_cnt = Named(new QLineEdit, "edtprg_cnt");
    // These edits are display only. ShowMirrors fills them from the hidden lists of the same
    // names, and those lists are what the block's fields use.
    for (QLineEdit* mirror : {edthardwareType, edttunerType, edtprg_cnt})
        mirror->setReadOnly(true);
    cbhardwareType = Named(new QComboBox, "cbhardwareType");
    cbtunerType = Named(new QComboBox, "cbtunerType");
    cbprg_cnt = Named(new QComboBox, "cbprg_cnt");
    ggeSignalStrenth = Named(new QProgressBar, "ggeSignalStrenth");
    ggeSignalQuality = Named(new QProgressBar, "ggeSignalQuality");
    for (QProgressBar* gauge : {ggeSignalStrenth, ggeSignalQuality})
        gauge->setRange(0, 100);
    gbA_card_Info = Named(new QGroupBox, "gbA_card_Info");
    gbB_card_Info = Named(new QGroupBox, "gbB_card_Info");
    lblA_card_status = Named(new QLabel(gbA_card_Info), "lblA_card_status");
    lblB_card_status = Named(new QLabel(gbB_card_Info), "lblB_card_status");
    (new QVBoxLayout(gbA_card_Info))->addWidget(lblA_card_status);
    (new QVBoxLayout(gbB_card_Info))->addWidget(lblB_card_status);
    lblTV_Standard = Named(new QLabel, "lblTV_Standard");

    auto* grid = new QGridLayout(GroupBox1);
    // A null name means that the table makes no label. The two check boxes carry their own text,
    // and the TV standard uses lblTV_Standard, kept as a member because it is shown and hidden
    // with its list.
    const std::pair<const char*, QWidget*> rows[] = {
        {"lblaudioSelect", cbaudioSelect},
        {"lblAudioESMode", cbAudioESMode},
        {"lblav_seq", cbav_seq},
        {"lblresolution", cbresolution},
        {nullptr, cbtv_standard},
        {"lblsrc_interface", cbsrc_interface},
        {nullptr, chksubtitleEnable},
        {nullptr, chkenableIPOutput},
        {"lblvolume", pnlvolume},
        {"lblsrc_ip", pnlsrc_ip},
        {"lblsrc_port", edtsrc_port},
        {"lbldest_ip", pnldest_ip},
        {"lbldest_port", edtdest_port},
        {"lblservice_ip", pnlservice_ip},
        {"lblhardwareType", edthardwareType},
        {"lbltunerType", edttunerType},
        {"lblprg_cnt", edtprg_cnt},
        {"lblSignalStrenth", ggeSignalStrenth},
        {"lblSignalQuality", ggeSignalQuality},
    };
    int row = 0;
    for (const auto& [name, control] : rows) {
        if (name)
            grid->addWidget(Named(new QLabel, name), row, 0);
        else if (control == cbtv_standard)
            grid->addWidget(lblTV_Standard, row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    }
    // In the form but never shown; they still carry their bytes.
    for (QWidget* hidden : {static_cast<QWidget*>(cbhardwareType), static_cast<QWidget*>(cbtunerType),
                            static_cast<QWidget*>(cbprg_cnt)}) {
        // Placing the lists in the grid gives them the group box as parent, so they are destroyed
        // with the page although they are never seen.
        grid->addWidget(hidden, row++, 1);
        hidden->hide();
    }
    side->addWidget(gbA_card_Info);
    side->addWidget(gbB_card_Info);
    side->addStretch(1);
    // Label and list stay hidden until FillResolutionList meets HD hardware.
    lblTV_Standard->hide();
    cbtv_standard->hide();
    // The table fills rows 0 to 18 and the hidden lists rows 19 to 21, so row 22 is empty and
    // takes the spare height, which keeps the rows above together.
    grid->setRowStretch(row, 1);
}

// Builds the three tuner groups from one table. EnableTunerGroups later leaves just the group of
// the unit's tuner enabled.
void TfmD78::BuildTunerGroups(QBoxLayout* into)
{
    gbDVBS = Named(new QGroupBox, "gbDVBS");
    gbDVBC = Named(new QGroupBox, "gbDVBC");
    gbDVBT = Named(new QGroupBox, "gbDVBT");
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

    struct Row {
        const char* label;
        QWidget* control;
    };
    const std::pair<QGroupBox*, std::vector<Row>> groups[] = {
        {gbDVBS,
         {{"lbldvbsSatFreq", edtdvbsSatFreq},
          {"lbldvbsLNBFreq", edtdvbsLNBFreq},
          {"lbldvbsSymbolRate", edtdvbsSymbolRate},
          {"lbldvbsVolLNB", cbdvbsVolLNB},
          {"lbldvbs22KHz", cbdvbs22KHz}}},
        {gbDVBC,
         {{"lbldvbcFreq", edtdvbcFreq},
          {"lbldvbcSymbolRate", edtdvbcSymbolRate},
          {"lbldvbcConstellation", cbdvbcConstellation}}},
        {gbDVBT,
         {{"lbldvbtFreq", edtdvbtFreq}, {"lbldvbtBandwidth", cbdvbtBandwidth}, {"lbldvbtTransMode", cbdvbtTransMode}}},
    };
    for (const auto& [group, rows] : groups) {
        auto* grid = new QGridLayout(group);
        int r = 0;
        for (const Row& each : rows) {
            grid->addWidget(Named(new QLabel, each.label), r, 0);
            grid->addWidget(each.control, r, 1);
            ++r;
        }
        into->addWidget(group);
    }
    // The transmission mode is hidden together with its caption, yet its list stays bound to byte
    // 47 and still takes part in reading and writing.
    cbdvbtTransMode->hide();
    if (auto* caption = gbDVBT->findChild<QLabel*>(QStringLiteral("lbldvbtTransMode")))
        caption->hide();
}

void TfmD78::BuildCardTab()
{
    DrawGrid1 = new ProgramCardGrid(TabCard);
    (new QVBoxLayout(TabCard))->addWidget(DrawGrid1);
}

std::vector<BoundField> TfmD78::ParamFields()
{
    // The first number of each entry is its byte offset, and the entries cover bytes 0 to 95
    // without a gap. Fields that share a byte need masks that do not overlap: in byte 34 the
    // resolution has the low four bits and the TV standard the high four, so 0x19 means resolution
    // 9 and standard 1. NoneWrites gives the value sent when the list shows no item.
    return {
        Ipv4(0, edtsrc_ip).Big(),
        Ipv4(4, edtdest_ip).Big(),
        Integer(8, 2, edtsrc_port),
        Integer(10, 2, edtdest_port),
        ListValue(12, cbprg_cnt, 2).NoneWrites(0xFFFF),
        Coded(14, 2, [this](std::span<const std::uint8_t> b) { ShowProgramSelect(b); },
              [this](std::span<std::uint8_t> b) { BuildProgramSelect(b); }),
        Integer(16, 4, edtdvbsSatFreq),
        Integer(20, 4, edtdvbsLNBFreq),
        Integer(24, 4, edtdvbsSymbolRate),
        Integer(28, 4, edtdvbcFreq),
        ListValue(32, cbdvbcConstellation).NoneWrites(0xFF),
        // Bits 0-3 are the cards' states: the unit's, sent back as read.
        ListValue(33, cbAudioESMode).Mask(0xF0).NoneWrites(0xF),
        ListValue(34, cbresolution).Mask(0x0F).NoneWrites(0xF),
        ListValue(34, cbtv_standard).Mask(0xF0).NoneWrites(0xF),
        ExactFlag(35, chkenableIPOutput),
        Integer(36, 4, edtdvbcSymbolRate),
        Scaled(40, 4, edtdvbtFreq, 3),
        ListValue(44, cbdvbsVolLNB).NoneWrites(0xFF),
        ListValue(45, cbdvbs22KHz).NoneWrites(0xFF),
        ListValue(46, cbdvbtBandwidth).NoneWrites(0xFF),
        ListValue(47, cbdvbtTransMode).NoneWrites(0xFF),
        ListValue(48, cbtunerType).NoneWrites(0xFF),
        ListValue(49, cbsrc_interface).NoneWrites(0xFF),
        ListValue(50, cbhardwareType).NoneWrites(0xFF),
        // The reset and search counters go back as read; a press raises only the copy it sends.
        Keep(51, 2),
        ExactFlag(53, chksubtitleEnable),
        Bar(54, 1, scbvolume),
        // Bits 4-7 count the tracks: the unit's.
        ListValue(55, cbaudioSelect).Mask(0x0F).NoneFills(0xFF),
        // Without this unit's program list the grid is not its cards: they go back as read.
        Coded(56, 32, [this](std::span<const std::uint8_t> b) { DrawGrid1->ShowCodes(b); },
              [this](std::span<std::uint8_t> b) {
                  if (listRead_)
                      DrawGrid1->BuildCodes(b);
              }),
        Keep(88, 4),
        // The gauges' bytes: the unit measures them, the page sends none.
        Constant(92, 2, 0),
        Keep(94, 2),
    };
}

void TfmD78::LoadCaptions()
{
    // When the content is not built yet, the call is handed to AfterContent to be made later, and
    // nothing below may touch the missing controls.
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    LoadButtonCaptions();
    PageControl1->setCurrentIndex(0);
    btnSave->setText(QStringLiteral("Save"));
    btnreset->setText(QStringLiteral("Reset"));
    btnsearch->setText(QStringLiteral("Search"));
    // The two program buttons copy the texts of btnGet and btnSet, so LoadButtonCaptions must have
    // run.
    btnGetPrgSel->setText(btnGet->text());
    btnSetPrgSel->setText(btnSet->text());
    btnParse->setText(QStringLiteral("Parse"));
    PageControl1->setTabText(PageControl1->indexOf(tabParams), QStringLiteral("Params"));
    PageControl1->setTabText(PageControl1->indexOf(TabCard), QStringLiteral("Card"));
    PageControl1->setTabText(PageControl1->indexOf(tabPrgSel), QStringLiteral("Prgram Select"));
    LoadIsdbCaptions();
    const std::pair<const char*, const char*> captions[] = {
        {"lblvolume", "Volume"},
        {"lblsrc_ip", "Input IP"},
        {"lbldest_ip", "Output IP"},
        {"lblservice_ip", "Service IP"},
        {"lblsrc_port", "Port"},
        {"lbldest_port", "Port"},
        {"lblresolution", "Resolution"},
        {"lblav_seq", "Program Select"},
        {"lblSignalQuality", "Signal Quality"},
        {"lblSignalStrenth", "Signal Strength"},
        {"lblprg_cnt", "Program Count"},
        {"lbldvbsSatFreq", "Downlink Frequency"},
        {"lbldvbsLNBFreq", "LNB Frequency"},
        {"lbldvbsSymbolRate", "Symbol Rate"},
        {"lbldvbcSymbolRate", "Symbol Rate"},
        {"lbldvbcFreq", "Frequency"},
        {"lbldvbtFreq", "Frequency"},
        {"lbldvbcConstellation", "Constellation"},
        {"lbldvbsVolLNB", "Polarization"},
        {"lbldvbs22KHz", "22KHz"},
        {"lbldvbtBandwidth", "Bandwidth"},
        {"lbldvbtTransMode", "TransmissionMode"},
        {"lbltunerType", "Tuner"},
        {"lblsrc_interface", "Input Interface"},
        {"lblhardwareType", "Hardware Type"},
        {"lblaudioSelect", "Audio Select"},
        {"lblAudioESMode", "ES Mode"},
        {"lblTV_Standard", "TV Standard"},
        {"lblPrgSel", "Prgram Select"},
        {"lblOutputBitrate", "Bitrate"},
    };
    // Labels are found by object name, since most of them have no member of their own. A name
    // without a label is passed over, so a new caption needs exactly the name its label was given.
    for (const auto& [name, text] : captions)
        if (auto* caption = findChild<QLabel*>(QString::fromUtf8(name)))
            caption->setText(QString::fromUtf8(text));
    gbDVBS->setTitle(QStringLiteral("DVB-S/S2"));
    gbDVBC->setTitle(QStringLiteral("DVB-C"));
    gbDVBT->setTitle(QStringLiteral("DVB-T(ISDB-T)"));
    gbA_card_Info->setTitle(QStringLiteral("A Card Info"));
    gbB_card_Info->setTitle(QStringLiteral("B Card Info"));
    chksubtitleEnable->setText(QStringLiteral("Subtitle Enable"));
    chkenableIPOutput->setText(QStringLiteral("IP Output"));
    rbPassthrough->setText(QStringLiteral("Passthrough"));
    rbMultiplexing->setText(QStringLiteral("Multiplexing"));
    // The lists come before the two handlers below. Those are called by hand because setting texts
    // raises no click, and the enabled rows should match the switches from the start.
    FillLists();
    chkenableIPOutputClick();
    rbMultiplexingClick();
}

// Fills the lists whose items do not depend on the unit. The resolutions are left to
// FillResolutionList, and a read replaces the audio tracks with those the unit has.
void TfmD78::FillLists()
{
    FillCombo(cbprg_cnt, D78Numbers(0, 256));
    FillCombo(cbav_seq, D78Numbers(1, 256));
    FillCombo(cbaudioSelect, D78Numbers(0, 31));
    FillCombo(cbdvbcConstellation, {{0, "16 QAM"}, {1, "32 QAM"}, {2, "64 QAM"}, {3, "128 QAM"}, {4, "256 QAM"}});
    FillCombo(cbdvbsVolLNB, {{0, "Horizontal(18V)"}, {1, "Vertical(13V)"}, {2, "Off"}});
    FillCombo(cbdvbs22KHz, {{0, "OFF"}, {1, "ON"}});
    FillCombo(cbdvbtBandwidth, {{0, "6M"}, {1, "7M"}, {2, "8M"}});
    FillCombo(cbdvbtTransMode, {{0, "2K"}, {1, "8K"}});
    FillCombo(cbtunerType, {{0, "DVB-S/S2"}, {1, "DVB-C"}, {2, "DVB-T(ISDB-T)"}});
    // The numbers are the values kept in the block and not positions in the list: the second item
    // here stands for 2, and a 1 matches no item.
    FillCombo(cbsrc_interface, {{0, "IP"}, {2, "Tuner(ASI)"}});
    FillCombo(cbhardwareType, {{kHardwareSd, "SD"}, {kHardwareHd, "HD"}});
    FillCombo(cbAudioESMode, {{0, "Stereo"}, {1, "left Channel"}, {2, "right Channel"}});
    FillCombo(cbtv_standard, {{0, "NONE"}, {1, "NTSCM"}, {2, "NTSCM_J"}, {3, "NTSCM_443"}, {4, "PALBDGHI"},
                              {5, "PALM"}, {6, "PALN"}, {7, "PALN_C"}, {8, "SECAM"}, {9, "SECAM_AUX"}});
}

void TfmD78::FillResolutionList(int hardware)
{
    // The same code has another meaning on each hardware: 5 is PAL-BDGHI on SD and 480i on HD. The
    // list must therefore be filled before the block's resolution is shown.
    if (hardware == kHardwareSd) {
        FillCombo(cbresolution, {{5, "PAL-BDGHI"}, {6, "NTSC"}, {7, "PAL-N"}, {8, "PAL-NAR"}, {9, "PAL-M"},
                                 {10, "NTSC-M"}, {11, "SECAM"}, {12, "AUTO"}});
    } else if (hardware == kHardwareHd) {
        FillCombo(cbresolution, {{0, "1080I@50"}, {1, "1080I@60"}, {2, "720P"}, {3, "576P"}, {4, "576I"},
                                 {5, "480i"}, {6, "480p"}, {7, "1080I@59.94"}, {8, "720P@59.94"}, {9, "Auto"}});
    } else {
        // An unknown hardware code changes neither the list nor the visibility of the TV standard.
        return;
    }
    // The TV standard is the HD hardware's own.
    lblTV_Standard->setVisible(hardware == kHardwareHd);
    cbtv_standard->setVisible(hardware == kHardwareHd);
}

// Forgets everything read from the last address. Without a kept parameter block WriteRoad refuses
// to write, so values of one unit are not sent to the next before a read.
void TfmD78::OnAddressChanged(bool changed)
{
    TfmBlockFrame::OnAddressChanged(changed);
    isdbOut_->DropLastRead();
    output_->DropLastRead();
    items_->DropLastRead();
    if (tabBiss)
        tabBiss->Block().DropLastRead();
    if (tbsPidTransparentTransport)
        tbsPidTransparentTransport->Forget();
    if (isdbPidPass_)
        isdbPidPass_->DropLastRead();
    if (fmD78Nit1)
        fmD78Nit1->DropLastRead();
    // The programs shown are another unit's: none of them may be placed on this one.
    if (changed && fmD78IsdbMul1)
        fmD78IsdbMul1->ForgetUnit();
    // Another unit's lists say nothing of this one's cards and programs.
    listRead_ = false;
    selectFlags_.reset();
    // The search is ended here by hand and not through SearchEnd, which would show the last unit's
    // result and press Get. With the flag cleared, a poll or a pending total message that still
    // arrives does nothing.
    if (searchRunning_) {
        searchTimer_->stop();
        searchLast_.reset();
        searchRunning_ = false;
        for (TYesNoShape* shape : shpSearchState)
            shape->hide();
        shpLine->hide();
        SetSearchButtonsEnabled(true);
    }
}

// Reads the whole page. The result depends on the parameter block alone: once that has come, a
// missing answer to one of the other requests still gives true.
bool TfmD78::ReadUnit()
{
    btnGetPrgSelClick();
    // The interleave texts follow the mode shown.
    if (isdbOut_->Get())
        tabParamOut1->ApplyTransMode();
    // Reread only fetches. The bytes are shown further down by ShowLastRead, because a list must
    // hold its items before a value can be chosen in it.
    if (!Block().Reread())
        return false;
    const std::span<const std::uint8_t> block = Block().LastRead();
    // The lists the block selects in come first: resolutions, tracks, programs.
    FillResolutionList(block[50]);
    // Other hardware codes keep the volume range as it is. The range is set before the volume
    // itself, so that a value such as 60 on SD hardware fits when it is shown.
    if (block[50] == kHardwareSd)
        scbvolume->SetMax(64);
    else if (block[50] == kHardwareHd)
        scbvolume->SetMax(25);
    ShowAudioTracks(block[55]);
    // The status is asked before the program list and shown after the block,
    // so the hidden lists end as the status gives them.
    const Status status = FetchStatus();
    ReadProgramList();
    Block().ShowLastRead();
    // The enabled state of the output rows, the tuner groups and the mirrors all follow values
    // shown just before, so these calls have to stay behind ShowLastRead.
    chkenableIPOutputClick();
    ShowStatus(status);
    EnableTunerGroups();
    ShowMirrors();
    // The ISDB items come last.
    items_->Read();
    Side().Read();
    return true;
}

// An empty function means no change to the copy, so WriteRoad sends the block exactly as built.
BlockBinding::SetResult TfmD78::WriteUnit() { return WriteRoad({}); }

// The one way all writes take. The change function, if given, works on the copy of the parameter
// block that is sent, and the kept block stays as built.
BlockBinding::SetResult TfmD78::WriteRoad(const std::function<void(std::span<std::uint8_t>)>& change)
{
    if (!Block().HasLastRead())
        return BlockBinding::SetResult::NotRead;
    // Every control converts before the first datagram leaves.
    Block().Build(Block().LastRead());
    // The two side blocks are built only over bytes read from the unit, since bytes that no
    // control covers must go back as they came.
    for (BlockBinding* side : {isdbOut_.get(), output_.get()})
        if (side->HasLastRead())
            side->Build(side->LastRead());
    items_->Build();
    CheckProgramMarks();
    const std::vector<SideValueRows::Write> items = Side().Prepare();
    // The ISDB items go before both blocks, unless a row says after.
    BlockBinding::SetResult result = items_->Send();
    // Sending goes on after a failure. This step can turn Sent into NoReply, but it does not cover
    // up a failure already noted.
    if (!Side().Send(items, false) && result == BlockBinding::SetResult::Sent)
        result = BlockBinding::SetResult::NoReply;
    // A block never read here stays unsent: it would carry zeros.
    if (isdbOut_->HasLastRead() && isdbOut_->Set() == BlockBinding::SetResult::NoReply)
        result = BlockBinding::SetResult::NoReply;
    const BlockBinding::SetResult params = change ? Block().SetCopy(change) : Block().Set();
    // The parameter block counts most: any outcome other than Sent replaces the result so far,
    // while a success leaves an earlier failure standing.
    if (params != BlockBinding::SetResult::Sent)
        result = params;
    if (!Side().Send(items, true) && result == BlockBinding::SetResult::Sent)
        result = BlockBinding::SetResult::NoReply;
    // Only a missing reply counts against the result here. Other outcomes, such as a program
    // selection that was never read, leave it as it is.
    if (WriteProgramSelect() == BlockBinding::SetResult::NoReply && result == BlockBinding::SetResult::Sent)
        result = BlockBinding::SetResult::NoReply;
    // The unit is read again after a failure too, so the page shows what the unit really holds and
    // not what was meant for it.
    ReadUnit();
    return result;
}

// Sends the whole page with one counter byte raised by one: a counter read as 7 goes out as 8, and
// 255 wraps to 0. The kept block holds 7 until the read at the end of WriteRoad brings the unit's
// own count.
BlockBinding::SetResult TfmD78::WriteRaised(std::size_t counter)
{
    const BlockBinding::SetResult result =
        WriteRoad([counter](std::span<std::uint8_t> copy) { ++copy[counter]; });
    // A message appears for a missing reply alone. The result goes back to the caller in any case,
    // and btnsearchClick needs it to decide whether to start polling.
    if (result == BlockBinding::SetResult::NoReply)
        ShowMessage(QString::fromStdString(Msg(MsgId::SettingFailure)), this);
    return result;
}

// WriteRaised tells a unit that did not take the reset.
void TfmD78::btnresetClick() { static_cast<void>(WriteRaised(kResetCounter)); }

void TfmD78::chkenableIPOutputClick()
{
    // A switch shown unknown is not on: its rows wait for the unit's value.
    const bool on = chkenableIPOutput->checkState() == Qt::Checked;
    for (const char* name : {"lbldest_ip", "lbldest_port"})
        if (auto* caption = findChild<QLabel*>(QString::fromUtf8(name)))
            caption->setEnabled(on);
    for (QWidget* control : {static_cast<QWidget*>(edtdest_port), static_cast<QWidget*>(edtdest_ip), pnldest_ip})
        control->setEnabled(on);
}

void TfmD78::EnableTunerGroups()
{
    // The tuner is taken from the hidden list, so ReadUnit calls this after the block and the
    // status have set it.
    const int tuner = ItemValue(cbtunerType);
    gbDVBS->setEnabled(tuner == 0);
    gbDVBC->setEnabled(tuner == 1);
    // Any other tuner, or none, is the terrestrial one.
    gbDVBT->setEnabled(tuner != 0 && tuner != 1);
}

void TfmD78::ShowMirrors()
{
    // A list showing no item (a value it does not offer) reads "unknown".
    const std::pair<QLineEdit*, QComboBox*> mirrors[] = {
        {edthardwareType, cbhardwareType}, {edttunerType, cbtunerType}, {edtprg_cnt, cbprg_cnt}};
    for (const auto& [mirror, list] : mirrors) {
        // An empty text lets the placeholder show through, so a list without a chosen item reads
        // as unknown without further code.
        mirror->setPlaceholderText(UnknownText());
        mirror->setText(list->currentText());
    }
}

void TfmD78::ShowNoUnit()
{
    // The lists as before any read: the last unit's program and track names go.
    FillCombo(cbav_seq, D78Numbers(1, 256));
    // The plain numbers are back, but none of them may look like a choice of the unit, so the
    // selection is cleared after each refill.
    ShowValue(cbav_seq, std::nullopt);
    FillCombo(cbaudioSelect, D78Numbers(0, 31));
    ShowValue(cbaudioSelect, std::nullopt);
    // The resolutions and interleave lengths wait for this unit's hardware and mode.
    cbresolution->clear();
    tabParamOut1->ShowNoMode();
    DrawGrid1->ShowPrograms({});
    chkbPrgSel->clear();
    // The status: the hidden lists are blank with the block, the mirrors follow.
    for (QProgressBar* gauge : {ggeSignalStrenth, ggeSignalQuality})
        gauge->reset();
    ShowMirrors();
    lblA_card_status->clear();
    lblB_card_status->clear();
    // No input, hardware or output mode of the last unit's shapes the page.
    for (QGroupBox* group : {gbDVBS, gbDVBC, gbDVBT})
        group->setEnabled(true);
    lblTV_Standard->hide();
    cbtv_standard->hide();
    chkenableIPOutputClick();
}

void TfmD78::RefreshStatus()
{
    // A status request may come before the controls exist, and ShowStatus writes straight into
    // them.
    if (!ContentBuilt())
        return;
    ReadStatus();
}

// Fetches and shows in one go. ReadUnit calls the two halves apart, because it has to fill lists
// and show the block in between.
void TfmD78::ReadStatus() { ShowStatus(FetchStatus()); }

// Asks for the parameter block once more without going through Block(), so a status refresh leaves
// the kept bytes alone, and with them what the next write is built on. An empty block in the
// result means that no usable answer came.
TfmD78::Status TfmD78::FetchStatus()
{
    const BlockExchange& exchange = Block().Exchange();
    const int port = ExchangePort(*this, exchange.getPort);
    if (port < 0)
        return {};
    // Room for the echoed request, the block and 16 bytes more.
    std::vector<std::uint8_t> reply(exchange.getRequest.size() + kParamSize + 16, 0);
    const int n = UdpRequestBuf(GetIp(), port, exchange.getRequest.data(), static_cast<int>(exchange.getRequest.size()),
                                reply.data(), static_cast<int>(reply.size()), exchange.getTimeoutMs);
    // A lost or short reply changes nothing; the kept block is not touched.
    const std::optional<ReplyBytes> block = PolledBlock(Received(reply.data(), n), exchange);
    if (!block || block->size() < kParamSize)
        return {};
    Status status;
    status.block.assign(block->begin(), block->begin() + kParamSize);
    // The info request is made only after the block has arrived, so a silent unit costs one wait
    // and not two.
    status.info = ReadInfo();
    return status;
}

void TfmD78::ShowStatus(const Status& status)
{
    // A failed fetch leaves the last values on the page instead of blanking them.
    if (status.block.empty())
        return;
    const std::vector<std::uint8_t>& block = status.block;
    // A progress bar ignores a value outside its range and would keep the old one. The cap makes a
    // reading of 130 show as 100.
    ggeSignalStrenth->setValue(std::min<int>(block[92], 100));
    ggeSignalQuality->setValue(std::min<int>(block[93], 100));
    ShowValue(cbhardwareType, block[50]);
    ShowValue(cbtunerType, block[48]);
    // The count is two bytes with the low one first: 0x00 followed by 0x01 is 256, the highest
    // number the list offers.
    ShowValue(cbprg_cnt, block[12] | (block[13] << 8));
    ShowMirrors();
    // Without the info reply both card labels stay as they are, even though the state bits are
    // known from the block.
    if (status.info)
        ShowCardStates(block[33], *status.info);
}

std::optional<D78InfoReply> TfmD78::ReadInfo()
{
    static constexpr std::uint8_t kInfoRequest[] = {0x47, 0x78, 0x47};
    // The info request goes to the selected unit's port, unlike the status block, which is read on
    // the frame's port. A negative port means there is nowhere to ask, and no request is sent.
    const int port = ExchangePort(*this, BlockExchange::Port::SelectedUnit);
    if (port < 0)
        return std::nullopt;
    // Room for the most names a count byte can announce and the card area.
    std::vector<std::uint8_t> reply(4 + 255 * kD78TrackNameSize + kD78CardAreaSize + 64, 0);
    const int n = UdpRequestBuf(GetIp(), port, kInfoRequest, 3, reply.data(), static_cast<int>(reply.size()),
                                waits.infoMs);
    return DecodeD78Info(Received(reply.data(), n));
}

void TfmD78::ShowCardStates(std::uint8_t states, const D78InfoReply& info)
{
    // Card A has bits 0-1 of the byte and card B bits 2-3: 0x0E gives A the state 2, "Unknown",
    // and B the state 3, "Init Ok". The outer trim removes the space left over when a card has no
    // name.
    lblA_card_status->setText(
        (D78CardStateText(states) + QLatin1Char(' ') + QString::fromLatin1(info.cardA.c_str()).trimmed()).trimmed());
    lblB_card_status->setText(
        (D78CardStateText(states >> 2) + QLatin1Char(' ') + QString::fromLatin1(info.cardB.c_str()).trimmed())
            .trimmed());
}

void TfmD78::ShowAudioTracks(std::uint8_t audioByte)
{
    const std::optional<D78InfoReply> info = ReadInfo();
    // The high four bits count the tracks and the low four hold the chosen one: 0x31 makes three
    // items and selects the second, whose value is 1. A count of 0 leaves the list empty.
    const int tracks = audioByte >> 4;
    cbaudioSelect->clear();
    for (int i = 0; i < tracks; ++i) {
        QString text = QString::number(i + 1);
        // Names are an extra: if the info reply is lost or holds fewer names than tracks, the
        // remaining items show their number alone.
        if (info && static_cast<std::size_t>(i) < info->trackNames.size())
            text += QLatin1Char(' ') + QString::fromLatin1(info->trackNames[static_cast<std::size_t>(i)].c_str()).trimmed();
        // The text counts from 1, but the stored value counts from 0, as the block does.
        AddItemValue(cbaudioSelect, text.trimmed(), i);
    }
}

void TfmD78::btnsearchClick()
{
    // A second press during a search would raise the counter again and start the window anew, so
    // it is ignored.
    if (searchRunning_)
        return;
    // A search the unit was not told of would only report an old one's result.
    if (WriteRaised(kSearchCounter) != BlockBinding::SetResult::Sent)
        return;
    shpLine->show();
    SetSearchButtonsEnabled(false);
    searchRunning_ = true;
    searchLast_.reset();
    // The window starts after the write and its closing read, so the time those took is not taken
    // from the search.
    searchStart_ = searchClock();
    searchTimer_->start(searchPauseMs);
}

void TfmD78::SetSearchButtonsEnabled(bool on)
{
    btnsearch->setEnabled(on);
    btnreset->setEnabled(on);
    // Set also needs a block to build on, so the end of a search does not enable it while nothing
    // has been read.
    btnSet->setEnabled(on && Block().HasLastRead());
}

void TfmD78::SearchPoll()
{
    if (!searchRunning_)
        return;
    // The window is checked before asking, so a unit that keeps reporting progress cannot hold the
    // search open for ever. The last status received is kept and shown by SearchEnd.
    if (searchClock() - searchStart_ >= searchWindowMs) {
        SearchEnd();
        return;
    }
    static constexpr std::uint8_t kStatusRequest[] = {0x47, 0x78, 0x17};
    std::array<std::uint8_t, 3 + kSearchStatusSize + 16> reply{};
    const int n = UdpRequestBuf(GetIp(), GetPort(), kStatusRequest, 3, reply.data(), static_cast<int>(reply.size()),
                                waits.searchStatusMs);
    const std::optional<ReplyBytes> payload =
        DecodeDataReply(Received(reply.data(), n), kStatusRequest, static_cast<int>(kSearchStatusSize));
    searchLast_ = payload ? DecodeSearchStatus(*payload) : std::nullopt;
    // A lost or unreadable reply ends the search. The flag is tested again because the address may
    // have changed during the wait; SearchEnd then returns at once, as the search is already over.
    if (!searchLast_ || !searchRunning_) {
        SearchEnd();
        return;
    }
    SearchShowState(*searchLast_);
}

void TfmD78::SearchShowState(const SearchStatusReply& status)
{
    const int state = status.state;
    // The state is also the number of shapes to light: state 2 shows the first two. None is put
    // out here, so they stay lit until the search ends.
    if (state >= 1 && state <= 3)
        for (int i = 0; i < state; ++i)
            shpSearchState[static_cast<std::size_t>(i)]->show();
    switch (state) {
    case 3:
        // The lit shapes stay a moment before the total.
        QTimer::singleShot(searchTotalPauseMs, this, [frame = QPointer<TfmD78>(this)] {
            RunAfterReplyWait(Guarded([frame] {
                // The search may have been stopped during the pause, for example by a change of
                // address, so everything is checked again before the total is shown.
                if (!frame || !frame->searchRunning_ || !frame->searchLast_)
                    return;
                ShowMessage(CatalogFormat(MsgId::FmtTotalPrograms, frame->searchLast_->found), frame);
                frame->SearchEnd();
            }));
        });
        // Leaves without ending the search, as the delayed call above does that. Going on to
        // SearchEnd here would hide the shapes at once and cancel the message with the total.
        return;
    case 254: ShowMessage(CatalogText(MsgId::NoProgram), this); break;
    case 255: ShowMessage(CatalogText(MsgId::LockFailed), this); break;
    case 4: break;
    // States 1 and 2, and any value not listed above, mean that the search goes on: the timer is
    // started for another poll and SearchEnd is not reached.
    default: searchTimer_->start(searchPauseMs); return;
    }
    SearchEnd();
}

void TfmD78::SearchEnd()
{
    // Several paths lead here, and the flag lets just the first one through, so the page is not
    // read twice for one search.
    if (!searchRunning_)
        return;
    searchRunning_ = false;
    for (TYesNoShape* shape : shpSearchState)
        shape->hide();
    shpLine->hide();
    SetSearchButtonsEnabled(true);
    // After a lost reply there is no last status, so the gauges and the program count are left for
    // the read below.
    if (searchLast_) {
        ggeSignalStrenth->setValue(std::min<int>(searchLast_->strength, 100));
        ggeSignalQuality->setValue(std::min<int>(searchLast_->quality, 100));
        ShowValue(cbprg_cnt, searchLast_->found);
        ShowMirrors();
    }
    // The full read comes last, with the buttons released and the flag cleared, and brings the
    // programs the unit now has.
    btnGetClick();
}

TfmDev* CreateD78Frame(QWidget* owner) { return new TfmD78(owner); }

}  // namespace vek
