#pragma once

#include <QMetaObject>
#include <QObject>

#include <mutex>
#include <utility>

// The order between a thread that queues a call and the thread that runs it. Qt's event queue orders them,
// but inside Qt's libraries, where the thread sanitizer cannot see it: the call object made on one thread
// and read on the other would look like a race whenever the receiving event loop was not woken through its
// file descriptor. This mutex is held while a call is queued and taken before the call reads anything.
std::mutex &QueuedCallOrder();

// Queues Call to run on the thread of Receiver (not at all once Receiver is gone), after everything the
// calling thread did before. Threads: any.
template <typename TCall>
void PostQueuedCall(QObject *Receiver, TCall &&Call)
{
    const std::lock_guard Posting(QueuedCallOrder());
    QMetaObject::invokeMethod(
        Receiver,
        [Call = std::forward<TCall>(Call)]() mutable {
            {
                const std::lock_guard Posted(QueuedCallOrder());
            }
            Call();
        },
        Qt::QueuedConnection);
}
