// The bare window of vek_startup_bench: a QMainWindow of the main window's
// size in a program that links Qt Widgets alone.
#include "../startup/FirstPaint.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdlib>

int main(int argc, char** argv)
{
    const int fd = argc > 2 ? std::atoi(argv[2]) : 1;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QMainWindow window;
    window.resize(1100, 720);
    vek::bench::FirstPaintProbe probe(window, fd);
    window.show();
    return QApplication::exec();
}
