#pragma once
// A widget whose sizes changed makes every layout it lies in ask again, up to
// its window. Qt carries such a change upward only as far as the first widget
// that places its children without a layout (a tab widget among them): the
// page area above would go on with the sizes of the tab shown before.
//
//     page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
//     AskSizesAgainUpward(*tabs);
class QWidget;

namespace vek {

void AskSizesAgainUpward(QWidget& widget);

}  // namespace vek
