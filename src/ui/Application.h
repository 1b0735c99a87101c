#pragma once

#include <QApplication>

// The program's application object: an exception that leaves an event handler or a slot reaches the
// unexpected-error box instead of ending the program. Every window shows the program's icon.
//
// Threads: user-interface thread (notify runs there for every widget event).
class TApplication : public QApplication
{
public:
    TApplication(int &argc, char **argv);

    bool notify(QObject *Receiver, QEvent *Event) override;
};
