#include "ui/UiThread.h"

#include "core/QueuedCall.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <mutex>

bool OnUiThread()
{
    const QCoreApplication *Application = QCoreApplication::instance();
    return Application == nullptr || QThread::currentThread() == Application->thread();
}

void RunOnUiThread(const std::function<void()> &Action)
{
    if (OnUiThread()) {
        Action();
        return;
    }
    // A queued call and a wait of our own rather than Qt's blocking queued connection: the same hand-over, but
    // through a mutex the thread sanitizer sees (Qt's event queue and semaphore are invisible to it). The lock
    // is held while the call is posted and taken by the call before the action runs, so everything this thread
    // did before is visible to the action, and everything the action did is visible here after the wait.
    // An exception must not cross threads: it is caught there and thrown again here.
    std::exception_ptr Error;
    std::mutex Lock;
    std::condition_variable Ran;
    bool Done = false;
    std::unique_lock Wait(Lock);
    PostQueuedCall(QCoreApplication::instance(), [&] {
        // Notified under the lock: the waiting thread cannot return and destroy these before.
        const std::lock_guard Guard(Lock);
        try {
            Action();
        } catch (...) {
            Error = std::current_exception();
        }
        Done = true;
        Ran.notify_one();
    });
    Ran.wait(Wait, [&Done] { return Done; });
    Wait.unlock();
    if (Error)
        std::rethrow_exception(Error);
}
