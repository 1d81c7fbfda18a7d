#pragma once
// Finds and loads the chart drawing module, the one library that links Qt
// Charts. It lies beside the program and must report the interface version
// the program was built with; test programs name its folder themselves.
#include "widgets/ChartModelAccess.h"

#include <QString>
#include <QStringList>

namespace vek {

struct ChartModuleEntry {
    ChartViewFactory create = nullptr;
    QString error;  // why create is null
};

// Loaded once per process (UI thread only); after a failure the next call
// tries again.
ChartModuleEntry LoadChartModule();
bool ChartModuleLoaded();
// The module's file name in its folder.
QString ChartModuleFileName();

// Look only in folders (empty: beside the program again), as if nothing had
// been loaded yet; for programs that do not lie beside the module (tests). A module loaded before stays mapped.
void SetChartModuleFolders(const QStringList& folders);

}  // namespace vek
