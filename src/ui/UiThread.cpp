#include "ui/UiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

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
    // An exception must not cross threads: it is caught there and thrown again here.
    std::exception_ptr Error;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&Action, &Error] {
            try {
                Action();
            } catch (...) {
                Error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (Error)
        std::rethrow_exception(Error);
}
