/*
 * Builds a tabbed page with one general sheet and four channel sheets and ties their controls to a
 * single parameter block held by block_. A refresh fetches the block and shows it, a confirm sends
 * it, and a file load adopts the file's block, shows it, sends it and reads it back.
 * FollowSelectedUnit comes before each exchange, because block_ talks to whatever unit_ names at
 * that moment. The system output rate is split over two places in the block, so its two fields
 * share shownRateWhole_ and shownRateText_ and depend on the order in which they are listed.
 */
#include "pages/TfmEnc4in1Page.h"

#include "core/AtomicFile.h"
#include "core/Enc4in1File.h"
#include "core/Resources.h"
#include "frames/SetPressCheck.h"
#include "pages/Enc4in1ChannelSheet.h"
#include "platform/CatalogText.h"
#include "platform/Colors.h"
#include "platform/Convert.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/ListFill.h"
#include "widgets/NamedWidgets.h"
#include "widgets/RadioGroup.h"
#include "widgets/TYesNoShape.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <QFile>

#include <algorithm>

namespace vek {

namespace {

// The binding's block starts behind the command byte: offsets count from block byte 1.
constexpr std::size_t kEnc4in1Bound = kEnc4in1ParamBlockSize - 1;
// A settings file larger than this is no settings file.
constexpr std::size_t kMaxEnc4in1FileSize = 1 << 20;
constexpr std::uint8_t kEnc4in1Read = 0x01;
constexpr std::uint8_t kEnc4in1Confirm = 0x02;
constexpr int kEnc4in1ReadMs = 100;
constexpr std::size_t kEnc4in1ZeroAt = 384;        // block 385, always sent as 0
constexpr std::size_t kEnc4in1InsertSdtAt = 385;   // block 386
constexpr std::size_t kEnc4in1RateWholeAt = 386;   // block 387
constexpr std::size_t kEnc4in1NetworkIdAt = 388;   // block 389
constexpr std::size_t kEnc4in1TsIdAt = 390;        // block 391
// Two bytes, low byte first, well away from the whole Mbit/s at 386. For 27.5 Mbit/s the block
// carries 27 at 386 and 500 (F4 01) at 408 and 409.
constexpr std::size_t kEnc4in1RateMilliAt = 408;   // block 409
const char* const kEnc4in1HidingBuild = "Zarevovu1";

void InformEnc4in1(MsgId text)
{
    ShowMessageBox({.text = CatalogText(text), .icon = QMessageBox::Information, .buttons = QMessageBox::Ok});
}

// An empty edit counts as "0" and blanks around the number are dropped, though the message quotes
// the text as typed. It throws instead of cutting the value down, since the whole Mbit/s have a
// single byte: 256 would otherwise go out as 0.
Enc4in1SystemRate Enc4in1RateOfEdit(const QLineEdit* edit)
{
    const QString text = edit->text().isEmpty() ? QStringLiteral("0") : edit->text();
    const std::optional<Enc4in1SystemRate> rate = ParseEnc4in1SystemRate(text.trimmed().toStdString());
    if (!rate)
        throw ConvertError(QStringLiteral("'%1' is no system output rate: 0 to 255.999 Mbps").arg(text));
    return *rate;
}

}  // namespace

// The controls come first and the binding last, because GeneralFields and the channel sheets'
// Fields capture pointers to controls that must exist by then. The multiplexing groups sit on the
// general sheet but are handed to the channel sheets, so they are built before that loop.
TfmEnc4in1Page::TfmEnc4in1Page(QWidget* owner) : TMainPage(owner)
{
    sheets = NewNamed<QTabWidget>(this, "PageControl1Enc4in1");
    (new QVBoxLayout(this))->addWidget(sheets);
    tabEncoder4in1_General = NewNamed<QWidget>(sheets, "tabEncoder4in1_General");
    sheets->addTab(tabEncoder4in1_General, QStringLiteral("General Parameters"));

    QWidget* general = tabEncoder4in1_General;
    insertSdt = new RadioGroup(QStringLiteral("Insert SDT"), general);
    insertSdt->setObjectName(QStringLiteral("gb4In1InsertSdt"));
    // Button 0 is "Yes" with code 1 and button 1 is "No" with code 0: the index and the code run
    // in opposite directions. Code that picks by index, as ResetEnc4in1Page does, gets "Yes" for
    // 0.
    FillRadioGroup(insertSdt, {{1, "Yes"}, {0, "No"}});
    insertSdt->button(0)->setObjectName(QStringLiteral("RadioButton29"));
    insertSdt->button(1)->setObjectName(QStringLiteral("RadioButton30"));
    Edit21 = NamedEdit(general, "Edit21", 0, QStringLiteral("27"));
    // An emptied rate reads 0, as the field it stands for.
    connect(Edit21, &QLineEdit::textEdited, this, Guarded([this](const QString& text) {
                // textEdited reports typing only, so this setText does not call the handler again,
                // and rates put in by the page itself do not pass through here.
                if (text.isEmpty())
                    Edit21->setText(QStringLiteral("0"));
            }));
    edtOriginal_Network_Id = NamedEdit(general, "edtOriginal_Network_Id", 0, QStringLiteral("0"));
    edtTs_Id = NamedEdit(general, "edtTs_Id", 0, QStringLiteral("0"));
    // Indexed by channel, and the object names do not rise with it: CH1 has 35 and 36, CH2 has 33
    // and 34. Sorting the pairs would swap the names of the first two channels.
    const char* const multiplexNames[4][2] = {{"RadioButton35", "RadioButton36"}, {"RadioButton33", "RadioButton34"},
                                              {"RadioButton37", "RadioButton38"}, {"RadioButton39", "RadioButton40"}};
    auto* grid = new QGridLayout(general);
    grid->addWidget(insertSdt, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("System Output Rate"), general), 1, 0);
    grid->addWidget(Edit21, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Mbps"), general), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Original Network Id:0x"), general), 2, 0);
    grid->addWidget(edtOriginal_Network_Id, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("TS Id:0x"), general), 3, 0);
    grid->addWidget(edtTs_Id, 3, 1);
    auto* lampRow = new QHBoxLayout;
    lampRow->addWidget(new QLabel(QStringLiteral("Alarm Status of Each Channel"), general));
    for (std::size_t i = 0; i < 4; ++i) {
        multiplexing[i] = new RadioGroup(QStringLiteral("CH%1 Multiplexing").arg(i + 1), general);
        multiplexing[i]->setObjectName(QStringLiteral("gb4In1Ch%1Multiplexing").arg(i + 1));
        FillRadioGroup(multiplexing[i], {{1, "Yes"}, {0, "No"}});
        multiplexing[i]->button(0)->setObjectName(QString::fromLatin1(multiplexNames[i][0]));
        multiplexing[i]->button(1)->setObjectName(QString::fromLatin1(multiplexNames[i][1]));
        // Two groups to a row: CH1 and CH2 land in row 4, CH3 and CH4 in row 5, which leaves row 6
        // for the lamps.
        grid->addWidget(multiplexing[i], 4 + int(i) / 2, int(i) % 2);
        // The byte array behind constData() lives until this whole statement ends, long enough for
        // the call. Splitting the line and keeping just the pointer would leave it dangling.
        lamps[i] = Named(new TYesNoShape(general), QStringLiteral("Shape%1").arg(i + 3).toLatin1().constData());
        lamps[i]->setFixedSize(16, 16);
        lampRow->addWidget(new QLabel(QStringLiteral("CH%1").arg(i + 1), general));
        lampRow->addWidget(lamps[i]);
    }
    grid->addLayout(lampRow, 6, 0, 1, 3);
    grid->setRowStretch(7, 1);

    // Channels count from 1 and arrays from 0. With the general sheet at tab 0, channel n also
    // ends up at tab n, which the handler below relies on.
    for (int n = 1; n <= 4; ++n) {
        auto* sheet = new Enc4in1ChannelSheet(n, multiplexing[std::size_t(n - 1)], sheets);
        sheet->setObjectName(QStringLiteral("tabEncoder4in1_Ch%1").arg(n));
        sheet->programNumber->setText(QString::number(n));
        channels_[std::size_t(n - 1)] = sheet;
        tabEncoder4in1_Ch[std::size_t(n - 1)] = sheet;
        sheets->addTab(sheet, QStringLiteral("CH%1").arg(n));
    }
    // Showing a channel sheet shows its first inner page.
    connect(sheets, &QTabWidget::currentChanged, this, Guarded([this](int index) {
                // Index 0 is the general sheet, and Qt reports -1 when no tab is left. The bounds
                // keep index - 1 within 0 to 3.
                if (index >= 1 && index <= 4)
                    channels_[std::size_t(index - 1)]->pages->setCurrentIndex(0);
            }));

    // The command byte is outside the bound block in both directions: replyHeader drops the first
    // byte of an answer and setHeader puts 02 in front of a confirm. A block offset is therefore
    // one less than the byte's place in the full 413-byte block.
    block_ = std::make_unique<BlockBinding>(
        unit_, BlockExchange{.getRequest = {kEnc4in1Read}, .setHeader = {kEnc4in1Confirm}, .blockSize = kEnc4in1Bound,
                             .getPort = BlockExchange::Port::Frame, .setPort = BlockExchange::Port::Frame,
                             .getTimeoutMs = kEnc4in1ReadMs, .replyHeader = 1, .replyEchoes = false,
                             .setReply = BlockExchange::SetReply::None});
    std::vector<BoundField> fields = GeneralFields();
    for (const Enc4in1ChannelSheet* sheet : channels_)
        for (BoundField& f : sheet->Fields())
            fields.push_back(std::move(f));
    block_->SetFields(std::move(fields));
    // Red is the state until an alarm report says otherwise; ResetEnc4in1Page returns to it.
    PaintLamps({true, true, true, true});
}

TfmEnc4in1Page::~TfmEnc4in1Page() = default;

// The order of the two rate fields matters. The one at 386 only stores the whole Mbit/s, and the
// one at 408 then composes the text from both parts; swapped, the edit would show the new
// thousandths with the previous whole value.
std::vector<BoundField> TfmEnc4in1Page::GeneralFields()
{
    return {
        Constant(kEnc4in1ZeroAt, 1, 0),
        Enc4in1Choice(kEnc4in1InsertSdtAt, insertSdt),
        // The rate is one edit over two fields: whole Mbit/s and thousandths.
        // While the edit holds the text the unit's pair showed, both go back
        // as read: thousandths of 1000 or more show carried into the whole
        // Mbit/s, which the unit never gave.
        Coded(kEnc4in1RateWholeAt, 1, [this](auto b) { shownRateWhole_ = b[0]; },
              [this](auto b) {
                  if (!RateShownAsRead())
                      b[0] = Enc4in1RateOfEdit(Edit21).whole;
              }),
        HexNumber(kEnc4in1NetworkIdAt, 2, edtOriginal_Network_Id).Unpadded(),
        HexNumber(kEnc4in1TsIdAt, 2, edtTs_Id).Unpadded(),
        Coded(
            kEnc4in1RateMilliAt, 2,
            [this](auto b) {
                // Low byte first: E8 03 gives 0x03E8, which is 1000 thousandths.
                const auto thousandths = static_cast<std::uint16_t>(b[0] | b[1] << 8);
                Edit21->setText(QString::fromStdString(Enc4in1SystemRateText({shownRateWhole_, thousandths})));
                // Taken from the edit after setText, not from the formatted string, so that the
                // later comparison is with what the edit really holds.
                shownRateText_ = Edit21->text();
            },
            [this](auto b) {
                // The same test as in the whole Mbit/s field, so both parts are left alone
                // together or both come from the edit.
                if (RateShownAsRead())
                    return;
                const std::uint16_t thousandths = Enc4in1RateOfEdit(Edit21).thousandths;
                b[0] = static_cast<std::uint8_t>(thousandths);
                b[1] = static_cast<std::uint8_t>(thousandths >> 8);
            })
            .Unknown([this] { shownRateText_.reset(); }),
    };
}

// Compares text, not value: "27.50" typed over "27.5" counts as a change and is parsed anew.
// Without a stored text, as before the first show, the edit is always parsed.
bool TfmEnc4in1Page::RateShownAsRead() const { return shownRateText_ && Edit21->text() == *shownRateText_; }

// Only the two file hooks use the path. Hooks meant for other pages fall through to the default
// and do nothing.
void TfmEnc4in1Page::RunHook(PageHook hook, const QString& path)
{
    switch (hook) {
    case PageHook::PressRefresh: BitBtn1Click(); break;
    case PageHook::PressConfirm: BitBtn2Click(); break;
    case PageHook::ResetEnc4in1Page: ResetEnc4in1Page(); break;
    case PageHook::ShowEnc4in1Block: ShowEnc4in1Block(); break;
    case PageHook::SaveEnc4in1File: SaveEnc4in1File(path); break;
    case PageHook::LoadEnc4in1File: LoadEnc4in1File(path); break;
    default: break;
    }
}

// Works in one direction only: a later call with another customer text returns early and does not
// bring the hidden controls back.
void TfmEnc4in1Page::LoadCaptions()
{
    if (LoadResText(kResCustomer) != kEnc4in1HidingBuild)
        return;
    for (Enc4in1ChannelSheet* sheet : channels_)
        sheet->HideResolutionAndControlMode();
}

void TfmEnc4in1Page::PaintLamps(const std::array<bool, 4>& red)
{
    for (std::size_t i = 0; i < 4; ++i)
        SetLampColor(lamps[i], red[i], bgr::Red, bgr::Lime);
}

// A report without channel states leaves the lamps as they are.
void TfmEnc4in1Page::ShowAlarmLamps(const AlarmLamps& alarm)
{
    if (alarm.channelsRed)
        PaintLamps(*alarm.channelsRed);
}

// Reading, sending, saving and loading all start here. Skipping it would address the unit that was
// selected at the previous action.
void TfmEnc4in1Page::FollowSelectedUnit()
{
    const SelectedNode unit = Host().SelectedUnit();
    unit_.Set(unit.ip, unit.port);
}

// Without an answer the show step is skipped.
void TfmEnc4in1Page::BitBtn1Click()
{
    FollowSelectedUnit();
    if (block_->Get())
        ShowEnc4in1Block();
}

// NotRead is the one result told to the operator here, since the unit does not acknowledge a
// confirm.
void TfmEnc4in1Page::BitBtn2Click()
{
    FollowSelectedUnit();
    if (block_->Set() == BlockBinding::SetResult::NotRead)
        TellNotRead(CatalogText(MsgId::EncoderParamsNotRead), this);
}

// AfterShow runs on the channel sheets even when there is no block to show, so they follow the
// controls as they stand.
void TfmEnc4in1Page::ShowEnc4in1Block()
{
    if (block_->HasLastRead())
        block_->ShowLastRead();
    for (Enc4in1ChannelSheet* sheet : channels_)
        sheet->AfterShow();
}

// The order counts: the old block is dropped, then the start values go in, and the read comes last
// so that the unit's values replace them. For an offline unit the start values stay on show, and
// with no block held SaveEnc4in1File refuses to write them.
void TfmEnc4in1Page::ResetEnc4in1Page()
{
    PaintLamps({true, true, true, true});
    FollowSelectedUnit();
    // One block serves every 4-in-1 unit: nothing of the last one may go to this one.
    block_->DropLastRead();
    insertSdt->setItemIndex(0);
    Edit21->setText(QStringLiteral("27"));
    for (Enc4in1ChannelSheet* sheet : channels_)
        sheet->ShowStartValues();
    if (Host().SelectedOnline())
        BitBtn1Click();
}

// Build gets a copy, so the kept block is not altered. The 412 built bytes go in from index 1, and
// index 0 stays 0 because the binding does not cover the first byte.
Enc4in1ParamBlock TfmEnc4in1Page::HeldBlock() const
{
    std::vector<std::uint8_t> base(kEnc4in1Bound, 0);
    if (block_->HasLastRead()) {
        const std::span<std::uint8_t> read = block_->LastRead();
        std::copy(read.begin(), read.end(), base.begin());
    }
    const std::vector<std::uint8_t> built = block_->Build(base);
    Enc4in1ParamBlock held{};
    std::copy(built.begin(), built.end(), held.begin() + 1);
    return held;
}

void TfmEnc4in1Page::SaveEnc4in1File(const QString& path)
{
    // The start values, or another unit's block, are no settings of this unit.
    FollowSelectedUnit();
    if (!block_->HasLastRead()) {
        ShowMessage(CatalogText(MsgId::EncoderParamsNotRead), this);
        return;
    }
    // The whole block is built before the file is touched, so a rate that cannot be parsed throws
    // here and leaves an existing file as it was.
    const Enc4in1ParamBlock file = Enc4in1FileOf(HeldBlock());
    if (!WriteFileReplacing(path.toStdString(), file.data(), file.size()))
        InformEnc4in1(MsgId::FileSaveFailZh);
}

void TfmEnc4in1Page::LoadEnc4in1File(const QString& path)
{
    // A regular file only: the open of a pipe would hold the window until a
    // writer came. What follows the block is not looked at.
    std::vector<std::uint8_t> bytes;
    ReadWholeFile(QFile::encodeName(path).toStdString(), kMaxEnc4in1FileSize, bytes);
    // Only ever shortens. A plain resize to the block size would pad a short file with zeros, and
    // it could no longer be recognised as too short.
    bytes.resize(std::min(bytes.size(), kEnc4in1ParamBlockSize));
    const Enc4in1FileRead read = ReadEnc4in1File(bytes);
    switch (read.status) {
    case Enc4in1FileStatus::TooShort:
        // A short file would leave the block half old, half new.
        InformEnc4in1(MsgId::FileOpenFailZh);
        return;
    // A file of another kind ends the load without a message; the page and the unit keep what they
    // have.
    case Enc4in1FileStatus::NotABlock:
        return;
    case Enc4in1FileStatus::Block:
        break;
    }
    FollowSelectedUnit();
    // The file's first byte is left off because the binding starts one byte later. The unit is
    // followed first, so the block is adopted for the unit it is about to be sent to.
    block_->Adopt(std::span(read.block).subspan(1));
    ShowEnc4in1Block();
    // The confirm awaits no answer: only the block read back shows that the
    // unit took the whole file. Otherwise the page shows what the unit holds.
    if (block_->SetAndReadBack() != BlockBinding::SetResult::Sent) {
        // Shows the block now held in place of the file's values before the message comes up.
        ShowEnc4in1Block();
        ShowMessage(CatalogText(MsgId::SettingFailure), this);
    }
}

}  // namespace vek
