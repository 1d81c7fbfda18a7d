#pragma once
// The input page of one card: one row per IP input (rows N by member), read
// and written row by row, and the status of all inputs at once. The
// input-list member shows the status of its 256 list entries instead.
#include "devices/ipqam/CardPagePlugs.h"
#include "frames/UnitViews.h"

#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QPushButton;
class QScrollArea;

namespace vek {

class IpInputRow;

class IpInputTable : public QWidget, public InputTablePlug {
    Q_OBJECT
public:
    IpInputTable(const IpqamMember& member, QWidget* parent);

    QWidget* Widget() override { return this; }
    // The rows' status blanks when the owner frame is handed another unit.
    void Bind(const CardContext& context) override;
    void BuildInputRows() override;
    void GetAll() override { btnGetClick(); }
    void RefreshInputStatus() override;
    // The status payload a poll got (nothing: none came, the rows keep what
    // they showed).
    void ShowInputStatus(const std::optional<std::vector<std::uint8_t>>& payload);

    // Rows 1 to N in order; the first row without a usable reply ends it.
    void btnGetClick();
    // The first row whose write gets no reply ends it (later rows not sent).
    void btnSetClick();

    int RowCount() const { return static_cast<int>(rows_.size()); }
    IpInputRow* Row(int row) const;  // 1-based

    QWidget* pnlButtons;
    QPushButton* btnGet;
    QPushButton* btnSet;
    QScrollArea* ScrollBox1;

private:
    void BuildTitles(QWidget* parent);
    void WriteInputRows();
    void ReadListEntries();

    const IpqamMember& member_;
    CardContext context_;
    QWidget* rowsPanel_;
    std::vector<IpInputRow*> rows_;
    UnitView unitView_;
};

}  // namespace vek
