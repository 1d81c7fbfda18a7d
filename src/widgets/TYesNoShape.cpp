/*
 * Draws a round lamp whose fill colour is its one stored state; setBrushColor keeps a new colour
 * and schedules the repaint that paintEvent carries out.
 */
#include "widgets/TYesNoShape.h"

#include "platform/Colors.h"

#include <QPainter>

namespace vek {

TYesNoShape::TYesNoShape(QWidget* parent) : QWidget(parent) { resize(65, 65); }

void TYesNoShape::setBrushColor(const QColor& colour)
{
    if (colour == brush_)
        return;
    brush_ = colour;
    update();
}

void TYesNoShape::paintEvent(QPaintEvent*)
{
    // The largest circle that fits, centred, with a one-pixel black rim.
    const int diameter = std::min(width(), height()) - 1;
    if (diameter <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(brush_);
    // A 65 by 65 widget gives diameter 64 and offset 0.5, so the pen, half a pixel either side of
    // the outline, just fits.
    painter.drawEllipse(QRectF((width() - diameter) / 2.0, (height() - diameter) / 2.0, diameter, diameter));
}

void SetLampColor(TYesNoShape* shape, int flag, std::uint32_t onBgr, std::uint32_t offBgr)
{
    shape->setBrushColor(BgrColor(flag ? onBgr : offBgr));
}

}  // namespace vek
