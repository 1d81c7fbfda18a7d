/*
 * Installs the settings store before the main window is built, then runs Qt's event loop to its
 * end.
 */
#include "platform/SettingsStore.h"
#include "shell/TForm1.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Network Management System");
    vek::InstallQtSettingsStore();
    vek::TForm1 window;
    window.show();
    return app.exec();
}
