/*
 * Lays out one grid row per CA channel with its AC choice and PID boxes, and offers helpers that
 * enable, colour and check those rows. AddScramblerProgramRows returns plain pointers to widgets
 * owned by the parent, and the other functions work on that struct. They allow for null ECM ID
 * boxes, which mark a page built without that column.
 */
#include "devices/scrambler/ScramblerProgramRows.h"

#include "devices/scrambler/D70ChannelPage.h"
#include "widgets/EditHelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <initializer_list>

namespace vek {
namespace {

QLineEdit* ProgramRowBox(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(4);
    return e;
}

// Codes below 0x20 other than Backspace are refused before IsHexKey is asked, so Ctrl+C and Ctrl+V
// do not get through in an ECM ID box.
bool IsEcmIdKey(QChar k) { return k.unicode() == 0x08 || (k.unicode() >= 0x20 && IsHexKey(k)); }

}  // namespace

// Uses five grid rows, from first to first + 4.
ScramblerProgramRows AddScramblerProgramRows(QWidget* parent, QGridLayout* grid, int first, bool withEcmId)
{
    ScramblerProgramRows rows;
    grid->addWidget(new QLabel(QStringLiteral("AC Index"), parent), first, 1);
    grid->addWidget(new QLabel(QStringLiteral("ECM PID 0x"), parent), first, 2);
    if (withEcmId)
        grid->addWidget(new QLabel(QStringLiteral("ECM ID 0x"), parent), first, 3);
    for (std::size_t c = 0; c < rows.acIndex.size(); ++c) {
        const QString ch = QStringLiteral("Ch%1").arg(c + 1);
        const int row = first + 1 + static_cast<int>(c);
        rows.acIndex[c] = new QComboBox(parent);
        rows.acIndex[c]->setObjectName(QStringLiteral("cbScrambler") + ch + QStringLiteral("AcIndex"));
        rows.ecmPid[c] = ProgramRowBox(parent, QStringLiteral("edtScrambler") + ch + QStringLiteral("EcmPid"));
        grid->addWidget(new QLabel(QStringLiteral("CH%1").arg(c + 1), parent), row, 0);
        grid->addWidget(rows.acIndex[c], row, 1);
        grid->addWidget(rows.ecmPid[c], row, 2);
        InstallKeyFilter(rows.ecmPid[c], IsHexKey);
        // Leaves ecmId[c] at the null it was initialised with.
        if (!withEcmId)
            continue;
        rows.ecmId[c] = ProgramRowBox(parent, QStringLiteral("edtScrambler") + ch + QStringLiteral("EcmId"));
        grid->addWidget(rows.ecmId[c], row, 3);
        QLineEdit* id = rows.ecmId[c];
        InstallKeyFilter(id, IsEcmIdKey);
        // Listens to textEdited, which setText does not raise, so the correction below does not
        // call itself again.
        QObject::connect(id, &QLineEdit::textEdited, id, [id](const QString& text) {
            if (text == text.toUpper())
                return;
            // setText moves the cursor to the end; putting it back lets the operator go on typing
            // in the middle of the text.
            const int at = id->cursorPosition();
            id->setText(text.toUpper());
            id->setCursorPosition(at);
        });
    }
    return rows;
}

void EnableScramblerProgramRow(const ScramblerProgramRows& rows, int c, bool enabled)
{
    // A channel outside 0 to 3 makes at() throw; a negative one turns into a huge index and is
    // caught the same way.
    const auto i = static_cast<std::size_t>(c);
    rows.acIndex.at(i)->setEnabled(enabled);
    rows.ecmPid.at(i)->setEnabled(enabled);
    if (rows.ecmId.at(i))
        rows.ecmId.at(i)->setEnabled(enabled);
}

void ColourScramblerProgramRows(const ScramblerProgramRows& rows, int shown)
{
    for (std::size_t c = 0; c < rows.acIndex.size(); ++c) {
        // If shown matches no row, for example -1, all rows take the button colour.
        const QPalette::ColorRole role = static_cast<int>(c) == shown ? QPalette::Window : QPalette::Button;
        for (QWidget* box : std::initializer_list<QWidget*>{rows.acIndex[c], rows.ecmPid[c], rows.ecmId[c]}) {
            if (!box)
                continue;
            QPalette palette = box->palette();
            palette.setColor(QPalette::Base, palette.color(role));
            box->setPalette(palette);
        }
    }
}

// Differs from the EMM PID check: an empty box lets the focus go for both channels 1 and 2, and a
// bad PID holds it on all channels.
std::optional<int> CheckProgramEcmPid(QLineEdit* box, int c, QWidget* parent)
{
    const bool firstPair = c < 2;
    return CheckPidBox(box, {.padToFour = firstPair, .keepFocusWhenEmpty = !firstPair, .keepFocusOutOfRange = true},
                       parent);
}

std::uint8_t AcChoiceOf(int item)
{
    constexpr int kNone = 255;
    // The limit comes before the cast, which would otherwise turn item 256 into choice 0. Item 254
    // is the last one that keeps its own number.
    return static_cast<std::uint8_t>(item < 0 || item >= kNone ? kNone : item);
}

}  // namespace vek
