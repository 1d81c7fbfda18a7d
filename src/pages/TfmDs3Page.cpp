/*
 * Shows and sets the two directions of a unit that converts between DS3 and ASI. Poll requests one
 * status block and fills in the lock and stream texts, both on timer ticks and for Refresh. The
 * modes are shown only by Refresh, so that a tick cannot overwrite a choice the operator is
 * making. Refresh also notes which unit the modes came from, and Confirm sends both modes only if
 * that unit is still selected. Both buttons stop the timer before their own exchange.
 */
#include "pages/TfmDs3Page.h"

#include "core/DeviceLink.h"
#include "frames/BuiltLooks.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/NamedWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace vek {

namespace {

// Three header bytes, two modes, two lock flags and two 16-bit counts: 3 + 2 + 2 + 4 = 11.
constexpr int kDs3StatusSize = 11;
constexpr int kDs3Modes = 10;
constexpr int kDs3ConfirmReply = 5;

}  // namespace

// Turns a raw reply into a status, or into nothing if it is short or does not begin with the
// request's three bytes. The size test comes first and also rejects a negative result, so no byte
// is read that did not arrive. A lock counts only when its byte is exactly 1.
std::optional<Ds3Status> ReadDs3Status(const std::uint8_t* reply, int size)
{
    if (size < kDs3StatusSize || reply[0] != 0x47 || reply[1] != 0x41 || reply[2] != 0x01)
        return std::nullopt;
    // Low byte first and signed: 10 27 gives 10000, FF FF gives -1.
    const auto count = [reply](int at) { return static_cast<std::int16_t>(reply[at] | reply[at + 1] << 8); };
    return Ds3Status{reply[3], reply[4], reply[5] == 1, reply[6] == 1, count(7), count(9)};
}

// For a count of 10000, 15040000 >> 10 is 14687, and 14687 * 125 / 128 is 14342 kbps. The largest
// 16-bit count stays well within an int at each step. The order of the steps matters, since both
// of them drop a remainder.
int Ds3RateKbps(std::int16_t count)
{
    // An arithmetic shift, then a division that cuts toward zero.
    return ((count * 1504) >> 10) * 125 / 128;
}

// Writes kbps as Mbps without trailing zeros and without a leading zero: 14342 gives "14.342",
// 14300 gives "14.3", 14000 gives "14" and 500 gives ".5". Zero is handled first because it would
// otherwise end up as an empty text.
QString Ds3RateText(std::int16_t count)
{
    const int kbps = Ds3RateKbps(count);
    if (kbps == 0)
        return QStringLiteral("0.0");
    // Whole part and fraction are taken from the absolute value and the sign is added later, so -1
    // becomes "-.001".
    const int whole = std::abs(kbps) / 1000;
    QString fraction = QStringLiteral("%1").arg(std::abs(kbps) % 1000, 3, 10, QChar('0'));
    while (fraction.endsWith('0'))
        fraction.chop(1);
    QString text = kbps < 0 ? QStringLiteral("-") : QString();
    if (whole != 0)
        text += QString::number(whole);
    if (!fraction.isEmpty())
        text += '.' + fraction;
    return text;
}

TfmDs3Page::TfmDs3Page(QWidget* owner) : TMainPage(owner)
{
    // The item index is the mode byte exchanged with the unit, while the text counts from 1: mode
    // 0 is shown as "DS3--->1".
    const auto modes = [this](const char* name) {
        auto* box = Named(new QComboBox(this), name);
        for (int i = 1; i <= kDs3Modes; ++i)
            box->addItem(QStringLiteral("DS3--->%1").arg(i));
        // No mode until the unit tells its own: a first item would pass for it.
        box->setCurrentIndex(-1);
        return box;
    };
    const auto readOnly = [this](const char* name) {
        auto* edit = NamedEdit(this, name);
        edit->setReadOnly(true);
        return edit;
    };
    ComboBox11 = modes("ComboBox11");
    ComboBox12 = modes("ComboBox12");
    Edit79 = readOnly("Edit79");
    Edit80 = readOnly("Edit80");
    Edit81 = readOnly("Edit81");
    Edit82 = readOnly("Edit82");
    BitBtn25 = NamedButton(this, "BitBtn25", "Refresh");
    BitBtn26 = NamedButton(this, "BitBtn26", "Confirm");

    const auto panel = [this](const char* name, const char* direction, QComboBox* mode, QLineEdit* lock,
                              QLineEdit* rate) {
        auto* box = Named(new QGroupBox(this), name);
        auto* grid = new QGridLayout(box);
        grid->addWidget(new QLabel(QStringLiteral("%1 Mode").arg(QLatin1String(direction)), box), 0, 0);
        grid->addWidget(mode, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Lock Mode"), box), 1, 0);
        grid->addWidget(lock, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("%1 Stream").arg(QLatin1String(direction)), box), 2, 0);
        grid->addWidget(rate, 2, 1);
        grid->addWidget(new QLabel(QStringLiteral("Mbps"), box), 2, 2);
        return box;
    };
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel("Panel2", "DS3---->ASI", ComboBox11, Edit79, Edit81));
    layout->addWidget(panel("Panel3", "ASI---->DS3", ComboBox12, Edit80, Edit82));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn25);
    buttons->addWidget(BitBtn26);
    layout->addLayout(buttons);
    layout->addStretch(1);

    // Comes after the controls are created because it is given their pointers. The mark is listed
    // with them, as the modes shown and the unit they came from belong together.
    builtLooks_ = ShowAsBuiltForAnotherUnit(unit_.Views(), {.choices = {ComboBox11, ComboBox12},
                                                             .edits = {Edit79, Edit80, Edit81, Edit82},
                                                             .marks = {&modesFrom_}});

    ConnectGuarded(BitBtn25, &QPushButton::clicked, this, [this] { BitBtn25Click(); });
    ConnectGuarded(BitBtn26, &QPushButton::clicked, this, [this] { BitBtn26Click(); });
}

void TfmDs3Page::SetWaits(int statusMs, int confirmMs)
{
    statusMs_ = statusMs;
    confirmMs_ = confirmMs;
}

// Takes over the selected unit but sends no request; values arrive with a tick or Refresh.
void TfmDs3Page::showEvent(QShowEvent* event)
{
    TMainPage::showEvent(event);
    FollowSelectedUnit();
}

// Returns the unit it has just set, so that the caller's request goes to the same unit the page
// now stands for.
SelectedNode TfmDs3Page::FollowSelectedUnit()
{
    const SelectedNode unit = Host().SelectedUnit();
    unit_.Set(unit.ip, unit.port);
    return unit;
}

void TfmDs3Page::RunHook(PageHook hook, const QString& /*path*/)
{
    switch (hook) {
    case PageHook::PressDs3Refresh: BitBtn25Click(); break;
    default: break;
    }
}

void TfmDs3Page::TimerTick(MainTimer timer)
{
    if (timer == MainTimer::Timer1)
        Poll();
}

void TfmDs3Page::RunPoll(bool run) { Host().RunTimer(MainTimer::Timer1, *this, run); }

// Used by the timer and by Refresh. Without a valid status the lock texts are cleared, so an old
// "Lock" cannot pass for the present state. The modes are returned but not shown here.
std::optional<Ds3Status> TfmDs3Page::Poll()
{
    const SelectedNode unit = FollowSelectedUnit();
    const std::uint8_t request[] = {0x47, 0x41, 0x01};
    std::uint8_t reply[kDs3StatusSize] = {};
    const auto status = ReadDs3Status(reply, UdpRequestBuf(unit.ip, unit.port, request, 3, reply, kDs3StatusSize, statusMs_));
    if (!status) {
        Edit79->clear();
        Edit80->clear();
        return std::nullopt;
    }
    Edit79->setText(status->lockDs3ToAsi ? QStringLiteral("Lock") : QStringLiteral("Un Lock"));
    Edit80->setText(status->lockAsiToDs3 ? QStringLiteral("Lock") : QStringLiteral("Un Lock"));
    Edit81->setText(Ds3RateText(status->countDs3ToAsi));
    Edit82->setText(Ds3RateText(status->countAsiToDs3));
    return status;
}

// Stops the timer first so that the two kinds of polling do not overlap, then shows the modes of
// the status just read.
void TfmDs3Page::BitBtn25Click()
{
    RunPoll(false);
    const auto status = Poll();
    if (!status)
        return;
    // A mode the list does not know selects nothing: Confirm then waits for a choice.
    ComboBox11->setCurrentIndex(status->modeDs3ToAsi < kDs3Modes ? status->modeDs3ToAsi : -1);
    ComboBox12->setCurrentIndex(status->modeAsiToDs3 < kDs3Modes ? status->modeAsiToDs3 : -1);
    // Noted only after a valid status, which is what allows Confirm to send.
    modesFrom_.Note(Host().SelectedUnit());
    RunPoll(true);
}

// The checks run before the timer is touched, so a refused Confirm leaves polling as it was.
void TfmDs3Page::BitBtn26Click()
{
    if (!modesFrom_.Is(FollowSelectedUnit()))
        return TellReadFirst(this);
    if (ComboBox11->currentIndex() < 0 || ComboBox12->currentIndex() < 0) {
        ShowMessage(CatalogText(MsgId::PleaseChooseBothModes), this);
        return;
    }
    RunPoll(false);
    const SelectedNode unit = Host().SelectedUnit();
    // Both indexes are 0 to 9 here, so the casts lose nothing. The third and the first item are
    // sent as 02 00.
    const std::uint8_t request[] = {0x47, 0x41, 0x02, std::uint8_t(ComboBox11->currentIndex()),
                                    std::uint8_t(ComboBox12->currentIndex())};
    std::uint8_t reply[kDs3ConfirmReply] = {};
    // Any reply of at least one byte counts as success; its content is not examined.
    if (UdpRequestBuf(unit.ip, unit.port, request, 5, reply, kDs3ConfirmReply, confirmMs_) <= 0)
        ShowMessage(CatalogText(MsgId::SettingError), this);
    // Polling resumes whether or not the unit answered.
    RunPoll(true);
}

}  // namespace vek
