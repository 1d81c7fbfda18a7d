#pragma once
// Widgets, boxes and guarded handlers belong to the UI thread. Debug builds
// stop at the first call from another thread, where the fault is, instead of
// letting it corrupt a widget some time later.
#include <QCoreApplication>
#include <QThread>

namespace vek {

inline bool OnUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

}  // namespace vek

#define VEK_ASSERT_UI_THREAD(where) Q_ASSERT_X(::vek::OnUiThread(), where, "called off the UI thread")
