/*
 * Searches a list of folders for the chart library, checks its interface version and hands out its
 * factory function. One process-wide state holds the factory and the folder override. A success is
 * remembered there and answers later calls without touching the disk; a failure is returned only
 * as text. Setting the folders forgets the factory, so the next load searches again.
 */
#include "widgets/ChartModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace vek {

namespace {

struct ChartModuleState {
    ChartViewFactory create = nullptr;
    QStringList folders;  // empty: the usual places
};

ChartModuleState& ModuleState()
{
    static ChartModuleState state;
    return state;
}

QStringList ChartModuleFolders()
{
    if (!ModuleState().folders.isEmpty())
        return ModuleState().folders;
    // Beside the program only: never a folder fixed at build time.
    return {QCoreApplication::applicationDirPath()};
}

}  // namespace

ChartModuleEntry LoadChartModule()
{
    ChartModuleState& state = ModuleState();
    if (state.create)
        return {state.create, {}};
    const QString fileName = ChartModuleFileName();
    QString error;
    for (const QString& folder : ChartModuleFolders()) {
        // A full path: never the system search path.
        const QString path = QDir(folder).absoluteFilePath(fileName);
        if (!QFileInfo::exists(path))
            continue;
        QLibrary library(path);
        // Its widgets may outlive any one owner; Qt Charts stays in memory.
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (!library.load()) {
            // The first failure is the one reported, since later folders only fill an empty error.
            // A folder without the file leaves it empty, so "not found" appears only when no
            // folder held the file.
            if (error.isEmpty())
                error = library.errorString();
            continue;
        }
        auto version = reinterpret_cast<ChartModuleInterfaceQuery>(library.resolve(kChartModuleInterfaceName));
        // Checked before the factory is even resolved: the factory takes a ChartModelAccess, whose
        // virtual functions both sides must lay out alike.
        if (!version || version() != kChartModuleInterfaceVersion) {
            if (error.isEmpty())
                error = QStringLiteral("%1 is built for interface %2, not %3")
                            .arg(path, version ? QString::number(version()) : QStringLiteral("unknown"))
                            .arg(kChartModuleInterfaceVersion);
            continue;
        }
        auto create = reinterpret_cast<ChartViewFactory>(library.resolve(kChartViewFactoryName));
        if (!create) {
            if (error.isEmpty())
                error = QStringLiteral("%1 has no entry %2").arg(path, QLatin1String(kChartViewFactoryName));
            continue;
        }
        state.create = create;
        return {create, {}};
    }
    if (error.isEmpty())
        error = QStringLiteral("%1 not found in %2").arg(fileName, ChartModuleFolders().join(QStringLiteral(", ")));
    return {nullptr, error};
}

QString ChartModuleFileName() { return QStringLiteral(VEK_CHART_MODULE_FILE); }

bool ChartModuleLoaded() { return ModuleState().create != nullptr; }

void SetChartModuleFolders(const QStringList& folders)
{
    ModuleState().folders = folders;
    // Without this reset LoadChartModule would return the old factory and never look in the new
    // folders.
    ModuleState().create = nullptr;
}

}  // namespace vek
