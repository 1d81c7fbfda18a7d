/*
 * Starts the program; QApplication comes first, and RunStartUp's result becomes the exit code.
 */
#include "platform/ReplyWait.h"
#include "shell/app/AppForms.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    vek::InstallReplyWait();
    vek::TAppForms forms;
    return vek::RunStartUp(vek::ProgramStartUpSteps(forms, vek::TProgramEnv{}));
}
