// A chart module built for an interface the program does not have: it must
// never be used, whatever its factory would do.
#include "widgets/ChartModelAccess.h"

#include <QLabel>

extern "C" Q_DECL_EXPORT int vekChartModuleInterface() { return vek::kChartModuleInterfaceVersion + 1; }

extern "C" Q_DECL_EXPORT QWidget* vekCreateChartView(vek::ChartModelAccess*, QWidget* parent)
{
    return new QLabel(QStringLiteral("drawn by a module of another version"), parent);
}
