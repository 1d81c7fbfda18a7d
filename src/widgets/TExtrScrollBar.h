#pragma once
// A horizontal scroll bar with its minimum and maximum as labels and the
// position in an edit; typing a number and leaving the edit (or pressing
// Enter) moves the bar. Pages create it at run time on a panel, which it fills:
//
//   auto* bar = TExtrScrollBar::CreateIn(pnlVideoBrightness, "scbVideoBrightness", 0, 255);
//   bar->SetPosition(block.brightness);
//   connect(bar, &TExtrScrollBar::changed, this, Guarded([this](TExtrScrollBar*) { ... }));
//   block.brightness = bar->GetPosition();
//
// A position text that is not an integer shows "'x' is not a valid integer
// value" and leaves the bar where it was.
//
// A value the unit did not give shows as "unknown" (SetUnknown), its handle
// where a new bar's rests, until the operator or SetPosition moves the bar;
// a new range keeps it unknown.
#include <QWidget>

class QLabel;
class QLineEdit;
class QScrollBar;

namespace vek {

class TExtrScrollBar : public QWidget {
    Q_OBJECT
public:
    // With a parent it is placed there at once (see SetParent).
    explicit TExtrScrollBar(QWidget* parent = nullptr);

    // A bar named name filling panel, running from min to max.
    static TExtrScrollBar* CreateIn(QWidget* panel, const char* name, int min, int max);

    // Places the control on parent and makes it fill it (and follow its size).
    void SetParent(QWidget* parent);

    void SetMin(int value);
    void SetMax(int value);
    int GetMin() const;
    int GetMax() const;
    int GetPosition() const;
    // Moves the bar (kept within its limits) and shows the position.
    void SetPosition(int value);
    void SetUnknown();
    bool IsUnknown() const { return unknown_; }

    void AdjustBounds();

    QScrollBar* ScrollBar() const { return bar_; }
    QLineEdit* Edit() const { return edit_; }
    QLabel* MinLabel() const { return lblMin_; }
    QLabel* MaxLabel() const { return lblMax_; }

signals:
    // The position changed (by the operator, the edit or SetPosition).
    void changed(TExtrScrollBar* sender);
    // The operator's scroll action (QAbstractSlider::SliderAction) and the position it leads to.
    void scrolled(int action, int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The edit's width that shows each of its texts whole.
    int EditTextsWidth() const;
    void EditExit();
    void EditKeyUp();
    void ShowPosition();
    void RestIfUnknown();

    QScrollBar* bar_;
    QLineEdit* edit_;
    QLabel* lblMax_;
    QLabel* lblMin_;
    bool unknown_ = false;
    bool settingRange_ = false;
};

}  // namespace vek
