#include "devices/ipqam/D4DTunerPage.h"

#include <QWidget>

namespace vek {

D4DTunerPage::D4DTunerPage(QWidget* tabTuner) : QObject(tabTuner), sheet_(tabTuner) {}

void D4DTunerPage::Build() {}
void D4DTunerPage::btnTunerGetClick() {}
void D4DTunerPage::btnTunerSetClick() {}
void D4DTunerPage::ShowTunerBlock() {}
bool D4DTunerPage::ReadTunerControls() { return true; }
void D4DTunerPage::ShowTunerLevels() {}

}  // namespace vek
