/*
 * Runs the page of an IP decoder: program trees with drag and drop, IP settings, one page per
 * decoded channel and a realtime monitor. The content is built on demand, so methods that can be
 * called earlier check for it or force it. Channel settings are read as one block into params_,
 * and each change then goes out at once as that channel's record, which needs a block read before
 * it. The trees belong to the widgets but are worked by model_, and get their images painted again
 * after each of its operations. Switching to the page reads the unit, or waits until it comes
 * online.
 */
#include "devices/mux/TfmIpDecoder.h"

#include "core/DeviceLink.h"
#include "devices/mux/IpDecoderMul.h"
#include "devices/mux/IpInputPages.h"
#include "frames/BlockBinding.h"
#include "frames/SideValues.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/RadioGroup.h"
#include "widgets/TExtrScrollBar.h"
#include "widgets/TreeHelpers.h"

#include <QComboBox>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdlib>

namespace vek {
namespace {

// The second byte of each request this page builds itself.
constexpr u8 kDecoderType = TfmIpDecoder::kTypeCode;
constexpr std::size_t kChannelRecordSize = 5;
// Bytes of a DecoderChannelParams record.
constexpr std::size_t kAudioChannelByte = 0, kVolumeByte = 1, kBrightnessByte = 2, kSaturationByte = 3,
                      kContrastByte = 4;
// The numbers are what goes into the record's first byte; the texts are only shown.
constexpr TextValue kAudioChannels[] = {{"Auto", 0}, {"Left", 1}, {"Right", 2}, {"Stereo", 3}};

QTreeWidget* DecoderTree(const char* name)
{
    auto* tree = Named(new QTreeWidget, name);
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return tree;
}

// The range 0 to 100 fits the single byte each of these settings has in the record.
TExtrScrollBar* ChannelBar(QWidget* panel, const char* name) { return TExtrScrollBar::CreateIn(panel, name, 0, 100); }

// The reply bytes behind a 3- or 4-byte echo; nothing without the echo.
std::optional<std::vector<u8>> DecoderQuery(const std::string& ip, int port, std::initializer_list<u8> request,
                                            int timeoutMs)
{
    const std::vector<u8> req(request);
    std::vector<u8> reply(2048);
    const int n = UdpRequestBuf(ip, port, req.data(), int(req.size()), reply.data(), int(reply.size()), timeoutMs);
    // The length test goes first: it also catches a failed request with a count of zero or less,
    // so the echo is compared only when enough bytes came.
    if (n < int(req.size()) || !EchoMatches(reply.data(), n, req.data(), int(req.size())))
        return std::nullopt;
    // Only the bytes after the echo are returned: ten bytes in answer to a four-byte request give
    // the last six. A bare echo gives an empty vector, which is not the same as nullopt.
    return std::vector<u8>(reply.begin() + long(req.size()), reply.begin() + n);
}

}  // namespace

TfmIpDecoder::TfmIpDecoder(QWidget* owner) : TfmDev(owner)
{
    setObjectName(QStringLiteral("fmIpDecoder"));
    DevType = kTypeCode;
    // Kept as a replaceable function. The tree is looked up when a drag starts, so this may be set
    // before the content exists.
    StartDrag = [this] {
        auto* drag = new QDrag(tvInputProgram);
        // The drag carries no data. The drop side recognises it by its source, which is the input
        // tree passed to QDrag.
        drag->setMimeData(new QMimeData);
        drag->exec(Qt::MoveAction);
    };
    BuildContent([this] { BuildPages(); });
}

TfmIpDecoder::~TfmIpDecoder() = default;

void TfmIpDecoder::BuildPages()
{
    const IpInputFrameParts parts = BuildIpInputFrame(this);
    pgcIpDecoder = parts.pgcIpDecoder;
    Panel1 = parts.Panel1;
    btnGet = parts.btnGet;
    btnSet = parts.btnSet;
    // Each tab is placed by the order of these calls: Mux, IP Setting, the channels, then the
    // monitor. BuildChannelPage adds its own tab, so it has to run between the other two.
    tabMul = BuildMuxPage();
    pgcIpDecoder->addTab(tabMul, QStringLiteral("Mux "));
    ipSetting = new IpSettingPage(*this, kIpDecoderInputs, nullptr);
    tabIpSetting = AddTabHolding(pgcIpDecoder, "tabIpSetting", QStringLiteral("IP Setting"), ipSetting);
    for (int n = 1; n <= kIpDecoderChannels; ++n)
        BuildChannelPage(n);
    monitor = new IpInputMonitor(*this, kIpDecoderInputs, nullptr);
    tabMonitor = AddTabHolding(pgcIpDecoder, "tabMonitor", QStringLiteral("Realtime Monitor"), monitor);

    // Every channel setting is sent when it changes: Set has nothing to do,
    // and is disabled so a press never looks like a write.
    ConnectGuarded(btnGet, &QPushButton::clicked, this, &TfmIpDecoder::btnGetClick);
    btnSet->setEnabled(false);
    // PageShow acts on channel pages only, so selecting the Mux tab below asks the unit for
    // nothing.
    connect(pgcIpDecoder, &QTabWidget::currentChanged, this,
            Guarded([this](int index) { PageShow(pgcIpDecoder->widget(index)); }));

    pgcIpDecoder->setCurrentWidget(tabMul);
    monitor->InitMonitor();
    // The fields are bound before the handlers are attached, and the controls were filled earlier
    // still, so setting the page up does not look like an operator's change.
    BindChannelParams();
    for (int n = 1; n <= kIpDecoderChannels; ++n)
        AttachChannelHandlers(n);
    // The model is given both trees, so it can only be made once BuildMuxPage has run.
    model_ = std::make_unique<TIpDecoderMul>(kDecoderType, *this, tvInputProgram, tvOut1Program);
    RebuildTrees();
}

QWidget* TfmIpDecoder::BuildMuxPage()
{
    auto* page = Named(new QWidget, "tabMul");
    xx = Named(new QGroupBox(page), "xx");
    tvInputProgram = DecoderTree("tvInputProgram");
    tvOut1Program = DecoderTree("tvOut1Program");
    btnRefreshInput = NamedButton(nullptr, "btnRefreshInput", "Refresh Input");
    btnRefreshOut = NamedButton(nullptr, "btnRefreshOut", "Refresh Output");
    btnSelectPrg = NamedButton(nullptr, "btnSelectPrg", "Select Program >");
    btnUnSelect = NamedButton(nullptr, "btnUnSelect", "Cancel Program");
    // These controls start without a parent, like the buttons above; LayOutDecoderMuxPage is
    // handed the lot together with the page.
    const DecoderTimeoutControls timeoutControls = NewDecoderTimeoutControls(nullptr);
    lblInputRefreshTimeOut = timeoutControls.lblInputRefreshTimeOut;
    edtTransMux_Timeout = timeoutControls.edtTransMux_Timeout;

    LayOutDecoderMuxPage(page, xx, tvInputProgram, tvOut1Program, {btnRefreshInput, btnRefreshOut, btnSelectPrg, btnUnSelect}, timeoutControls);

    ConnectGuarded(btnRefreshInput, &QPushButton::clicked, this, &TfmIpDecoder::btnRefreshInputClick);
    ConnectGuarded(btnRefreshOut, &QPushButton::clicked, this, &TfmIpDecoder::btnRefreshOutClick);
    ConnectGuarded(btnSelectPrg, &QPushButton::clicked, this, &TfmIpDecoder::btnSelectPrgClick);
    ConnectGuarded(btnUnSelect, &QPushButton::clicked, this, &TfmIpDecoder::btnUnSelectClick);
    // Qt delivers a tree's mouse and drag events to its viewport, so the filter has to sit there
    // and not on the tree itself.
    tvInputProgram->viewport()->installEventFilter(this);
    tvOut1Program->setAcceptDrops(true);
    tvOut1Program->viewport()->setAcceptDrops(true);
    tvOut1Program->viewport()->installEventFilter(this);
    return page;
}

void TfmIpDecoder::BuildChannelPage(int n)
{
    // Channels count from 1 in names, captions and requests, and from 0 in the array.
    Channel& c = channels[std::size_t(n - 1)];
    c.page = new QWidget;
    c.page->setObjectName(QStringLiteral("tabCh%1").arg(n));

    c.gbVideo = NewNamed<QGroupBox>(c.page, "gbVideo");
    c.gbVideo->setTitle(QStringLiteral("Video"));
    auto* video = new QGridLayout(c.gbVideo);
    // The order of these rows fixes which panel is which further down: index 0 is brightness, 1
    // contrast and 2 saturation. Reordering them means changing the ChannelBar calls as well.
    const std::pair<const char*, const char*> videoRows[] = {{"pnlVideoBrightness", "Brightness"},
                                                             {"pnlVideoContrast", "Contrast"},
                                                             {"pnlVideoSaturation", "Saturation"}};
    std::array<QWidget*, 3> videoPanels{};
    for (int i = 0; i < 3; ++i) {
        video->addWidget(new QLabel(QString::fromLatin1(videoRows[i].second), c.gbVideo), i, 0);
        videoPanels[std::size_t(i)] = NewNamed<QWidget>(c.gbVideo, videoRows[i].first);
        videoPanels[std::size_t(i)]->setMinimumSize(240, 24);
        video->addWidget(videoPanels[std::size_t(i)], i, 1);
    }
    c.brightness = ChannelBar(videoPanels[0], "scbVideoBrightness");
    c.contrast = ChannelBar(videoPanels[1], "scbVideoContrast");
    c.saturation = ChannelBar(videoPanels[2], "scbVideoSaturation");

    c.gbAudio = NewNamed<QGroupBox>(c.page, "gbAudio");
    c.gbAudio->setTitle(QStringLiteral("Audio"));
    auto* audio = new QGridLayout(c.gbAudio);
    audio->addWidget(new QLabel(QStringLiteral("Volume"), c.gbAudio), 0, 0);
    auto* volumePanel = NewNamed<QWidget>(c.gbAudio, "pnlAudioVolume");
    volumePanel->setMinimumSize(240, 24);
    audio->addWidget(volumePanel, 0, 1);
    c.volume = ChannelBar(volumePanel, "scbAudioVolume");
    c.rgAudioChannel = Named(new RadioGroup(QStringLiteral("Channel "), c.gbAudio), "rgAudioChannel");
    c.rgAudioChannel->setColumns(4);
    // Auto is preselected until a read shows the unit's own choice.
    FillStrings(c.rgAudioChannel, kAudioChannels, FillSelection::First);
    audio->addWidget(c.rgAudioChannel, 1, 0, 1, 2);
    c.gbAudioSelect = NewNamed<QGroupBox>(c.gbAudio, "gbAudioSelect");
    c.gbAudioSelect->setTitle(QStringLiteral("Audio Select"));
    c.cbAudioSelect = NewNamed<QComboBox>(c.gbAudioSelect, "cbAudioSelect");
    (new QHBoxLayout(c.gbAudioSelect))->addWidget(c.cbAudioSelect);
    audio->addWidget(c.gbAudioSelect, 2, 0, 1, 2);

    auto* column = new QVBoxLayout(c.page);
    column->addWidget(c.gbVideo);
    column->addWidget(c.gbAudio);
    column->addStretch(1);
    pgcIpDecoder->addTab(c.page, QStringLiteral("CH%1").arg(n));
}

void TfmIpDecoder::BindChannelParams()
{
    // One exchange reads the records of all channels, while a single change is sent by
    // SendChannelByte with the channel number added to the same command.
    params_ = std::make_unique<BlockBinding>(
        *this, BlockExchange{.getRequest = {0x47, kDecoderType, 0x07},
                             .setHeader = {0x47, kDecoderType, 0x08},
                             .blockSize = kIpDecoderChannels * kChannelRecordSize,
                             .getPort = BlockExchange::Port::Frame,
                             .setPort = BlockExchange::Port::Frame,
                             .getTimeoutMs = kParamsTimeoutMs,
                             .setTimeoutMs = kChannelSetTimeoutMs});
    std::vector<BoundField> fields;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const Channel& c = channels[i];
        // Each record is described from byte 0 and then shifted by five bytes per channel, so the
        // volume of channel 2 sits at 5 + 1 = byte 6. With no radio button chosen the audio byte
        // is 0xFF, the value the click handler uses too.
        for (BoundField& f : Shifted({ListValue(kAudioChannelByte, c.rgAudioChannel).NoneWrites(0xFF),
                                      Bar(kVolumeByte, 1, c.volume), Bar(kBrightnessByte, 1, c.brightness),
                                      Bar(kSaturationByte, 1, c.saturation), Bar(kContrastByte, 1, c.contrast)},
                                     kChannelRecordSize * i))
            fields.push_back(std::move(f));
    }
    params_->SetFields(std::move(fields));
}

void TfmIpDecoder::AttachChannelHandlers(int n)
{
    Channel& c = channels[std::size_t(n - 1)];
    // Each bar is paired with its byte in the record, so one handler body serves all four.
    const std::pair<TExtrScrollBar*, std::size_t> bars[] = {
        {c.volume, kVolumeByte}, {c.brightness, kBrightnessByte}, {c.saturation, kSaturationByte}, {c.contrast, kContrastByte}};
    for (const auto& [bar, byte] : bars)
        connect(bar, &TExtrScrollBar::changed, this, Guarded([this, n, byte](TExtrScrollBar* sender) {
                    // The position lies between 0 and 100, so the cast to a byte loses nothing.
                    SendChannelByte(n, byte, static_cast<std::uint8_t>(sender->GetPosition()));
                }));
    RadioGroup* radios = c.rgAudioChannel;
    connect(radios, &RadioGroup::clicked, this, Guarded([this, n, radios] {
                const int index = radios->itemIndex();
                // The button's value is sent and not its index. An index below 0 means no button
                // is chosen and goes out as 0xFF.
                SendChannelByte(n, kAudioChannelByte, index < 0 ? 0xFF : static_cast<std::uint8_t>(radios->itemValue(index)));
            }));
    connect(c.cbAudioSelect, &QComboBox::currentIndexChanged, this, Guarded([this, n](int) { AudioSelectChange(n); }));
}

// Sends one changed setting of channel n. The unit takes whole records, so the other four bytes
// come from the last read, and that copy is updated only when the unit confirms.
void TfmIpDecoder::SendChannelByte(int n, std::size_t byte, std::uint8_t value)
{
    // Only a record read from this unit goes out: zeros the operator never
    // saw would reach the unit.
    std::span<std::uint8_t> block = params_->LastRead();
    // The block must reach to the end of this channel's record: channel 2 needs 10 bytes. A block
    // that was never read is shorter, so the change is dropped.
    if (block.size() < kChannelRecordSize * std::size_t(n))
        return;
    std::span<std::uint8_t> record = block.subspan(kChannelRecordSize * std::size_t(n - 1), kChannelRecordSize);
    // The change is made in a copy, so that a refusal leaves the last read intact for putting the
    // controls back.
    std::array<u8, kChannelRecordSize> changed{};
    std::copy(record.begin(), record.end(), changed.begin());
    changed[byte] = value;
    // The channel number follows the command, then the five record bytes, which makes nine in all.
    const u8 header[4] = {0x47, kDecoderType, 0x08, static_cast<u8>(n)};
    std::array<u8, 64> reply{};
    if (SendWithEchoReply(GetIp(), GetPort(), header, 4, changed.data(), int(changed.size()), reply.data(),
                          int(reply.size()), Wait(kChannelSetTimeoutMs))) {
        // The record is a view into the last read block, so this write makes the next change to
        // the channel build on the value just accepted.
        std::copy(changed.begin(), changed.end(), record.begin());
        return;
    }
    // The unit did not take it: the controls go back to what it holds.
    params_->ShowLastRead();
    // The controls are put back before the message appears, so the operator already sees the old
    // values behind it.
    ShowMessage(CatalogText(MsgId::SettingFailure), this);
}

void TfmIpDecoder::btnGetClick()
{
    // The IP settings have their own exchange, so Get sets it off through that page's button.
    params_->Get();
    ipSetting->btnGetIps->click();
}

void TfmIpDecoder::PageShow(const QWidget* page)
{
    // A page that is not one of the channels, or a null one, matches nothing and causes no
    // request.
    for (int n = 1; n <= kIpDecoderChannels; ++n)
        if (page == channels[std::size_t(n - 1)].page)
            ChannelPageShow(n);
}

void TfmIpDecoder::ChannelPageShow(int n)
{
    // The selection is asked for first because FillAudioList needs it to pick the entry. It covers
    // all channels; if no usable reply comes, the one known before stays.
    if (auto reply = DecoderQuery(GetIp(), GetPort(), {0x47, kDecoderType, 0x11}, Wait(kAudioTimeoutMs)))
        if (auto selection = DecodeAudioSelection(*reply))
            audioSelection_ = *selection;
    // Stays empty when the unit does not answer, which leaves the channel's list empty rather than
    // showing old streams.
    std::vector<std::uint16_t> pids;
    if (auto reply = DecoderQuery(GetIp(), GetPort(), {0x47, kDecoderType, 0x13, static_cast<u8>(n)},
                                  Wait(kAudioTimeoutMs)))
        pids = DecodeAudioPids(*reply);
    FillAudioList(n, pids);
}

void TfmIpDecoder::FillAudioList(int n, const std::vector<std::uint16_t>& pids)
{
    QComboBox* list = channels[std::size_t(n - 1)].cbAudioSelect;
    // Clearing and filling move the current index. Without the blocker each move would reach
    // AudioSelectChange and could send a selection nobody made.
    const QSignalBlocker quiet(list);
    list->clear();
    // The text is the PID in four hex digits and the value its place counted from 1: 0x0100 and
    // 0x01F2 become "0100" with 1 and "01F2" with 2.
    for (std::size_t i = 0; i < pids.size(); ++i)
        list->addItem(QString::asprintf("%04X", pids[i]), int(i + 1));
    // A selection no stream of the list carries shows unknown, not the first stream.
    if (list->count() > 0)
        ShowValue(list, audioSelection_[std::size_t(n - 1)]);
}

void TfmIpDecoder::AudioSelectChange(int n)
{
    QComboBox* list = channels[std::size_t(n - 1)].cbAudioSelect;
    // A negative value means no stream is chosen, so there is nothing to send.
    const int value = ItemValue(list);
    if (value < 0)
        return;
    // The reply brings the selection of all channels again and replaces the stored one whole.
    // Without a usable reply the stored one stays.
    if (auto reply = DecoderQuery(GetIp(), GetPort(), {0x47, kDecoderType, 0x12, static_cast<u8>(value)},
                                  Wait(kAudioTimeoutMs)))
        if (auto selection = DecodeAudioSelection(*reply))
            audioSelection_ = *selection;
}

void TfmIpDecoder::btnRefreshInputClick()
{
    // The model may put new nodes into the trees, so the images are painted after it, here and in
    // the three handlers below.
    model_->RefreshInput(true);
    PaintTrees();
}

void TfmIpDecoder::btnRefreshOutClick()
{
    model_->RefreshOutputs();
    PaintTrees();
}

void TfmIpDecoder::btnSelectPrgClick()
{
    model_->SelectProgram();
    PaintTrees();
}

void TfmIpDecoder::btnUnSelectClick()
{
    model_->UnselectProgram();
    PaintTrees();
}

void TfmIpDecoder::SetImageList(const TImageList* images)
{
    // Only the pointer is kept, so the list must outlive its use here. If it arrives before the
    // content, BuildPages paints with it through RebuildTrees.
    images_ = images;
    if (ContentBuilt())
        PaintTrees();
}

void TfmIpDecoder::PaintTrees()
{
    PaintNodeImages(tvInputProgram, images_);
    PaintNodeImages(tvOut1Program, images_);
}

// --- drag and drop -------------------------------------------------------------------

void TfmIpDecoder::tvInputProgramMouseDown(Qt::MouseButton button, const QPoint& at)
{
    // Any press decides anew: only the left button on a program arms.
    dragArmed_ = button == Qt::LeftButton && IsProgramNode(tvInputProgram->itemAt(at));
    // The start point is noted for every press, but it counts only while dragArmed_ is set.
    dragFrom_ = at;
}

void TfmIpDecoder::tvInputProgramMouseMove(Qt::MouseButtons buttons, const QPoint& at)
{
    if (!dragArmed_)
        return;
    const QPoint moved = at - dragFrom_;
    // Movement along either axis is enough: the drag waits only while both distances are below the
    // limit, so a slightly shaky click stays a click.
    if (std::abs(moved.x()) < kDragDistance && std::abs(moved.y()) < kDragDistance)
        return;
    if (!(buttons & Qt::LeftButton))
        return;
    // Disarmed before the drag starts, because QDrag::exec does not return until the drag ends.
    // One press therefore starts one drag at most.
    dragArmed_ = false;
    if (StartDrag)
        StartDrag();
}

// A drop is welcome only from this page's own input tree and only onto a channel node. The drop
// handler asks the same question again for the final position.
bool TfmIpDecoder::tvOut1ProgramDragOver(const QObject* source, const QPoint& at) const
{
    return source == tvInputProgram && IsChannelNode(tvOut1Program->itemAt(at));
}

void TfmIpDecoder::tvOut1ProgramDragDrop(const QObject* source, const QPoint& at)
{
    if (!tvOut1ProgramDragOver(source, at))
        return;
    // The target becomes the current item and the button is clicked, so a drop takes the same path
    // as Select Program.
    tvOut1Program->setCurrentItem(tvOut1Program->itemAt(at));
    btnSelectPrg->click();
}

bool TfmIpDecoder::eventFilter(QObject* watched, QEvent* event)
{
    if (tvInputProgram && watched == tvInputProgram->viewport()) {
        // Mouse events are only watched here. They go on to the base filter below, so the tree can
        // still select and expand as usual.
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* e = static_cast<QMouseEvent*>(event);
            RunGuarded([&] { tvInputProgramMouseDown(e->button(), e->position().toPoint()); });
        } else if (event->type() == QEvent::MouseMove) {
            const auto* e = static_cast<QMouseEvent*>(event);
            RunGuarded([&] { tvInputProgramMouseMove(e->buttons(), e->position().toPoint()); });
        }
    } else if (tvOut1Program && watched == tvOut1Program->viewport()) {
        // Enter and move share one branch, since Qt's enter event derives from the move event.
        // Returning true keeps the tree's own drag handling from overruling the answer given here.
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* e = static_cast<QDragMoveEvent*>(event);
            if (tvOut1ProgramDragOver(e->source(), e->position().toPoint()))
                e->acceptProposedAction();
            else
                e->ignore();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* e = static_cast<QDropEvent*>(event);
            const QObject* source = e->source();
            const QPoint at = e->position().toPoint();
            // The drop is accepted before the program is selected, as that step exchanges messages
            // with the unit.
            e->acceptProposedAction();
            RunGuarded([&] { tvOut1ProgramDragDrop(source, at); });
            return true;
        }
    }
    return TfmDev::eventFilter(watched, event);
}

// --- TfmDev ------------------------------------------------------------------------------

void TfmIpDecoder::RebuildTrees()
{
    BuildChannelTree(tvInputProgram, QStringLiteral("Input Program Information"));
    BuildChannelTree(tvOut1Program, QStringLiteral("Output Program Information"));
    // New nodes come without images, so the trees are painted again each time they are rebuilt.
    PaintTrees();
}

void TfmIpDecoder::LoadCaptions()
{
    // The call is handed over for when the content exists; if that happens, the rest must not run
    // now, because it uses the widgets.
    if (AfterContent([this] { LoadCaptions(); }))
        return;
    pgcIpDecoder->setTabText(pgcIpDecoder->indexOf(tabMul), QStringLiteral("Mux "));
    pgcIpDecoder->setTabText(pgcIpDecoder->indexOf(tabIpSetting), QStringLiteral("IP Setting"));
    pgcIpDecoder->setTabText(pgcIpDecoder->indexOf(channels[0].page), QStringLiteral("CH1"));
    RebuildTrees();
    ShowDecoderTimeout(edtTransMux_Timeout);
}

void TfmIpDecoder::SetActive(bool active)
{
    if (active)
        EnsureContent();
    TfmDev::SetActive(active);
    // The monitor re-activates the shown frame whenever a unit comes online:
    // the trees and the edited rows stay; a unit that was offline when its
    // page showed is read now that it is online.
    if (IsReactivation()) {
        // A unit read late is read once: the flag is cleared before the reading starts, so further
        // online notices leave the page alone.
        if (unreadSinceShown_ && IsDeviceOnline()) {
            unreadSinceShown_ = false;
            ReadOnActivation();
        }
        return;
    }
    RebuildTrees();
    // Set only for a page shown while its unit is offline. A page that is being left, or whose
    // unit is online, clears it.
    unreadSinceShown_ = active && !IsDeviceOnline();
    if (!active || !IsDeviceOnline())
        return;
    ReadOnActivation();
}

void TfmIpDecoder::ReadOnActivation()
{
    // The reads go through the buttons, so they behave as if the operator had pressed them. The
    // output tree is refreshed here, the input tree is not.
    btnGet->click();
    ipSetting->btnGetIps->click();
    ipSetting->gbUnicastSetting->btnGet->click();
    btnRefreshOut->click();
    // A channel page left shown is read as when it was chosen.
    PageShow(pgcIpDecoder->currentWidget());
}

int TfmIpDecoder::AfterFactorySetting()
{
    // The main window sent 47 0B already: the frame only reads the unit again.
    if (ContentBuilt())
        btnGet->click();
    return 0;
}

void TfmIpDecoder::RefreshStatus()
{
    // The content is checked first because the tabs do not exist before it. The monitor then takes
    // a sample only while its own tab is in front.
    if (ContentBuilt() && pgcIpDecoder->currentWidget() == tabMonitor)
        monitor->MonitorTick();
}

void TfmIpDecoder::OnAddressChanged(bool changed)
{
    TfmDev::OnAddressChanged(changed);
    if (!changed || !ContentBuilt())
        return;
    // Another unit's audio streams must not be chosen for this one.
    audioSelection_ = {};
    // The lists are emptied quietly, so that clearing them is not taken for a choice.
    for (Channel& c : channels) {
        const QSignalBlocker quiet(c.cbAudioSelect);
        c.cbAudioSelect->clear();
    }
}

void TfmIpDecoder::SetTimeoutCap(int ms)
{
    // The cap is stored before Wait is used below, since Wait works it into the result.
    capMs_ = ms;
    // The model, the IP page and the monitor exist only once the content is built, so setting a
    // cap builds it.
    EnsureContent();
    model_->SetTimeoutCap(ms);
    ipSetting->SetTimeoutCap(ms);
    monitor->SetTimeoutCap(ms);
    // The block exchange keeps its own copy of the wait, so it is worked out anew here. Channel
    // changes and audio requests call Wait each time they send.
    params_->Exchange().getTimeoutMs = Wait(kParamsTimeoutMs);
}

}  // namespace vek
