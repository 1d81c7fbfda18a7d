// The reference windows of vek_startup_bench, in a program that links Qt
// Widgets alone: a bare QMainWindow of the main window's size (--bare), and
// the same window holding the 1,000-unit tree as one QTreeWidget (--tree),
// what any window that shows that tree as text pays.
#include "../startup/FirstPaint.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>
#include <QTreeWidget>

#include <cstdlib>
#include <cstring>

namespace {

QTreeWidget* UnitTree(int points, int unitsPerPoint)
{
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    tree->setUniformRowHeights(true);
    for (int f = 0; f < points; ++f) {
        auto* point = new QTreeWidgetItem(tree, QStringList{QStringLiteral("Freq point %1").arg(f + 1)});
        for (int u = 0; u < unitsPerPoint; ++u)
            new QTreeWidgetItem(point, QStringList{QStringLiteral("Unit %1").arg(u + 1)});
    }
    tree->expandAll();
    return tree;
}

}  // namespace

int main(int argc, char** argv)
{
    vek::bench::Mark("main");
    const bool withTree = argc > 1 && std::strcmp(argv[1], "--tree") == 0;
    const int fd = argc > 2 ? std::atoi(argv[2]) : 1;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    vek::bench::Mark("application");
    QMainWindow window;
    window.resize(1100, 720);
    if (withTree) {
        window.setCentralWidget(UnitTree(10, 100));
        window.statusBar()->showMessage(QStringLiteral("User Name: op"));
    }
    vek::bench::FirstPaintProbe probe(window, fd);
    window.show();
    return QApplication::exec();
}
