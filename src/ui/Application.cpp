#include "ui/Application.h"

#include "ui/UnexpectedError.h"

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool TApplication::notify(QObject *Receiver, QEvent *Event)
{
    try {
        return QApplication::notify(Receiver, Event);
    } catch (...) {
        ShowUnexpectedError(std::current_exception());
    }
    return false;
}
