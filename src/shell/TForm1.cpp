/*
 * Builds the main window with its title and starting size.
 */
#include "shell/TForm1.h"

namespace vek {

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle("Network Management System");
    resize(1024, 700);
}

}  // namespace vek
