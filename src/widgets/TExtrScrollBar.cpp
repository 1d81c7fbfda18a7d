/*
 * Combines a scroll bar, two limit labels and an edit into one control. The bar holds the
 * position; the edit shows it, and typed text reaches the bar through EditExit and SetPosition.
 * unknown_ makes the edit show a word instead of the number, and settingRange_ keeps a range
 * change from clearing that mark. An event filter on the parent refits the parts when it is
 * resized, and one on the edit catches Enter.
 */
#include "widgets/TExtrScrollBar.h"

#include "platform/Convert.h"
#include "platform/Guard.h"
#include "widgets/EditHelpers.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace vek {

namespace {

QString UnknownText() { return QStringLiteral("unknown"); }

}  // namespace

TExtrScrollBar::TExtrScrollBar(QWidget* parent)
    : QWidget(parent),
      bar_(new QScrollBar(Qt::Horizontal, this)),
      edit_(new QLineEdit(this)),
      lblMax_(new QLabel(this)),
      lblMin_(new QLabel(this))
{
    bar_->setObjectName("ScrollBar");
    edit_->setObjectName("Edit");
    lblMax_->setObjectName("lblMax");
    lblMin_->setObjectName("lblMin");
    lblMin_->setAlignment(Qt::AlignCenter);
    lblMax_->setAlignment(Qt::AlignCenter);
    // A new range can push the value and so raise this signal; that is not a move, so unknown_
    // survives it. The text is refreshed before changed goes out, so slots find edit and bar in
    // agreement.
    connect(bar_, &QScrollBar::valueChanged, this, [this] {
        if (!settingRange_)
            unknown_ = false;
        ShowPosition();
        RunGuarded([this] { emit changed(this); });
    });
    connect(bar_, &QScrollBar::actionTriggered, this, [this](int action) {
        RunGuarded([&] { emit scrolled(action, bar_->sliderPosition()); });
    });
    ConnectExit(edit_, [this] { EditExit(); });
    edit_->installEventFilter(this);
    if (parent)
        SetParent(parent);
}

TExtrScrollBar* TExtrScrollBar::CreateIn(QWidget* panel, const char* name, int min, int max)
{
    auto* bar = new TExtrScrollBar;
    bar->setObjectName(QString::fromLatin1(name));
    bar->SetParent(panel);
    bar->SetMin(min);
    bar->SetMax(max);
    return bar;
}

// The resize filter has to follow the control from the old parent to the new one. setParent hides
// a widget, hence the show at the end.
void TExtrScrollBar::SetParent(QWidget* parent)
{
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    if (parent != parentWidget())
        setParent(parent);
    if (!parent)
        return;
    parent->installEventFilter(this);
    AdjustBounds();
    show();
}

void TExtrScrollBar::SetMin(int value)
{
    settingRange_ = true;
    bar_->setMinimum(value);
    settingRange_ = false;
    RestIfUnknown();
    AdjustBounds();
}

void TExtrScrollBar::SetMax(int value)
{
    settingRange_ = true;
    bar_->setMaximum(value);
    settingRange_ = false;
    RestIfUnknown();
    AdjustBounds();
}

void TExtrScrollBar::RestIfUnknown()
{
    // An unknown value rests where a new bar of the new range rests, not
    // where the last range pushed it.
    if (!unknown_)
        return;
    // settingRange_ is already false here, so an unblocked valueChanged would clear unknown_ and
    // emit changed.
    const QSignalBlocker quiet(bar_);
    // A range of -50 to 50 rests at 0, 10 to 50 at 10, and -50 to -10 at -10.
    bar_->setValue(std::clamp(0, bar_->minimum(), bar_->maximum()));
}

int TExtrScrollBar::GetMin() const { return bar_->minimum(); }
int TExtrScrollBar::GetMax() const { return bar_->maximum(); }
int TExtrScrollBar::GetPosition() const { return bar_->value(); }

void TExtrScrollBar::SetPosition(int value)
{
    // Cleared here as well, because setValue raises no signal when the bar already stands at
    // value; the ShowPosition below is needed for the same reason.
    unknown_ = false;
    bar_->setValue(value);
    ShowPosition();
}

void TExtrScrollBar::SetUnknown()
{
    unknown_ = true;
    // The handle tells no value either: it rests where a new bar rests.
    RestIfUnknown();
    ShowPosition();
}

void TExtrScrollBar::AdjustBounds()
{
    if (QWidget* parent = parentWidget())
        resize(parent->size());
    lblMin_->setText(QString::number(GetMin()));
    lblMax_->setText(QString::number(GetMax()));
    lblMin_->adjustSize();
    lblMax_->adjustSize();
    const int h = height();
    const int editWidth = std::max(lblMax_->width() + 8, EditTextsWidth());
    // The 12 is the three gaps of 4 between the parts: with a width of 300, labels of 10 and 20
    // and an edit of 50, the bar gets 208 and the edit runs from 250 to 300.
    const int barWidth = std::max(0, width() - lblMin_->width() - lblMax_->width() - editWidth - 12);
    int x = 0;
    for (auto [part, w] : {std::pair<QWidget*, int>{lblMin_, lblMin_->width()}, {bar_, barWidth},
                           {lblMax_, lblMax_->width()}, {edit_, editWidth}}) {
        part->setGeometry(x, 0, w, h);
        x += w + 4;
    }
    ShowPosition();
}

int TExtrScrollBar::EditTextsWidth() const
{
    // The widest of what the edit shows: either limit, or "unknown" for a
    // value the unit did not give; a box that cuts it reads as another word.
    const QFontMetrics metrics = edit_->fontMetrics();
    int text = 0;
    for (const QString& shown : {lblMin_->text(), lblMax_->text(), UnknownText()})
        text = std::max(text, metrics.horizontalAdvance(shown));
    QStyleOptionFrame frame;
    frame.initFrom(edit_);
    const int border = edit_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit_);
    const QMargins margins = edit_->textMargins();
    // The edit keeps 2 pixels each side of its text, and room for the cursor.
    constexpr int kEditTextMargins = 2 * 2 + 1;
    return text + 2 * border + margins.left() + margins.right() + kEditTextMargins;
}

bool TExtrScrollBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        AdjustBounds();
    if (watched == edit_ && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            RunGuarded([this] { EditKeyUp(); });
    }
    return QWidget::eventFilter(watched, event);
}

void TExtrScrollBar::EditExit()
{
    // Leaving the edit with the word untouched is no entry: it must not be read as a number, and
    // the value stays unknown.
    if (unknown_ && edit_->text() == UnknownText())
        return;
    SetPosition(EditInt(edit_));
}

void TExtrScrollBar::EditKeyUp()
{
    EditExit();
    ShowPosition();
}

void TExtrScrollBar::ShowPosition() { edit_->setText(unknown_ ? UnknownText() : QString::number(GetPosition())); }

}  // namespace vek
