#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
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

// Types Text into a widget key by key, as a person does. QTest::keyClicks maps every character to a key of
// the Latin keyboard and gives up on others (Cyrillic); these key events carry the character itself.
inline void TypeText(QWidget *Widget, const QString &Text)
{
    for (const QChar Character : Text) {
        QKeyEvent Press(QEvent::KeyPress, 0, Qt::NoModifier, QString(Character));
        QApplication::sendEvent(Widget, &Press);
        QKeyEvent Release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(Character));
        QApplication::sendEvent(Widget, &Release);
    }
}
