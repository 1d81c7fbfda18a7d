/*
 * Calls updateGeometry on the widget and its ancestors, stopping below the window.
 */
#include "shell/mainwindow/SizesAskedAgain.h"

#include <QWidget>

namespace vek {

void AskSizesAgainUpward(QWidget& widget)
{
    for (QWidget* up = &widget; up && !up->isWindow(); up = up->parentWidget())
        up->updateGeometry();
}

}  // namespace vek
