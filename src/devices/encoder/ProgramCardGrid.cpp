/*
 * Shows the programs of an input as table rows and lets the operator put each one on a card. The
 * choices live in cards_, one optional value per row; the cells just mirror them as a boolean
 * under Qt::UserRole, which the delegate paints as a radio button. ShowPrograms has to come before
 * ShowCodes and BuildCodes, because it sets the program count that bounds both and clears the
 * earlier choices.
 */
#include "devices/encoder/ProgramCardGrid.h"

#include "widgets/NumberText.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>

#include <algorithm>

namespace vek {

namespace {

// Draws a radio button in the middle of a card cell, checked when its data is.
class CardRadioDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints without the base class, so a card cell shows no text, selection or focus frame, just
    // the button.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionButton radio;
        const QSize size(16, 16);
        // Half of the spare space goes to the left and top: a cell 48 wide puts the 16 wide button
        // 16 from its left edge.
        radio.rect = QRect(option.rect.left() + (option.rect.width() - size.width()) / 2,
                           option.rect.top() + (option.rect.height() - size.height()) / 2, size.width(),
                           size.height());
        radio.state = QStyle::State_Enabled |
                      (index.data(Qt::UserRole).toBool() ? QStyle::State_On : QStyle::State_Off);
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorRadioButton, &radio, painter);
    }
};

}  // namespace

void PutCardCode(std::span<std::uint8_t> codes, std::size_t program, int card)
{
    // A program beyond the codes given is ignored, not an error.
    if (program / 4 >= codes.size())
        return;
    // Program 5 with card 2 is in byte 1 at shift 4: FF becomes EF, its neighbours unchanged.
    const unsigned shift = 6 - 2 * static_cast<unsigned>(program % 4);
    std::uint8_t& byte = codes[program / 4];
    byte = static_cast<std::uint8_t>((byte & ~(3u << shift)) | (static_cast<unsigned>(card) & 3u) << shift);
}

ProgramCardGrid::ProgramCardGrid(QWidget* parent) : QTableWidget(static_cast<int>(kRows), 6, parent)
{
    setObjectName(QStringLiteral("DrawGrid1"));
    setHorizontalHeaderLabels({QStringLiteral("Index"), QStringLiteral("Scramble"), QStringLiteral("Prg Name"),
                               QStringLiteral("UnSelect"), QStringLiteral("CARD A"), QStringLiteral("CARD B")});
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    horizontalHeader()->setDefaultSectionSize(48);
    auto* radios = new CardRadioDelegate(this);
    for (int c = kFirstCardColumn; c < kFirstCardColumn + 3; ++c)
        setItemDelegateForColumn(c, radios);
    // Items for all rows are made once and the rows hidden; ShowPrograms and ShowRow use item()
    // without a null check and depend on this.
    for (int row = 0; row < static_cast<int>(kRows); ++row) {
        setItem(row, 0, new QTableWidgetItem(QStringLiteral("Prg%1").arg(row + 1)));
        for (int c = 1; c < 6; ++c)
            setItem(row, c, new QTableWidgetItem);
        setRowHidden(row, true);
    }
    connect(this, &QTableWidget::cellClicked, this, &ProgramCardGrid::CellClick);
}

void ProgramCardGrid::ShowPrograms(const std::vector<std::string>& names)
{
    programs_ = std::min(names.size(), kRows);
    cards_ = {};
    // Goes over the hidden rows too, so their radio cells are cleared along with their names.
    for (std::size_t p = 0; p < kRows; ++p) {
        const int row = static_cast<int>(p);
        setRowHidden(row, p >= programs_);
        // A row past the list keeps no name of an earlier one.
        item(row, 0)->setText(p < programs_ ? QString::number(p + 1) : QStringLiteral("Prg%1").arg(row + 1));
        item(row, 2)->setText(p < programs_ ? QString::fromLatin1(names[p].c_str()).trimmed() : QString());
        ShowRow(p);
    }
    setColumnWidth(2, 200);
}

void ProgramCardGrid::ShowCodes(std::span<const std::uint8_t> codes)
{
    cards_ = {};
    // The smallest of three limits: 200 listed programs with 32 bytes of codes give 128, with 16
    // bytes just 64.
    const std::size_t coded = std::min({programs_, kCodedPrograms, codes.size() * 4});
    for (std::size_t p = 0; p < coded; ++p) {
        const unsigned code = Split2BitFields(codes[p / 4])[p % 4];
        // Code 3 leaves the choice empty, which makes BuildCodes skip the program and keep its
        // bits.
        if (code < 3)
            cards_[p] = static_cast<int>(code);
    }
    for (std::size_t p = 0; p < programs_; ++p)
        ShowRow(p);
}

void ProgramCardGrid::BuildCodes(std::span<std::uint8_t> codes) const
{
    const std::size_t coded = std::min({programs_, kCodedPrograms, codes.size() * 4});
    for (std::size_t p = 0; p < coded; ++p)
        if (cards_[p])
            PutCardCode(codes, p, *cards_[p]);
}

std::optional<int> ProgramCardGrid::CardOf(std::size_t program) const
{
    return program < kRows ? cards_[program] : std::nullopt;
}

// Clicks outside the listed rows or the three card columns change nothing. The choice is the
// column's distance from the first card column, so column 4 gives 1, card A.
void ProgramCardGrid::CellClick(int row, int column)
{
    if (row < 0 || static_cast<std::size_t>(row) >= programs_ || column < kFirstCardColumn ||
        column >= kFirstCardColumn + 3)
        return;
    cards_[static_cast<std::size_t>(row)] = column - kFirstCardColumn;
    ShowRow(static_cast<std::size_t>(row));
}

// Sets all three cells, so choosing one clears the other two; with no choice all three are off.
void ProgramCardGrid::ShowRow(std::size_t program)
{
    const int row = static_cast<int>(program);
    for (int c = 0; c < 3; ++c)
        item(row, kFirstCardColumn + c)->setData(Qt::UserRole, cards_[program] == c);
}

}  // namespace vek
