// Test entry for the Qt test programs: one QApplication for the whole run.
#include "core/MessageCatalog.h"
#include "platform/ReplyWait.h"
#include "widgets/ChartModule.h"
#include "support/TestWaits.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName("pelsk-test");
    QApplication::setApplicationName("vek-test");
    vek::SetLanguage(vek::kLanguageEnglish);
    // The UI thread waits for units as the program does.
    vek::InstallReplyWait();
    vek::SetIdentityTimeoutMs(vek::test::kAnsweredWaitMs);
    // The chart module lies beside vek, not beside the test programs.
    vek::SetChartModuleFolders({QString::fromUtf8(VEK_TEST_CHART_MODULE_DIR)});
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
