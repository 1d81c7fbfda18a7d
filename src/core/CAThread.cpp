/*
 * Runs the callback first and sleeps afterwards, so the first call comes without a period's delay.
 * Once a stop is requested, Resume no longer starts a thread.
 */
#include "core/CAThread.h"

#include "core/DebugLog.h"

#include <exception>

namespace vek {

CAThread::CAThread(bool createSuspended, Callback callback, int periodMs)
    : callback_(std::move(callback)), periodMs_(periodMs)
{
    if (!createSuspended)
        Resume();
}

CAThread::~CAThread() { Terminate(); }

void CAThread::Resume()
{
    if (thread_.joinable() || stop_.StopRequested())
        return;
    // Set before the thread exists, so that it cannot overwrite the false Execute stores at its
    // end.
    running_ = true;
    thread_ = std::thread([this] { Execute(); });
}

void CAThread::Terminate()
{
    stop_.RequestStop();
    // A thread cannot join itself, hence the id check.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void CAThread::Execute()
{
    while (!stop_.StopRequested()) {
        if (callback_) {
            // An exception escaping a thread function would end the whole program.
            try {
                callback_();
            } catch (const std::exception& e) {
                DebugLog(std::string("CAThread callback: ") + e.what());
            } catch (...) {
                DebugLog("CAThread callback: unknown exception");
            }
        }
        if (!stop_.WaitFor(periodMs_))
            break;
    }
    running_ = false;
}

}  // namespace vek
