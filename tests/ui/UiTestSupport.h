#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Modal dialogs under test: Act runs on the user-interface thread as soon as a modal widget of type T is
// up (the dialog's own exec() keeps the loop running meanwhile). Gives up after five seconds.
template <typename T>
void WhenModal(std::function<void(T &Dialog)> Act)
{
    auto *Poll = new QTimer(qApp);
    auto *Waited = new QElapsedTimer;
    Waited->start();
    QObject::connect(Poll, &QTimer::timeout, qApp, [Poll, Waited, Act] {
        if (auto *Dialog = dynamic_cast<T *>(QApplication::activeModalWidget());
            Dialog != nullptr && Dialog->isVisible()) {
            Poll->stop();
            Poll->deleteLater();
            delete Waited;
            Act(*Dialog);
        } else if (Waited->elapsed() > 5000) {
            Poll->stop();
            Poll->deleteLater();
            delete Waited;
        }
    });
    Poll->start(10);
}

// Lets the event loop run until Done holds (or five seconds passed); true when it holds.
inline bool WaitUntil(const std::function<bool()> &Done)
{
    return QTest::qWaitFor(Done, 5000);
}
