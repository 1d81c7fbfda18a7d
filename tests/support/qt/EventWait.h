#pragma once
// Runs the UI thread's events until a condition holds, for tests whose other
// thread hands work to the UI thread.
#include <QApplication>
#include <QElapsedTimer>

#include <functional>

namespace vek::test {

inline bool ProcessEventsUntil(const std::function<bool()>& done, int limitMs = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

}  // namespace vek::test
