/*
 * Runs one settings page for two satellite modulators, whose 72-byte block is bound to the widgets
 * by byte offset. A Get spreads the block over the controls, and a Set packs the same controls
 * back. Two of the lists, at bytes 0 and 45, also reshape other controls as they are shown, so the
 * field order matters. Beside the block, the unit's firmware version is asked for separately and
 * decides the frequency captions; its cached number and the lost-answer flag are shared by
 * activation, refresh and read. The widgets do not exist until the content is built, so entry
 * points that can run earlier check for that first.
 */
#include "devices/modulator/TfmD76.h"

#include "core/DeviceIdentity.h"
#include "devices/modulator/BissProgramPage.h"
#include "core/MessageCatalog.h"
#include "frames/HexKeyRow.h"
#include "frames/SideValues.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/EditHelpers.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/dialogs/DialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <utility>

namespace vek {

// The values follow the struct's field order: type code, registration text, deferred, output
// caption, standard controls shown, descrambling tabs shown. A frame keeps a reference to its row,
// not a copy, so a row must outlive the frames made from it.
const SatModulatorMember kD76Member{0x76, "DVB S2 Modulator", false, "Output", true, true};
const SatModulatorMember kD4BMember{0x4B, "QM-150A DVB S Modulator", true, "IF Output", false, false};

namespace {

// Values of block byte 0. They must agree with the items LoadCaptions puts in cbModulateState,
// because FillModcodList and the symbol rate limits branch on them.
constexpr int kSatStandardDvbS = 0;
constexpr int kSatStandardQpsk = 1;
constexpr int kSatStandard8psk = 2;
// Compared with the version decoded from the identity answer. Any other number leaves the
// frequency captions alone.
constexpr int kSatVersionRf = 3;
constexpr int kSatVersionIf = 0x0103;

// The read and write headers differ in their last byte: for type 0x76 a read sends 47 76 03 and a
// write starts with 47 76 04. Reads use the frame's port and writes that of the selected unit.
BlockExchange SatModulatorExchange(int typeCode)
{
    // The cast is needed because an int variable inside the braces below would be a narrowing
    // conversion, which does not compile.
    const auto type = static_cast<std::uint8_t>(typeCode);
    return {.getRequest = {0x47, type, 0x03},
            .setHeader = {0x47, type, 0x04},
            .blockSize = TfmD76::kBlockSize,
            .order = ByteOrder::LittleEndian,
            .getPort = BlockExchange::Port::Frame,
            .setPort = BlockExchange::Port::SelectedUnit,
            .getTimeoutMs = 1000,
            .setTimeoutMs = 3000,
            .rereadAfterSet = true};
}

// Shared by LoadCaptions and AskVersion so that the items stay identical. AskVersion has to carry
// the shown value across the refill itself.
void FillSatOutputList(QComboBox* combo)
{
    FillCombo(combo, {{0, "single tone"}, {1, "modulation"}, {2, "off"}});
}

// A list row whose showing runs more (a list filled, a rule applied) once
// its item is selected. A value no item carries shows unknown and goes back
// as the unit gave it; nothing selected otherwise writes 255.
// Without a value of the unit's the list shows its first item, as before
// any read, and shapes nothing: unknown does what the frame's page needs.
BoundField SatListValue(std::size_t offset, QComboBox* combo, std::function<void(int)> shown,
                        std::function<void()> unknown = [] {})
{
    // Example at offset 0: a byte of 1 selects "DVB_S2 QPSK", then the callback fills the QPSK
    // rates, and byte 6 finds its item when its own field is shown afterwards.
    return Coded(
        offset, 1,
        [combo, shown](std::span<const std::uint8_t> b) {
            // The item must be selected before the callback runs: cbucWordModeChange ignores the
            // value passed and reads the list itself.
            ShowValue(combo, b[0]);
            shown(b[0]);
        },
        [combo](std::span<std::uint8_t> b) {
            const std::optional<int> value = KnownValue(combo);
            b[0] = static_cast<std::uint8_t>(value ? *value : 255);
        })
        .Unknown([combo, unknown] {
            ShowValue(combo, std::nullopt);  // forgets a value no item carried
            // The first item is selected before unknown() runs, so the enabling that unknown()
            // sets is what stands at the end.
            ValueItems(combo).selectQuietly(0);
            unknown();
        });
}

// Label and control side by side, one row each; the number of rows.
int AddSatRows(QGridLayout* grid, std::span<const std::pair<QLabel*, QWidget*>> rows)
{
    // The count lets the caller go on below the pairs: ten pairs fill rows 0 to 9 and return 10,
    // the next free row.
    int row = 0;
    for (const auto& [label, control] : rows) {
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    }
    return row;
}

// Makes a bar that starts at 0. The upper end differs by trim and comes from the table in
// BuildInnerGroup.
TExtrScrollBar* NewTrimBar(QWidget* panel, const char* name, int max)
{
    auto* bar = new TExtrScrollBar;
    bar->setObjectName(QString::fromLatin1(name));
    bar->SetParent(panel);
    bar->SetMin(0);
    bar->SetMax(max);
    return bar;
}

}  // namespace

// The type code selects both the frame's identity and the command bytes of its exchange. The
// controls are built through a callback, so the constructor itself must not touch any widget
// pointer.
TfmD76::TfmD76(QWidget* owner, const SatModulatorMember& member)
    : TfmBlockFrame(owner, member.typeCode, member.typeCode, SatModulatorExchange(member.typeCode)),
      member_(member)
{
    // Any type code other than 0x76 gets the second name, so a third member would need its own
    // case here.
    setObjectName(member.typeCode == kD76Member.typeCode ? QStringLiteral("fmD76") : QStringLiteral("fmD4B"));
    BuildContent([this] { BuildControls(); });
}

// The order counts: the page builders assign the widget pointers, the field list then takes those
// pointers, and the signals are connected last. A field bound before its page is built would hold
// null.
void TfmD76::BuildControls()
{
    pcPages = Named(new QTabWidget, "pcPages");
    tabParam = BuildParamPage();
    tabBiss = BuildBissPage();
    tabBissPrgSel = new BissProgramPage(*this, static_cast<std::uint8_t>(member_.typeCode));
    pcPages->addTab(tabParam, QStringLiteral("Param"));
    pcPages->addTab(tabBiss, QStringLiteral("Biss"));
    pcPages->addTab(tabBissPrgSel, QStringLiteral("Biss Prg Sel"));
    lblReadState = Named(new QLabel, "lblReadState");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcPages);
    layout->addWidget(lblReadState);

    // The 72-byte block; the standard comes before the MODCOD so that its
    // list is filled before byte 6 is looked up.
    Block().SetFields({
        SatListValue(0, cbModulateState, [this](int standard) { FillModcodList(standard); },
                     [this] { ShowNoStandard(); }),
        ListValue(1, cbRefenceClock).NoneWrites(255),
        ListValue(2, cbInputSelect).NoneWrites(255),
        ListValue(3, cbRollOff).NoneWrites(255),
        ListValue(4, cbConvRate).NoneWrites(255),
        Flag(5, chkPilotInsert),
        // DVB-S has no MODCOD: the byte goes back as read.
        ListValue(6, cbModuCodeSel).NoneWrites(255).When([](auto b) { return b[0] != kSatStandardDvbS; }),
        Keep(7, 1),
        Scaled(8, 4, edtSymbolRate, 3),
        Scaled(12, 4, edtRF, 6),
        Scaled(16, 4, edtRF_ATT, 1),
        Bar(20, 4, scbI_FineAdj),
        Bar(24, 4, scbQ_FineAdj),
        Bar(28, 1, scbI_CoarseAdj),
        Bar(29, 1, scbQ_CoarseAdj),
        ListValue(30, cbI_SelAB).NoneWrites(255),
        ListValue(31, cbQ_SelAB).NoneWrites(255),
        Bar(32, 4, scbI_DACOffset),
        Bar(36, 4, scbQ_DACOffset),
        ListValue(40, cbModulateOn).NoneWrites(255),
        Flag(41, chkSpecInvert),
        Keep(42, 2),
        ListValue(44, cbSelectID).NoneWrites(255),
        // The enabling rule follows the mode and ID source just shown.
        SatListValue(45, cbucWordMode, [this](int) { cbucWordModeChange(); }, [this] { ShowNoWordMode(); }),
        Keep(46, 2),
        HexKey(48, 8, 8, edtESWData),
        HexKey(56, 8, 7, edtInputID),
        HexKey(64, 8, 6, edtSWData),
    });
    // The descrambling tab has its own Set button beside the frame's btnSet. Both write the same
    // whole block, so both are handled as Set buttons.
    Blocks().AddSetButton(Button2);
    // The cached number and the captions are reset together. If a cached 3 stayed while the
    // captions went plain, AskVersion would find the version unchanged, return early and never put
    // the RF captions back.
    versionView_ = Views().Add([this] {
        cachedVersion_ = kNoVersion;
        versionLost_ = false;
        ShowNoVersion();
        lblReadState->clear();
    });

    // Visibility alone changes. Byte 0 is still shown in the hidden list and still decides whether
    // the convolutional rate list is enabled.
    if (!member_.showsStandardControls) {
        for (QWidget* w : std::initializer_list<QWidget*>{lblModulateState, cbModulateState, lblModuCodeSel,
                                                          cbModuCodeSel, chkPilotInsert})
            w->setVisible(false);
    }
    // The tabs are hidden rather than removed, so indexOf still finds them when LoadCaptions sets
    // a tab text.
    if (!member_.showsBissTabs) {
        pcPages->setTabVisible(pcPages->indexOf(tabBiss), false);
        pcPages->setTabVisible(pcPages->indexOf(tabBissPrgSel), false);
    }

    // Qt emits currentIndexChanged for changes made by code as well as by the operator, so the
    // handlers connected here must cope with a list that has no item selected.
    ConnectGuarded(cbModulateState, &QComboBox::currentIndexChanged, this, &TfmD76::cbModulateStateChange);
    // The limits apply when the field is left, so a half-typed number is not altered under the
    // operator's hands.
    ConnectExit(edtSymbolRate, [this] { edtSymbolRateExit(); });
    ConnectGuarded(sbtnRF_ATTDown, &QToolButton::clicked, this, &TfmD76::sbtnRF_ATTDownClick);
    ConnectGuarded(sbtnRF_ATTUp, &QToolButton::clicked, this, &TfmD76::sbtnRF_ATTUpClick);
    ConnectGuarded(cbucWordMode, &QComboBox::currentIndexChanged, this, &TfmD76::cbucWordModeChange);
    // Both lists share one handler because the input ID row depends on the two together.
    ConnectGuarded(cbSelectID, &QComboBox::currentIndexChanged, this, &TfmD76::cbucWordModeChange);
    // These buttons repeat the frame's Get and Set for the whole block, not for the descrambling
    // fields alone.
    ConnectGuarded(Button1, &QPushButton::clicked, this, &TfmD76::btnGetClick);
    ConnectGuarded(Button2, &QPushButton::clicked, this, &TfmD76::btnSetClick);
}

// Creates the widgets without a parent; they get their owner when the layouts holding them are
// installed on the page. The lists stay empty here and are filled by LoadCaptions and, for the
// MODCOD, by FillModcodList.
QWidget* TfmD76::BuildParamPage()
{
    auto* page = Named(new QWidget, "tabParam");
    cbModulateState = Named(new QComboBox, "cbModulateState");
    cbRefenceClock = Named(new QComboBox, "cbRefenceClock");
    cbInputSelect = Named(new QComboBox, "cbInputSelect");
    cbRollOff = Named(new QComboBox, "cbRollOff");
    cbConvRate = Named(new QComboBox, "cbConvRate");
    chkPilotInsert = Named(new QCheckBox, "chkPilotInsert");
    cbModuCodeSel = Named(new QComboBox, "cbModuCodeSel");
    edtSymbolRate = Named(new QLineEdit, "edtSymbolRate");
    edtRF = Named(new QLineEdit, "edtRF");
    edtRF_ATT = Named(new QLineEdit, "edtRF_ATT");
    // The operator changes the attenuation only with the spin buttons.
    edtRF_ATT->setEnabled(false);
    sbtnRF_ATTUp = Named(new QToolButton, "sbtnRF_ATTUp");
    sbtnRF_ATTUp->setArrowType(Qt::UpArrow);
    sbtnRF_ATTDown = Named(new QToolButton, "sbtnRF_ATTDown");
    sbtnRF_ATTDown->setArrowType(Qt::DownArrow);
    cbModulateOn = Named(new QComboBox, "cbModulateOn");
    chkSpecInvert = Named(new QCheckBox, "chkSpecInvert");
    lblModulateState = Named(new QLabel, "lblModulateState");
    lblRefenceClock = Named(new QLabel, "lblRefenceClock");
    lblInputSelect = Named(new QLabel, "lblInputSelect");
    lblRollOff = Named(new QLabel, "lblRollOff");
    lblConvRate = Named(new QLabel, "lblConvRate");
    lblModuCodeSel = Named(new QLabel, "lblModuCodeSel");
    lblModulateOn = Named(new QLabel, "lblModulateOn");
    lblSymbolRate = Named(new QLabel, "lblSymbolRate");
    lblRF = Named(new QLabel, "lblRF");
    lblRF_ATT = Named(new QLabel, "lblRF_ATT");
    Label1 = Named(new QLabel(QStringLiteral("Mbaud")), "Label1");

    auto* grid = new QGridLayout;
    // The position in this table is the grid row. The "Mbaud" label and the spin buttons are
    // placed by fixed numbers, 7 for the symbol rate and 9 for the attenuation, so inserting a
    // pair above them means changing those too.
    const std::pair<QLabel*, QWidget*> rows[] = {
        {lblModulateState, cbModulateState}, {lblRefenceClock, cbRefenceClock}, {lblInputSelect, cbInputSelect},
        {lblRollOff, cbRollOff},             {lblConvRate, cbConvRate},         {lblModuCodeSel, cbModuCodeSel},
        {lblModulateOn, cbModulateOn},       {lblSymbolRate, edtSymbolRate},    {lblRF, edtRF},
        {lblRF_ATT, edtRF_ATT},
    };
    int row = AddSatRows(grid, rows);
    grid->addWidget(Label1, 7, 2);
    auto* spin = new QVBoxLayout;
    spin->setSpacing(0);
    spin->addWidget(sbtnRF_ATTUp);
    spin->addWidget(sbtnRF_ATTDown);
    grid->addLayout(spin, 9, 2);
    // Continues from the returned count: the pilot box takes row 10 and the inversion box row 11.
    grid->addWidget(chkPilotInsert, row++, 1);
    grid->addWidget(chkSpecInvert, row++, 1);

    gbInner = BuildInnerGroup();
    // Never shown; its controls still carry their fields from Get to Set.
    gbInner->setVisible(false);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addWidget(gbInner);
    layout->addLayout(ButtonRow({btnGet, btnSet}));
    layout->addStretch(1);
    return page;
}

// Builds the trim controls that bytes 20 to 39 of the block are bound to. It must run before the
// field list is set, even though the group stays hidden.
QGroupBox* TfmD76::BuildInnerGroup()
{
    auto* group = Named(new QGroupBox(QStringLiteral("Inner")), "gbInner");
    cbI_SelAB = Named(new QComboBox, "cbI_SelAB");
    cbQ_SelAB = Named(new QComboBox, "cbQ_SelAB");
    auto* grid = new QGridLayout(group);
    // These labels have no member pointer. LoadCaptions finds them by object name, so a name
    // changed here must change there as well.
    grid->addWidget(Named(new QLabel, "lblI_SelAB"), 0, 0);
    grid->addWidget(cbI_SelAB, 0, 1);
    grid->addWidget(Named(new QLabel, "lblQ_SelAB"), 1, 0);
    grid->addWidget(cbQ_SelAB, 1, 1);
    // One row per trim bar. The last entry is the address of the member pointer to fill, which
    // lets a single loop create the bars and assign them.
    struct Trim {
        const char* panel;
        const char* label;
        const char* bar;
        int max;
        TExtrScrollBar** into;
    };
    // The maximum is a limit of the control, not of the field's width: the fine trims stop at 255
    // and the DAC offsets at 1023, though both have four-byte fields, while the coarse ones stop
    // at 15 in a single byte.
    const std::array<Trim, 6> trims = {{
        {"pnlI_FineAdj", "lblI_FineAdj", "scbI_FineAdj", 255, &scbI_FineAdj},
        {"pnlQ_FineAdj", "lblQ_FineAdj", "scbQ_FineAdj", 255, &scbQ_FineAdj},
        {"pnlI_CoarseAdj", "lblI_CoarseAdj", "scbI_CoarseAdj", 15, &scbI_CoarseAdj},
        {"pnlQ_CoarseAdj", "lblQ_CoarseAdj", "scbQ_CoarseAdj", 15, &scbQ_CoarseAdj},
        {"pnlI_DACOffset", "lblI_DACOffset", "scbI_DACOffset", 1023, &scbI_DACOffset},
        {"pnlQ_DACOffset", "lblQ_DACOffset", "scbQ_DACOffset", 1023, &scbQ_DACOffset},
    }};
    // Rows 0 and 1 already hold the two bias lists.
    int row = 2;
    for (const Trim& t : trims) {
        auto* panel = new QWidget;
        panel->setObjectName(QString::fromLatin1(t.panel));
        *t.into = NewTrimBar(panel, t.bar, t.max);
        grid->addWidget(Named(new QLabel, t.label), row, 0);
        grid->addWidget(panel, row, 1);
        ++row;
    }
    return group;
}

// The three hex edits made here are bound to the end of the block, at offsets 48, 56 and 64. Which
// of them can be edited is decided by cbucWordModeChange.
QWidget* TfmD76::BuildBissPage()
{
    auto* page = Named(new QWidget, "tabBiss");
    cbucWordMode = Named(new QComboBox, "cbucWordMode");
    cbSelectID = Named(new QComboBox, "cbSelectID");
    edtESWData = Named(new QLineEdit, "edtESWData");
    edtInputID = Named(new QLineEdit, "edtInputID");
    edtSWData = Named(new QLineEdit, "edtSWData");
    // Session words are secrets; the injected ID is not.
    edtESWData->setEchoMode(QLineEdit::Password);
    edtSWData->setEchoMode(QLineEdit::Password);
    lblESWData = Named(new QLabel, "lblESWData");
    lblSWData = Named(new QLabel, "lblSWData");
    lblInputID = Named(new QLabel, "lblInputID");
    lblucWordMode = Named(new QLabel, "lblucWordMode");
    lblSelectID = Named(new QLabel, "lblSelectID");
    Button1 = Named(new QPushButton(QStringLiteral("Get")), "Button1");
    Button2 = Named(new QPushButton(QStringLiteral("Set")), "Button2");

    auto* grid = new QGridLayout;
    const std::pair<QLabel*, QWidget*> rows[] = {
        {lblucWordMode, cbucWordMode}, {lblSelectID, cbSelectID}, {lblESWData, edtESWData},
        {lblSWData, edtSWData},        {lblInputID, edtInputID},
    };
    AddSatRows(grid, rows);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addLayout(ButtonRow({Button1, Button2}));
    layout->addStretch(1);
    return page;
}

void TfmD76::LoadCaptions()
{
    // Before the content exists every widget pointer below is null, so the method leaves at once
    // and the callback repeats it in full.
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    // The number in each pair is the byte exchanged with the unit, not the list position, so texts
    // may change but numbers may not. The MODCOD list is missing here because its items depend on
    // the standard.
    FillCombo(cbModulateState, {{0, "DVB_S"}, {1, "DVB_S2 QPSK"}, {2, "DVB_S2 8PSK"}});
    FillCombo(cbRefenceClock, {{0, "internal"}, {1, "external"}, {2, "auto"}});
    FillCombo(cbInputSelect, {{0, "ASI1"}, {1, "ASI2"}, {2, "auto(ASI1)"}, {3, "auto(ASI2)"}});
    FillCombo(cbRollOff, {{0, "0.35"}, {1, "0.25"}, {2, "0.20"}});
    FillCombo(cbConvRate, {{0, "1/2"}, {1, "2/3"}, {2, "3/4"}, {3, "5/6"}, {4, "7/8"}});
    FillSatOutputList(cbModulateOn);
    FillCombo(cbI_SelAB, {{0, "A"}, {1, "B"}});
    FillCombo(cbQ_SelAB, {{0, "A"}, {1, "B"}});
    FillCombo(cbucWordMode, {{0, "Mode 0"}, {1, "Mode 1"}, {2, "Mode E"}});
    FillCombo(cbSelectID, {{0, "Device"}, {1, "Input"}});

    lblModulateState->setText(QStringLiteral("Modulate Mode"));
    lblRefenceClock->setText(QStringLiteral("Refence Clock"));
    lblInputSelect->setText(QStringLiteral("Input Select"));
    lblRollOff->setText(QString::fromStdString(Msg(MsgId::RollOffFactor)));
    lblConvRate->setText(QStringLiteral("Conv Code Rate"));
    chkPilotInsert->setText(QStringLiteral("Pilot Insert"));
    lblModuCodeSel->setText(QStringLiteral("FEC Rate"));
    lblModulateOn->setText(QString::fromLatin1(member_.outputCaption));
    lblSymbolRate->setText(QString::fromStdString(Msg(MsgId::SymbolRate)));
    ShowNoVersion();
    chkSpecInvert->setText(QString::fromStdString(Msg(MsgId::SpectrumInvert)));
    // The index is looked up from the page widget, so the captions do not depend on the order of
    // the tabs.
    pcPages->setTabText(pcPages->indexOf(tabParam), QString::fromStdString(Msg(MsgId::Parameters)));
    pcPages->setTabText(pcPages->indexOf(tabBissPrgSel), QStringLiteral("Biss Program Select"));
    tabBissPrgSel->LoadCaptions();
    const std::pair<const char*, const char*> innerLabels[] = {
        {"lblI_SelAB", "I路偏置选择    "},  {"lblQ_SelAB", "Q路偏置选择    "}, {"lblI_FineAdj", "I路精调值  "},
        {"lblQ_FineAdj", "Q路精调值  "},    {"lblI_CoarseAdj", "I路粗调值  "},  {"lblQ_CoarseAdj", "Q路粗调值  "},
        {"lblI_DACOffset", "I路偏置值  "}, {"lblQ_DACOffset", "Q路偏置值  "},
    };
    // A name that matches no label is skipped silently, which leaves that label without text. The
    // texts hold non-Latin characters, hence fromUtf8 here and fromLatin1 for the names.
    for (const auto& [name, text] : innerLabels)
        if (auto* label = gbInner->findChild<QLabel*>(QString::fromLatin1(name)))
            label->setText(QString::fromUtf8(text));
    lblESWData->setText(QStringLiteral("ESW Data(0x)"));
    lblSWData->setText(QStringLiteral("SW Data(0x)"));
    lblInputID->setText(QStringLiteral("Input ID"));
    lblucWordMode->setText(QStringLiteral("Word Mode(0x)"));
    lblSelectID->setText(QStringLiteral("Select ID"));
    LoadButtonCaptions();
    // Loading the captions also returns the page to its first tab, whichever one was open.
    pcPages->setCurrentWidget(tabParam);
}

void TfmD76::SetActive(bool active)
{
    // Forgotten on activation and deactivation alike, so the next answer sets the captions even if
    // its number equals the last one.
    cachedVersion_ = kNoVersion;
    // Cleared so that ReadUnit asks a second time only after an ask that has failed since this
    // point.
    versionLost_ = false;
    if (ContentBuilt())
        lblReadState->clear();
    // The captions first, so that the read that follows shows the unit's output.
    if (active && ContentBuilt() && IsDeviceOnline())
        AdaptToVersion();
    // Merely selecting the unit reads it: what does not come is told on the
    // page, never in a box that would take the operator's next input.
    const QScopedValueRollback selecting(selectionRead_, true);
    // The flag above is true just for the length of this call and is restored on any exit, an
    // exception included. ReadUnit checks it to keep a missing version out of a message box.
    TfmBlockFrame::SetActive(active);
}

// Asks for the version without reading the block, so edits not yet sent stay as they are. The
// check is needed because AskVersion writes to labels.
void TfmD76::RefreshStatus()
{
    if (ContentBuilt())
        AdaptToVersion();
}

void TfmD76::AdaptToVersion() { AskVersion(); }

// Reads the block first and looks at the version afterwards. The last test in the condition does
// the asking, so the unit is contacted again only when no version is cached and the previous ask
// went unanswered.
bool TfmD76::ReadUnit()
{
    if (!TfmBlockFrame::ReadUnit())
        return false;
    // The unit answers, but its version's answer was lost: the plain
    // captions are no unit's, so it is asked once more (the output list
    // keeps its value).
    if (ContentBuilt() && cachedVersion_ == kNoVersion && versionLost_ && !AskVersion()) {
        lblReadState->setText(CatalogText(MsgId::VersionUnknownPlainCaptions));
        if (!selectionRead_)
            ShowMessage(CatalogText(MsgId::VersionUnknownPlainCaptions), this);
    }
    // A missing version does not make the read fail: the block has arrived and its fields are
    // shown.
    return true;
}

bool TfmD76::AskVersion()
{
    std::array<u8, DeviceIdentity::kSize> identity{};
    // No answer is no news: the captions and the cache stay.
    versionLost_ = GetDeviceInfo(GetIp(), GetPort(), identity.data()) <= 0;
    if (versionLost_)
        return false;
    // Any answer removes the earlier notice, even when the version turns out to be unchanged.
    lblReadState->clear();
    const int version = DeviceIdentity::Decode(identity.data()).version;
    // An unchanged version ends here, so repeated refreshes neither rewrite the captions nor
    // refill the output list.
    if (version == cachedVersion_)
        return true;
    // Stored before the branches, so a version that neither of them knows is remembered too and
    // the next identical answer stops at the test above.
    cachedVersion_ = version;
    if (version == kSatVersionRf) {
        lblRF->setText(QString::fromStdString(Msg(MsgId::Rf)) + QStringLiteral("(950M - 2150M)"));
        lblRF_ATT->setText(QString::fromStdString(Msg(MsgId::Att)) + QStringLiteral("(0.0db - 31.5db)"));
    } else if (version == kSatVersionIf) {
        lblRF->setText(QStringLiteral("IF Frequency(50M - 100M)"));
        lblRF_ATT->setText(QStringLiteral("IF Level ATT(0.0db - 31.5db)"));
    } else {
        return true;
    }
    // The refill keeps what the list showed, "unknown" too: a Set after it
    // must not switch the output to a single tone nobody chose.
    const std::optional<int> shown = KnownValue(cbModulateOn);
    FillSatOutputList(cbModulateOn);
    ShowValue(cbModulateOn, shown);
    return true;
}

// Enables exactly one of the two rate lists: the convolutional rate for DVB-S, the MODCOD for
// anything else. It runs both when a read shows byte 0 and when the operator changes the standard.
void TfmD76::FillModcodList(int standard)
{
    cbModuCodeSel->setEnabled(true);
    cbConvRate->setEnabled(false);
    if (standard == kSatStandardDvbS) {
        // The items are left as they were, which does no harm to the block: byte 6 goes back as
        // read while byte 0 says DVB-S.
        cbModuCodeSel->setEnabled(false);
        cbConvRate->setEnabled(true);
    } else if (standard == kSatStandardQpsk) {
        FillCombo(cbModuCodeSel, {{1, "1/4"},
                                  {2, "1/3"},
                                  {3, "2/5"},
                                  {4, "1/2"},
                                  {5, "3/5"},
                                  {6, "2/3"},
                                  {7, "3/4"},
                                  {8, "4/5"},
                                  {9, "5/6"},
                                  {10, "8/9"},
                                  {11, "9/10"}});
    } else if (standard == kSatStandard8psk) {
        // The values continue after the QPSK ones, so the same text has a different value in each
        // list: "3/4" is 7 for QPSK and 14 for 8PSK. This is why the list must match the standard
        // before byte 6 is looked up.
        FillCombo(cbModuCodeSel, {{12, "3/5"}, {13, "2/3"}, {14, "3/4"}, {15, "5/6"}, {16, "8/9"}, {17, "9/10"}});
    }
}

void TfmD76::cbModulateStateChange() { FillModcodList(ItemValue(cbModulateState)); }

// The upper limit depends on the standard: an entry of 40 stays under DVB-S or QPSK but is brought
// down to 30 under 8PSK. With no known standard the text is left alone.
void TfmD76::edtSymbolRateExit()
{
    const int standard = ItemValue(cbModulateState);
    if (standard == kSatStandardDvbS || standard == kSatStandardQpsk)
        ClampEditFloat(edtSymbolRate, 1, 45, 0.001);
    else if (standard == kSatStandard8psk)
        ClampEditFloat(edtSymbolRate, 1, 30, 0.001);
}

// The text must be in the edit before the Set, which takes the value from there. The Set sends the
// whole block, so other changes waiting on the page go with it. The Get then shows what the unit
// holds.
void TfmD76::SetAttenuationAndWrite(const QString& text)
{
    edtRF_ATT->setText(text);
    btnSetClick();
    btnGetClick();
}

// Goes straight to 0, whatever the edit shows; its counterpart goes straight to 31.5. These are
// the two ends of the range named in the caption.
void TfmD76::sbtnRF_ATTDownClick() { SetAttenuationAndWrite(QStringLiteral("0")); }

void TfmD76::sbtnRF_ATTUpClick() { SetAttenuationAndWrite(QStringLiteral("31.5")); }

// Captions without a range, since the frequency limits differ between the RF and IF versions.
void TfmD76::ShowNoVersion()
{
    lblRF->setText(QStringLiteral("RF"));
    lblRF_ATT->setText(QStringLiteral("RF Level ATT"));
}

void TfmD76::ShowNoStandard()
{
    // No standard of the last unit's fills the MODCODs or picks the rate list.
    cbModuCodeSel->clear();
    // Both lists are opened because nothing tells which one applies, whereas FillModcodList always
    // closes one of them.
    cbModuCodeSel->setEnabled(true);
    cbConvRate->setEnabled(true);
}

// Opens every row the word mode governs. Running the normal rule on the first item instead would
// close them all, since mode 0 uses none.
void TfmD76::ShowNoWordMode()
{
    for (QWidget* w : WordModeRows())
        w->setEnabled(true);
}

// Must name the same widgets that cbucWordModeChange switches. One missing here would stay
// disabled after the unit's values are forgotten.
std::array<QWidget*, 8> TfmD76::WordModeRows() const
{
    return {lblESWData, edtESWData, lblSWData, edtSWData, lblInputID, edtInputID, lblSelectID, cbSelectID};
}

// Mode 0 opens no row, mode 1 opens the SW data, and mode 2 opens the ESW data and the ID source.
// Only enabling changes; the texts stay in the edits.
void TfmD76::cbucWordModeChange()
{
    const int mode = ItemValue(cbucWordMode);
    // No usable selection, as while the list is empty: the rows keep their present state.
    if (mode < 0)
        return;
    const bool modeE = mode == 2;
    // The input ID needs both conditions: mode 2 with source "Input" opens it, while mode 2 with
    // "Device" or mode 1 with either source keeps it closed.
    const bool inputId = modeE && ItemValue(cbSelectID) == 1;
    // The casts give the braced list a single element type; a QLabel pointer and a QLineEdit
    // pointer side by side would not deduce one.
    for (QWidget* w : {static_cast<QWidget*>(lblESWData), static_cast<QWidget*>(edtESWData)})
        w->setEnabled(modeE);
    for (QWidget* w : {static_cast<QWidget*>(lblSWData), static_cast<QWidget*>(edtSWData)})
        w->setEnabled(mode == 1);
    for (QWidget* w : {static_cast<QWidget*>(lblInputID), static_cast<QWidget*>(edtInputID)})
        w->setEnabled(inputId);
    for (QWidget* w : {static_cast<QWidget*>(lblSelectID), static_cast<QWidget*>(cbSelectID)})
        w->setEnabled(modeE);
}

// The two makers differ only in the member row they pass. The frame is handed back as its base
// type, with the given widget as its owner.
TfmDev* CreateD76Frame(QWidget* owner) { return new TfmD76(owner, kD76Member); }
TfmDev* CreateD4BFrame(QWidget* owner) { return new TfmD76(owner, kD4BMember); }

}  // namespace vek
