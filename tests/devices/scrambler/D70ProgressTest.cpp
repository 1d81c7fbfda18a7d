/*
 * Checks that both read buttons do their work while the progress dialog is open, by counting the
 * unit's requests from inside the callback that answers the dialog.
 */
#include "D70Fixture.h"

#include "support/qt/DialogScript.h"
#include "widgets/progress/TfrmProgress.h"

#include <QPushButton>
#include <QTreeWidget>

using namespace vek;
using namespace vek::test;

TEST_F(D70Test, RefreshAndParseRunTheirJobInsideTheProgressDialog)
{
    for (QPushButton* button : {frame.btnRefresh, frame.btnParsePrg}) {
        SCOPED_TRACE(button->objectName().toStdString());
        clearRequests();
        DialogScript dialogs;
        // These zeros fail the checks below if no dialog ever runs the callback.
        std::size_t requestsWhileShown = 0;
        int barMaximum = 0;
        int timeoutMs = 0;
        dialogs.answerModal([&](QDialog& d) {
            auto& progress = dynamic_cast<TfrmProgress&>(d);
            barMaximum = progress.barMaximum();
            timeoutMs = progress.timeoutMs();
            const int result = RunUntilClosed(d);
            // Counted before the callback returns, so requests sent after the dialog, such as the
            // versions, are left out.
            requestsWhileShown = requests().size();
            return result;
        });
        button->click();
        EXPECT_EQ(barMaximum, 13);
        EXPECT_EQ(timeoutMs, 21000) << "the parse timeout and one second";
        EXPECT_FALSE(requestsOf(0x03).empty()) << "the block was read inside the dialog";
        EXPECT_GT(requestsWhileShown, 0u);
        EXPECT_TRUE(requestsOf(0x0B).size() == 1) << "the versions follow the dialog";
        EXPECT_EQ(frame.Programs().ProgramCount(), 3);
    }
}
