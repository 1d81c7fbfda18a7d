#pragma once
// Finds and loads the chart drawing module, the one library that links Qt
// Charts. It lies beside the program; tests and benchmarks in sub-folders of
// the build find it in the build folder.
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

// Tests: look only in folders (empty: the usual places again), as if nothing
// had been loaded yet. A module loaded before stays mapped.
void SetChartModuleFolders(const QStringList& folders);

}  // namespace vek
