/*
 * Runs the settings page of a unit with four inputs and one QAM output. Small helper objects tie
 * controls to bytes of the unit: one block binding for the tuner and QAM settings, one slice for
 * each stream parameter, and separate helpers for the program trees and PID pass lists. A control
 * is filled by a Get and sent by a Set, and switching units drops the last readings so that old
 * values do not pass for the new unit's. The tab pages are built by StartContent, apart from the
 * constructor, so calls that may come earlier check for the content first.
 */
#include "devices/mux/TfmD85.h"

#include "core/ByteCursor.h"
#include "core/CaList.h"
#include "core/MessageCatalog.h"
#include "core/NitSection.h"
#include "core/ProgramListCodecs.h"
#include "core/Transfers.h"
#include "core/TsPackets.h"
#include "devices/mux/TransMuxControls.h"
#include "devices/mux/TransMuxNit.h"
#include "devices/mux/TransMuxPidPass.h"
#include "devices/mux/TransMuxPrograms.h"
#include "devices/mux/TransMuxStreamIds.h"
#include "devices/mux/TransMuxTimeout.h"
#include "editors/TfmNIT.h"
#include "editors/TfmProgram_order.h"
#include "editors/TfrPidFilter.h"
#include "editors/TransparentTransmitBinding.h"
#include "editors/TransparentTransmitDialogs.h"
#include "editors/TransparentTransmitList.h"
#include "frames/CodedRows.h"
#include "platform/CatalogText.h"
#include "platform/Colors.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/ToolLibraries.h"
#include "widgets/EditHelpers.h"
#include "widgets/ItemData.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/ProgramDisplay.h"
#include "widgets/ProgramInfo.h"
#include "widgets/RadioGroup.h"
#include "widgets/TYesNoShape.h"
#include "widgets/TeleChProgramNodes.h"
#include "widgets/TfmMonitor1Out.h"
#include "widgets/TreeHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <limits>
#include <map>

namespace vek {

namespace {

constexpr std::uint16_t kSdtSlice = 5;
// The wait the SDT slice starts with; SetParameterTimeout later replaces it, together with that of
// the three slices in ids_.
constexpr int kParameterTimeoutMs = 200;

// One NIT version counter per member of the family, by type.
std::map<u8, int>& NitVersions()
{
    // One map for the whole process, so two pages of the same type continue one count instead of
    // each starting over. A type not yet in the map starts at 0, which makes 1 the first version
    // sent.
    static std::map<u8, int> versions;
    return versions;
}

// Takes the exchange by value and returns it with only the wait changed, so it can wrap TableSlice
// inside the constructor's initialiser list.
SliceExchange ParameterExchange(SliceExchange exchange)
{
    exchange.timeoutMs = kParameterTimeoutMs;
    return exchange;
}

// Copies the four C strings into owned ones; a profile must fill all four names, because a
// std::string cannot be made from a null pointer.
std::vector<std::string> ChannelNames(const std::array<const char*, 4>& names)
{
    return {names.begin(), names.end()};
}

}  // namespace

// Built on the first call and kept until the program ends, so a reference to it stays valid
// however long a page holds it. The lock bits sit in byte 46, inside the same block as the
// settings, which is why BuildParametersPage marks that byte as one to keep.
const TransMuxProfile& D85Profile()
{
    static const TransMuxProfile profile{.type = TfmD85::kTypeCode,
                                         .inputBlockSize = TfmD85::kInputBlockSize,
                                         .lockBitsAt = 46,
                                         .frameName = "fmD85",
                                         .pidPassListName = "TD85fmTransparentTransmit",
                                         .parametersCaption = "QPSK && QAM",
                                         .inputNames = {"QPSK IN 1", "ASI  IN 1", "QPSK IN 2", "ASI  IN 2"},
                                         .outputNames = {"QPSK IN 1", "ASI  IN 1", "QPSK IN 2", "ASI  IN 2"},
                                         .lampNames = {"QPSK IN 1", "ASI  IN 1", "QPSK IN 2", "ASI  IN 2"}};
    return profile;
}

// Equals the exchange that the constructor gives inputBlock_ and lockLamps_ when the page uses
// D85Profile.
BlockExchange TransMuxInputExchange() { return TransMuxBlockExchange(TfmD85::kTypeCode, TfmD85::kInputBlockSize); }

// The delegated constructor finishes first, so the members exist before the content is started.
// That other constructor does not start the content itself: a page created through it with its own
// profile has to call StartContent.
TfmD85::TfmD85(QWidget* owner) : TfmD85(owner, D85Profile()) { StartContent(); }

// The settings block and the lock lamps get equal but separate exchanges, because the unit reports
// both in one block. The initialisers read the parameter profile and not the member profile_, so
// they do not depend on the order in which the members are declared.
TfmD85::TfmD85(QWidget* owner, const TransMuxProfile& profile)
    : TfmDev(owner),
      profile_(profile),
      inputBlock_(*this, TransMuxBlockExchange(profile.type, profile.inputBlockSize)),
      lockLamps_(*this, TransMuxBlockExchange(profile.type, profile.inputBlockSize)),
      sdtSlice_(*this, ParameterExchange(TableSlice(profile.type, kSdtSlice, 1))),
      programs_(new TransMuxPrograms(*this, {.type = profile.type,
                                             .tables = kChannelTables,
                                             .outputs = kInputChannels,
                                             .selectionRows = kInputChannels,
                                             .inputNames = ChannelNames(profile.inputNames),
                                             .outputNames = ChannelNames(profile.outputNames)})),
      ids_(new TransMuxStreamIds(*this, profile.type)),
      pid_pass_table(*this, TransMuxPidPassExchange(profile.type, kPidPassReadChannels))
{
    setObjectName(QString::fromLatin1(profile.frameName));
    DevType = profile.type;
}

// Not from the shared constructor: the pages call the member's own builders.
void TfmD85::StartContent() { BuildContent([this] { BuildPages(); }); }

// The empty tab widgets come first because each builder puts its controls into one of them. The
// tab order is set further down by the list given to addTab, not by the order of the builders.
void TfmD85::BuildPages()
{
    pgc = Named(new QTabWidget(this), "pgc");
    tabMux = Named(new QWidget, "tabMux");
    tabParameters = Named(new QWidget, "tabParameters");
    tabNitParameters = Named(new QWidget, "tabNitParameters");
    tabSystem = Named(new QWidget, "tabSystem");
    tabPidFilter = Named(new QWidget, "tabPidFilter");
    tabTransparentTransmit = Named(new QWidget, "tabTransparentTransmit");
    tabMonitor = Named(new QWidget, "tabMonitor");
    TabProgram_order = Named(new QWidget, "TabProgram_order");

    BuildMuxPage();
    BuildParametersPage();
    BuildNitPage();
    BuildSystemPage();
    frPidFilter1 = new TfrPidFilter(tabPidFilter);
    (new QVBoxLayout(tabPidFilter))->addWidget(frPidFilter1);
    BuildTransparentPage();
    fmMonitor1Out = new TfmMonitor1Out(tabMonitor);
    (new QVBoxLayout(tabMonitor))->addWidget(fmMonitor1Out);
    monitorView_ = Views().Add([this] { fmMonitor1Out->Forget(); });
    // Built although its tab is hidden below: LoadCaptions calls it without a check.
    fmProgram_order1 = new TfmProgram_order(TabProgram_order);
    (new QVBoxLayout(TabProgram_order))->addWidget(fmProgram_order1);

    // The titles stay empty here; LoadCaptions finds each tab again through indexOf and sets its
    // text, so the order of this list can change without touching the captions.
    for (QWidget* page : {tabMux, tabParameters, tabNitParameters, tabSystem, tabPidFilter, tabTransparentTransmit,
                          tabMonitor, TabProgram_order})
        pgc->addTab(page, QString());
    // Neither page is offered on this unit.
    pgc->setTabVisible(pgc->indexOf(tabPidFilter), false);
    pgc->setTabVisible(pgc->indexOf(TabProgram_order), false);
    // Connected after the tabs are added, because the first addTab already makes a page current
    // and emits this signal. Opening a page clicks its Get button or calls its read method, so the
    // operator sees fresh values; edits on the parameters page that were not sent are therefore
    // replaced by a successful read when the page is opened again. The Mux and NIT pages have no
    // branch and read nothing.
    connect(pgc, &QTabWidget::currentChanged, this, Guarded([this](int) {
                QWidget* page = pgc->currentWidget();
                if (page == tabParameters)
                    btnGetInput->click();
                else if (page == tabSystem)
                    tabSystemShow();
                else if (page == tabMonitor)
                    fmMonitor1Out->ResetChart();
                else if (page == tabTransparentTransmit)
                    TD85fmTransparentTransmit->btnGetTransparentTransmitTable->click();
            }));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgc);
}

TfmD85::~TfmD85() = default;
void TfmD85::BuildMuxPage()
{
    // The controls belong to programs_ and exist only after its Build; the members assigned below
    // are second pointers to them and must not be read earlier.
    programs_->Build(tabMux);
    tvInputProgram = programs_->tvInputProgram;
    tvOut1Program = programs_->tvOut1Program;
    btnRefreshInput = programs_->btnRefreshInput;
    btnRefreshOut = programs_->btnRefreshOut;
    btnSelectPrg = programs_->btnSelectPrg;
    btnUnSelect = programs_->btnUnSelect;
    btnModifPrg = programs_->btnModifPrg;
    lblInputRefreshTimeOut = programs_->lblInputRefreshTimeOut;
    edtTransMux_Timeout = programs_->edtTransMux_Timeout;
    lvInCa = programs_->lvInCa;
    lvOutCa = programs_->lvOutCa;
    btnModifCA = programs_->btnModifCA;
    spAsi1 = Named(new TYesNoShape, "spAsi1");
    spAsi2 = Named(new TYesNoShape, "spAsi2");
    spQpsk = Named(new TYesNoShape, "spQpsk");
    spAsi3 = Named(new TYesNoShape, "spAsi3");

    QHBoxLayout* bottom = programs_->BottomRow();
    // The order of this array decides which caption a lamp gets, and it must match the bit order
    // given to SetLamps. The object names do not tell the input: with D85Profile spAsi1 stands
    // beside "QPSK IN 1", spAsi2 beside "ASI  IN 1", spQpsk beside "QPSK IN 2" and spAsi3 beside
    // "ASI  IN 2".
    TYesNoShape* lamps[] = {spAsi1, spAsi2, spQpsk, spAsi3};
    for (int i = 0; i < kInputChannels; ++i) {
        lamps[i]->setFixedSize(16, 16);
        lblLamps[i] = new QLabel(QString::fromLatin1(profile_.lampNames[std::size_t(i)]));
        bottom->addWidget(lamps[i]);
        bottom->addWidget(lblLamps[i]);
    }
    bottom->addStretch(1);
    // The byte comes from the profile, so a page with another block layout can reuse this builder.
    // Example: a value of 5 there has bits 0 and 2 set, which turns spAsi1 and spQpsk lime and
    // leaves spAsi2 and spAsi3 red.
    const std::size_t lockBits = profile_.lockBitsAt;
    lockLamps_.SetLamps({{.byte = lockBits, .bit = 0, .lamp = spAsi1},
                         {.byte = lockBits, .bit = 1, .lamp = spAsi2},
                         {.byte = lockBits, .bit = 2, .lamp = spQpsk},
                         {.byte = lockBits, .bit = 3, .lamp = spAsi3}},
                        {.on = bgr::Lime, .off = bgr::Red});
}

// The buttons are made without a parent; LayOutInputPage gives them one when it adds them to the
// page layout. Handing btnSetInput to the binding lets it hold the button back until the block has
// been read.
void TfmD85::BuildInputButtons()
{
    btnPsiEdit = NamedButton(nullptr, "btnPsiEdit", "SI Edit");
    btnGetInput = NamedButton(nullptr, "btnGetInput", "Refresh");
    btnSetInput = NamedButton(nullptr, "btnSetInput", "Set");
    inputBlock_.SetSetButton(btnSetInput);
    ConnectGuarded(btnGetInput, &QPushButton::clicked, this, [this] { btnGetInputClick(); });
    ConnectGuarded(btnSetInput, &QPushButton::clicked, this, [this] { btnSetInputClick(); });
    ConnectGuarded(btnPsiEdit, &QPushButton::clicked, this, &TfmD85::btnPsiEditClick);
}

// Needs the three buttons from BuildInputButtons, so that must run first. It installs the layout
// of tabParameters and can be called once per page, since a widget takes a single layout.
void TfmD85::LayOutInputPage(std::initializer_list<QWidget*> groups)
{
    auto* row = new QHBoxLayout;
    for (QWidget* group : groups)
        row->addWidget(group);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPsiEdit);
    buttons->addStretch(1);
    buttons->addWidget(btnGetInput);
    buttons->addWidget(btnSetInput);
    auto* page = new QVBoxLayout(tabParameters);
    page->addLayout(row);
    page->addLayout(buttons);
    page->addStretch(1);
}

// Creates the output controls and their group but not the texts of their lists, which stay empty
// until LoadQamOutputCaptions. The group has no parent until LayOutInputPage places it.
QGroupBox* TfmD85::BuildQamOutputGroup()
{
    edtFreq = Named(new QLineEdit, "edtFreq");
    edtSymbol_rate = Named(new QLineEdit, "edtSymbol_rate");
    rgNitInsert = NewTransMuxRadioGroup("rgNitInsert");
    rgFreqReverse = NewTransMuxRadioGroup("rgFreqReverse");
    edtRf = Named(new QLineEdit, "edtRf");
    cbQamMode = Named(new QComboBox, "cbQamMode");
    rgEncodeMode = NewTransMuxRadioGroup("rgEncodeMode");
    cbCenterFreqMode = Named(new QComboBox, "cbCenterFreqMode");

    gbQam = Named(new QGroupBox(QStringLiteral("QAM")), "gbQam");
    auto* qam = new QGridLayout(gbQam);
    // AddLabelledRows hands back the next free row, so the radio groups continue below the
    // labelled edits, each across both columns. Another labelled row needs no renumbering.
    int row = AddLabelledRows(qam, {{"Frequency(MHz)", edtFreq},
                                    {"Symbol Rate(MS/s)", edtSymbol_rate},
                                    {"RF Attenuation(dB)", edtRf},
                                    {"QAM Mode", cbQamMode},
                                    {"IF", cbCenterFreqMode}});
    for (RadioGroup* group : {rgNitInsert, rgFreqReverse, rgEncodeMode})
        qam->addWidget(group, row++, 0, 1, 2);

    for (QLineEdit* edit : {edtFreq, edtSymbol_rate, edtRf})
        InstallKeyFilter(edit, [edit](QChar c) { return TransMuxDecimalKey(edit, c); });
    ConnectExit(edtFreq, [this] { edtFreqExit(); });
    ConnectExit(edtSymbol_rate, [this] { edtSymbol_rateExit(); });
    ConnectExit(edtRf, [this] { edtRfExit(); });
    return gbQam;
}

// The number in each pair is the value stored in the block, not the position in the list: "Enable"
// stands first but is 1. Example: a 2 in byte 43 shows "64 QAM". Texts may be reworded freely,
// while a changed number changes what Set sends.
void TfmD85::LoadQamOutputCaptions()
{
    FillRadioGroup(rgNitInsert, {{1, "Enable"}, {0, "Disable"}});
    FillRadioGroup(rgFreqReverse, {{1, "Yes"}, {0, "No"}});
    FillRadioGroup(rgEncodeMode, {{0, "Annex A"}, {1, "Annex B"}});
    FillCombo(cbQamMode, {{0, "16 QAM"}, {1, "32 QAM"}, {2, "64 QAM"}, {3, "128 QAM"}, {4, "256 QAM"}});
    FillCombo(cbCenterFreqMode, {{0, "36 MHz"}, {1, "36.15 MHz"}});
    rgNitInsert->setTitle(QStringLiteral("NIT Insert"));
    rgFreqReverse->setTitle(QStringLiteral("Spectrum Reverse"));
    rgEncodeMode->setTitle(QStringLiteral("Encoding"));
}

// Creates the controls, then describes the block byte by byte. The fields cover 0 to 47 without a
// gap, and bytes that no control shows are listed as Keep. The last argument of Scaled is the
// number of decimals: a symbol rate of 6.952 is the integer 6952 (0x1B28), so bytes 36 to 39 hold
// 28 1B 00 00. A new field must take its bytes out of a Keep span and must not overlap its
// neighbours.
void TfmD85::BuildParametersPage()
{
    edtTuner0Freq1 = Named(new QLineEdit, "edtTuner0Freq1");
    edtTuner0Freq2 = Named(new QLineEdit, "edtTuner0Freq2");
    edtTuner0SymbolRate = Named(new QLineEdit, "edtTuner0SymbolRate");
    rbTuner0VolLnb = NewTransMuxRadioGroup("rbTuner0VolLnb");
    rgTuner022KHz = NewTransMuxRadioGroup("rgTuner022KHz");
    edtTuner1Freq1 = Named(new QLineEdit, "edtTuner1Freq1");
    edtTuner1Freq2 = Named(new QLineEdit, "edtTuner1Freq2");
    edtTuner1SymbolRate = Named(new QLineEdit, "edtTuner1SymbolRate");
    rbTuner1VolLnb = NewTransMuxRadioGroup("rbTuner1VolLnb");
    rgTuner122KHz = NewTransMuxRadioGroup("rgTuner122KHz");
    // Both calls come before SetFields and LayOutInputPage, which take the pointers these builders
    // fill in. The returned group is not needed here because gbQam holds it too.
    BuildQamOutputGroup();
    BuildInputButtons();

    // The 48-byte input block; multi-byte fields little-endian.
    inputBlock_.SetFields({
        Integer(0, 4, edtTuner0Freq1),
        Integer(4, 4, edtTuner0Freq2),
        Scaled(8, 4, edtTuner0SymbolRate, 3),
        ListValue(12, rbTuner0VolLnb),
        ListValue(13, rgTuner022KHz),
        Keep(14, 2),
        Integer(16, 4, edtTuner1Freq1),
        Integer(20, 4, edtTuner1Freq2),
        Scaled(24, 4, edtTuner1SymbolRate, 3),
        ListValue(28, rbTuner1VolLnb),
        ListValue(29, rgTuner122KHz),
        Keep(30, 2),
        Scaled(32, 4, edtFreq, 2),
        Scaled(36, 4, edtSymbol_rate, 3),
        ListValue(40, rgNitInsert),
        ListValue(41, rgFreqReverse),
        Scaled(42, 1, edtRf, 1),
        ListValue(43, cbQamMode),
        ListValue(44, rgEncodeMode),
        ListValue(45, cbCenterFreqMode),
        Keep(46, 1),  // input lock bits, the unit's own
        Keep(47, 1),
    });

    // Adding the edits to the grid makes them children of the group, so they need no parent of
    // their own. The second edit is the satellite frequency and the third the LNB frequency, the
    // same roles CheckLnbDifference gives to Freq1 and Freq2.
    auto tunerGroup = [](const char* name, QLineEdit* sat, QLineEdit* lnb, QLineEdit* rate, RadioGroup* volt,
                         RadioGroup* tone) {
        auto* group = Named(new QGroupBox, name);
        auto* grid = new QGridLayout(group);
        grid->addWidget(new QLabel(QStringLiteral("Sat.Freq(MHz)")), 0, 0);
        grid->addWidget(sat, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("LNB Freq(MHz)")), 1, 0);
        grid->addWidget(lnb, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("Symbol Rate(MS/s)")), 2, 0);
        grid->addWidget(rate, 2, 1);
        grid->addWidget(volt, 3, 0, 1, 2);
        grid->addWidget(tone, 4, 0, 1, 2);
        return group;
    };
    gbTuner0 = tunerGroup("gbTuner0", edtTuner0Freq1, edtTuner0Freq2, edtTuner0SymbolRate, rbTuner0VolLnb, rgTuner022KHz);
    gbTuner1 = tunerGroup("gbTuner1", edtTuner1Freq1, edtTuner1Freq2, edtTuner1SymbolRate, rbTuner1VolLnb, rgTuner122KHz);

    LayOutInputPage({gbTuner0, gbTuner1, gbQam});

    // The four frequencies are Integer fields in whole MHz, so their edits take no decimal point;
    // the symbol rates are stored with three decimals and get the decimal key filter instead.
    for (QLineEdit* edit : {edtTuner0Freq1, edtTuner0Freq2, edtTuner1Freq1, edtTuner1Freq2})
        SetEditNumeric(edit);
    for (QLineEdit* edit : {edtTuner0SymbolRate, edtTuner1SymbolRate})
        InstallKeyFilter(edit, [edit](QChar c) { return TransMuxDecimalKey(edit, c); });
    ConnectExit(edtTuner0SymbolRate, [this] { edtTuner0SymbolRateExit(); });
    ConnectExit(edtTuner1SymbolRate, [this] { edtTuner1SymbolRateExit(); });
}

void TfmD85::BuildNitPage()
{
    fmNIT1 = new TfmNIT(tabNitParameters);
    cbPutDescriptorUnderTheFirstTSloop = Named(new QCheckBox, "cbPutDescriptorUnderTheFirstTSloop");
    auto* page = new QVBoxLayout(tabNitParameters);
    page->addWidget(fmNIT1, 1);
    page->addWidget(cbPutDescriptorUnderTheFirstTSloop);
    // One output only: the editor's channel choice does not apply.
    fmNIT1->rbToCh1->hide();
    fmNIT1->rbToCh2->hide();
    // Removes the connections from the button to the editor itself before the page connects its
    // own handler. Without this one click would run both, and the NIT would go out twice or by the
    // wrong path.
    QObject::disconnect(fmNIT1->btnSend, &QPushButton::clicked, fmNIT1, nullptr);
    ConnectGuarded(fmNIT1->btnSend, &QPushButton::clicked, this, &TfmD85::fmNIT1btnSendClick);
}

void TfmD85::BuildSystemPage()
{
    // As on the Mux page, ids_ creates the controls and the members below only point to them, so
    // Build has to come first.
    ids_->Build();
    gbTS_ID = ids_->gbTS_ID;
    lblTS_ID = ids_->lblTS_ID;
    edtStreamId = ids_->edtStreamId;
    btnGetStreamId = ids_->btnGetStreamId;
    btnSetStreamId = ids_->btnSetStreamId;
    gbPidMapping = ids_->gbPidMapping;
    rbPidMap = ids_->rbPidMap;
    rbPidNotMap = ids_->rbPidNotMap;
    btnPidMappingGet = ids_->btnPidMappingGet;
    btnPidMappingSet = ids_->btnPidMappingSet;
    lblTeleOrgNetworkId = ids_->lblTeleOrgNetworkId;
    edtOrgNetworkId = ids_->edtOrgNetworkId;
    btnOrgNetworkIdGet = ids_->btnOrgNetworkIdGet;
    btnOrgNetworkIdSet = ids_->btnOrgNetworkIdSet;
    gbSDT = Named(new QGroupBox, "gbSDT");
    rbSDT_Send = Named(new QRadioButton, "rbSDT_Send");
    rbSDT_Not_Send = Named(new QRadioButton, "rbSDT_Not_Send");
    // Neither checked until the unit tells its choice: a page that opened
    // first on this unit looks as one shown after another unit's.
    btnGetSDT = NamedButton(nullptr, "btnGetSDT", "Get");
    btnSetSDT = NamedButton(nullptr, "btnSetSDT", "Set");

    auto row = [](QWidget* parent, std::initializer_list<QWidget*> widgets) {
        auto* line = new QHBoxLayout(parent);
        for (QWidget* w : widgets)
            line->addWidget(w);
        line->addStretch(1);
    };
    row(gbSDT, {rbSDT_Send, rbSDT_Not_Send, btnGetSDT, btnSetSDT});

    // The slice is a single byte: 1 checks Send and 0 checks Not Send, and a Set writes the value
    // of the button that is checked.
    sdtSlice_.SetChoices({{.offset = 0, .when = rbSDT_Send, .value = 1, .otherwise = rbSDT_Not_Send, .otherValue = 0}});
    sdtSlice_.SetSetButton(btnSetSDT);
    auto* page = new QVBoxLayout(tabSystem);
    for (QWidget* w : ids_->Panels())
        page->addWidget(w);
    page->addWidget(gbSDT);
    page->addStretch(1);

    ConnectGuarded(btnGetSDT, &QPushButton::clicked, this, &TfmD85::btnGetSDTClick);
    ConnectGuarded(btnSetSDT, &QPushButton::clicked, this, &TfmD85::btnSetSDTClick);
}

void TfmD85::BuildTransparentPage()
{
    // The builder returns both the list widget and the view that moves rows between the list and
    // the unit. Until this has run pidPassView_ is empty, which is why SetAddress tests it before
    // use.
    TransMuxPidPassPage page = BuildTransMuxPidPassPage(tabTransparentTransmit, profile_.pidPassListName,
                                                        pid_pass_table, this, [this] { GetPidPassTables(); },
                                                        [this] { SetPidPassTables(); });
    TD85fmTransparentTransmit = page.list;
    pidPassView_ = std::move(page.view);
}

void TfmD85::LoadCaptions()
{
    // A true answer means that the controls do not exist yet and the call is kept for later; going
    // on would use null pointers.
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    TD85fmTransparentTransmit->EditEntryHook = [this](TTransparentTransmitEntry& e) { return EditPidPassEntry(e); };
    programs_->LoadCaptions();
    // Set here rather than while building; SetPidPassTables and EditPidPassEntry take their upper
    // channel limit from it.
    inputChannelCount_ = kInputChannels;

    const std::pair<QWidget*, const char*> pages[] = {
        {tabMux, "Mux "},           {tabParameters, profile_.parametersCaption}, {tabNitParameters, "Nit Parameters"},
        {tabSystem, "Parameters"},  {tabPidFilter, "Pid Filter"},  {tabTransparentTransmit, "Transparent"},
        {tabMonitor, "Realtime Monitor"}, {TabProgram_order, "Program Order"},
    };
    for (const auto& [page, text] : pages)
        pgc->setTabText(pgc->indexOf(page), QString::fromLatin1(text));
    btnGetInput->setText(CatalogText(MsgId::Refresh));
    btnSetInput->setText(CatalogText(MsgId::Set));
    btnPsiEdit->setText(QStringLiteral("SI Edit"));

    fmNIT1->LoadCaptions();
    TD85fmTransparentTransmit->LoadCaptions();
    fmProgram_order1->LoadCaptions();
    // Returns to the first page. The handler of currentChanged has no branch for tabMux, so this
    // starts no exchange with the unit.
    pgc->setCurrentWidget(tabMux);
    cbPutDescriptorUnderTheFirstTSloop->setText(QStringLiteral("Put descriptor under the first TS loop"));

    ids_->LoadCaptions();
    gbSDT->setTitle(QStringLiteral("SDT"));
    rbSDT_Send->setText(QStringLiteral("Send"));
    rbSDT_Not_Send->setText(QStringLiteral("Not Send"));
    btnGetSDT->setText(CatalogText(MsgId::Get));
    btnSetSDT->setText(CatalogText(MsgId::Set));
    LoadInputCaptions();
}

// The numbers are the values of bytes 12 and 28 (LNB voltage) and 13 and 29 (22 kHz tone): a 1 in
// byte 28 shows "Horizontal (18V)" for the second tuner. Members count the tuners from 0 and
// titles from 1, so gbTuner0 is titled "Tuner 1".
void TfmD85::LoadInputCaptions()
{
    gbTuner0->setTitle(QStringLiteral("Tuner 1"));
    gbTuner1->setTitle(QStringLiteral("Tuner 2"));
    const std::initializer_list<ValueText> volts = {{0, "Vertical (13V)"}, {1, "Horizontal (18V)"}};
    const std::initializer_list<ValueText> tone = {{0, "OFF"}, {1, "ON"}};
    FillRadioGroup(rbTuner0VolLnb, volts);
    FillRadioGroup(rbTuner1VolLnb, volts);
    FillRadioGroup(rgTuner022KHz, tone);
    FillRadioGroup(rgTuner122KHz, tone);
    rgTuner022KHz->setTitle(QStringLiteral("22KHz"));
    rgTuner122KHz->setTitle(QStringLiteral("22KHz"));
    rbTuner0VolLnb->setTitle(QStringLiteral("LNB"));
    rbTuner1VolLnb->setTitle(QStringLiteral("LNB"));
    LoadQamOutputCaptions();
}

// The port argument is ignored in favour of SelectedPort. The old address is saved before the base
// class stores the new one, and only a real change of IP or port clears the rows: setting the same
// address again keeps what the operator has on screen. The clearing stands before the content
// check, so it also happens while the pages are not yet built.
void TfmD85::SetAddress(const std::string& ip, int /*port*/)
{
    const std::string ipBefore = GetIp();
    const int portBefore = GetPort();
    TfmDev::SetAddress(ip, SelectedPort());
    // Another unit's PID pass rows and CA lists are neither shown nor sent here.
    if (GetIp() != ipBefore || GetPort() != portBefore) {
        programs_->ForgetUnit();
        pid_pass_table.Clear();
        if (pidPassView_)
            pidPassView_->Clear();
    }
    // The lambda holds its own copy of ip, because it may run after this call has returned and the
    // caller's string is gone.
    if (AfterContent([this, ip] { fmNIT1->SetDeviceIp(ip); }))
        return;
    fmNIT1->SetDeviceIp(ip);
}

int TfmD85::SelectedPort() const { return SelectedDevicePort(); }

// Tells three cases apart: leaving a page that was never built, a repeated activation of the page
// already shown, and a real switch. Only the last rebuilds the trees and clears the controls, and
// it does so on leaving as well as on entering; the read at the end happens on entering only.
void TfmD85::SetActive(bool active)
{
    // Leaving a frame never opened has no controls to clear.
    if (!active && !ContentBuilt()) {
        TfmDev::SetActive(false);
        return;
    }
    TfmDev::SetActive(active);
    // The monitor re-activates the shown frame whenever a unit comes online:
    // that keeps everything the operator reads and edits, and reads the
    // input block only while none was read from this unit.
    if (IsReactivation()) {
        // Covers a unit that did not answer at the first activation: with no block read so far,
        // each reactivation tries again, and once one is read the operator's edits are left alone.
        if (!inputBlock_.HasLastRead())
            btnGetInput->click();
        return;
    }
    programs_->BuildTrees();
    // The parameters shown next are no reading: their Set buttons wait for a Get.
    for (SliceBinding* parameter : ParameterValues())
        parameter->DropLastRead();
    edtStreamId->setText(QStringLiteral("0"));
    rbPidMap->setChecked(true);
    pidPassView_->Clear();
    fmMonitor1Out->LoadCaptions();
    fmMonitor1Out->SetLeftAxisMax(70);
    fmMonitor1Out->ResetChart();
    // Must come before the click on btnGetInput below, or it would wipe the values that click has
    // just read.
    ClearInputControls();
    if (active)
        btnGetInput->click();
}

// Polls through the lamps' own binding and not through inputBlock_, so settings the operator has
// typed but not sent survive the poll.
void TfmD85::PollInputStatus() { lockLamps_.Poll(); }

// Callers may use programs and bitrate only after a true result; RefreshStatus skips the sample
// otherwise.
bool TfmD85::ReadOutputBitrate(int& programs, int& bitrate)
{
    return ReadStreamStatus(GetIp(), profile_.type, programs, bitrate);
}


void TfmD85::ClearInputControls()
{
    // Nothing shown is the unit's until a Get: no first item stands for a
    // value it never gave, and Set waits for a new Get.
    inputBlock_.ShowUnknown();
    inputBlock_.DropLastRead();
}

void TfmD85::SetImageList(const TImageList* images) { programs_->SetImageList(images); }


void TfmD85::RefreshStatus()
{
    // The current tab is looked at next, and before the content is built there is no tab widget to
    // ask.
    if (!ContentBuilt())
        return;
    if (pgc->currentWidget() == tabMonitor) {
        int programs = 0;
        int bitrate = 0;
        // A missed poll is no sample: the chart does not drop to zero.
        if (ReadOutputBitrate(programs, bitrate))
            fmMonitor1Out->AddSample(programs, bitrate);
    }
    // Runs whichever tab is open, while the bitrate is asked for only when the monitor page is
    // shown.
    PollInputStatus();
}

// --- input parameters ---------------------------------------------------------------

void TfmD85::btnGetInputClick() { inputBlock_.Get(); }

void TfmD85::btnSetInputClick()
{
    // Both tuners are checked before anything is sent. The second check is skipped when the first
    // fails, so the operator gets one message at a time and the unit keeps its old settings.
    if (!CheckLnbDifference(edtTuner0Freq1, edtTuner0Freq2) || !CheckLnbDifference(edtTuner1Freq1, edtTuner1Freq2))
        return;
    if (inputBlock_.Set() == BlockBinding::SetResult::NoReply)
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
}

// The LNB frequency may lie above or below the satellite frequency, hence the absolute value; both
// limits are allowed. Example: 12250 with an LNB of 10750 differs by 1500 and passes, while 11500
// with 10600 differs by 900 and is refused with a message.
bool TfmD85::CheckLnbDifference(QLineEdit* satellite, QLineEdit* lnb)
{
    // Widened to 64 bits before subtracting, so two extreme entries cannot overflow an int.
    const std::int64_t difference = std::llabs(std::int64_t{EditInt(lnb)} - EditInt(satellite));
    if (difference >= 950 && difference <= 2150)
        return true;
    ShowMessage(CatalogText(MsgId::SatLnbDifferenceRange), this);
    return false;
}

void TfmD85::edtTransMux_TimeoutChange() { programs_->TimeoutChanged(); }

void TfmD85::edtTuner0SymbolRateExit() { ClampEditFloat(edtTuner0SymbolRate, 1, 45, 0.001); }
void TfmD85::edtTuner1SymbolRateExit() { ClampEditFloat(edtTuner1SymbolRate, 1, 45, 0.001); }
// The arguments are lowest value, highest value and step: 900 typed here becomes 870. The step of
// 0.25 needs two decimals, which is what the field at byte 32 stores.
void TfmD85::edtFreqExit() { ClampEditFloat(edtFreq, 48, 870, 0.25); }
void TfmD85::edtSymbol_rateExit() { ClampEditFloat(edtSymbol_rate, 0, 6.952, 0.001); }
// The highest value, 16 with one decimal, is stored as 160 and so fits the single byte 42. A limit
// above 25.5 would not.
void TfmD85::edtRfExit() { ClampEditFloat(edtRf, 0, 16, 0.5); }

void TfmD85::btnPsiEditClick() { ShowPsiEditor(QString::fromStdString(GetIp()), 2); }

// --- program trees -------------------------------------------------------------------

void TfmD85::btnRefreshInputClick() { programs_->RefreshInput(); }
void TfmD85::btnRefreshOutClick() { programs_->RefreshOutput(); }
void TfmD85::btnSelectPrgClick() { programs_->SelectProgram(); }
void TfmD85::btnUnSelectClick() { programs_->CancelProgram(); }
void TfmD85::btnModifPrgClick() { programs_->ModifyProgram(); }
void TfmD85::tvInputProgramClick() { programs_->InputClicked(); }
void TfmD85::tvOut1ProgramClick() { programs_->OutputClicked(); }
void TfmD85::btnModifCAClick() { programs_->ModifyCa(); }
const ProgramTable& TfmD85::InChPrg(int channel) const { return programs_->InChPrg(channel); }
const ProgramTable& TfmD85::OutChPrg(int channel) const { return programs_->OutChPrg(channel); }
const ProgramOnOffTable& TfmD85::ProgramOnOff() const { return programs_->ProgramOnOff(); }
void TfmD85::SetRebuildTimeout(int ms) { programs_->SetRebuildTimeout(ms); }


// --- stream parameters ----------------------------------------------------------------

std::array<SliceBinding*, 4> TfmD85::ParameterValues()
{
    return {&ids_->streamId, &ids_->pidMapping, &ids_->orgNetworkId, &sdtSlice_};
}

void TfmD85::SetParameterTimeout(int ms)
{
    for (SliceBinding* parameter : ParameterValues())
        parameter->Exchange().timeoutMs = ms;
}

// The one path for the Set buttons of all four stream parameters; the SDT slice goes through ids_
// as well, though this page owns it.
void TfmD85::SetParameter(SliceBinding& parameter) { ids_->SetValue(parameter); }

// A short or missing reply leaves the controls as they are.
void TfmD85::btnGetStreamIdClick() { ids_->streamId.Get(); }
void TfmD85::btnSetStreamIdClick() { SetParameter(ids_->streamId); }
void TfmD85::btnPidMappingGetClick() { ids_->pidMapping.Get(); }
void TfmD85::btnPidMappingSetClick() { SetParameter(ids_->pidMapping); }
void TfmD85::btnOrgNetworkIdGetClick() { ids_->orgNetworkId.Get(); }
void TfmD85::btnOrgNetworkIdSetClick() { SetParameter(ids_->orgNetworkId); }
void TfmD85::btnGetSDTClick() { sdtSlice_.Get(); }
void TfmD85::btnSetSDTClick() { SetParameter(sdtSlice_); }

void TfmD85::tabSystemShow() { ids_->GetAll(); }

// --- NIT -------------------------------------------------------------------------------

void TfmD85::ResetNitVersion() { NitVersions().clear(); }

// Reads the descriptor from the editor, builds the section into out and returns the result of the
// shared builder. The steps depend on their order: the hex text is padded before TableFromControls
// reads it, and the size is checked before the version moves on. A table that is too long throws
// and leaves the version as it was.
int TfmD85::BuildNitSectionFirstTsLoop(std::span<std::uint8_t> out)
{
    const auto tag = TypedHexWithin(fmNIT1->edtDescriptor_tag, 0xFF);
    QLineEdit* content = fmNIT1->edtDescriptor_Content;
    // Padded whole: a text from a file may be longer than the edit's typing limit.
    if (tag != 0 && content->text().size() % 2)
        ShowWholeText(content, QLatin1Char('0') + content->text());
    NitListTable table = fmNIT1->TableFromControls();
    if (NitFirstTsLoopSectionSize(table) > std::min(out.size(), kNitSectionBuffer))
        throw ConvertError(CatalogText(MsgId::NitSectionTooLong));
    int& version = NitVersions()[profile_.type];
    // The version field of a NIT section has five bits, so 31 is followed by 0. Receivers
    // recognise a changed table by a new version, hence a step for each section built.
    version = (version + 1) % 32;
    table.version = static_cast<std::uint8_t>(version);
    // The qualifier is needed: the member of the same name hides the free function, and an
    // unqualified call would look only at the member.
    return vek::BuildNitSectionFirstTsLoop(table, out);
}

void TfmD85::fmNIT1btnSendClick()
{
    std::vector<u8> packets(65536);
    int length = 0;
    // The check box picks one of two builders. Only the first uses the version count kept in this
    // file; the other leaves the whole table to the editor.
    if (cbPutDescriptorUnderTheFirstTSloop->isChecked()) {
        std::array<u8, kNitSectionBuffer> section{};
        const int sectionLength = BuildNitSectionFirstTsLoop(section);
        // Starts at 0 for every send, so the packet numbering does not continue from the previous
        // NIT.
        std::uint8_t counter = 0;
        length = SectionToTsPackets(packets, std::span(section).first(std::size_t(sectionLength)), kNitPid, counter);
    } else {
        length = fmNIT1->BuildNitPackets(packets);
    }
    // With no packets built there is nothing to send, and the click ends without a message.
    if (length <= 0)
        return;
    // No answer comes; only a send that could not leave is worth a word.
    if (!SendTransMuxNit(GetIp(), SelectedPort(), profile_.type, std::span(packets).first(std::size_t(length))))
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
}

// --- PID pass ----------------------------------------------------------------------------

void TfmD85::GetPidPassTables() { pidPassView_->Get(this); }

// Rows of channels 5 to 8 that Get showed are not inputs and are not sent.
void TfmD85::SetPidPassTables() { pidPassView_->Set(1, inputChannelCount_, this); }

// Works on a copy, so the caller's entry changes only when the dialog is accepted and the channel
// is in range. The output channel is locked because the unit has one output. With four inputs a 5
// is refused with a message and false is returned; the dialog is closed by then, so that edit is
// dropped.
bool TfmD85::EditPidPassEntry(TTransparentTransmitEntry& entry)
{
    TfrmTransparentTransmitTpl dialog(this);
    dialog.LoadCaptions();
    dialog.lblOutput_chunnel->setEnabled(false);
    dialog.edtOutChId->setEnabled(false);
    dialog.lblInChIdRange->setText(QStringLiteral("1..%1").arg(inputChannelCount_));
    TTransparentTransmitEntry edited = entry;
    if (!dialog.EditEntry(edited))
        return false;
    // Set sends the lists of the inputs only: another channel would be lost there.
    if (edited.inputChannel < 1 || edited.inputChannel > inputChannelCount_) {
        ShowMessage(CatalogFormat(MsgId::FmtInputChannelRange, inputChannelCount_), this);
        return false;
    }
    entry = edited;
    return true;
}

TfmDev* CreateD85Frame(QWidget* owner) { return new TfmD85(owner); }

}  // namespace vek
