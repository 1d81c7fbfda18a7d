#pragma once
// Answers a modal dialog that closes itself (a progress dialog whose job ends
// it) by running its events until it has closed; the result is its own.
//
//   dialogs.answerModal(RunUntilClosed);
#include <QDialog>
#include <QEventLoop>
#include <QTimer>

namespace vek::test {

inline int RunUntilClosed(QDialog& dialog)
{
    if (dialog.isVisible()) {
        QEventLoop loop;
        QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return dialog.result();
}

}  // namespace vek::test
