#pragma once
// A round status lamp. Pages create it, place it and colour it:
//
//   auto* lamp = new TYesNoShape(pnlStatus);
//   lamp->setGeometry(x, y, h, h);
//   SetLampColor(lamp, overflow, bgr::Red, bgr::Silver);   // colours are BGR words
#include <QColor>
#include <QWidget>

#include <cstdint>

namespace vek {

class TYesNoShape : public QWidget {
    Q_OBJECT
public:
    explicit TYesNoShape(QWidget* parent = nullptr);

    QColor brushColor() const { return brush_; }
    void setBrushColor(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor brush_ = Qt::white;
};

// On colour when flag is non-zero, else off colour.
void SetLampColor(TYesNoShape* shape, int flag, std::uint32_t onBgr, std::uint32_t offBgr);

}  // namespace vek
