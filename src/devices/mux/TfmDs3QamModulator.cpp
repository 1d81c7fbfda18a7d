#include "devices/mux/TfmDs3QamModulator.h"

#include "core/AtomicFile.h"
#include "core/Ds3ModulatorFile.h"
#include "core/MessageCatalog.h"
#include "core/TableSliceEdit.h"
#include "core/Transfers.h"
#include "devices/mux/TfrmDs3QamMulPidPass.h"
#include "devices/mux/TransMuxControls.h"
#include "devices/mux/TransMuxNit.h"
#include "devices/mux/TransMuxPidPass.h"
#include "devices/mux/TransMuxPrograms.h"
#include "devices/mux/TransMuxStreamIds.h"
#include "devices/mux/TransMuxTimeout.h"
#include "editors/TfmNIT.h"
#include "editors/TransparentTransmitBinding.h"
#include "editors/TransparentTransmitList.h"
#include "frames/TDevMange.h"
#include "platform/CatalogText.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "platform/ReplyWait.h"
#include "platform/ToolLibraries.h"
#include "widgets/EditHelpers.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/RadioGroup.h"
#include "widgets/TfmMonitor1Out.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace vek {

namespace {

constexpr u8 kDs3Type = TfmDs3QamModulator::kTypeCode;
constexpr int kDs3LoadSettleMs = 100;

}  // namespace

BlockExchange Ds3QamBlockExchange() { return TransMuxBlockExchange(kDs3Type, TfmDs3QamModulator::kQamBlockSize); }

TfmDs3QamModulator::TfmDs3QamModulator(QWidget* owner)
    : TfmDev(owner),
      qamBlock_(*this, Ds3QamBlockExchange()),
      pid_pass_table(*this, TransMuxPidPassExchange(kDs3Type, kChannels)),
      programs_(new TransMuxPrograms(*this, {.type = kDs3Type,
                                             .tables = kChannels,
                                             .outputs = kChannels,
                                             .selectionRows = kChannels,
                                             .inputNames = {"DS3 IN", "ASI IN 1"},
                                             .outputNames = {"DS3 OUT", "ASI OUT 1"}})),
      ids_(new TransMuxStreamIds(*this, kDs3Type))
{
    setObjectName(QStringLiteral("fmDs3QamModulator"));
    DevType = kTypeCode;
    // The monitor registers this unit under its tree kind, not its wire type,
    // and no online or offline hook runs here.
    QObject::disconnect(Timer1, &QTimer::timeout, this, nullptr);
    ConnectPollTimer(Timer1, this, [this] { PollTick(); });
    BuildContent([this] { BuildPages(); });
}

TfmDs3QamModulator::~TfmDs3QamModulator() = default;

void TfmDs3QamModulator::BuildPages()
{
    pgc = Named(new QTabWidget(this), "pgc");
    tabMux = Named(new QWidget, "tabMux");
    tabParameters = Named(new QWidget, "tabParameters");
    tabNitParameters = Named(new QWidget, "tabNitParameters");
    tabTransparentTransmit = Named(new QWidget, "tabTransparentTransmit");
    tabMonitor = Named(new QWidget, "tabMonitor");

    programs_->Build(tabMux);
    programs_->BottomRow()->addStretch(1);
    BuildQamPage();
    BuildNitPage();
    BuildTransparentPage();
    fmMonitor = new TfmMonitor1Out(tabMonitor);
    fmMonitor->setObjectName(QStringLiteral("fmMonitor"));
    (new QVBoxLayout(tabMonitor))->addWidget(fmMonitor);
    monitorView_ = Views().Add([this] { fmMonitor->Forget(); });

    for (QWidget* page : {tabMux, tabParameters, tabNitParameters, tabTransparentTransmit, tabMonitor})
        pgc->addTab(page, QString());
    connect(pgc, &QTabWidget::currentChanged, this, Guarded([this](int) {
                if (pgc->currentWidget() == tabMonitor)
                    fmMonitor->ResetChart();
            }));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgc);
}

void TfmDs3QamModulator::BuildQamPage()
{
    edtFreq = Named(new QLineEdit, "edtFreq");
    edtSymbol_rate = Named(new QLineEdit, "edtSymbol_rate");
    rgFreqReverse = NewTransMuxRadioGroup("rgFreqReverse");
    edtRf = Named(new QLineEdit, "edtRf");
    cbQamMode = Named(new QComboBox, "cbQamMode");
    rgEncodeMode = NewTransMuxRadioGroup("rgEncodeMode");
    cbCenterFreqMode = Named(new QComboBox, "cbCenterFreqMode");
    cbds3Protocol = Named(new QComboBox, "cbds3Protocol");
    btnGetInput = NamedButton(nullptr, "btnGetInput", "Refresh");
    btnSet = NamedButton(nullptr, "btnSet", "Set");
    btnPsiEdit = NamedButton(nullptr, "btnPsiEdit", "SI Edit");

    qamBlock_.SetFields({
        Scaled(0, 4, edtFreq, 2),
        Scaled(4, 4, edtSymbol_rate, 3),
        ListValue(8, rgFreqReverse),
        Scaled(9, 1, edtRf, 1),
        ListValue(10, cbQamMode),
        ListValue(11, rgEncodeMode),
        ListValue(12, cbCenterFreqMode),
        Keep(13, 1),  // the unit's status bits
        ListValue(14, cbds3Protocol),
        Keep(15, 1),
    });
    qamBlock_.SetSetButton(btnSet);

    gbQam = Named(new QGroupBox(QStringLiteral("QAM")), "gbQam");
    auto* qam = new QGridLayout(gbQam);
    const std::pair<const char*, QWidget*> rows[] = {
        {"Frequency (MHz)", edtFreq}, {"Symbol Rate (Msym/s)", edtSymbol_rate}, {"RF ATT(dB)", edtRf},
        {"Qam Mode", cbQamMode},      {"IF Setting", cbCenterFreqMode},         {"DS3 Protocol", cbds3Protocol},
    };
    int row = 0;
    for (const auto& [text, control] : rows) {
        qam->addWidget(new QLabel(QString::fromLatin1(text)), row, 0);
        qam->addWidget(control, row++, 1);
    }
    for (RadioGroup* group : {rgFreqReverse, rgEncodeMode})
        qam->addWidget(group, row++, 0, 1, 2);

    ids_->Build();
    ids_->edtOrgNetworkId->setMaxLength(5);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPsiEdit);
    buttons->addStretch(1);
    buttons->addWidget(btnGetInput);
    buttons->addWidget(btnSet);
    auto* page = new QVBoxLayout(tabParameters);
    page->addWidget(gbQam);
    page->addLayout(buttons);
    for (QWidget* w : ids_->Panels())
        page->addWidget(w);
    page->addStretch(1);

    ConnectGuarded(btnGetInput, &QPushButton::clicked, this, &TfmDs3QamModulator::btnGetInputClick);
    ConnectGuarded(btnSet, &QPushButton::clicked, this, &TfmDs3QamModulator::btnSetClick);
    ConnectGuarded(btnPsiEdit, &QPushButton::clicked, this, &TfmDs3QamModulator::btnPsiEditClick);

    for (QLineEdit* edit : {edtFreq, edtSymbol_rate, edtRf})
        InstallKeyFilter(edit, [edit](QChar c) { return TransMuxDecimalKey(edit, c); });
    ConnectExit(edtFreq, [this] { ClampEditFloat(edtFreq, 48, 870, 0.25); });
    ConnectExit(edtSymbol_rate, [this] { ClampEditFloat(edtSymbol_rate, 0, 6.952, 0.001); });
    ConnectExit(edtRf, [this] { ClampEditFloat(edtRf, 0, 16, 0.5); });
}

void TfmDs3QamModulator::BuildNitPage()
{
    fmNIT1 = new TfmNIT(tabNitParameters);
    (new QVBoxLayout(tabNitParameters))->addWidget(fmNIT1);
    // Both outputs carry the one NIT: the editor's channel choice does not apply.
    fmNIT1->rbToCh1->hide();
    fmNIT1->rbToCh2->hide();
    QObject::disconnect(fmNIT1->btnSend, &QPushButton::clicked, fmNIT1, nullptr);
    ConnectGuarded(fmNIT1->btnSend, &QPushButton::clicked, this, &TfmDs3QamModulator::fmNIT1btnSendClick);
}

void TfmDs3QamModulator::BuildTransparentPage()
{
    // List 1 is the ASI input, list 2 the DS3 input.
    TransMuxPidPassPage page = BuildTransMuxPidPassPage(tabTransparentTransmit, "fmTransparentTransmit1",
                                                        pid_pass_table, this, [this] { GetPidPassTables(); },
                                                        [this] { SetPidPassTables(); });
    fmTransparentTransmit1 = page.list;
    pidPassView_ = std::move(page.view);
}

void TfmDs3QamModulator::LoadCaptions()
{
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    programs_->LoadCaptions();
    fmTransparentTransmit1->EditEntryHook = [this](TTransparentTransmitEntry& e) { return EditPidPassEntry(e); };
    fmTransparentTransmit1->PaintRowHook = &ShowDs3PidPassRow;

    const std::pair<QWidget*, const char*> pages[] = {
        {tabMux, "Mux "},
        {tabParameters, "QAM"},
        {tabNitParameters, "Nit Parameters"},
        {tabTransparentTransmit, "Transparent"},
        {tabMonitor, "Realtime Monitor"},
    };
    for (const auto& [page, text] : pages)
        pgc->setTabText(pgc->indexOf(page), QString::fromLatin1(text));
    btnGetInput->setText(CatalogText(MsgId::Refresh));
    btnSet->setText(CatalogText(MsgId::Set));
    btnPsiEdit->setText(QStringLiteral("SI Edit"));
    FillRadioGroup(rgFreqReverse, {{1, "Yes"}, {0, "No"}});
    FillRadioGroup(rgEncodeMode, {{0, "Annex A"}, {1, "Annex B"}});
    rgFreqReverse->setTitle(QStringLiteral("Spectrum Invert"));
    rgEncodeMode->setTitle(QStringLiteral("Encode Mode"));
    FillCombo(cbQamMode, {{0, "16 QAM"}, {1, "32 QAM"}, {2, "64 QAM"}, {3, "128 QAM"}, {4, "256 QAM"}});
    FillCombo(cbCenterFreqMode, {{0, "36 MHz"}, {1, "36.15 MHz"}});
    FillCombo(cbds3Protocol, {{0, "DS3-1"}, {1, "DS3-2"}, {2, "DS3-3"}, {3, "DS3-4"}, {4, "DS3-5"}, {5, "DS3-6"},
                              {6, "DS3-7"}, {7, "DS3-8"}, {8, "DS3-9"}, {9, "DS3-10"}});

    ids_->LoadCaptions();
    fmNIT1->LoadCaptions();
    fmTransparentTransmit1->LoadCaptions();
    pgc->setCurrentWidget(tabMux);
}

void TfmDs3QamModulator::SetAddress(const std::string& ip, int port)
{
    const std::string ipBefore = GetIp();
    const int portBefore = GetPort();
    // The unit handed in is the page's own: another port is another unit,
    // whatever the tree selects at this moment.
    TfmDev::SetAddress(ip, port);
    // Another unit's PID pass rows and CA lists are neither shown nor sent here.
    if (GetIp() != ipBefore || GetPort() != portBefore) {
        programs_->ForgetUnit();
        pid_pass_table.Clear();
        if (pidPassView_)
            pidPassView_->Clear();
    }
    if (AfterContent([this, ip] { fmNIT1->SetDeviceIp(ip); }))
        return;
    fmNIT1->SetDeviceIp(ip);
}

void TfmDs3QamModulator::SetActive(bool active)
{
    if (!active && !ContentBuilt()) {
        TfmDev::SetActive(false);
        return;
    }
    TfmDev::SetActive(active);
    // The monitor re-activates the shown frame whenever a unit comes online:
    // that keeps what the operator reads and edits. A page that holds no
    // reading of its unit reads it as a showing does.
    if (IsReactivation()) {
        if (!qamBlock_.HasLastRead())
            ReadOnActivation();
        return;
    }
    programs_->BuildTrees();
    ClearControls();
    fmMonitor->LoadCaptions();
    fmMonitor->SetLeftAxisMax(70);
    fmMonitor->ResetChart();
    if (!active)
        return;
    ReadOnActivation();
}

void TfmDs3QamModulator::ReadOnActivation()
{
    btnGetInput->click();
    if (GetDevMange().IsOnline(GetIp(), GetPort(), kTreeKind))
        programs_->btnRefreshOut->click();
}

void TfmDs3QamModulator::ClearControls()
{
    // A list at its first item would pass for the unit's choice: every
    // control shows unknown, and a Set sends the unit's own bytes for it.
    // The Set buttons wait for a new read.
    qamBlock_.DropLastRead();
    qamBlock_.ShowUnknown();
    ids_->Reset();
    pidPassView_->Clear();
}

void TfmDs3QamModulator::SetImageList(const TImageList* images) { programs_->SetImageList(images); }

void TfmDs3QamModulator::PollTick()
{
    if (GetDevMange().IsOnline(GetIp(), GetPort(), kTreeKind))
        RefreshStatus();
}

void TfmDs3QamModulator::RefreshStatus()
{
    if (!ContentBuilt())
        return;
    if (pgc->currentWidget() == tabMonitor) {
        int programs = 0;
        int bitrate = 0;
        // A missed poll is no sample: the chart does not drop to zero.
        if (ReadStreamStatus(GetIp(), kDs3Type, programs, bitrate))
            fmMonitor->AddSample(programs, bitrate);
    }
    qamBlock_.Reread();
}

void TfmDs3QamModulator::btnGetInputClick()
{
    qamBlock_.Get();
    ids_->GetAll();
}

void TfmDs3QamModulator::btnSetClick()
{
    if (qamBlock_.Set() == BlockBinding::SetResult::NoReply)
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
}

void TfmDs3QamModulator::btnPsiEditClick() { ShowPsiEditor(QString::fromStdString(GetIp()), 2); }

void TfmDs3QamModulator::SetParameterTimeout(int ms) { ids_->SetTimeout(ms); }

void TfmDs3QamModulator::fmNIT1btnSendClick()
{
    std::vector<u8> packets(65536);
    const int length = fmNIT1->BuildNitPackets(packets);
    if (length <= 0)
        return;
    if (!SendTransMuxNit(GetIp(), SelectedDevicePort(), kDs3Type, std::span(packets).first(std::size_t(length))))
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
}

// --- PID pass ----------------------------------------------------------------------------

void TfmDs3QamModulator::GetPidPassTables() { pidPassView_->Get(this); }

void TfmDs3QamModulator::SetPidPassTables()
{
    // A row of another input would stay behind unsent: nothing goes out until it is mended.
    for (const TTransparentTransmitEntry* entry : fmTransparentTransmit1->Entries())
        if (entry->inputChannel < 1 || entry->inputChannel > kChannels) {
            ShowMessage(CatalogFormat(MsgId::FmtInputNeitherAsiNorDs3, entry->inputChannel), this);
            return;
        }
    pidPassView_->Set(1, kChannels, this);
}

bool TfmDs3QamModulator::EditPidPassEntry(TTransparentTransmitEntry& entry)
{
    TfrmDs3QamMulPidPass dialog(this);
    return dialog.EditEntry(entry);
}

// --- configuration file --------------------------------------------------------------------

ConfigFileResult TfmDs3QamModulator::SaveConfigFile(const QString& path)
{
    EnsureContent();
    return SaveFile(path);
}

ConfigFileResult TfmDs3QamModulator::SaveFile(const QString& path)
{
    // The block as Set would send it: the unit's own bytes as last read. The
    // controls over a block never read from this unit are no settings of it,
    // and the lists below come from the selected port: another unit's there
    // would join this unit's block in one file.
    if (!qamBlock_.HasLastRead() || SelectedDevicePort() != GetPort())
        return ConfigFileResult::NotRead;
    Ds3ModulatorFile file;
    const std::vector<u8> built = qamBlock_.Build(qamBlock_.LastRead());
    std::copy_n(built.begin(), kQamBlockSize, file.qamBlock.begin());

    programs_->btnRefreshOut->click();
    for (int c = 1; c <= kChannels; ++c) {
        if (!programs_->OutputRead(c)) {
            ShowMessage(CatalogFormat(MsgId::FmtOutputProgramsNotCome, c), this);
            return ConfigFileResult::DeviceFailed;
        }
        file.outputs[c - 1] = programs_->OutChPrg(c);
    }
    // A file without the unit's lists would empty them at the next load.
    for (int c = 1; c <= kChannels; ++c) {
        if (!pid_pass_table.Get(c)) {
            ShowMessage(CatalogFormat(MsgId::FmtInputPidPassNotCome, c), this);
            return ConfigFileResult::DeviceFailed;
        }
        std::vector<u8>& section = file.pidPass[std::size_t(c - 1)];
        for (const ItemListBinding::Item& item : pid_pass_table.ItemsOf(c))
            section.insert(section.end(), item.begin(), item.end());
    }
    const std::vector<u8> bytes = BuildDs3ModulatorFile(file);
    return WriteFileReplacing(path.toStdString(), bytes.data(), bytes.size()) ? ConfigFileResult::Done
                                                                               : ConfigFileResult::FileError;
}

ConfigFileResult TfmDs3QamModulator::LoadConfigFile(const QString& path)
{
    EnsureContent();
    return LoadFile(path);
}

ConfigFileResult TfmDs3QamModulator::LoadFile(const QString& path)
{
    std::vector<u8> bytes;
    if (!ReadWholeFile(path.toStdString(), kDs3FileMaxSize, bytes))
        return ConfigFileResult::FileError;
    // Everything is checked before the first request.
    const std::optional<Ds3ModulatorFile> file = ParseDs3ModulatorFile(bytes);
    if (!file)
        return ConfigFileResult::FileError;

    // A sequence of writes: it stops at the first the unit does not take
    // and names it; nothing of the file after it goes out.
    const auto stopAt = [this](const QString& step) {
        ShowMessage(CatalogFormat(MsgId::FmtUnitDidNotAnswer, step), this);
        return ConfigFileResult::DeviceFailed;
    };
    // 1-2: the block, shown and sent as if just read.
    if (!qamBlock_.Adopt(file->qamBlock))
        return ConfigFileResult::FileError;
    if (qamBlock_.Set() != BlockBinding::SetResult::Sent) {
        // Whether the unit holds the file's parameters or its own is not known.
        qamBlock_.ShowUnknown();
        qamBlock_.DropLastRead();
        return stopAt(CatalogText(MsgId::ReplayParametersStepFirst));
    }
    // 3: every input's programs.
    if (QTreeWidgetItem* root = programs_->tvInputProgram->topLevelItem(0))
        for (int i = 0; i < root->childCount(); ++i) {
            programs_->tvInputProgram->setCurrentItem(root->child(i));
            programs_->btnRefreshInput->click();
        }
    // 4-5: the selection the file's output tables carry.
    std::array<u8, 2 * ProgramOnOffTable::kPrograms> selection{};
    for (int o = 1; o <= kChannels; ++o)
        for (std::size_t p = 0; p < kMaxPrograms; ++p)
            selection[std::size_t(o - 1) * kMaxPrograms + p] = file->outputs[o - 1].programs[p].outputSelection;
    if (!WriteTableSlice(GetIp(), kDs3Type, 0x02, ProgramOnOffTable::kSliceId, kChannels, selection.data(),
                         int(selection.size())))
        return stopAt(CatalogText(MsgId::ReplayProgramSelectionStep));
    for (int o = 1; o <= kChannels; ++o)
        programs_->OutChPrg(o) = file->outputs[o - 1];
    // 6: the unit rebuilds both outputs.
    for (int c = 1; c <= kChannels; ++c)
        programs_->RebuildOutput(c, TransMuxTimeout());
    // 7: every listed program as the file holds it.
    for (int o = 1; o <= kChannels; ++o) {
        const ProgramTable& table = file->outputs[o - 1];
        for (std::uint32_t p = 0; p < table.programCount; ++p) {
            const ProgramRecord& record = table.programs[p];
            if (!programs_->WriteProgram(record)) {
                // The output lists as the unit holds them, not as the file has them.
                programs_->btnRefreshOut->click();
                return stopAt(CatalogFormat(MsgId::FmtReplayProgramStep, o, int(p) + 1));
            }
            programs_->MarkInputProgram(int(record.channel), int(record.index), record.outputSelection != 0);
        }
    }
    // 8
    programs_->btnRefreshOut->click();
    // 9: the PID pass lists.
    for (int c = 1; c <= kChannels; ++c) {
        const std::vector<u8>& section = file->pidPass[std::size_t(c - 1)];
        if (!WritePidPassTable(GetIp(), kDs3Type, u8(c), section.data(), int(section.size()))) {
            GetPidPassTables();
            return stopAt(CatalogFormat(MsgId::FmtReplayPidPassStep, c));
        }
    }
    // 10: the unit settles before the lists are read back.
    PauseOnUiThread(kDs3LoadSettleMs);
    GetPidPassTables();
    return ConfigFileResult::Done;
}

TfmDev* CreateDs3QamModulatorFrame(QWidget* owner) { return new TfmDs3QamModulator(owner); }

}  // namespace vek
